#include "Database.h"
#include "Schema.h"

// The campaigns' tables: polls and competitions with their options and winners, and the sent messages whose status is
// no longer asked about. This file is linked into every program that links the feature (its CMakeLists adds its object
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
                table("T_Sms_Vote",
                      {integer("VOTE_ID"),
                       text("VOTE_TITLE", 250),
                       text("BEGIN_DT", 20),
                       text("END_DT", 20),
                       bit("IS_COMPETITION")}),
                table("T_Sms_Vote_Dt",
                      {integer("ID"),
                       integer("VOTE_ID"),
                       text("SMS_OPTION", 250),
                       text("SMS_OPTION_SYNONYM", 250),
                       text("Auto_Response_Msg_Text", 250),
                       text("Auto_Response_Line_Num", 20),
                       bit("IS_Correct")}),
                // Winners drawn among a competition's right answers; every draw keeps its rows.
                table("T_Sms_Vote_Winner",
                      {integer("ID"),
                       integer("VOTE_ID"),
                       integer("DRAW_ID"),
                       text("DRAW_SEED", 20),
                       text("DRAW_DT", 20),
                       text("DRAW_SA", 20),
                       integer("WIN_RANK"),
                       text("FROM_NUM", 20),
                       integer("Inbox_ID"),
                       text("SMS_TEXT", 250),
                       text("Receive_DT", 20)}),
                QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS IX_T_Sms_Vote_Winner_VOTE ON T_Sms_Vote_Winner (VOTE_ID, DRAW_ID)"),
                // Sent messages whose delivery status stayed non-final too long: no longer asked about.
                table("T_Status_Given_Up",
                      {QStringLiteral("SENDBOX_ID INTEGER PRIMARY KEY"), text("DAY", 20), text("STS", 200)}),
            };
        }

        const schema::Registration
            registration({QStringLiteral("campaigns"), 1, [](Database& db) { schema::exec(db, statements()); }, {}});

    } // namespace
} // namespace venor
