#include "Database.h"
#include "Schema.h"

// The sending tables: the sent box, the companion program's outbox, the scheduled sends and the send ledger.
// This file is linked into every program that links the feature (its CMakeLists adds its object
// to each consumer), so the registration below always runs.

namespace venor
{
    namespace
    {

        using schema::bit;
        using schema::integer;
        using schema::table;
        using schema::text;

        QStringList statements()
        {
            return {
                table("t_sms_sendbox",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       text("FROM_NUM", 20),
                       text("TO_NUM", 20),
                       text("SMS_TEXT", 400),
                       text("SEND_DT", 20),
                       text("USER_ZEREV", 100),
                       text("RESPONSE_ID", 50),
                       text("STS", 200)}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_t_sms_sendbox_RESPONSE ON t_sms_sendbox (RESPONSE_ID)"),
                table("T_Outbox",
                      {integer("MsgID"),
                       text("MsgText", 250),
                       text("MsgMobNum", 15),
                       text("MsgType", 50),
                       bit("MsgSts"),
                       bit("SendSts"),
                       text("ParentKey", 20),
                       integer("InsDate"),
                       integer("SendDate"),
                       text("InsTime", 15),
                       text("SendTime", 15),
                       text("InsUser", 50)}),
                // The reports read the sent days.
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_t_sms_sendbox_DT ON t_sms_sendbox (SEND_DT, STS)"),
                // Scheduled sends held by the program: the list as it was when scheduled (the black list
                // is read again when due), claimed once by a conditional update of STS.
                table("T_Schedule",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       text("DUE_DATE", 10),
                       text("DUE_TIME", 5),
                       text("PROVIDER_KEY", 50),
                       text("MACHINE", 50),
                       text("STS", 20),
                       text("CREATED_DT", 20),
                       text("MACHINE_SENT", 50),
                       text("STARTED_DT", 20),
                       text("ENDED_DT", 20),
                       text("SMS_TEXT", 400),
                       bit("HELD_BY_GATEWAY"),
                       integer("ROW_COUNT"),
                       integer("SENT"),
                       integer("SKIPPED"),
                       integer("MASKED"),
                       text("ERROR_TEXT", 400)}),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Schedule_DUE ON T_Schedule (STS, DUE_DATE, DUE_TIME)"),
                table("T_Schedule_Row",
                      {integer("SCHEDULE_ID", " NOT NULL"), integer("ROW_NO"), text("MOB", 20), text("SMS_TEXT", 400)}),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS IX_T_Schedule_Row_ID ON T_Schedule_Row (SCHEDULE_ID, ROW_NO)"),
                // The send ledger: every message claimed before it goes to a gateway, under its key of
                // number, text digest, server day and answered message; SUPERSEDED is 0 for the live
                // claim of a key and the row's own ID once a resend or a refusal set it aside.
                table("T_Send_Campaign",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       text("KIND", 20),
                       text("CREATED_DT", 30),
                       text("MACHINE", 50),
                       text("DESCRIPTION", 400),
                       QStringLiteral("SMS_TEXT TEXT"),
                       integer("ROW_COUNT")}),
                table("T_Send_Ledger",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       text("MOB", 20) + QStringLiteral(" NOT NULL"),
                       text("TEXT_SHA", 64) + QStringLiteral(" NOT NULL"),
                       text("SEND_DAY", 20) + QStringLiteral(" NOT NULL"),
                       text("REPLY_TO", 20) + QStringLiteral(" NOT NULL DEFAULT ''"),
                       QStringLiteral("SUPERSEDED INTEGER NOT NULL DEFAULT 0"),
                       text("STS", 10) + QStringLiteral(" NOT NULL"),
                       QStringLiteral("CAMPAIGN_ID INTEGER"),
                       integer("REMINDER_ID"),
                       text("MACHINE", 50),
                       QStringLiteral("PROCESS_ID INTEGER"),
                       text("CLAIMED_DT", 30),
                       text("RESPONSE_ID", 50),
                       QStringLiteral("SENDBOX_ID INTEGER"),
                       QStringLiteral("SMS_TEXT TEXT")}),
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_T_Send_Ledger_Key ON T_Send_Ledger (MOB, "
                               "TEXT_SHA, SEND_DAY, REPLY_TO, SUPERSEDED)"),
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Send_Ledger_DAY ON T_Send_Ledger (SEND_DAY, STS)"),
            };
        }

        const schema::Registration
            registration({QStringLiteral("sending"), 1, [](Database& db) { schema::exec(db, statements()); }, {}});

    } // namespace
} // namespace venor
