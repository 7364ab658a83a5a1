/*
 * Exercises the database layer on temporary SQLite files: the SQL functions the connection offers
 * in SQL Server's manner (a Gregorian date turned into a Persian calendar date, day differences
 * between Persian dates, len and money formatting), the dialect pieces that put one statement in
 * SQL Server or SQLite form, the schema with its per-part versions and CHECK constraints mirroring
 * the server's column types, and how Database words its errors. Each test builds its own
 * TempDatabase; cleanup releases the clock that two tests fix. Connection names passed to
 * Database::open are removed at the end of their test.
 */
#include "Clock.h"
#include "Error.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "StartupConfig.h"
#include "TempDatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace venor;

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, failing ones too, so a clock fixed by one test never reaches
    // the next.
    void cleanup()
    {
        Clock::setFixedToday({});
    }
    void serverFunctions_data();
    void serverFunctions();
    void todayOnTheServerFollowsTheClock();
    void unreadableDateFailsLikeTheServer();
    void dialectPieces_data();
    void dialectPieces();
    void schemaCreatesEveryObject();
    void schemaIsIdempotent();
    void schemaRecordsEachPartsVersion();
    void schemaRefusesWhatTheServerRefuses_data();
    void schemaRefusesWhatTheServerRefuses();
    void identityKeysAreAssignedByTheDatabase();
    void boundValuesAreStoredExactly();
    void failedStatementCarriesTheDatabaseText();
    void transactionRollsBackOnError();
    void openingNamesTheFileAndRefusesAMissingOne();
    void webModeNamesItsOwnCatalog();
    void missingOdbcDriverIsNamedInPersian();
    void connectionsKeepNoSharedAllocationStatistics();
};

void TestDatabase::serverFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // 25 December 2023 is day 4 of month 10 of 1402 in the Persian calendar.
    QTest::newRow("iso date") << "Fn_Miladi2shamsi('2023-12-25')" << QVariant(QStringLiteral("1402/10/04"));
    // One second before the new year: the time part does not push the date into the next day, and
    // 1403 has a 30th day in its last month.
    QTest::newRow("iso date and time") << "Fn_Miladi2shamsi('2025-03-20 23:59:59')"
                                       << QVariant(QStringLiteral("1403/12/30"));
    // 21 March 2025 is the first day of 1404; the ISO "T" between date and time is accepted.
    QTest::newRow("iso with T") << "Fn_Miladi2shamsi('2025-03-21T08:00:00')" << QVariant(QStringLiteral("1404/01/01"));
    // A US month/day/year with an AM/PM time is read as well: 1 January 2025 gives 1403/10/12.
    QTest::newRow("US date with time") << "Fn_Miladi2shamsi('1/1/2025 10:15:00 AM')"
                                       << QVariant(QStringLiteral("1403/10/12"));
    QTest::newRow("slashes") << "Fn_Miladi2shamsi('2024/03/20')" << QVariant(QStringLiteral("1403/01/01"));
    // Function names match whatever letter case the statement uses.
    QTest::newRow("letter case of the caller")
        << "fn_miladi2shamsi('2023-12-25')" << QVariant(QStringLiteral("1402/10/04"));
    QTest::newRow("null in, null out") << "Fn_Miladi2shamsi(NULL)" << QVariant();
    // 1402's last month has 29 days, so 12/28 to 12/29 is 1, to 01/01 is 2, and to 01/03 is 4.
    QTest::newRow("days across the year end") << "Fn_Daydiff('1402/12/28', '1403/01/03')" << QVariant(4);
    QTest::newRow("days backwards") << "fn_daydiff('1403/01/03', '1402/12/28')" << QVariant(-4);
    // A blank, NULL or nonexistent due date gives NULL rather than an error.
    QTest::newRow("blank due date") << "Fn_Daydiff('1402/12/28', ' ')" << QVariant();
    QTest::newRow("null due date") << "Fn_Daydiff('1402/12/28', NULL)" << QVariant();
    // 1402 is a common year, so its 12/30 does not exist; 1403 is a leap year and 12/28 to 12/30
    // is 2.
    QTest::newRow("no Esfand 30 in a common year") << "Fn_Daydiff('1402/12/28', '1402/12/30')" << QVariant();
    QTest::newRow("Esfand 30 of a leap year") << "Fn_Daydiff('1403/12/28', '1403/12/30')" << QVariant(2);
    // A one-digit month is still read: month 5 has 31 days, so 05/10 to 05/31 is 21 days and to
    // 06/01 is 22.
    QTest::newRow("a short stored date") << "Fn_Daydiff('1402/05/10', '1402/6/01')" << QVariant(22);
    // Trailing blanks are dropped and characters, not bytes, are counted, so four Persian letters
    // give 4.
    QTest::newRow("len ignores trailing blanks") << "len('0912  ')" << QVariant(4);
    QTest::newRow("len counts Persian letters") << "len('سلام')" << QVariant(4);
    QTest::newRow("len of null") << "len(NULL)" << QVariant();
    // Two decimals and comma thousand separators, rounded to the cent: -1234.567 becomes
    // -1,234.57, and text holding a number is formatted the same way.
    QTest::newRow("money of an integer") << "money_text(1200000)" << QVariant(QStringLiteral("1,200,000.00"));
    QTest::newRow("money of a fraction") << "money_text(1500.5)" << QVariant(QStringLiteral("1,500.50"));
    QTest::newRow("money of text") << "money_text('2500000')" << QVariant(QStringLiteral("2,500,000.00"));
    QTest::newRow("money below a thousand") << "money_text(999)" << QVariant(QStringLiteral("999.00"));
    QTest::newRow("negative money") << "money_text(-1234.567)" << QVariant(QStringLiteral("-1,234.57"));
}

void TestDatabase::serverFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    TempDatabase t;
    const QVariant actual = t.scalar(QStringLiteral("SELECT ") + expression);
    // An invalid expected value stands for SQL NULL; otherwise both sides are compared as text, so
    // the integer 4 matches "4".
    if (!expected.isValid()) {
        QVERIFY2(actual.isNull(), qPrintable(actual.toString()));
    } else {
        QCOMPARE(actual.toString(), expected.toString());
    }
}

void TestDatabase::todayOnTheServerFollowsTheClock()
{
    TempDatabase t;
    // serverToday on SQLite reads the fixed clock, so 20 March 2024 comes out as 1403/01/01.
    Clock::setFixedToday(QDate(2024, 3, 20));
    QCOMPARE(t.scalar(QStringLiteral("SELECT ") + t.db().dialect().serverToday()).toString(),
             QStringLiteral("1403/01/01"));
    Clock::setFixedToday(QDate(2023, 12, 25));
    // The form taking a function name and a date expression still follows the fixed clock on
    // SQLite.
    QCOMPARE(
        t.scalar(QStringLiteral("SELECT ")
                 + t.db().dialect().serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()")))
            .toString(),
        QStringLiteral("1402/10/04"));
}

void TestDatabase::unreadableDateFailsLikeTheServer()
{
    TempDatabase t;
    // An unreadable date or a non-number raises Error instead of giving NULL.
    QVERIFY_THROWS_EXCEPTION(Error, t.db().exec(QStringLiteral("SELECT Fn_Miladi2shamsi('not a date')")));
    QVERIFY_THROWS_EXCEPTION(Error, t.db().exec(QStringLiteral("SELECT money_text('abc')")));
    // Beyond money's range, or no plain decimal: a conversion error, never a wrapped figure.
    for (const char* amount :
         {"1e300", "'1e300'", "9.3e16", "-9.3e16", "'nan'", "'inf'", "'-9.3e16'", "922337203685478"}) {
        // Each amount is pasted in as written, so quoted ones arrive as text and the rest as
        // numbers.
        const QString sql = QStringLiteral("SELECT money_text(%1)").arg(QLatin1String(amount));
        QVERIFY_THROWS_EXCEPTION(Error, t.db().exec(sql));
    }
    // 922337203685477 is accepted while 922337203685478 above is refused, so the accepted range
    // ends between them.
    QCOMPARE(t.db().exec(QStringLiteral("SELECT money_text(922337203685477)")).next(), true);
}

void TestDatabase::openingNamesTheFileAndRefusesAMissingOne()
{
    QTemporaryDir dir;
    ConnectionConfig config;
    config.mode = ConnectionConfig::Mode::Sqlite;
    config.sqlitePath = dir.filePath(QStringLiteral("mistyped.sqlite"));
    // A path that does not exist must fail, not be created as SQLite does by default, and the
    // message must name the path.
    try {
        Database::open(config, QStringLiteral("missing"));
        QFAIL("a missing database file was opened");
    } catch (const Error& e) {
        // The message must begin with a letter of Arabic script, which Persian uses.
        QVERIFY2(e.message().contains(config.sqlitePath) && e.message().at(0).script() == QChar::Script_Arabic,
                 qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(config.sqlitePath));
    // A file SQLite cannot open: Persian first, then the path and the driver's text.
    const QString unreachable = dir.filePath(QStringLiteral("no-folder/x.sqlite"));
    try {
        Database::openSqlite(unreachable, QStringLiteral("unreachable"));
        QFAIL("opened a file in a missing folder");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(unreachable) && e.message().at(0).script() == QChar::Script_Arabic,
                 qPrintable(e.message()));
    }
    // Both connection names are removed so they do not stay registered with Qt after the failed
    // opens.
    QSqlDatabase::removeDatabase(QStringLiteral("missing"));
    QSqlDatabase::removeDatabase(QStringLiteral("unreachable"));
}

void TestDatabase::missingOdbcDriverIsNamedInPersian()
{
    // The earlier value is saved to be restored afterwards, or unset if there was none.
    const QByteArray before = qgetenv("VENOR_ODBC_DRIVER");
    qputenv("VENOR_ODBC_DRIVER", "Venor Missing Driver");
    ConnectionConfig config;
    config.server = QStringLiteral("127.0.0.1,1");
    QString message;
    try {
        Database::open(config, QStringLiteral("odbc-missing"));
    } catch (const Error& e) {
        message = e.message();
    }
    if (before.isNull()) {
        qunsetenv("VENOR_ODBC_DRIVER");
    } else {
        qputenv("VENOR_ODBC_DRIVER", before);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("odbc-missing"));
    // Checked only after the environment is restored, so a failing check cannot leave the made-up
    // driver name set.
    QVERIFY2(!message.isEmpty() && message.at(0).script() == QChar::Script_Arabic, qPrintable(message));
    // With Qt's ODBC driver present, the missing ODBC driver is named.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        QVERIFY2(message.contains(QStringLiteral("Venor Missing Driver")), qPrintable(message));
    }
}

void TestDatabase::webModeNamesItsOwnCatalog()
{
    ConnectionConfig web;
    web.mode = ConnectionConfig::Mode::Web;
    web.customerCode = QStringLiteral("1234");
    // In web mode the catalog is built from the customer code, 1234 here; in SaLogin mode it is
    // Insurance.
    QCOMPARE(Database::dialectFor(web).catalogTable(QStringLiteral("P_TBIMEH")),
             QStringLiteral("[zererevu_ins1234].[dbo].[P_TBIMEH]"));
    ConnectionConfig office;
    office.mode = ConnectionConfig::Mode::SaLogin;
    QCOMPARE(Database::dialectFor(office).catalogTable(QStringLiteral("P_TBIMEH")),
             QStringLiteral("[Insurance].[dbo].[P_TBIMEH]"));
}

void TestDatabase::dialectPieces_data()
{
    // piece picks which dialect method render calls; each row gives the SQL Server text and the
    // SQLite text.
    QTest::addColumn<int>("piece");
    QTest::addColumn<QString>("sqlServer");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("today") << 0 << "dbo.Fn_Miladi2shamsi(getdate())"
                           << "Fn_Miladi2shamsi(getdate())";
    QTest::newRow("isnull") << 1 << "isnull(En_MsgTextLimit,1)"
                            << "ifnull(En_MsgTextLimit,1)";
    QTest::newRow("money") << 2 << "REPLACE(CONVERT(VARCHAR, CONVERT(MONEY, MAB_QEST), 1), '.00', '')"
                           << "REPLACE(money_text(MAB_QEST), '.00', '')";
    // top and limit are paired: each dialect gives text for one and an empty string for the other,
    // so a statement can hold both.
    QTest::newRow("top") << 3 << "top 100 "
                         << "";
    QTest::newRow("limit") << 4 << ""
                           << " LIMIT 100";
    // On SQLite the catalog and schema are dropped, leaving the bare table name.
    QTest::newRow("three-part name") << 5 << "[Insurance].[dbo].[P_TBIMEH]"
                                     << "P_TBIMEH";
    // On SQLite the dbo. prefix is dropped from the function name.
    QTest::newRow("function") << 6 << "dbo.Fn_Daydiff"
                              << "Fn_Daydiff";
}

void TestDatabase::dialectPieces()
{
    QFETCH(int, piece);
    QFETCH(QString, sqlServer);
    QFETCH(QString, sqlite);
    auto render = [piece](const SqlDialect& d) {
        switch (piece) {
        case 0:
            return d.serverToday();
        case 1:
            return d.isNull(QStringLiteral("En_MsgTextLimit"), QStringLiteral("1"));
        case 2:
            return d.money(QStringLiteral("MAB_QEST"));
        case 3:
            return d.top(100);
        case 4:
            return d.limit(100);
        case 5:
            return d.catalogTable(QStringLiteral("Insurance"), QStringLiteral("P_TBIMEH"));
        default:
            return d.function(QStringLiteral("dbo.Fn_Daydiff"));
        }
    };
    QCOMPARE(render(SqlDialect(SqlDialect::Kind::SqlServer)), sqlServer);
    QCOMPARE(render(SqlDialect(SqlDialect::Kind::Sqlite)), sqlite);
}

void TestDatabase::schemaCreatesEveryObject()
{
    TempDatabase t;
    // AllTables lists views as well as tables, and names are matched without regard to letter
    // case.
    const QStringList tables = t.db().db().tables(QSql::AllTables);
    for (const char* name : {"P_TTHESAB",
                             "SUDUR",
                             "P_TBIMEH",
                             "COMPANY",
                             "V_AQSAT_STS",
                             "t_sms_sendbox",
                             "T_sms_Inbox",
                             "T_Outbox",
                             "T_SMS_BlackList",
                             "T_Auto_Response",
                             "T_Auto_Response_Dt",
                             "T_Sms_Vote",
                             "T_Sms_Vote_Dt",
                             "P_SMS_TEXT",
                             "P_Others_sms"}) {
        QVERIFY2(tables.contains(QString::fromLatin1(name), Qt::CaseInsensitive), name);
    }
    QVERIFY(schema::hasSystemTables(t.db()));
    // The group table is read with "SELECT *": its four columns in their order.
    QSqlQuery q = t.db().exec(QStringLiteral("SELECT * FROM P_Others_sms"));
    const QSqlRecord rec = q.record();
    QCOMPARE(rec.count(), 4);
    QCOMPARE(rec.fieldName(0), QStringLiteral("NTH"));
    QCOMPARE(rec.fieldName(3), QStringLiteral("Group_Name"));
}

void TestDatabase::schemaIsIdempotent()
{
    TempDatabase t;
    t.db().exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, Sts) VALUES ('09120000000', 1)"));
    // createSqlite runs again over an existing schema holding a row; the row must still be there,
    // once.
    schema::createSqlite(t.db());
    QCOMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM T_SMS_BlackList")).toInt(), 1);
}

void TestDatabase::schemaRecordsEachPartsVersion()
{
    TempDatabase t;
    // Each registered part must have its own version stored, in registry order.
    const QList<schema::SchemaPart> parts = schema::Registry::instance().parts();
    QStringList names;
    for (const schema::SchemaPart& part : parts) {
        names << part.name;
        QCOMPARE(schema::storedVersion(t.db(), part.name), part.version);
    }
    // The office tables first, every feature that owns tables after them.
    QCOMPARE(names, (QStringList{"office", "shared", "campaigns", "compose", "inbound", "reminders", "sending"}));
    // Exactly one version row per part.
    QCOMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM T_Schema_Version")).toInt(), parts.size());
    // A part never recorded reads as version 0.
    QCOMPARE(schema::storedVersion(t.db(), QStringLiteral("no such part")), 0);

    // A file made before the versions were written gets them, its rows untouched.
    t.db().exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, Sts) VALUES ('09120000000', 1)"));
    t.db().exec(QStringLiteral("DROP TABLE T_Schema_Version"));
    // Without the version table every part reads as 0.
    QCOMPARE(schema::storedVersion(t.db(), QStringLiteral("sending")), 0);
    // Run twice: the first pass writes the versions back, the second must find them and add no
    // duplicate rows.
    schema::createSqlite(t.db());
    schema::createSqlite(t.db());
    QCOMPARE(schema::storedVersion(t.db(), QStringLiteral("sending")), 1);
    QCOMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM T_Schema_Version")).toInt(), parts.size());
    QCOMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM T_SMS_BlackList")).toInt(), 1);
}

void TestDatabase::schemaRefusesWhatTheServerRefuses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    // 250 copies of one letter exactly fill an nvarchar(250), and one more character is refused,
    // so length is counted in characters.
    const QString x250 = QString(250, u'ک');
    QTest::newRow("nvarchar(250) full") << "T_Outbox"
                                        << "MsgText" << QVariant(x250) << true;
    QTest::newRow("nvarchar(250) one over") << "T_Outbox"
                                            << "MsgText" << QVariant(x250 + u'x') << false;
    QTest::newRow("400 characters in a 250 column") << "T_Auto_Response"
                                                    << "Receive_Text" << QVariant(QString(400, u'a')) << false;
    QTest::newRow("nvarchar(400) full") << "t_sms_sendbox"
                                        << "SMS_TEXT" << QVariant(QString(400, u'a')) << true;
    QTest::newRow("mobile of 16 in a 15 column")
        << "T_Outbox"
        << "MsgMobNum" << QVariant(QStringLiteral("0912000000012345")) << false;
    QTest::newRow("group mobile of 20") << "P_Others_sms"
                                        << "MOB" << QVariant(QString(20, u'9')) << true;
    QTest::newRow("group mobile of 21") << "P_Others_sms"
                                        << "MOB" << QVariant(QString(21, u'9')) << false;
    QTest::newRow("8-bit sender of 21") << "COMPANY"
                                        << "sms_sender" << QVariant(QString(21, u'1')) << false;
    // SQLite integers hold 64 bits, so these rows check the int columns are held to -2147483648
    // through 2147483647.
    QTest::newRow("int at its top") << "T_Outbox"
                                    << "MsgID" << QVariant(qint64(2147483647)) << true;
    QTest::newRow("int one over") << "T_Outbox"
                                  << "MsgID" << QVariant(qint64(2147483648LL)) << false;
    QTest::newRow("int far over") << "T_Outbox"
                                  << "MsgID" << QVariant(qint64(4200000001LL)) << false;
    QTest::newRow("int at its bottom") << "T_Outbox"
                                       << "InsDate" << QVariant(qint64(-2147483648LL)) << true;
    QTest::newRow("int below") << "T_Outbox"
                               << "InsDate" << QVariant(qint64(-2147483649LL)) << false;
    // Text that reads as a whole number is accepted in an int column; text with a letter is not.
    QTest::newRow("int as text") << "T_Sms_Vote"
                                 << "VOTE_ID" << QVariant(QStringLiteral("12")) << true;
    QTest::newRow("not a number in an int") << "T_Sms_Vote"
                                            << "VOTE_ID" << QVariant(QStringLiteral("12a")) << false;
    // A bit column takes 0 or 1; 2 is refused.
    QTest::newRow("bit 1") << "T_Sms_Vote"
                           << "IS_COMPETITION" << QVariant(1) << true;
    QTest::newRow("bit 2") << "T_Sms_Vote"
                           << "IS_COMPETITION" << QVariant(2) << false;
    QTest::newRow("NULL passes") << "T_Outbox"
                                 << "MsgID" << QVariant() << true;
}

void TestDatabase::schemaRefusesWhatTheServerRefuses()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    TempDatabase t;
    // Table and column come from the data rows and are pasted into the statement; only the value
    // is bound.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:v)").arg(table, column);
    bool stored = true;
    try {
        t.db().exec(sql, {{QStringLiteral(":v"), value}});
    } catch (const Error& e) {
        stored = false;
        // A refusal must come from a CHECK constraint, not from some other error.
        QVERIFY2(e.message().contains(QStringLiteral("CHECK"), Qt::CaseInsensitive), qPrintable(e.message()));
    }
    QCOMPARE(stored, accepted);
    // The count shows a refused insert left no row behind.
    QCOMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), accepted ? 1 : 0);
}

void TestDatabase::identityKeysAreAssignedByTheDatabase()
{
    TempDatabase t;
    // Three inserts get ids 1, 2 and 3; after 3 is deleted, the next insert gets 4, which maxId
    // then reports.
    for (int i = 0; i < 3; ++i) {
        t.db().exec(QStringLiteral("INSERT INTO T_sms_Inbox (FROM_NUM, TO_NUM, Msg_ID) VALUES (:f, '3000', :f)"),
                    {{QStringLiteral(":f"), i}});
    }
    t.db().exec(QStringLiteral("DELETE FROM T_sms_Inbox WHERE ID = 3"));
    t.db().exec(QStringLiteral("INSERT INTO T_sms_Inbox (FROM_NUM, TO_NUM, Msg_ID) VALUES ('x', '3000', 9)"));
    // An identity never hands out a number twice, even after the newest row was deleted.
    QCOMPARE(t.db().maxId(QStringLiteral("select max(id) as my_id from T_sms_Inbox where 1=1")), 4);
    // An empty table gives 0, not NULL.
    QCOMPARE(t.db().maxId(QStringLiteral("select max(id) as my_id from t_sms_sendbox where 1=1")), 0);
}

void TestDatabase::boundValuesAreStoredExactly()
{
    TempDatabase t;
    // Quotes, a semicolon, comment marks, LIKE wildcards, Persian and a character outside the
    // Basic Multilingual Plane must all come back unchanged.
    const QString hostile = QStringLiteral("O'Brien'; DROP TABLE P_SMS_TEXT;-- 100% _x_ سلام 😀");
    t.db().exec(QStringLiteral("INSERT INTO P_SMS_TEXT (TextID, TextDsc) VALUES (1, :t)"),
                {{QStringLiteral(":t"), hostile}});
    QCOMPARE(t.scalar(QStringLiteral("SELECT TextDsc FROM P_SMS_TEXT WHERE TextID = 1")).toString(), hostile);
}

void TestDatabase::failedStatementCarriesTheDatabaseText()
{
    TempDatabase t;
    try {
        t.db().exec(QStringLiteral("SELECT x FROM no_such_table"));
        QFAIL("no error");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("no_such_table")), qPrintable(e.message()));
        // An ordinary failure must not be reported as a read-only one.
        QVERIFY(!e.message().startsWith(Database::kReadOnlyMessage));
    }
    // A write refused because the database is read-only says so first, in SQLite's words and in
    // SQL Server's (a database set READ_ONLY).
    for (const char* refusal : {"attempt to write a readonly database",
                                "Failed to update database \"Insurance\" because the database is read-only."}) {
        // errorText puts kReadOnlyMessage and a newline before the driver's text when that text is
        // a read-only refusal.
        const QString text =
            Database::errorText(QSqlError(QString(), QString::fromLatin1(refusal), QSqlError::StatementError));
        QCOMPARE(text, Database::kReadOnlyMessage + u'\n' + QString::fromLatin1(refusal));
    }
}

void TestDatabase::transactionRollsBackOnError()
{
    TempDatabase t;
    // The first insert succeeds inside the transaction and the second fails; the thrown Error must
    // leave the first undone.
    QVERIFY_THROWS_EXCEPTION(Error, t.db().transaction([&] {
        t.db().exec(QStringLiteral("INSERT INTO P_Others_sms (MOB, Group_Name) VALUES ('0912', 'g')"));
        t.db().exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
    }));
    QCOMPARE(t.scalar(QStringLiteral("SELECT count(*) FROM P_Others_sms")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDatabase)
void TestDatabase::connectionsKeepNoSharedAllocationStatistics()
{
    // With the statistics on, every allocation of every connection took one process-wide lock:
    // a list counted in a worker beside the grid's first rows ran three times slower.
    TempDatabase t;
    // A query runs first so the connection has allocated memory that statistics would count.
    QSqlQuery q = t.db().exec(QStringLiteral("SELECT COUNT(*) FROM P_TTHESAB"));
    QVERIFY(q.next());
    // sqlite3_memory_used reports 0 when SQLite keeps no memory statistics, so any other value
    // means they are on.
    QCOMPARE(sqlite3_memory_used(), 0);
}

#include "TestDatabase.moc"
