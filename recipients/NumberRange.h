#pragma once

#include <QString>

namespace venor
{

    class Database;
    class SqlDialect;

    // Generated number ranges, stored as the reserved other-recipient group "Domain".
    namespace range
    {

        // The most numbers one range may hold; a longer range is refused before anything is written.
        constexpr qint64 kMaxNumbers = 1'000'000;

        struct Result
        {
            bool generated = false;
            QString message; // the refusal to show when nothing was generated
            qint64 count = 0;
        };

        // Deletes the stored range, then stores "0" + n for every n from start to end (the typed texts
        // read as 64-bit whole numbers, so typed leading zeros give way to exactly one "0") with the name
        // "ناشناس". Texts shorter than 11 characters, a start above the end, or a range longer than
        // kMaxNumbers are refused with a message (the old range stays deleted). A text that is not a
        // whole number throws venor::Error. The rows are written by one statement.
        Result generate(Database& db, const QString& startText, const QString& endText);

        // The statement that stores the range in one go (":START", ":LAST" = end - start, ":NTH", ":GRP").
        QString fillSql(const SqlDialect& d);

        // Deletes the stored range.
        void remove(Database& db);

        // The stored range as a list: every column of the group table, ParamText "-" and BlockSts 0
        // (a range is never compared with the black list). Bind ":p1" to groupName().
        QString showSql();
        // The range's rows deleted (:p1 the group).
        QString removeSql();
        QString groupName(); // "Domain"

    } // namespace range
} // namespace venor
