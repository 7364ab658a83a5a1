/*
  Venor SMS: the system's own tables on Microsoft SQL Server (2012 or later).

  NOT EXECUTED HERE: no SQL Server was available while this script was written. It was checked by
  reading only; run it first against a scratch catalog.

  Run it once in the agency's catalog (Insurance, or the hosted zererevu_ins<CustomerCode>), e.g.
      sqlcmd -S SERVER -d Insurance -E -i venor-sqlserver.sql
  Every object is created only when it does not exist yet, so running it again changes nothing.

  Keys: ID of t_sms_sendbox and T_sms_Inbox are identities; every other key is assigned by the
  program as the largest key present plus 1, so those columns carry no uniqueness constraint
  (two workstations may compute the same key at the same moment and both rows must be stored).
*/
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

IF OBJECT_ID(N'dbo.t_sms_sendbox', N'U') IS NULL
CREATE TABLE dbo.t_sms_sendbox (
    ID          int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_t_sms_sendbox PRIMARY KEY,
    FROM_NUM    nvarchar(20)  NULL,
    TO_NUM      nvarchar(20)  NULL,
    SMS_TEXT    nvarchar(400) NULL,
    SEND_DT     nvarchar(20)  NULL,
    USER_ZEREV  nvarchar(100) NULL,
    RESPONSE_ID nvarchar(50)  NULL,
    STS         nvarchar(200) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_t_sms_sendbox_RESPONSE' AND object_id = OBJECT_ID(N'dbo.t_sms_sendbox'))
CREATE INDEX IX_t_sms_sendbox_RESPONSE ON dbo.t_sms_sendbox (RESPONSE_ID);
GO

IF OBJECT_ID(N'dbo.T_sms_Inbox', N'U') IS NULL
CREATE TABLE dbo.T_sms_Inbox (
    ID         int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_T_sms_Inbox PRIMARY KEY,
    FROM_NUM   nvarchar(20)  NULL,
    TO_NUM     nvarchar(20)  NULL,
    SMS_TEXT   nvarchar(250) NULL,
    Receive_DT nvarchar(20)  NULL,
    USER_ZEREV nvarchar(100) NULL,
    Receive_SA nvarchar(20)  NULL,
    Msg_ID     int           NULL
);
GO
-- A received message is stored once per line and gateway id. A catalog of an earlier version
-- may hold copies of one message and rows without a line: they are removed first (the oldest row
-- of each line and id stays), the script says how many, and the line becomes NOT NULL.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'UX_T_sms_Inbox_Line_Msg' AND object_id = OBJECT_ID(N'dbo.T_sms_Inbox'))
BEGIN
    DECLARE @noLine int, @copies int;
    DELETE FROM dbo.T_sms_Inbox WHERE TO_NUM IS NULL;
    SET @noLine = @@ROWCOUNT;
    WITH numbered AS (
        SELECT ROW_NUMBER() OVER (PARTITION BY TO_NUM, Msg_ID ORDER BY ID) AS N FROM dbo.T_sms_Inbox
    )
    DELETE FROM numbered WHERE N > 1;
    SET @copies = @@ROWCOUNT;
    PRINT N'T_sms_Inbox: ' + CAST(@noLine AS nvarchar(20)) + N' rows without a line and ' + CAST(@copies AS nvarchar(20))
        + N' copies of a stored message removed';
    IF EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_sms_Inbox_Msg' AND object_id = OBJECT_ID(N'dbo.T_sms_Inbox'))
        DROP INDEX IX_T_sms_Inbox_Msg ON dbo.T_sms_Inbox;
    ALTER TABLE dbo.T_sms_Inbox ALTER COLUMN TO_NUM nvarchar(20) NOT NULL;
    CREATE UNIQUE INDEX UX_T_sms_Inbox_Line_Msg ON dbo.T_sms_Inbox (TO_NUM, Msg_ID);
END
GO

IF OBJECT_ID(N'dbo.T_Outbox', N'U') IS NULL
CREATE TABLE dbo.T_Outbox (
    MsgID     int           NULL,
    MsgText   nvarchar(250) NULL,
    MsgMobNum varchar(15)   NULL,
    MsgType   nvarchar(50)  NULL,
    MsgSts    bit           NULL,
    SendSts   bit           NULL,
    ParentKey varchar(20)   NULL,
    InsDate   int           NULL,
    SendDate  int           NULL,
    InsTime   varchar(15)   NULL,
    SendTime  varchar(15)   NULL,
    InsUser   varchar(50)   NULL
);
GO

IF OBJECT_ID(N'dbo.T_SMS_BlackList', N'U') IS NULL
CREATE TABLE dbo.T_SMS_BlackList (
    MOB     nvarchar(50)  NULL,
    NTH     nvarchar(100) NULL,
    InsDate varchar(10)   NULL,
    Sts     int           NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_SMS_BlackList_MOB' AND object_id = OBJECT_ID(N'dbo.T_SMS_BlackList'))
CREATE INDEX IX_T_SMS_BlackList_MOB ON dbo.T_SMS_BlackList (MOB);
GO

IF OBJECT_ID(N'dbo.T_Auto_Response', N'U') IS NULL
CREATE TABLE dbo.T_Auto_Response (
    ID            int           NULL,
    Receive_Text  nvarchar(250) NULL,
    Response_Text nvarchar(250) NULL,
    BEGIN_DT      nvarchar(20)  NULL,
    END_DT        nvarchar(20)  NULL,
    Sts           nvarchar(50)  NULL
);
GO

IF OBJECT_ID(N'dbo.T_Auto_Response_Dt', N'U') IS NULL
CREATE TABLE dbo.T_Auto_Response_Dt (
    id             int NULL,
    Secretary_id   int NULL,
    Receive_Msg_id int NULL,
    Send_Msg_id    int NULL
);
GO

IF OBJECT_ID(N'dbo.T_Sms_Vote', N'U') IS NULL
CREATE TABLE dbo.T_Sms_Vote (
    VOTE_ID        int           NULL,
    VOTE_TITLE     nvarchar(250) NULL,
    BEGIN_DT       nvarchar(20)  NULL,
    END_DT         nvarchar(20)  NULL,
    IS_COMPETITION bit           NULL
);
GO

IF OBJECT_ID(N'dbo.T_Sms_Vote_Dt', N'U') IS NULL
CREATE TABLE dbo.T_Sms_Vote_Dt (
    ID                     int           NULL,
    VOTE_ID                int           NULL,
    SMS_OPTION             nvarchar(250) NULL,
    SMS_OPTION_SYNONYM     nvarchar(250) NULL,
    Auto_Response_Msg_Text nvarchar(250) NULL,
    Auto_Response_Line_Num nvarchar(20)  NULL,
    IS_Correct             bit           NULL
);
GO

-- Winners drawn among a competition's right answers; every draw keeps its rows (DRAW_ID).
IF OBJECT_ID(N'dbo.T_Sms_Vote_Winner', N'U') IS NULL
CREATE TABLE dbo.T_Sms_Vote_Winner (
    ID         int           NULL,
    VOTE_ID    int           NULL,
    DRAW_ID    int           NULL,
    DRAW_SEED  nvarchar(20)  NULL,
    DRAW_DT    nvarchar(20)  NULL,
    DRAW_SA    nvarchar(20)  NULL,
    WIN_RANK   int           NULL,
    FROM_NUM   nvarchar(20)  NULL,
    Inbox_ID   int           NULL,
    SMS_TEXT   nvarchar(250) NULL,
    Receive_DT nvarchar(20)  NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_Sms_Vote_Winner_VOTE' AND object_id = OBJECT_ID(N'dbo.T_Sms_Vote_Winner'))
CREATE INDEX IX_T_Sms_Vote_Winner_VOTE ON dbo.T_Sms_Vote_Winner (VOTE_ID, DRAW_ID);
GO

-- Answers to polls are found by their text; the reports read the sent and received days.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_sms_Inbox_TEXT' AND object_id = OBJECT_ID(N'dbo.T_sms_Inbox'))
CREATE INDEX IX_T_sms_Inbox_TEXT ON dbo.T_sms_Inbox (SMS_TEXT);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_sms_Inbox_DT' AND object_id = OBJECT_ID(N'dbo.T_sms_Inbox'))
CREATE INDEX IX_T_sms_Inbox_DT ON dbo.T_sms_Inbox (Receive_DT);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_t_sms_sendbox_DT' AND object_id = OBJECT_ID(N'dbo.t_sms_sendbox'))
CREATE INDEX IX_t_sms_sendbox_DT ON dbo.t_sms_sendbox (SEND_DT, STS);
GO

IF OBJECT_ID(N'dbo.P_SMS_TEXT', N'U') IS NULL
CREATE TABLE dbo.P_SMS_TEXT (
    TextID   int           NULL,
    TextDsc  nvarchar(400) NULL,
    TextType nvarchar(100) NULL
);
GO

-- Exactly these four columns, in this order: the spreadsheet import inserts whole rows.
IF OBJECT_ID(N'dbo.P_Others_sms', N'U') IS NULL
CREATE TABLE dbo.P_Others_sms (
    NTH        nvarchar(50) NULL,
    MOB        nvarchar(20) NULL,
    TT         nvarchar(20) NULL,
    Group_Name nvarchar(50) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_Others_sms_Group' AND object_id = OBJECT_ID(N'dbo.P_Others_sms'))
CREATE INDEX IX_P_Others_sms_Group ON dbo.P_Others_sms (Group_Name);
GO

-- Event reminders: the saved reminders; one run row per reminder and day, whose key is the claim
-- that lets only one workstation (or the command line) run a reminder on a day; the numbers each
-- run handed to the gateway (STS 1) or was handing over when it failed (STS 0, never sent again).
IF OBJECT_ID(N'dbo.T_Reminder', N'U') IS NULL
CREATE TABLE dbo.T_Reminder (
    ID          int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_T_Reminder PRIMARY KEY,
    NAME        nvarchar(100) NULL,
    CRITERION   int           NULL,
    DAYS_AHEAD  int           NULL,
    LINE_CODE   nvarchar(10)  NULL,
    AQSAT_KIND  int           NULL,
    AQSAT_STATE int           NULL,
    GROUP_NAME  nvarchar(50)  NULL,
    STRUCTURE   int           NULL,
    MSG_TEXT    nvarchar(400) NULL,
    SEND_TIME   nvarchar(5)   NULL,
    ENABLED     bit           NULL
);
GO
IF OBJECT_ID(N'dbo.T_Reminder_Run', N'U') IS NULL
CREATE TABLE dbo.T_Reminder_Run (
    REMINDER_ID     int           NOT NULL,
    RUN_DAY         nvarchar(10)  NOT NULL,
    STS             nvarchar(20)  NULL,
    MACHINE         nvarchar(50)  NULL,
    STARTED_DT      nvarchar(20)  NULL,
    ENDED_DT        nvarchar(20)  NULL,
    LIST_ROWS       int           NULL,
    SENT            int           NULL,
    UNCERTAIN       int           NULL,
    SKIPPED_BLACK   int           NULL,
    SKIPPED_INVALID int           NULL,
    SKIPPED_SENT    int           NULL,
    ERROR_TEXT      nvarchar(400) NULL,
    CONSTRAINT PK_T_Reminder_Run PRIMARY KEY (REMINDER_ID, RUN_DAY)
);
GO
-- Where the previous version kept the numbers each run handed over; the program moves its rows
-- into the send ledger (T_Send_Ledger, with REMINDER_ID) and records nothing here any more.
IF OBJECT_ID(N'dbo.T_Reminder_Sent', N'U') IS NULL
CREATE TABLE dbo.T_Reminder_Sent (
    REMINDER_ID int           NOT NULL,
    RUN_DAY     nvarchar(10)  NULL,
    MOB         nvarchar(20)  NULL,
    SMS_TEXT    nvarchar(400) NULL,
    STS         int           NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_Reminder_Sent_DAY' AND object_id = OBJECT_ID(N'dbo.T_Reminder_Sent'))
CREATE INDEX IX_T_Reminder_Sent_DAY ON dbo.T_Reminder_Sent (REMINDER_ID, RUN_DAY);
GO

-- Scheduled sends held by the program: the list as it was when scheduled (each number and its
-- own text; the black list is read again when it is due), the day and time, the gateway key and
-- the workstation. STS: pending, sending (claimed by one workstation with a conditional update),
-- sent, cancelled, failed. HELD_BY_GATEWAY 1: the gateway itself holds the date (listed only).
IF OBJECT_ID(N'dbo.T_Schedule', N'U') IS NULL
CREATE TABLE dbo.T_Schedule (
    ID              int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_T_Schedule PRIMARY KEY,
    DUE_DATE        nvarchar(10)  NULL,
    DUE_TIME        nvarchar(5)   NULL,
    PROVIDER_KEY    nvarchar(50)  NULL,
    MACHINE         nvarchar(50)  NULL,
    STS             nvarchar(20)  NULL,
    CREATED_DT      nvarchar(20)  NULL,
    MACHINE_SENT    nvarchar(50)  NULL,
    STARTED_DT      nvarchar(20)  NULL,
    ENDED_DT        nvarchar(20)  NULL,
    SMS_TEXT        nvarchar(400) NULL,
    HELD_BY_GATEWAY bit           NULL,
    ROW_COUNT       int           NULL,
    SENT            int           NULL,
    SKIPPED         int           NULL,
    MASKED          int           NULL,
    ERROR_TEXT      nvarchar(400) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_Schedule_DUE' AND object_id = OBJECT_ID(N'dbo.T_Schedule'))
CREATE INDEX IX_T_Schedule_DUE ON dbo.T_Schedule (STS, DUE_DATE, DUE_TIME);
GO
IF OBJECT_ID(N'dbo.T_Schedule_Row', N'U') IS NULL
CREATE TABLE dbo.T_Schedule_Row (
    SCHEDULE_ID int           NOT NULL,
    ROW_NO      int           NULL,
    MOB         nvarchar(20)  NULL,
    SMS_TEXT    nvarchar(400) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_Schedule_Row_ID' AND object_id = OBJECT_ID(N'dbo.T_Schedule_Row'))
CREATE INDEX IX_T_Schedule_Row_ID ON dbo.T_Schedule_Row (SCHEDULE_ID, ROW_NO);
GO

-- The send ledger: every message is claimed here before it goes to a gateway. The key (number,
-- SHA-256 of the text, the day SEND_DT takes, the answered message or '') is unique, so a second
-- workstation's claim of the same message fails on the key and it does not send. SUPERSEDED is
-- 0 for the live claim and the row's own ID once a resend or a gateway's refusal set it aside.
-- STS: pending (claimed, gateway not answered yet), sent, uncertain (the answer was lost; never
-- sent again by itself), released (refused by the gateway).
IF OBJECT_ID(N'dbo.T_Send_Campaign', N'U') IS NULL
CREATE TABLE dbo.T_Send_Campaign (
    ID          int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_T_Send_Campaign PRIMARY KEY,
    KIND        nvarchar(20)  NULL,
    CREATED_DT  datetime      NULL,
    MACHINE     nvarchar(50)  NULL,
    DESCRIPTION nvarchar(400) NULL,
    SMS_TEXT    nvarchar(max) NULL,
    ROW_COUNT   int           NULL
);
GO
IF OBJECT_ID(N'dbo.T_Send_Ledger', N'U') IS NULL
CREATE TABLE dbo.T_Send_Ledger (
    ID          bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_T_Send_Ledger PRIMARY KEY,
    MOB         nvarchar(20)  NOT NULL,
    TEXT_SHA    char(64)      NOT NULL,
    SEND_DAY    nvarchar(20)  NOT NULL,
    REPLY_TO    nvarchar(20)  NOT NULL CONSTRAINT DF_T_Send_Ledger_REPLY_TO DEFAULT (N''),
    SUPERSEDED  bigint        NOT NULL CONSTRAINT DF_T_Send_Ledger_SUPERSEDED DEFAULT (0),
    STS         nvarchar(10)  NOT NULL,
    CAMPAIGN_ID int           NULL,
    REMINDER_ID int           NULL,
    MACHINE     nvarchar(50)  NULL,
    PROCESS_ID  bigint        NULL,
    CLAIMED_DT  datetime      NULL,
    RESPONSE_ID nvarchar(50)  NULL,
    SENDBOX_ID  bigint        NULL,
    SMS_TEXT    nvarchar(max) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'UX_T_Send_Ledger_Key' AND object_id = OBJECT_ID(N'dbo.T_Send_Ledger'))
CREATE UNIQUE INDEX UX_T_Send_Ledger_Key ON dbo.T_Send_Ledger (MOB, TEXT_SHA, SEND_DAY, REPLY_TO, SUPERSEDED);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_T_Send_Ledger_DAY' AND object_id = OBJECT_ID(N'dbo.T_Send_Ledger'))
CREATE INDEX IX_T_Send_Ledger_DAY ON dbo.T_Send_Ledger (SEND_DAY, STS);
GO

-- Sent messages whose delivery status stayed non-final past the set age: the periodic follow-up
-- and the window's update no longer ask about them.
IF OBJECT_ID(N'dbo.T_Status_Given_Up', N'U') IS NULL
CREATE TABLE dbo.T_Status_Given_Up (
    SENDBOX_ID bigint        NOT NULL CONSTRAINT PK_T_Status_Given_Up PRIMARY KEY,
    DAY        nvarchar(20)  NULL,
    STS        nvarchar(200) NULL
);
GO
-- Received messages that asked to hear no more; the key on the message decides which cycle
-- black-lists the sender and sends the confirmation.
IF OBJECT_ID(N'dbo.T_Sms_Opt_Out', N'U') IS NULL
CREATE TABLE dbo.T_Sms_Opt_Out (
    INBOX_ID bigint        NOT NULL CONSTRAINT PK_T_Sms_Opt_Out PRIMARY KEY,
    MOB      nvarchar(20)  NULL,
    WORD     nvarchar(250) NULL,
    OPT_DT   nvarchar(20)  NULL,
    OPT_SA   nvarchar(20)  NULL
);
GO

/*
  The SMS columns of the office software's COMPANY table. Office databases of recent versions
  carry them already; for an older one they are added here (nothing else of COMPANY is touched).
  The program fills sms_user, sms_pass and sms_company with its defaults at its first start.
*/
IF OBJECT_ID(N'dbo.COMPANY', N'U') IS NOT NULL
BEGIN
    IF COL_LENGTH(N'dbo.COMPANY', N'sms_user') IS NULL        ALTER TABLE dbo.COMPANY ADD sms_user nvarchar(50) NULL;
    IF COL_LENGTH(N'dbo.COMPANY', N'sms_pass') IS NULL        ALTER TABLE dbo.COMPANY ADD sms_pass nvarchar(100) NULL;
    IF COL_LENGTH(N'dbo.COMPANY', N'sms_company') IS NULL     ALTER TABLE dbo.COMPANY ADD sms_company nvarchar(50) NULL;
    IF COL_LENGTH(N'dbo.COMPANY', N'sms_sender') IS NULL      ALTER TABLE dbo.COMPANY ADD sms_sender varchar(20) NULL;
    IF COL_LENGTH(N'dbo.COMPANY', N'En_MsgTextLimit') IS NULL ALTER TABLE dbo.COMPANY ADD En_MsgTextLimit int NULL;
END
GO
