#include "SendRows.h"

#include "Dataset.h"
#include "Error.h"
#include "ForwardCursor.h"

namespace venor {

DatasetRowSource::DatasetRowSource(Dataset& dataset)
    : m_dataset(dataset)
{
}

int DatasetRowSource::count()
{
    if (!m_dataset.isOpen()) {
        throw Error(QStringLiteral(".لیست %1 باز نیست؛ ابتدا معیار انتخاب گیرندگان را اجرا کنید").arg(m_dataset.name()));
    }
    if (m_dataset.columnIndex(QStringLiteral("MOB")) < 0) {
        throw Error(QStringLiteral(".لیست %1 ستون MOB ندارد").arg(m_dataset.name()));
    }
    if (m_count < 0) {
        // One walk of the statement; a read error partway throws instead of giving a short count.
        ForwardCursor cursor = m_dataset.wholeCursor();
        int rows = 0;
        while (cursor.next()) {
            ++rows;
        }
        m_count = rows;
    }
    return m_count;
}

void DatasetRowSource::rewind()
{
    m_cursor.reset();
}

bool DatasetRowSource::next(SendRow& row)
{
    if (!m_cursor) {
        count();
        m_cursor.emplace(m_dataset.wholeCursor());
        m_mob = m_cursor->columnIndex(QStringLiteral("MOB"));
        m_param = m_cursor->columnIndex(QStringLiteral("ParamText"));
        m_block = m_cursor->columnIndex(QStringLiteral("BlockSts"));
    }
    if (!m_cursor->next()) {
        return false;
    }
    row.mob = m_cursor->value(m_mob).toString();
    row.paramText = m_cursor->value(m_param).toString();
    row.blockSts = m_cursor->value(m_block).toInt();
    return true;
}

} // namespace venor
