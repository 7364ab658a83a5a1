/*
 * Turns a query run through Database::exec into a forward-only row reader that shortens chosen
 * string columns. The constructor maps the upper-cased column names in maxLengths to column
 * indexes. next() advances one row, and once rows run out it drops the query, throwing Error when
 * the driver reported a read failure. value() then returns an empty QVariant.
 */
#include "ForwardCursor.h"

#include "Error.h"
#include "TextCut.h"

#include <QSqlError>

namespace venor
{

    ForwardCursor::ForwardCursor(const Database& db,
                                 const QString& sql,
                                 const QVariantMap& binds,
                                 const QHash<QString, int>& maxLengths)
        : m_query(db.exec(sql, binds, true))
        , m_record(m_query.record())
    {
        for (int i = 0; i < m_record.count(); ++i) {
            // Only upper-case keys in maxLengths can match, because the field name is upper-cased
            // before lookup.
            const auto it = maxLengths.constFind(m_record.fieldName(i).toUpper());
            if (it != maxLengths.cend()) {
                m_maxLengths.insert(i, it.value());
            }
        }
    }

    bool ForwardCursor::next()
    {
        if (m_atEnd) {
            return false;
        }
        if (m_query.next()) {
            ++m_rows;
            return true;
        }
        m_atEnd = true;
        // The driver answers "no more rows" both at the end and when a row cannot be read.
        if (m_query.lastError().isValid()) {
            const QString text = Database::errorText(m_query.lastError());
            // The query is released before throwing, so the statement is let go on failure too.
            m_query = QSqlQuery();
            throw Error(text);
        }
        m_query = QSqlQuery(); // releases the statement and its read lock
        return false;
    }

    int ForwardCursor::columnIndex(const QString& column) const
    {
        for (int i = 0; i < m_record.count(); ++i) {
            // An unknown name gives -1, which value(int) turns into an empty QVariant.
            if (m_record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }

    QVariant ForwardCursor::value(int column) const
    {
        if (m_atEnd || column < 0 || column >= m_record.count()) {
            return {};
        }
        QVariant v = m_query.value(column);
        const auto limit = m_maxLengths.constFind(column);
        // Only strings longer than their limit are cut, e.g. a 12-character value with limit 10
        // goes through cutToLength.
        if (limit != m_maxLengths.cend() && v.typeId() == QMetaType::QString && v.toString().size() > limit.value()) {
            return cutToLength(v.toString(), limit.value());
        }
        return v;
    }

    QVariant ForwardCursor::value(const QString& column) const
    {
        return value(columnIndex(column));
    }

} // namespace venor
