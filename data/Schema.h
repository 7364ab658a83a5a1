#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace venor
{

    class Database;

    // The embedded stand-in for the agency's database. Each layer owns its tables: this one the
    // office software's (parties, policies, insurance lines, the settings row, instalments behind the
    // view V_AQSAT_STS), each feature folder its own, registered as a part of the schema. Identity
    // keys are autoincrement keys. The agency's SQL Server has its script, data/sql/venor-sqlserver.sql.
    namespace schema
    {

        // One part of the schema: its name, the version of its tables, the statements that create them
        // (objects that exist already are left alone) and, where a file of an earlier version needs more
        // than a missing table, the upgrade run before them; the upgrade returns how many rows it removed.
        struct SchemaPart
        {
            QString name;
            int version = 1;
            std::function<void(Database&)> createSqlite;
            std::function<int(Database&)> upgradeSqlite;
        };

        // Every part known to the program: the office tables first, then the tables several features
        // share (the black list, the other groups), then the features' by name.
        class Registry
        {
        public:
            static Registry& instance();
            // A second part of the same name replaces the first.
            void add(SchemaPart part);
            QList<SchemaPart> parts() const;

        private:
            Registry();
            QList<SchemaPart> m_parts;
        };

        // Registers a part while the program starts: a feature keeps one such object in a file of its
        // own, linked into every program that links the feature.
        struct Registration
        {
            explicit Registration(SchemaPart part)
            {
                Registry::instance().add(std::move(part));
            }
        };

        // Each part's upgrade, then every part's objects in one transaction, with the version of each part
        // written to T_Schema_Version (PART, VERSION). Running it again changes nothing.
        void createSqlite(Database& db);
        // Each part's upgrade of a file made by an earlier version (T_sms_Inbox gets its key of line and
        // gateway id: duplicates and rows without a line removed, the oldest row of each key kept).
        // Returns how many rows they removed. createSqlite runs it first.
        int upgradeSqlite(Database& db);
        // The version of a part as written in the file; 0 when the file has none.
        int storedVersion(const Database& db, const QString& part);
        // True when the database holds the system's tables (a file made by "db init").
        bool hasSystemTables(const Database& db);

        // Column and table forms shared by the parts. The agency's SQL Server refuses a text longer than
        // its column, an int outside 32 bits and a bit other than 0 or 1; SQLite stores anything. Each
        // column carries that limit as a CHECK, so what works here also works on the server.
        QString text(const char* column, int length);
        QString integer(const char* column, const char* extra = "");
        QString bit(const char* column);
        QString table(const char* name, const QStringList& columns);
        // Runs each statement on db.
        void exec(Database& db, const QStringList& statements);

    } // namespace schema
} // namespace venor
