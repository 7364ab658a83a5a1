#include "Database.h"
#include "Schema.h"

// The event reminders' tables.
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
                // Event reminders: the saved reminders, one run row per reminder and day (its key is the
                // claim that lets one workstation only run it), and where the previous version kept the
                // numbers each run handed over (moved into the send ledger by the reminders' start).
                table("T_Reminder",
                      {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"),
                       text("NAME", 100),
                       integer("CRITERION"),
                       integer("DAYS_AHEAD"),
                       text("LINE_CODE", 10),
                       integer("AQSAT_KIND"),
                       integer("AQSAT_STATE"),
                       text("GROUP_NAME", 50),
                       integer("STRUCTURE"),
                       text("MSG_TEXT", 400),
                       text("SEND_TIME", 5),
                       bit("ENABLED")}),
                table("T_Reminder_Run",
                      {integer("REMINDER_ID", " NOT NULL"),
                       text("RUN_DAY", 10) + QStringLiteral(" NOT NULL"),
                       text("STS", 20),
                       text("MACHINE", 50),
                       text("STARTED_DT", 20),
                       text("ENDED_DT", 20),
                       integer("LIST_ROWS"),
                       integer("SENT"),
                       integer("UNCERTAIN"),
                       integer("SKIPPED_BLACK"),
                       integer("SKIPPED_INVALID"),
                       integer("SKIPPED_SENT"),
                       text("ERROR_TEXT", 400),
                       QStringLiteral("PRIMARY KEY (REMINDER_ID, RUN_DAY)")}),
                table("T_Reminder_Sent",
                      {integer("REMINDER_ID", " NOT NULL"),
                       text("RUN_DAY", 10),
                       text("MOB", 20),
                       text("SMS_TEXT", 400),
                       integer("STS")}),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS IX_T_Reminder_Sent_DAY ON T_Reminder_Sent (REMINDER_ID, RUN_DAY)"),
            };
        }

        const schema::Registration
            registration({QStringLiteral("reminders"), 1, [](Database& db) { schema::exec(db, statements()); }, {}});

    } // namespace
} // namespace venor
