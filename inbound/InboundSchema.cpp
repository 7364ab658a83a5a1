#include "Database.h"
#include "Schema.h"

#include <QSqlQuery>

// The inbound tables: received messages, automatic replies and opt-outs.
// This file is linked into every program that links the feature (its CMakeLists adds its object
// to each consumer), so the registration below always runs.

namespace venor
{
    namespace
    {

        using schema::integer;
        using schema::table;
        using schema::text;

        QString inboxTable(const char* name)
        {
            return table(name,
                         {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                          text("FROM_NUM", 20),
                          text("TO_NUM", 20) + QStringLiteral(" NOT NULL"),
                          text("SMS_TEXT", 250),
                          text("Receive_DT", 20),
                          text("USER_ZEREV", 100),
                          text("Receive_SA", 20),
                          integer("Msg_ID")});
        }

        QStringList statements()
        {
            return {
                inboxTable("T_sms_Inbox"),
                // A received message is stored once per line and gateway id, whoever pulls it.
                QStringLiteral(
                    "CREATE UNIQUE INDEX IF NOT EXISTS UX_T_sms_Inbox_Line_Msg ON T_sms_Inbox (TO_NUM, Msg_ID)"),
                table("T_Auto_Response",
                      {integer("ID"),
                       text("Receive_Text", 250),
                       text("Response_Text", 250),
                       text("BEGIN_DT", 20),
                       text("END_DT", 20),
                       text("Sts", 50)}),
                table("T_Auto_Response_Dt",
                      {integer("id"), integer("Secretary_id"), integer("Receive_Msg_id"), integer("Send_Msg_id")}),
                // Answers are found by their text; the reports read the sent and received days.
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_TEXT ON T_sms_Inbox (SMS_TEXT)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_DT ON T_sms_Inbox (Receive_DT)"),
                // Received messages that asked to hear no more (the customer's word as written), one row
                // per message: its key decides which cycle black-lists the sender and confirms.
                table("T_Sms_Opt_Out",
                      {QStringLiteral("INBOX_ID INTEGER PRIMARY KEY"),
                       text("MOB", 20),
                       text("WORD", 250),
                       text("OPT_DT", 20),
                       text("OPT_SA", 20)}),
            };
        }

        int upgrade(Database& db)
        {
            // A file made before received messages had their key: the duplicates go (the oldest row of
            // each line and id stays), rows without a line go, and the table is rebuilt with TO_NUM
            // NOT NULL, which SQLite cannot add to an existing column.
            const QStringList tables = db.db().tables();
            if (!tables.contains(QStringLiteral("T_sms_Inbox"), Qt::CaseInsensitive)) {
                return 0;
            }
            QSqlQuery indexes = db.exec(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'T_sms_Inbox' "
                               "AND name = 'UX_T_sms_Inbox_Line_Msg'"));
            if (indexes.next()) {
                return 0;
            }
            indexes = QSqlQuery();
            int removed = 0;
            db.transaction([&] {
                auto scalar = [&db](const QString& sql) {
                    QSqlQuery q = db.exec(sql);
                    return q.next() ? q.value(0).toLongLong() : 0;
                };
                const qint64 before = scalar(QStringLiteral("SELECT count(*) FROM T_sms_Inbox"));
                const qint64 sequence =
                    scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'T_sms_Inbox'"));
                db.exec(QStringLiteral("DROP TABLE IF EXISTS T_sms_Inbox_upgrade"));
                db.exec(inboxTable("T_sms_Inbox_upgrade"));
                const QString columns =
                    QStringLiteral("ID, FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, USER_ZEREV, Receive_SA, Msg_ID");
                db.exec(
                    QStringLiteral("INSERT INTO T_sms_Inbox_upgrade (%1) SELECT %1 FROM T_sms_Inbox WHERE ID IN "
                                   "(SELECT min(ID) FROM T_sms_Inbox WHERE TO_NUM IS NOT NULL GROUP BY TO_NUM, Msg_ID)")
                        .arg(columns));
                removed = int(before - scalar(QStringLiteral("SELECT count(*) FROM T_sms_Inbox_upgrade")));
                db.exec(QStringLiteral("DROP TABLE T_sms_Inbox"));
                db.exec(QStringLiteral("ALTER TABLE T_sms_Inbox_upgrade RENAME TO T_sms_Inbox"));
                // Ids of removed rows are never handed out again: a reply may be keyed by one.
                db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, :s) WHERE name = 'T_sms_Inbox'"),
                        {{QStringLiteral(":s"), sequence}});
                for (const QString& statement : statements()) {
                    if (statement.contains(QLatin1String(" ON T_sms_Inbox "))) {
                        db.exec(statement);
                    }
                }
            });
            return removed;
        }

        const schema::Registration
            registration({QStringLiteral("inbound"), 1, [](Database& db) { schema::exec(db, statements()); }, upgrade});

    } // namespace
} // namespace venor
