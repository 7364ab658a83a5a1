#pragma once

#include "Database.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace venor
{

    // A forward-only walk over one statement, one row in memory at a time: what reads a whole list
    // (the send, the hand-off, the export, the command line) goes through it, so its memory stays
    // flat whatever the list's size. A read error partway through is never taken for the list's end:
    // next() throws venor::Error with the database's text.
    class ForwardCursor
    {
    public:
        // Runs sql with the values bound by name; throws venor::Error when it cannot run. Text columns
        // named in maxLengths (upper-case names) are cut to that many characters, as the list holds them.
        ForwardCursor(const Database& db,
                      const QString& sql,
                      const QVariantMap& binds = {},
                      const QHash<QString, int>& maxLengths = {});

        // Moves to the next row; false after the last one. Throws venor::Error on a read error.
        bool next();
        // Rows read so far.
        qint64 rowsRead() const
        {
            return m_rows;
        }

        const QSqlRecord& record() const
        {
            return m_record;
        }
        // Column by name, letter case ignored; -1 when there is none.
        int columnIndex(const QString& column) const;
        QVariant value(int column) const;
        // Invalid when the statement has no such column.
        QVariant value(const QString& column) const;

    private:
        QSqlQuery m_query;
        QSqlRecord m_record;
        QHash<int, int> m_maxLengths; // column -> characters
        qint64 m_rows = 0;
        bool m_atEnd = false;
    };

} // namespace venor
