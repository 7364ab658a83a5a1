/*
 * Builds the SQLite schema from parts kept in one registry. The registry's constructor puts the
 * office part and the shared part first. Each feature's Registration adds its own part, kept
 * sorted by name after those two. createSqlite runs every part's upgrade, then creates every
 * part's objects and version rows inside one transaction. The column helpers write CREATE text
 * whose CHECK limits match SQL Server's types. storedVersion and hasSystemTables read what a file
 * already holds.
 */
#include "Schema.h"

#include "Database.h"

#include <QSqlQuery>
#include <algorithm>

namespace venor::schema
{

    // NULL passes every column check, as it does on the server.
    QString text(const char* column, int length)
    {
        const QString c = QString::fromLatin1(column);
        // %1 appears twice, so the column name fills both places: text("MOB", 15) gives "MOB TEXT
        // CHECK (length(MOB) <= 15)".
        return QStringLiteral("%1 TEXT CHECK (length(%1) <= %2)").arg(c).arg(length);
    }

    QString integer(const char* column, const char* extra)
    {
        const QString c = QString::fromLatin1(column);
        // extra is appended right after INTEGER, so it must begin with its own blank, as " NOT
        // NULL" does; the range is that of a 32-bit int.
        return QStringLiteral("%1 INTEGER%2 CHECK (%1 BETWEEN -2147483648 AND 2147483647)")
            .arg(c, QString::fromLatin1(extra));
    }

    QString bit(const char* column)
    {
        const QString c = QString::fromLatin1(column);
        // Only 0 and 1 pass, like the server's bit; NULL still passes.
        return QStringLiteral("%1 INTEGER CHECK (%1 IN (0, 1))").arg(c);
    }

    QString table(const char* name, const QStringList& columns)
    {
        // IF NOT EXISTS leaves an existing table as it is, even one whose columns differ, which is
        // what lets createSqlite run again.
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
            .arg(QString::fromLatin1(name), columns.join(QStringLiteral(", ")));
    }

    void exec(Database& db, const QStringList& statements)
    {
        for (const QString& statement : statements) {
            db.exec(statement);
        }
    }

    namespace
    {

        QStringList officeStatements()
        {
            // Every statement carries IF NOT EXISTS, so running the list on a file that already
            // holds these objects changes nothing. The view joins instalments to parties with an
            // inner join, so an instalment without a matching party is not listed. It joins
            // policies with a left join, so SH_B and NB are NULL when SUDUR_ID matches no policy.
            return {
                // The office software's tables, read only for this system but for COMPANY's SMS columns.
                table("P_TTHESAB",
                      {integer("CG", " NOT NULL"),
                       integer("CTH", " NOT NULL"),
                       text("NTH", 50),
                       text("MOB", 15),
                       text("TT", 15),
                       text("Jensiat", 15),
                       text("Secondry_grp", 50),
                       text("Location", 50),
                       text("ADR", 150),
                       text("TITLE", 50),
                       QStringLiteral("PRIMARY KEY (CG, CTH)")}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_TTHESAB_MOB ON P_TTHESAB (MOB)"),
                table("P_TBIMEH",
                      {QStringLiteral("CB INTEGER PRIMARY KEY CHECK (CB BETWEEN -2147483648 AND 2147483647)"),
                       text("CB_STR", 10),
                       text("NB", 100),
                       integer("CGB")}),
                table("SUDUR",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       integer("CTH"),
                       integer("Pursant_Codu"),
                       integer("INS_COM_CD"),
                       text("CB", 10),
                       text("SH_B", 50),
                       text("NB", 100),
                       text("TA_SUDUR", 10),
                       text("QURTULUSH", 10)}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_CTH ON SUDUR (CTH)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_Pursant ON SUDUR (Pursant_Codu)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_INS_COM ON SUDUR (INS_COM_CD)"),
                // The lists by insurance line look policies up by line three times per statement.
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_CB ON SUDUR (CB)"),
                table("COMPANY",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       text("NAME", 100),
                       text("sms_user", 50),
                       text("sms_pass", 100),
                       text("sms_company", 50),
                       text("sms_sender", 20),
                       integer("En_MsgTextLimit"),
                       integer("CGB_OMR")}),
                // Instalments of the office software; the system reads them only through V_AQSAT_STS. The
                // amounts are whatever the office software stores: the money conversion judges them.
                table("P_AQSAT",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       integer("SUDUR_ID"),
                       integer("CG", " NOT NULL"),
                       integer("CTH", " NOT NULL"),
                       text("TA_QEST", 10),
                       text("NOE_AQSAT", 50),
                       text("VAZ", 50),
                       QStringLiteral("MAB_QEST NUMERIC"),
                       QStringLiteral("MAN_QEST NUMERIC")}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_AQSAT_PARTY ON P_AQSAT (CG, CTH)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_AQSAT_TA_QEST ON P_AQSAT (TA_QEST)"),
                QStringLiteral(
                    "CREATE VIEW IF NOT EXISTS V_AQSAT_STS AS"
                    " SELECT A.ID AS ID, A.CG AS CG, A.CTH AS CTH, T.NTH AS NTH, T.MOB AS MOB, T.Jensiat AS Jensiat,"
                    " T.Secondry_grp AS Secondry_grp, T.Location AS location, A.TA_QEST AS TA_QEST,"
                    " A.NOE_AQSAT AS NOE_AQSAT, A.VAZ AS VAZ, A.MAB_QEST AS MAB_QEST, A.MAN_QEST AS MAN_QEST,"
                    " S.SH_B AS SH_B, S.NB AS NB"
                    " FROM P_AQSAT A JOIN P_TTHESAB T ON T.CG = A.CG AND T.CTH = A.CTH"
                    " LEFT JOIN SUDUR S ON S.ID = A.SUDUR_ID"),
            };
        }

        // Tables that several features read and the data module shows: the black list (the sends, the
        // lists and the opt-outs) and the other groups (the lists, the reminders and the send window).
        QStringList sharedStatements()
        {
            // The black list is indexed on MOB and the other groups on Group_Name, the columns the
            // features look rows up by.
            return {
                table("T_SMS_BlackList", {text("MOB", 50), text("NTH", 100), text("InsDate", 10), integer("Sts")}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_SMS_BlackList_MOB ON T_SMS_BlackList (MOB)"),
                table("P_Others_sms", {text("NTH", 50), text("MOB", 20), text("TT", 20), text("Group_Name", 50)}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_Others_sms_Group ON P_Others_sms (Group_Name)"),
            };
        }

    } // namespace

    Registry::Registry()
    {
        // Runs during the static start of whichever feature registers first: no namespace-scope
        // object of this file may be used here.
        m_parts.append({QStringLiteral("office"), 1, [](Database& db) { exec(db, officeStatements()); }, {}});
        // Both parts start at version 1 with no upgrade. add relies on these two staying at
        // indexes 0 and 1.
        m_parts.append({QStringLiteral("shared"), 1, [](Database& db) { exec(db, sharedStatements()); }, {}});
    }

    Registry& Registry::instance()
    {
        // The registry is a function-local static, built on the first call, so a Registration in
        // any file finds it ready whatever order the static objects start in.
        static Registry registry;
        return registry;
    }

    void Registry::add(SchemaPart part)
    {
        auto same =
            std::find_if(m_parts.begin(), m_parts.end(), [&](const SchemaPart& p) { return p.name == part.name; });
        // A duplicate name replaces the earlier part in place and keeps its position.
        if (same != m_parts.end()) {
            *same = std::move(part);
            return;
        }
        // The office and shared tables stay first; the features follow by name, whatever order they
        // started in.
        auto after =
            std::find_if(m_parts.begin() + 2, m_parts.end(), [&](const SchemaPart& p) { return part.name < p.name; });
        // The search skips the first two entries, so office and shared stay first. The part goes
        // before the first feature whose name sorts after its own: with "lists" and "send"
        // present, "reminders" lands between them. Names compare with QString's <, which is
        // case-sensitive.
        m_parts.insert(after, std::move(part));
    }

    QList<SchemaPart> Registry::parts() const
    {
        // The list is returned by value, so callers loop over their own list.
        return m_parts;
    }

    int upgradeSqlite(Database& db)
    {
        int removed = 0;
        // Parts run in registry order (office, shared, then features by name); parts without an
        // upgrade are skipped.
        for (const SchemaPart& part : Registry::instance().parts()) {
            if (part.upgradeSqlite) {
                // Removed rows are summed across parts: 3 from one part and 2 from another return
                // 5.
                removed += part.upgradeSqlite(db);
            }
        }
        return removed;
    }

    void createSqlite(Database& db)
    {
        // Upgrades run before any CREATE, so whatever they change in an existing table is in place
        // before the IF NOT EXISTS statements, which would leave that table as it is.
        upgradeSqlite(db);
        db.transaction([&] {
            // PART is limited to 50 characters like any text column, and VERSION goes through
            // integer(), so this table obeys the same limits.
            db.exec(
                QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS T_Schema_Version (PART TEXT PRIMARY KEY CHECK (length(PART) <= 50), ")
                + integer("VERSION", " NOT NULL") + u')');
            for (const SchemaPart& part : Registry::instance().parts()) {
                part.createSqlite(db);
                // INSERT OR REPLACE rewrites the row of a part already recorded, so a second run
                // keeps one row per part at its current version.
                db.exec(
                    QStringLiteral("INSERT OR REPLACE INTO T_Schema_Version (PART, VERSION) VALUES (:part, :version)"),
                    {{QStringLiteral(":part"), part.name}, {QStringLiteral(":version"), part.version}});
            }
        });
    }

    int storedVersion(const Database& db, const QString& part)
    {
        // A file without the version table reads as version 0 for every part, so the query never
        // runs against a missing table.
        if (!db.db().tables().contains(QStringLiteral("T_Schema_Version"), Qt::CaseInsensitive)) {
            return 0;
        }
        QSqlQuery q = db.exec(QStringLiteral("SELECT VERSION FROM T_Schema_Version WHERE PART = :part"),
                              {{QStringLiteral(":part"), part}});
        // No row for this part also gives 0.
        return q.next() ? q.value(0).toInt() : 0;
    }

    bool hasSystemTables(const Database& db)
    {
        // The check looks only for t_sms_sendbox, with letter case ignored.
        return db.db().tables().contains(QStringLiteral("t_sms_sendbox"), Qt::CaseInsensitive);
    }

} // namespace venor::schema
