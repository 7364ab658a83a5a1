#include "SendRows.h"

#include "Dataset.h"
#include "Error.h"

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
    m_dataset.fetchAll();
    m_mob = m_dataset.columnIndex(QStringLiteral("MOB"));
    m_param = m_dataset.columnIndex(QStringLiteral("ParamText"));
    m_block = m_dataset.columnIndex(QStringLiteral("BlockSts"));
    if (m_mob < 0) {
        throw Error(QStringLiteral(".لیست %1 ستون MOB ندارد").arg(m_dataset.name()));
    }
    return m_dataset.rowCount();
}

bool DatasetRowSource::next(SendRow& row)
{
    if (m_mob < 0) {
        count();
    }
    if (m_at >= m_dataset.rowCount()) {
        return false;
    }
    auto at = [this](int column) { return column < 0 ? QVariant() : m_dataset.data(m_dataset.index(m_at, column)); };
    row.mob = at(m_mob).toString();
    row.paramText = at(m_param).toString();
    row.blockSts = at(m_block).toInt();
    ++m_at;
    return true;
}

} // namespace venor
