/*
  Venor SMS: stand-ins for the insurance-office objects the program reads, for a TEST catalog on
  Microsoft SQL Server 2012 or later (DATEFROMPARTS, CHOOSE).

  NOT EXECUTED HERE: no SQL Server was available while this script was written. It was checked by
  reading only; run it first against a scratch catalog.

  Never run it on the agency's real catalog: there these objects belong to the office software.
  Every object is created only when no object of that name exists, so an existing table, view or
  function is left as it is; running the script twice changes nothing.

  Order of use on an empty test catalog (named Insurance, as the program expects):
      sqlcmd -S SERVER -E -Q "CREATE DATABASE Insurance COLLATE Persian_100_CI_AI"
      sqlcmd -S SERVER -d Insurance -E -i venor-sqlserver-standin.sql
      sqlcmd -S SERVER -d Insurance -E -i venor-sqlserver.sql

  What the stand-ins promise (and nothing more):
    P_TTHESAB, SUDUR, P_TBIMEH, COMPANY  the columns the program reads, with the documented types
    P_AQSAT + view V_AQSAT_STS           one view row per instalment, with its party and policy
    dbo.Fn_Miladi2shamsi(d)              Jalali yyyy/mm/dd of a datetime; a text argument is
                                         converted to datetime by the server (the session's
                                         language decides how "1/2/2025" reads: us_english = m/d/y)
    dbo.Fn_Daydiff(a, b)                 days from Jalali text a to Jalali text b; NULL when either
                                         is NULL, blank or not a date of the Jalali calendar
  The Jalali calendar is the one of the program (Borkowski's break years), so the server and the
  workstation agree on every date.
*/
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

-- Parties: insurance companies (CG 1), policy holders (CG 2), marketers (CG 3).
IF OBJECT_ID(N'dbo.P_TTHESAB', N'U') IS NULL
CREATE TABLE dbo.P_TTHESAB (
    CG           int           NOT NULL,
    CTH          int           NOT NULL,
    NTH          nvarchar(50)  NULL,
    MOB          nvarchar(15)  NULL,
    TT           varchar(15)   NULL,
    Jensiat      nvarchar(15)  NULL,
    Secondry_grp nvarchar(50)  NULL,
    Location     nvarchar(50)  NULL,
    ADR          nvarchar(150) NULL,
    TITLE        nvarchar(50)  NULL,
    CONSTRAINT PK_P_TTHESAB PRIMARY KEY (CG, CTH)
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_TTHESAB_MOB' AND object_id = OBJECT_ID(N'dbo.P_TTHESAB'))
CREATE INDEX IX_P_TTHESAB_MOB ON dbo.P_TTHESAB (MOB);
GO

-- Insurance lines; CGB is the line group, COMPANY.CGB_OMR names the life-insurance group.
IF OBJECT_ID(N'dbo.P_TBIMEH', N'U') IS NULL
CREATE TABLE dbo.P_TBIMEH (
    CB     int           NOT NULL CONSTRAINT PK_P_TBIMEH PRIMARY KEY,
    CB_STR nvarchar(10)  NULL,
    NB     nvarchar(100) NULL,
    CGB    int           NULL
);
GO

-- Issued policies. CB holds the line code as text (it is compared with CB_STR and, through an
-- implicit conversion, with P_TBIMEH.CB).
IF OBJECT_ID(N'dbo.SUDUR', N'U') IS NULL
CREATE TABLE dbo.SUDUR (
    ID           int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_SUDUR PRIMARY KEY,
    CTH          int           NULL,
    Pursant_Codu int           NULL,
    INS_COM_CD   int           NULL,
    CB           nvarchar(10)  NULL,
    SH_B         nvarchar(50)  NULL,
    NB           nvarchar(100) NULL,
    TA_SUDUR     nvarchar(10)  NULL,
    QURTULUSH    nvarchar(10)  NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_SUDUR_CTH' AND object_id = OBJECT_ID(N'dbo.SUDUR'))
CREATE INDEX IX_SUDUR_CTH ON dbo.SUDUR (CTH);
GO

-- The agency's settings row; the five SMS columns stay NULL until the program's first start.
IF OBJECT_ID(N'dbo.COMPANY', N'U') IS NULL
CREATE TABLE dbo.COMPANY (
    ID              int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_COMPANY PRIMARY KEY,
    NAME            nvarchar(100) NULL,
    sms_user        nvarchar(50)  NULL,
    sms_pass        nvarchar(100) NULL,
    sms_company     nvarchar(50)  NULL,
    sms_sender      varchar(20)   NULL,
    En_MsgTextLimit int           NULL,
    CGB_OMR         int           NULL
);
GO

-- Instalments; the program reads them only through V_AQSAT_STS.
IF OBJECT_ID(N'dbo.P_AQSAT', N'U') IS NULL
CREATE TABLE dbo.P_AQSAT (
    ID        int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_P_AQSAT PRIMARY KEY,
    SUDUR_ID  int            NULL,
    CG        int            NOT NULL,
    CTH       int            NOT NULL,
    TA_QEST   nvarchar(10)   NULL,
    NOE_AQSAT nvarchar(50)   NULL,
    VAZ       nvarchar(50)   NULL,
    MAB_QEST  decimal(18, 2) NULL,
    MAN_QEST  decimal(18, 2) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_AQSAT_PARTY' AND object_id = OBJECT_ID(N'dbo.P_AQSAT'))
CREATE INDEX IX_P_AQSAT_PARTY ON dbo.P_AQSAT (CG, CTH);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_P_AQSAT_TA_QEST' AND object_id = OBJECT_ID(N'dbo.P_AQSAT'))
CREATE INDEX IX_P_AQSAT_TA_QEST ON dbo.P_AQSAT (TA_QEST);
GO

IF OBJECT_ID(N'dbo.V_AQSAT_STS', N'V') IS NULL
EXEC (N'CREATE VIEW dbo.V_AQSAT_STS AS
SELECT A.ID, A.CG, A.CTH, T.NTH, T.MOB, T.Jensiat, T.Secondry_grp, T.Location AS location,
       A.TA_QEST, A.NOE_AQSAT, A.VAZ, A.MAB_QEST, A.MAN_QEST, S.SH_B, S.NB
FROM dbo.P_AQSAT A
JOIN dbo.P_TTHESAB T ON T.CG = A.CG AND T.CTH = A.CTH
LEFT JOIN dbo.SUDUR S ON S.ID = A.SUDUR_ID');
GO

/*
  The Jalali year @jy: leap = years since the last leap year (0 when @jy itself is leap) and
  nowruz = the Gregorian date of its first day. Break years as in the program's calendar; integer
  division and % truncate towards zero in T-SQL, as the method requires.
*/
IF OBJECT_ID(N'dbo.Fn_JalaliYear', N'TF') IS NULL
EXEC (N'CREATE FUNCTION dbo.Fn_JalaliYear (@jy int)
RETURNS @year TABLE (leap int NOT NULL, nowruz date NOT NULL)
AS
BEGIN
    DECLARE @gy int = @jy + 621, @leapJ int = -14, @jp int = -61, @jump int = 0, @jm int, @i int = 2;
    DECLARE @n int, @leapG int, @march int, @leap int;
    WHILE @i <= 20
    BEGIN
        SET @jm = CHOOSE(@i, -61, 9, 38, 199, 426, 686, 756, 818, 1111, 1181,
                             1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178);
        SET @jump = @jm - @jp;
        IF @jy < @jm BREAK;
        SET @leapJ = @leapJ + (@jump / 33) * 8 + (@jump % 33) / 4;
        SET @jp = @jm;
        SET @i = @i + 1;
    END
    SET @n = @jy - @jp;
    SET @leapJ = @leapJ + (@n / 33) * 8 + ((@n % 33) + 3) / 4;
    IF (@jump % 33) = 4 AND @jump - @n = 4 SET @leapJ = @leapJ + 1;
    SET @leapG = @gy / 4 - ((@gy / 100 + 1) * 3) / 4 - 150;
    SET @march = 20 + @leapJ - @leapG;
    IF @jump - @n < 6 SET @n = @n - @jump + ((@jump + 4) / 33) * 33;
    SET @leap = (((@n + 1) % 33) - 1) % 4;
    IF @leap = -1 SET @leap = 4;
    INSERT @year (leap, nowruz) VALUES (@leap, DATEFROMPARTS(@gy, 3, @march));
    RETURN;
END');
GO

-- Gregorian date of a Jalali date text (y/m/d, parts with or without leading zeros); NULL when
-- the text is NULL, blank, malformed or not a day of the Jalali calendar.
IF OBJECT_ID(N'dbo.Fn_JalaliToDate', N'FN') IS NULL
EXEC (N'CREATE FUNCTION dbo.Fn_JalaliToDate (@text nvarchar(30))
RETURNS date
AS
BEGIN
    DECLARE @t nvarchar(30) = LTRIM(RTRIM(@text));
    IF @t IS NULL OR @t = N'''' RETURN NULL;
    DECLARE @p1 int = CHARINDEX(N''/'', @t);
    IF @p1 = 0 RETURN NULL;
    DECLARE @p2 int = CHARINDEX(N''/'', @t, @p1 + 1);
    IF @p2 = 0 OR CHARINDEX(N''/'', @t, @p2 + 1) > 0 RETURN NULL;
    DECLARE @ys nvarchar(30) = SUBSTRING(@t, 1, @p1 - 1),
            @ms nvarchar(30) = SUBSTRING(@t, @p1 + 1, @p2 - @p1 - 1),
            @ds nvarchar(30) = SUBSTRING(@t, @p2 + 1, 30);
    IF @ys = N'''' OR @ms = N'''' OR @ds = N'''' RETURN NULL;
    IF @ys LIKE N''%[^0-9]%'' OR @ms LIKE N''%[^0-9]%'' OR @ds LIKE N''%[^0-9]%'' RETURN NULL;
    IF LEN(@ys) > 4 OR LEN(@ms) > 2 OR LEN(@ds) > 2 RETURN NULL;
    DECLARE @y int = CAST(@ys AS int), @m int = CAST(@ms AS int), @d int = CAST(@ds AS int);
    IF @y < 1 OR @m < 1 OR @m > 12 OR @d < 1 RETURN NULL;
    DECLARE @leap int, @nowruz date;
    SELECT @leap = leap, @nowruz = nowruz FROM dbo.Fn_JalaliYear(@y);
    IF @d > CASE WHEN @m <= 6 THEN 31 WHEN @m <= 11 THEN 30 WHEN @leap = 0 THEN 30 ELSE 29 END RETURN NULL;
    RETURN DATEADD(day, (@m - 1) * 31 - (@m / 7) * (@m - 7) + @d - 1, @nowruz);
END');
GO

-- dbo.Fn_Miladi2shamsi(GETDATE()) is today's Jalali date on the server.
IF OBJECT_ID(N'dbo.Fn_Miladi2shamsi', N'FN') IS NULL
EXEC (N'CREATE FUNCTION dbo.Fn_Miladi2shamsi (@d datetime)
RETURNS nvarchar(10)
AS
BEGIN
    IF @d IS NULL RETURN NULL;
    DECLARE @g date = CAST(@d AS date);
    DECLARE @jy int = YEAR(@g) - 621, @leap int, @nowruz date, @k int, @jm int, @jd int;
    SELECT @leap = leap, @nowruz = nowruz FROM dbo.Fn_JalaliYear(@jy);
    SET @k = DATEDIFF(day, @nowruz, @g);
    IF @k >= 0 AND @k <= 185
    BEGIN
        SET @jm = 1 + @k / 31;
        SET @jd = @k % 31 + 1;
    END
    ELSE
    BEGIN
        IF @k >= 0
            SET @k = @k - 186;
        ELSE
        BEGIN
            -- Before this year''s Nowruz: the second half of the previous Jalali year.
            SET @jy = @jy - 1;
            SET @k = @k + 179;
            IF @leap = 1 SET @k = @k + 1;
        END
        SET @jm = 7 + @k / 30;
        SET @jd = @k % 30 + 1;
    END
    RETURN RIGHT(N''000'' + CAST(@jy AS nvarchar(4)), 4) + N''/''
         + RIGHT(N''0'' + CAST(@jm AS nvarchar(2)), 2) + N''/''
         + RIGHT(N''0'' + CAST(@jd AS nvarchar(2)), 2);
END');
GO

-- Days from Jalali date text @a to Jalali date text @b, positive when @b is later.
IF OBJECT_ID(N'dbo.Fn_Daydiff', N'FN') IS NULL
EXEC (N'CREATE FUNCTION dbo.Fn_Daydiff (@a nvarchar(30), @b nvarchar(30))
RETURNS int
AS
BEGIN
    RETURN DATEDIFF(day, dbo.Fn_JalaliToDate(@a), dbo.Fn_JalaliToDate(@b));
END');
GO

/*
  Checks to run by hand after the script (expected results in the comments):
    SELECT dbo.Fn_Miladi2shamsi('2023-12-25');            -- 1402/10/04
    SELECT dbo.Fn_Miladi2shamsi('2025-03-20 23:59:59');   -- 1403/12/30
    SELECT dbo.Fn_Miladi2shamsi('2025-03-21');            -- 1404/01/01
    SELECT dbo.Fn_Miladi2shamsi('2024-03-19');            -- 1402/12/29
    SELECT dbo.Fn_Daydiff('1402/12/28', '1403/01/03');    -- 4
    SELECT dbo.Fn_Daydiff('1403/01/03', '1402/12/28');    -- -4
    SELECT dbo.Fn_Daydiff('1402/12/28', ' ');             -- NULL
    SELECT dbo.Fn_Daydiff('1402/12/30', '1403/01/01');    -- NULL (1402 is not a leap year)
*/
