#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>

namespace venor {

class Database;
class SqlDialect;

// Other-recipient groups (table P_Others_sms): the group lists, the rows a window shows, deleting
// a group, editing single rows, and the import of a spreadsheet file read on this machine.
namespace othergroups {

// A file or a name that cannot be imported (nothing stored); other failures are the database's.
class ImportRefused : public Error
{
public:
    using Error::Error;
};

// The group name as stored: one blank before and one after the chosen name (stored groups
// rely on that form, so a group chosen from the list gets one more blank on each side).
QString storedName(const QString& name);

// The group names; withoutDomain leaves out the number ranges' "Domain".
QString groupNamesSql(bool withoutDomain);
// Runs groupNamesSql and returns the names in the order the database returns them.
QStringList groupNames(const Database& db, bool withoutDomain);

// The rows shown: all groups but "Domain"; only the chosen group (chosen non-empty); or none
// (newGroup, an empty grid ready for an import into a new group).
QString listSql(bool newGroup, const QString& chosen, QVariantMap* binds);

// Deletes every row of the group, without asking.
void deleteGroup(const Database& db, const QString& name);

// One row of the table: NTH, MOB, TT, Group_Name (a NULL is an invalid QVariant).
using Row = std::array<QVariant, 4>;
extern const std::array<const char*, 4> kColumns;
// Changes one column of one row that holds exactly the old values (one of identical rows).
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

// Imports the sheet (Sheet1, or the first sheet) of an .xls, .xlsx or .csv file into the group
// `name` (stored with its blanks): the first row is the header, every further row that holds
// anything becomes one row of its three cells (name, mobile, birth date). A mobile of ten digits
// beginning with 9 (a number cell loses its zero) gets its leading zero back; Persian and
// Arabic-Indic digits of a mobile are stored as Latin digits; empty cells are stored as NULL.
// One transaction: on any failure nothing is stored. Returns the number of rows stored.
// Throws ImportRefused (bad name or file, a value too long for its column, naming the row) or
// Error (the database's failure, naming the row).
int importFile(const Database& db, const QString& path, const QString& name,
               const std::function<void(int)>& progress = {});

} // namespace othergroups
} // namespace venor
