/*
 * Reads the rows of a ready-to-send list, either from an open dataset or by running a list's
 * statement again on another connection. Each source counts once by walking a whole forward cursor
 * and keeps that count. On the first next() after construction or rewind() it opens a fresh cursor
 * and looks up the MOB, ParamText and BlockSts columns by name.
 */
#include "SendRows.h"

#include "Dataset.h"
#include "Error.h"
#include "ForwardCursor.h"

namespace venor
{

    DatasetRowSource::DatasetRowSource(Dataset& dataset)
        : m_dataset(dataset)
    {
    }

    namespace
    {
        // This runs before every count, so a list closed after the source was made still throws
        // before any row is read. Only MOB must exist.
        void checkList(const Dataset& dataset)
        {
            if (!dataset.isOpen()) {
                throw Error(
                    QStringLiteral(".لیست %1 باز نیست؛ ابتدا معیار انتخاب گیرندگان را اجرا کنید").arg(dataset.name()));
            }
            if (dataset.columnIndex(QStringLiteral("MOB")) < 0) {
                throw Error(QStringLiteral(".لیست %1 ستون MOB ندارد").arg(dataset.name()));
            }
        }
    } // namespace

    int DatasetRowSource::count()
    {
        checkList(m_dataset);
        // -1 means not yet walked; an empty list is walked once and then stays at 0.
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
            // Counting first makes a closed list or a read error throw before the first row is
            // handed out.
            count();
            m_cursor.emplace(m_dataset.wholeCursor());
            m_mob = m_cursor->columnIndex(QStringLiteral("MOB"));
            m_param = m_cursor->columnIndex(QStringLiteral("ParamText"));
            m_block = m_cursor->columnIndex(QStringLiteral("BlockSts"));
        }
        // The finished cursor is kept after false, so later calls keep returning false until
        // rewind().
        if (!m_cursor->next()) {
            return false;
        }
        row.mob = m_cursor->value(m_mob).toString();
        row.paramText = m_cursor->value(m_param).toString();
        // A null BlockSts reads as 0, the same as a number not on the black list.
        row.blockSts = m_cursor->value(m_block).toInt();
        return true;
    }

    ListStatement ListStatement::of(const Dataset& dataset)
    {
        checkList(dataset);
        return {dataset.name(), dataset.statement(), dataset.binds()};
    }

    StatementRowSource::StatementRowSource(const Database& db, ListStatement list)
        : m_db(db)
        , m_list(std::move(list))
    {
    }

    int StatementRowSource::count()
    {
        // No checkList here: ListStatement::of made that check when the statement was taken.
        if (m_count < 0) {
            ForwardCursor cursor(m_db, m_list.sql, m_list.binds);
            int rows = 0;
            while (cursor.next()) {
                ++rows;
            }
            m_count = rows;
        }
        return m_count;
    }

    void StatementRowSource::rewind()
    {
        m_cursor.reset();
    }

    bool StatementRowSource::next(SendRow& row)
    {
        if (!m_cursor) {
            count();
            m_cursor.emplace(m_db, m_list.sql, m_list.binds);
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
