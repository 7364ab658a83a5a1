#include "Schema.h"

#include "Database.h"

#include <QSqlQuery>

namespace venor::schema {

namespace {

// The agency's SQL Server refuses a text longer than its column, an int outside 32 bits and a bit
// other than 0 or 1; SQLite stores anything. Each column carries that limit as a CHECK, so what
// works here also works on the server. NULL passes every check, as it does there.
QString text(const char* column, int length)
{
    const QString c = QString::fromLatin1(column);
    return QStringLiteral("%1 TEXT CHECK (length(%1) <= %2)").arg(c).arg(length);
}

QString integer(const char* column, const char* extra = "")
{
    const QString c = QString::fromLatin1(column);
    return QStringLiteral("%1 INTEGER%2 CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(c, QString::fromLatin1(extra));
}

QString bit(const char* column)
{
    const QString c = QString::fromLatin1(column);
    return QStringLiteral("%1 INTEGER CHECK (%1 IN (0, 1))").arg(c);
}

QString table(const char* name, const QStringList& columns)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QString::fromLatin1(name), columns.join(QStringLiteral(", ")));
}

QString inboxTable(const char* name)
{
    return table(name, {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("FROM_NUM", 20),
                        text("TO_NUM", 20) + QStringLiteral(" NOT NULL"), text("SMS_TEXT", 250), text("Receive_DT", 20),
                        text("USER_ZEREV", 100), text("Receive_SA", 20), integer("Msg_ID")});
}

} // namespace

QStringList sqliteStatements()
{
    return {
        // The office software's tables, read only for this system but for COMPANY's SMS columns.
        table("P_TTHESAB", {integer("CG", " NOT NULL"), integer("CTH", " NOT NULL"), text("NTH", 50), text("MOB", 15),
                            text("TT", 15), text("Jensiat", 15), text("Secondry_grp", 50), text("Location", 50),
                            text("ADR", 150), text("TITLE", 50), QStringLiteral("PRIMARY KEY (CG, CTH)")}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_TTHESAB_MOB ON P_TTHESAB (MOB)"),
        table("P_TBIMEH", {QStringLiteral("CB INTEGER PRIMARY KEY CHECK (CB BETWEEN -2147483648 AND 2147483647)"),
                           text("CB_STR", 10), text("NB", 100), integer("CGB")}),
        table("SUDUR", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), integer("CTH"), integer("Pursant_Codu"),
                        integer("INS_COM_CD"), text("CB", 10), text("SH_B", 50), text("NB", 100), text("TA_SUDUR", 10),
                        text("QURTULUSH", 10)}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_CTH ON SUDUR (CTH)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_Pursant ON SUDUR (Pursant_Codu)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_INS_COM ON SUDUR (INS_COM_CD)"),
        // The lists by insurance line look policies up by line three times per statement.
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_CB ON SUDUR (CB)"),
        table("COMPANY", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("NAME", 100), text("sms_user", 50),
                          text("sms_pass", 100), text("sms_company", 50), text("sms_sender", 20), integer("En_MsgTextLimit"),
                          integer("CGB_OMR")}),
        // Instalments of the office software; the system reads them only through V_AQSAT_STS. The
        // amounts are whatever the office software stores: the money conversion judges them.
        table("P_AQSAT", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), integer("SUDUR_ID"), integer("CG", " NOT NULL"),
                          integer("CTH", " NOT NULL"), text("TA_QEST", 10), text("NOE_AQSAT", 50), text("VAZ", 50),
                          QStringLiteral("MAB_QEST NUMERIC"), QStringLiteral("MAN_QEST NUMERIC")}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_AQSAT_PARTY ON P_AQSAT (CG, CTH)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_AQSAT_TA_QEST ON P_AQSAT (TA_QEST)"),
        QStringLiteral("CREATE VIEW IF NOT EXISTS V_AQSAT_STS AS"
                       " SELECT A.ID AS ID, A.CG AS CG, A.CTH AS CTH, T.NTH AS NTH, T.MOB AS MOB, T.Jensiat AS Jensiat,"
                       " T.Secondry_grp AS Secondry_grp, T.Location AS location, A.TA_QEST AS TA_QEST,"
                       " A.NOE_AQSAT AS NOE_AQSAT, A.VAZ AS VAZ, A.MAB_QEST AS MAB_QEST, A.MAN_QEST AS MAN_QEST,"
                       " S.SH_B AS SH_B, S.NB AS NB"
                       " FROM P_AQSAT A JOIN P_TTHESAB T ON T.CG = A.CG AND T.CTH = A.CTH"
                       " LEFT JOIN SUDUR S ON S.ID = A.SUDUR_ID"),

        // The system's own tables.
        table("t_sms_sendbox", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("FROM_NUM", 20), text("TO_NUM", 20),
                                text("SMS_TEXT", 400), text("SEND_DT", 20), text("USER_ZEREV", 100), text("RESPONSE_ID", 50),
                                text("STS", 200)}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_t_sms_sendbox_RESPONSE ON t_sms_sendbox (RESPONSE_ID)"),
        inboxTable("T_sms_Inbox"),
        // A received message is stored once per line and gateway id, whoever pulls it.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_T_sms_Inbox_Line_Msg ON T_sms_Inbox (TO_NUM, Msg_ID)"),
        table("T_Outbox", {integer("MsgID"), text("MsgText", 250), text("MsgMobNum", 15), text("MsgType", 50), bit("MsgSts"),
                           bit("SendSts"), text("ParentKey", 20), integer("InsDate"), integer("SendDate"), text("InsTime", 15),
                           text("SendTime", 15), text("InsUser", 50)}),
        table("T_SMS_BlackList", {text("MOB", 50), text("NTH", 100), text("InsDate", 10), integer("Sts")}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_SMS_BlackList_MOB ON T_SMS_BlackList (MOB)"),
        table("T_Auto_Response", {integer("ID"), text("Receive_Text", 250), text("Response_Text", 250), text("BEGIN_DT", 20),
                                  text("END_DT", 20), text("Sts", 50)}),
        table("T_Auto_Response_Dt", {integer("id"), integer("Secretary_id"), integer("Receive_Msg_id"), integer("Send_Msg_id")}),
        table("T_Sms_Vote", {integer("VOTE_ID"), text("VOTE_TITLE", 250), text("BEGIN_DT", 20), text("END_DT", 20),
                             bit("IS_COMPETITION")}),
        table("T_Sms_Vote_Dt", {integer("ID"), integer("VOTE_ID"), text("SMS_OPTION", 250), text("SMS_OPTION_SYNONYM", 250),
                                text("Auto_Response_Msg_Text", 250), text("Auto_Response_Line_Num", 20), bit("IS_Correct")}),
        // Winners drawn among a competition's right answers; every draw keeps its rows.
        table("T_Sms_Vote_Winner", {integer("ID"), integer("VOTE_ID"), integer("DRAW_ID"), text("DRAW_SEED", 20),
                                    text("DRAW_DT", 20), text("DRAW_SA", 20), integer("WIN_RANK"), text("FROM_NUM", 20),
                                    integer("Inbox_ID"), text("SMS_TEXT", 250), text("Receive_DT", 20)}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Sms_Vote_Winner_VOTE ON T_Sms_Vote_Winner (VOTE_ID, DRAW_ID)"),
        // Answers are found by their text; the reports read the sent and received days.
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_TEXT ON T_sms_Inbox (SMS_TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_DT ON T_sms_Inbox (Receive_DT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_t_sms_sendbox_DT ON t_sms_sendbox (SEND_DT, STS)"),
        table("P_SMS_TEXT", {integer("TextID"), text("TextDsc", 400), text("TextType", 100)}),
        table("P_Others_sms", {text("NTH", 50), text("MOB", 20), text("TT", 20), text("Group_Name", 50)}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_Others_sms_Group ON P_Others_sms (Group_Name)"),
        // Event reminders: the saved reminders, one run row per reminder and day (its key is the
        // claim that lets one workstation only run it), and where the previous version kept the
        // numbers each run handed over (moved into the send ledger by the reminders' start).
        table("T_Reminder", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("NAME", 100), integer("CRITERION"),
                             integer("DAYS_AHEAD"), text("LINE_CODE", 10), integer("AQSAT_KIND"), integer("AQSAT_STATE"),
                             text("GROUP_NAME", 50), integer("STRUCTURE"), text("MSG_TEXT", 400), text("SEND_TIME", 5),
                             bit("ENABLED")}),
        table("T_Reminder_Run", {integer("REMINDER_ID", " NOT NULL"), text("RUN_DAY", 10) + QStringLiteral(" NOT NULL"),
                                 text("STS", 20), text("MACHINE", 50), text("STARTED_DT", 20), text("ENDED_DT", 20),
                                 integer("LIST_ROWS"), integer("SENT"), integer("UNCERTAIN"), integer("SKIPPED_BLACK"),
                                 integer("SKIPPED_INVALID"), integer("SKIPPED_SENT"), text("ERROR_TEXT", 400),
                                 QStringLiteral("PRIMARY KEY (REMINDER_ID, RUN_DAY)")}),
        table("T_Reminder_Sent", {integer("REMINDER_ID", " NOT NULL"), text("RUN_DAY", 10), text("MOB", 20),
                                  text("SMS_TEXT", 400), integer("STS")}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Reminder_Sent_DAY ON T_Reminder_Sent (REMINDER_ID, RUN_DAY)"),
        // Scheduled sends held by the program: the list as it was when scheduled (the black list
        // is read again when due), claimed once by a conditional update of STS.
        table("T_Schedule", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("DUE_DATE", 10), text("DUE_TIME", 5),
                             text("PROVIDER_KEY", 50), text("MACHINE", 50), text("STS", 20), text("CREATED_DT", 20),
                             text("MACHINE_SENT", 50), text("STARTED_DT", 20), text("ENDED_DT", 20), text("SMS_TEXT", 400),
                             bit("HELD_BY_GATEWAY"), integer("ROW_COUNT"), integer("SENT"), integer("SKIPPED"),
                             integer("MASKED"), text("ERROR_TEXT", 400)}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Schedule_DUE ON T_Schedule (STS, DUE_DATE, DUE_TIME)"),
        table("T_Schedule_Row", {integer("SCHEDULE_ID", " NOT NULL"), integer("ROW_NO"), text("MOB", 20), text("SMS_TEXT", 400)}),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Schedule_Row_ID ON T_Schedule_Row (SCHEDULE_ID, ROW_NO)"),
        // The send ledger: every message claimed before it goes to a gateway, under its key of
        // number, text digest, server day and answered message; SUPERSEDED is 0 for the live
        // claim of a key and the row's own ID once a resend or a refusal set it aside.
        table("T_Send_Campaign", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("KIND", 20), text("CREATED_DT", 30),
                                  text("MACHINE", 50), text("DESCRIPTION", 400), QStringLiteral("SMS_TEXT TEXT"),
                                  integer("ROW_COUNT")}),
        table("T_Send_Ledger", {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), text("MOB", 20) + QStringLiteral(" NOT NULL"),
                                text("TEXT_SHA", 64) + QStringLiteral(" NOT NULL"), text("SEND_DAY", 20) + QStringLiteral(" NOT NULL"),
                                text("REPLY_TO", 20) + QStringLiteral(" NOT NULL DEFAULT ''"),
                                QStringLiteral("SUPERSEDED INTEGER NOT NULL DEFAULT 0"), text("STS", 10) + QStringLiteral(" NOT NULL"),
                                QStringLiteral("CAMPAIGN_ID INTEGER"), integer("REMINDER_ID"), text("MACHINE", 50),
                                QStringLiteral("PROCESS_ID INTEGER"), text("CLAIMED_DT", 30), text("RESPONSE_ID", 50),
                                QStringLiteral("SENDBOX_ID INTEGER"), QStringLiteral("SMS_TEXT TEXT")}),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_T_Send_Ledger_Key ON T_Send_Ledger (MOB, TEXT_SHA, SEND_DAY, REPLY_TO, SUPERSEDED)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Send_Ledger_DAY ON T_Send_Ledger (SEND_DAY, STS)"),
        // Sent messages whose delivery status stayed non-final too long: no longer asked about.
        table("T_Status_Given_Up", {QStringLiteral("SENDBOX_ID INTEGER PRIMARY KEY"), text("DAY", 20), text("STS", 200)}),
        // Received messages that asked to hear no more (the customer's word as written), one row
        // per message: its key decides which cycle black-lists the sender and confirms.
        table("T_Sms_Opt_Out", {QStringLiteral("INBOX_ID INTEGER PRIMARY KEY"), text("MOB", 20), text("WORD", 250),
                                text("OPT_DT", 20), text("OPT_SA", 20)}),
    };
}

int upgradeSqlite(Database& db)
{
    // A file made before received messages had their key: the duplicates go (the oldest row of
    // each line and id stays), rows without a line go, and the table is rebuilt with TO_NUM
    // NOT NULL, which SQLite cannot add to an existing column.
    const QStringList tables = db.db().tables();
    if (!tables.contains(QStringLiteral("T_sms_Inbox"), Qt::CaseInsensitive)) {
        return 0;
    }
    QSqlQuery indexes = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'T_sms_Inbox' "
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
        const qint64 sequence = scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'T_sms_Inbox'"));
        db.exec(QStringLiteral("DROP TABLE IF EXISTS T_sms_Inbox_upgrade"));
        db.exec(inboxTable("T_sms_Inbox_upgrade"));
        const QString columns = QStringLiteral("ID, FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, USER_ZEREV, Receive_SA, Msg_ID");
        db.exec(QStringLiteral("INSERT INTO T_sms_Inbox_upgrade (%1) SELECT %1 FROM T_sms_Inbox WHERE ID IN "
                               "(SELECT min(ID) FROM T_sms_Inbox WHERE TO_NUM IS NOT NULL GROUP BY TO_NUM, Msg_ID)")
                    .arg(columns));
        removed = int(before - scalar(QStringLiteral("SELECT count(*) FROM T_sms_Inbox_upgrade")));
        db.exec(QStringLiteral("DROP TABLE T_sms_Inbox"));
        db.exec(QStringLiteral("ALTER TABLE T_sms_Inbox_upgrade RENAME TO T_sms_Inbox"));
        // Ids of removed rows are never handed out again: a reply may be keyed by one.
        db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, :s) WHERE name = 'T_sms_Inbox'"),
                {{QStringLiteral(":s"), sequence}});
        for (const QString& statement : sqliteStatements()) {
            if (statement.contains(QLatin1String(" ON T_sms_Inbox "))) {
                db.exec(statement);
            }
        }
    });
    return removed;
}

void createSqlite(Database& db)
{
    upgradeSqlite(db);
    db.transaction([&] {
        for (const QString& statement : sqliteStatements()) {
            db.exec(statement);
        }
    });
}

bool hasSystemTables(const Database& db)
{
    return db.db().tables().contains(QStringLiteral("t_sms_sendbox"), Qt::CaseInsensitive);
}

} // namespace venor::schema
