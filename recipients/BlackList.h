#pragma once

#include <QString>

namespace venor
{

    class Database;
    class SqlDialect;

    // Numbers that must never receive a message (T_SMS_BlackList). A number is stored at most once;
    // equality is textual.
    namespace blacklist
    {

        // Adds a number with its name and today's Jalali date, Sts 1; a number already listed is left as
        // it is (its old date, name and Sts stay). Throws venor::Error with the database's text.
        void add(Database& db, const QString& mob, const QString& name);
        // Removes a number; succeeds whether or not it was listed.
        void remove(Database& db, const QString& mob);

        QString insertSql(const SqlDialect& d);
        QString removeSql();
        // The window's list, newest first.
        QString listSql();

        // What the window and the main list refuse before asking (empty: go on).
        QString checkWindowEntry(const QString& mob, const QString& name);
        QString checkListRow(const QString& mob);
        // The questions before adding and removing.
        QString addQuestion(const QString& name, const QString& mob);
        QString removeQuestion(const QString& name, const QString& mob);
        QString addedMessage(); // "اطلاعات با موفقیت ثبت گردید."
        QString removedMessage(); // "عملیات با موفقیت انجام گردید."

    } // namespace blacklist
} // namespace venor
