#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>

namespace venor
{

    class Database;
    class SqlDialect;

    // Other-recipient groups (table P_Others_sms): the group lists, the rows a window shows, deleting
    // a group, editing single rows, and the import of a spreadsheet file read on this machine.
    namespace othergroups
    {

        // A file or a name that cannot be imported (nothing stored); other failures are the database's.
        class ImportRefused : public Error
        {
        public:
            using Error::Error;
        };

        // A new group's name as stored: one blank before and one after the typed name. A group chosen
        // from the list is named by its stored name and keeps it as it is (also one that an earlier
        // import stored with two blanks on each side).
        QString storedName(const QString& name);
        // The stored groups (the number ranges' "Domain" too) whose name, without the blanks around it,
        // is the name's without its blanks.
        QStringList groupsNamed(const Database& db, const QString& name);
        // The refusal of a new group's name that a stored group has, or an empty text.
        QString existingNameRefusal(const Database& db, const QString& name);

        // The group names; withoutDomain leaves out the number ranges' "Domain".
        QString groupNamesSql(bool withoutDomain);
        // Runs groupNamesSql and returns the names in the order the database returns them.
        QStringList groupNames(const Database& db, bool withoutDomain);

        // The rows shown: all groups but "Domain"; only the chosen group (chosen non-empty); or none
        // (newGroup, an empty grid ready for an import into a new group).
        QString listSql(bool newGroup, const QString& chosen, QVariantMap* binds);

        // Deletes every row of the group (the window asks first, with deleteGroupQuestion).
        QString deleteGroupSql(); // :p1 the group
        QString groupRowCountSql(); // :p1 the group
        void deleteGroup(const Database& db, const QString& name);
        // The number of rows of the group.
        int groupRowCount(const Database& db, const QString& name);
        // The question before a whole group is deleted, naming it and its rows.
        QString deleteGroupQuestion(const QString& name, int rows);

        // One row of the table: NTH, MOB, TT, Group_Name (a NULL is an invalid QVariant).
        using Row = std::array<QVariant, 4>;
        extern const std::array<const char*, 4> kColumns;
        // Changes one column of one row that holds exactly the old values (one of identical rows).
        // The statements of the grid's edits: one row matched by its old values (the table has no key;
        // of identical rows any one), the old values bound as :o0.. and the new one as :v; a new row.
        QString updateRowSql(const SqlDialect& d, const Row& old, int column, QVariantMap* binds);
        QString deleteRowSql(const SqlDialect& d, const Row& old, QVariantMap* binds);
        QString insertRowSql();
        void updateRow(const Database& db, const Row& old, int column, const QVariant& value);
        // Deletes one row that holds exactly these values.
        void deleteRow(const Database& db, const Row& old);
        // Adds a row.
        void insertRow(const Database& db, const Row& row);

        // The refusals of the import, or an empty text when it may go on.
        QString importRefusal(bool newGroup, const QString& name);
        // The instructions shown before the file is asked for.
        QString instructions();
        // The message after an import of `rows` rows.
        QString successMessage(int rows);

        // The widths of the table's text columns.
        constexpr int kNameLength = 50;
        constexpr int kMobileLength = 20;
        constexpr int kDateLength = 20;
        constexpr int kGroupLength = 50;

        // Imports the sheet (Sheet1, or the first sheet) of an .xls, .xlsx or .csv file into a new group
        // `name` (stored with its blanks; refused when a stored group has that name, compared without
        // the blanks around it, since the rows would join that group): the first row is the header, every further row
        // that holds anything becomes one row of its three cells (name, mobile, birth date). A mobile of ten digits
        // beginning with 9 (a number cell loses its zero) gets its leading zero back; Persian and
        // Arabic-Indic digits of a mobile are stored as Latin digits; empty cells are stored as NULL.
        // One transaction: on any failure nothing is stored. Returns the number of rows stored.
        // Throws ImportRefused (bad name or file, a value too long for its column, naming the row) or
        // Error (the database's failure, naming the row).
        int importFile(const Database& db,
                       const QString& path,
                       const QString& name,
                       const std::function<void(int)>& progress = {});
        // The same into the existing group whose stored name is `storedGroup`, as the group list offers
        // it: the rows are stored under that name unchanged. Refused when no row holds that name.
        int importIntoGroup(const Database& db,
                            const QString& path,
                            const QString& storedGroup,
                            const std::function<void(int)>& progress = {});

    } // namespace othergroups
} // namespace venor
