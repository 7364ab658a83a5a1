#include "Schema.h"

#include "Database.h"

namespace venor::schema {

QStringList sqliteStatements()
{
    return {
        // The office software's tables, read only for this system but for COMPANY's SMS columns.
        QStringLiteral("CREATE TABLE IF NOT EXISTS P_TTHESAB ("
                       " CG INTEGER NOT NULL, CTH INTEGER NOT NULL, NTH TEXT, MOB TEXT, TT TEXT,"
                       " Jensiat TEXT, Secondry_grp TEXT, Location TEXT, ADR TEXT, TITLE TEXT,"
                       " PRIMARY KEY (CG, CTH))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_TTHESAB_MOB ON P_TTHESAB (MOB)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS P_TBIMEH ("
                       " CB INTEGER PRIMARY KEY, CB_STR TEXT, NB TEXT, CGB INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS SUDUR ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT, CTH INTEGER, Pursant_Codu INTEGER,"
                       " INS_COM_CD INTEGER, CB TEXT, SH_B TEXT, NB TEXT, TA_SUDUR TEXT, QURTULUSH TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_CTH ON SUDUR (CTH)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_Pursant ON SUDUR (Pursant_Codu)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_SUDUR_INS_COM ON SUDUR (INS_COM_CD)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS COMPANY ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, sms_user TEXT, sms_pass TEXT,"
                       " sms_company TEXT, sms_sender TEXT, En_MsgTextLimit INTEGER, CGB_OMR INTEGER)"),
        // Instalments of the office software; the system reads them only through V_AQSAT_STS.
        QStringLiteral("CREATE TABLE IF NOT EXISTS P_AQSAT ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT, SUDUR_ID INTEGER, CG INTEGER NOT NULL,"
                       " CTH INTEGER NOT NULL, TA_QEST TEXT, NOE_AQSAT TEXT, VAZ TEXT, MAB_QEST NUMERIC,"
                       " MAN_QEST NUMERIC)"),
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
        QStringLiteral("CREATE TABLE IF NOT EXISTS t_sms_sendbox ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT, FROM_NUM TEXT, TO_NUM TEXT, SMS_TEXT TEXT,"
                       " SEND_DT TEXT, USER_ZEREV TEXT, RESPONSE_ID TEXT, STS TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_t_sms_sendbox_RESPONSE ON t_sms_sendbox (RESPONSE_ID)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_sms_Inbox ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT, FROM_NUM TEXT, TO_NUM TEXT, SMS_TEXT TEXT,"
                       " Receive_DT TEXT, USER_ZEREV TEXT, Receive_SA TEXT, Msg_ID INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_Msg ON T_sms_Inbox (TO_NUM, Msg_ID)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_Outbox ("
                       " MsgID INTEGER, MsgText TEXT, MsgMobNum TEXT, MsgType TEXT, MsgSts INTEGER, SendSts INTEGER,"
                       " ParentKey TEXT, InsDate INTEGER, SendDate INTEGER, InsTime TEXT, SendTime TEXT, InsUser TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_SMS_BlackList ("
                       " MOB TEXT, NTH TEXT, InsDate TEXT, Sts INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_SMS_BlackList_MOB ON T_SMS_BlackList (MOB)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_Auto_Response ("
                       " ID INTEGER, Receive_Text TEXT, Response_Text TEXT, BEGIN_DT TEXT, END_DT TEXT, Sts TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_Auto_Response_Dt ("
                       " id INTEGER, Secretary_id INTEGER, Receive_Msg_id INTEGER, Send_Msg_id INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_Sms_Vote ("
                       " VOTE_ID INTEGER, VOTE_TITLE TEXT, BEGIN_DT TEXT, END_DT TEXT, IS_COMPETITION INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_Sms_Vote_Dt ("
                       " ID INTEGER, VOTE_ID INTEGER, SMS_OPTION TEXT, SMS_OPTION_SYNONYM TEXT,"
                       " Auto_Response_Msg_Text TEXT, Auto_Response_Line_Num TEXT, IS_Correct INTEGER)"),
        // Winners drawn among a competition's right answers; every draw keeps its rows.
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_Sms_Vote_Winner ("
                       " ID INTEGER, VOTE_ID INTEGER, DRAW_ID INTEGER, DRAW_SEED TEXT, DRAW_DT TEXT, DRAW_SA TEXT,"
                       " WIN_RANK INTEGER, FROM_NUM TEXT, Inbox_ID INTEGER, SMS_TEXT TEXT, Receive_DT TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_Sms_Vote_Winner_VOTE ON T_Sms_Vote_Winner (VOTE_ID, DRAW_ID)"),
        // Answers are found by their text; the reports read the sent and received days.
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_TEXT ON T_sms_Inbox (SMS_TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_T_sms_Inbox_DT ON T_sms_Inbox (Receive_DT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_t_sms_sendbox_DT ON t_sms_sendbox (SEND_DT, STS)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS P_SMS_TEXT ("
                       " TextID INTEGER, TextDsc TEXT, TextType TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS P_Others_sms ("
                       " NTH TEXT, MOB TEXT, TT TEXT, Group_Name TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_P_Others_sms_Group ON P_Others_sms (Group_Name)"),
    };
}

void createSqlite(Database& db)
{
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
