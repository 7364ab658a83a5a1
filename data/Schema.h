#pragma once

#include <QStringList>

namespace venor {

class Database;

// The embedded stand-in for the agency's database: the office software's tables (parties,
// policies, insurance lines, the settings row, instalments behind the view V_AQSAT_STS) and the
// system's own tables, with their indexes. Identity keys are autoincrement keys.
namespace schema {

// The statements that create every object on SQLite, in order.
QStringList sqliteStatements();
// Creates every object in one transaction; objects that exist already are left alone.
void createSqlite(Database& db);
// Brings a file made by an earlier version up to the current tables: T_sms_Inbox gets its key
// of line and gateway id (duplicates and rows without a line removed, the oldest row of each key
// kept). Returns how many rows it removed. createSqlite runs it first.
int upgradeSqlite(Database& db);
// True when the database holds the system's tables (a file made by "db init").
bool hasSystemTables(const Database& db);

} // namespace schema
} // namespace venor
