/*
 * Tests the command-line tool by handing argument lists to runCli and checking the exit code,
 * standard output and standard error it returns. Across these tests, 0 means success, 2 means the
 * arguments were refused before any work, and 1 means the work itself failed, as with a full disk
 * or a damaged database. listFixture builds a small SQLite agency that the list tests read, and
 * each test keeps its files in its own QTemporaryDir. cleanup clears the fixed day that one test
 * sets on Clock.
 */
#include "CliCommands.h"
#include "CliRun.h"
#include "Clock.h"
#include "CorruptPage.h"
#include "Database.h"
#include "Schema.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace venor;

// Each slot is a separate test case, and the _data slots feed their rows to the slot of the same
// name.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // cleanup runs after every test, so the day pinned by jalaliTodayFollowsTheClock is
        // replaced with a default QDate before the next test starts.
        Clock::setFixedToday({});
    }
    void jalali_data();
    void jalali();
    void jalaliTodayFollowsTheClock();
    void dbInitCreatesTheSchemaAndTheAgency();
    void dbInitRefusesAnExistingFile();
    void listRows();
    void listStatsAndRange();
    void listReadErrorFailsTheCommand();
    void listBadOptions_data();
    void listBadOptions();
    void missingOptionsAreToldTogether();
    void helpAnswersAndExplainsTheCodes();
    void dbInitRefusesAnEmptyNameAndCleansUpAfterAFailure();
    void databaseIsNamedOnce_data();
    void databaseIsNamedOnce();
};

// Every command that opens the database takes exactly one of --db and --config, refuses a --db
// that names no file, and a --config that names no folder.
void TestCli::databaseIsNamedOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("errHas");
    const QString choose = QStringLiteral("name the database with --db PATH (SQLite) or --config DIR (ServerName.txt)");
    const QString noFile = QStringLiteral("no database file /nonexistent/x.sqlite");
    const QString noFolder = QStringLiteral("--config names no folder: /nonexistent/dir");
    const QStringList both{"--db", "/nonexistent/x.sqlite", "--config", QDir::tempPath()};
    const QStringList file{"--db", "/nonexistent/x.sqlite"};
    const QStringList folder{"--config", "/nonexistent/dir"};
    // refusesNeither is set only for commands whose sole missing input is the database, so they
    // report the 'choose' text on their own; list and send lack other options too, so no 'neither'
    // row is added for them.
    const struct
    {
        const char* name;
        QStringList command;
        bool refusesNeither;
    } commands[] = {
        {"list", {"list", "group", "--insured"}, false},
        {"send", {"send", "group", "--insured", "--text", "a", "--structure", "1", "--yes"}, false},
        {"status", {"status", "update"}, true},
        {"inbox", {"inbox", "pull"}, true},
        {"group", {"group", "import", "f.csv", "--new", "A"}, true},
        {"reminders", {"reminders", "run"}, true},
    };
    for (const auto& c : commands) {
        // Each command gives three rows, or four when refusesNeither is set, so the six commands
        // add 4*4 + 2*3 = 22 rows.
        QTest::addRow("%s both", c.name) << c.command + both << choose;
        QTest::addRow("%s missing file", c.name) << c.command + file << noFile;
        if (c.refusesNeither) {
            QTest::addRow("%s neither", c.name) << c.command << choose;
        }
        QTest::addRow("%s no folder", c.name) << c.command + folder << noFolder;
    }
}

void TestCli::databaseIsNamedOnce()
{
    QFETCH(QStringList, args);
    QFETCH(QString, errHas);
    const CliResult r = runCli(args);
    // Whatever the mistake in naming the database, the command is refused with 2 and prints
    // nothing on standard output.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void TestCli::missingOptionsAreToldTogether()
{
    // The birthday list lacks four things at once (mode, count, unit and database), and a single
    // message names all of them instead of stopping at the first.
    const CliResult r = runCli({"list", "birthday", "--direction", "ahead"});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("--mode, --count, --unit, --db PATH or --config DIR are required")),
             qPrintable(r.err));
}

void TestCli::helpAnswersAndExplainsTheCodes()
{
    // All three spellings of help must succeed and explain the exit codes of jalali --check,
    // including code 3.
    for (const char* word : {"--help", "-h", "help"}) {
        const CliResult r = runCli({QString::fromLatin1(word)});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("3 no month or no second")));
    }
    const CliResult version = runCli({"--version"});
    QCOMPARE(version.code, 0);
    // The version line is compared whole, including its trailing newline.
    QCOMPARE(version.out, QStringLiteral("venor-sms-cli 22.10.012\n"));
}

void TestCli::dbInitRefusesAnEmptyNameAndCleansUpAfterAFailure()
{
    // An empty file name is refused as bad input, and nothing may report that a file was created.
    const CliResult empty = runCli({"db", "init", ""});
    QCOMPARE(empty.code, 2);
    QVERIFY(!empty.out.contains(QStringLiteral("created")));
    // A disk that fills up partway (a file size limit here): nothing of the half-made file stays.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.sqlite"));
    struct rlimit before
    {
    };
    // The current limits are saved so they can be put back right after the run.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By POSIX, a write past RLIMIT_FSIZE raises SIGXFSZ, which would end the test process; while
    // the signal is ignored, the write fails with an error instead, and the tool has to handle
    // that.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // 256 KiB is the soft limit, and the test expects a demo with 3000 parties to need more than
    // that.
    small.rlim_cur = 256 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CliResult full = runCli({"db", "init", path, "--demo", "--parties", "3000"});
    // The limit and the handler are restored before any check, so a failed QCOMPARE cannot leave
    // later tests unable to write.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    // Running out of space partway is a failure during work (1), not refused input (2).
    QCOMPARE(full.code, 1);
    // The check lists every file left in the folder, companion files included, and prints their
    // names if any remain.
    QVERIFY2(QDir(dir.path()).entryList(QDir::Files).isEmpty(),
             qPrintable(QDir(dir.path()).entryList(QDir::Files).join(u' ')));
    // A plain init on the same path succeeds afterwards, which shows that nothing was left
    // blocking the name.
    QCOMPARE(runCli({"db", "init", path}).code, 0); // the name is free again
}

void TestCli::jalali_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::newRow("a Gregorian date") << QStringList{"jalali", "2023-12-25"} << 0 << "1402/10/04\n";
    QTest::newRow("1 January 2025") << QStringList{"jalali", "2025-01-01"} << 0 << "1403/10/12\n";
    QTest::newRow("not a date") << QStringList{"jalali", "2023-13-01"} << 2 << "";
    QTest::newRow("normalize") << QStringList{"jalali", "--normalize", "1402/1/5"} << 0 << "1402/01/05\n";
    // A two-digit year gets 13 in front, so 2/1/1 becomes 1302/01/01.
    QTest::newRow("normalize two-digit year") << QStringList{"jalali", "--normalize", "2/1/1"} << 0 << "1302/01/01\n";
    // Normalize reports an invalid date as an empty line with exit code 0, not as an error.
    QTest::newRow("normalize invalid gives an empty line")
        << QStringList{"jalali", "--normalize", "1402/13/01"} << 0 << "\n";
    QTest::newRow("normalize letters gives an empty line")
        << QStringList{"jalali", "--normalize", "1402/1a/05"} << 0 << "\n";
    // Check prints a code rather than failing: 0 for a valid date, 1 for a third slash, 4 for a
    // trailing slash and 3 for no slash, matching the help text's '3 no month or no second'.
    QTest::newRow("check valid") << QStringList{"jalali", "--check", "1402/10/05"} << 0 << "0\n";
    QTest::newRow("check third slash") << QStringList{"jalali", "--check", "1402/10/05/1"} << 0 << "1\n";
    QTest::newRow("check trailing slash") << QStringList{"jalali", "--check", "1402/10/"} << 0 << "4\n";
    // Letters are refused input (2), unlike the structural faults above, which get a code on
    // standard output.
    QTest::newRow("check letters is refused input") << QStringList{"jalali", "--check", "1402/1a/05"} << 2 << "";
    QTest::newRow("check without any slash") << QStringList{"jalali", "--check", "14020105"} << 0 << "3\n";
    // A three-digit year is neither two-digit nor four-digit, so normalize gives an empty line.
    QTest::newRow("normalize three-digit year") << QStringList{"jalali", "--normalize", "140/1/5"} << 0 << "\n";
    // Gregorian years this early are refused as input rather than converted.
    QTest::newRow("year 1") << QStringList{"jalali", "0001-01-01"} << 2 << "";
    QTest::newRow("year 720") << QStringList{"jalali", "0720-03-21"} << 2 << "";
    QTest::newRow("two modes at once") << QStringList{"jalali", "--check", "1", "--normalize", "2"} << 2 << "";
    QTest::newRow("unknown option") << QStringList{"jalali", "--frobnicate"} << 2 << "";
    QTest::newRow("missing value") << QStringList{"jalali", "--check"} << 2 << "";
    QTest::newRow("unknown command") << QStringList{"send-everything"} << 2 << "";
    QTest::newRow("no command") << QStringList{} << 2 << "";
}

void TestCli::jalali()
{
    QFETCH(QStringList, args);
    const CliResult r = runCli(args);
    // QTEST compares each value with the current row's column of that name.
    QTEST(r.code, "code");
    QTEST(r.out, "out");
    if (r.code != 0) {
        QVERIFY(!r.err.isEmpty());
        // Every refusal is explained on exactly one line of standard error.
        QCOMPARE(r.err.count(u'\n'), 1); // one line
    }
}

void TestCli::jalaliTodayFollowsTheClock()
{
    // With the clock pinned to 20 March 2024, jalali without an argument prints that day,
    // 1403/01/01.
    Clock::setFixedToday(QDate(2024, 3, 20));
    QCOMPARE(runCli({QStringLiteral("jalali")}).out, QStringLiteral("1403/01/01\n"));
}

void TestCli::dbInitCreatesTheSchemaAndTheAgency()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    const QString demo = dir.filePath(QStringLiteral("demo.sqlite"));
    QCOMPARE(runCli({"db", "init", empty}).code, 0);
    const CliResult r = runCli({"db", "init", demo, "--demo", "--parties", "300", "--seed", "7"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    {
        // A named connection keeps clear of the default one, and the inner block destroys the
        // database and queries before removeDatabase, which Qt requires to drop the connection
        // cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(empty);
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("SELECT count(*) FROM P_TTHESAB"), db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        db.close();
        db.setDatabaseName(demo);
        QVERIFY(db.open());
        QSqlQuery d(QStringLiteral("SELECT count(*) FROM P_TTHESAB"), db);
        QVERIFY(d.next());
        // The demo holds at least the 300 parties requested; the empty database holds none.
        QVERIFY(d.value(0).toInt() >= 300);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void TestCli::dbInitRefusesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sqlite"));
    QCOMPARE(runCli({"db", "init", path}).code, 0);
    // An existing file is refused (2) even when --demo asks for more, and the message says it
    // exists.
    const CliResult again = runCli({"db", "init", path, "--demo"});
    QCOMPARE(again.code, 2);
    QVERIFY(again.err.contains(QStringLiteral("exists")));
    // --parties without --demo is refused, as is a --parties value that is not a number.
    QCOMPARE(runCli({"db", "init", dir.filePath("b.sqlite"), "--parties", "5"}).code, 2);
    QCOMPARE(runCli({"db", "init", dir.filePath("c.sqlite"), "--demo", "--parties", "many"}).code, 2);
}

namespace
{
    // A tiny agency: today is fixed by --today 1402/05/10.
    QString listFixture(QTemporaryDir& dir)
    {
        // Four parties: a tab inside a name; a ten-digit mobile that is also on the block list; a
        // birthday in the sixth month, outside a one-week window from 1402/05/10; and a CG 3 party
        // with no TT.
        const QString path = dir.filePath(QStringLiteral("list.sqlite"));
        {
            Database db = Database::openSqlite(path, QStringLiteral("fixture"));
            schema::createSqlite(db);
            db.exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES "
                                   "(2, 1, 'tab\there', '09120000001', '1370/05/11'),"
                                   "(2, 2, 'ten', '0912000002', '1370/05/12'),"
                                   "(2, 3, 'later', '09120000003', '1370/06/20'),"
                                   "(3, 4, 'marketer', '09120000004', NULL)"));
            db.exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, Sts) VALUES ('0912000002', 1)"));
            // The file is closed and the connection removed before the path is returned, so the
            // tool opens a database that no other connection is using.
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return path;
    }
} // namespace

void TestCli::listReadErrorFailsTheCommand()
{
    // A damaged page in the middle of the parties: neither the rows nor the counts pass for whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.sqlite"));
    {
        Database db = Database::openSqlite(path, QStringLiteral("damaged"));
        schema::createSqlite(db);
        // 3000 parties spread the table over many pages, so a page in the middle can be damaged;
        // zero-padding i to seven digits after 0912 gives eleven-digit mobiles.
        db.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000) "
                               "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB) SELECT 2, i, 'party ' || i, '0912' || "
                               "substr('0000000' || i, -7) FROM k"));
        QVERIFY(corruptMiddleOfTable(db, path, QStringLiteral("P_TTHESAB")));
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
    // Both the counts (--stats) and the row listing must fail with 1 and pass on SQLite's
    // 'malformed' error instead of printing partial results.
    for (const QStringList& extra : {QStringList{"--stats"}, QStringList{}}) {
        const CliResult r = runCli(QStringList{"list", "group", "--db", path, "--insured"} + extra);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("malformed")), qPrintable(r.err));
    }
}

void TestCli::listRows()
{
    QTemporaryDir dir;
    const QString db = listFixture(dir);
    // With today at 1402/05/10 and one week ahead, the birthdays on 05/11 and 05/12 fall inside
    // the window and 06/20 does not.
    const CliResult r = runCli({"list",
                                "birthday",
                                "--db",
                                db,
                                "--today",
                                "1402/05/10",
                                "--direction",
                                "ahead",
                                "--mode",
                                "less",
                                "--count",
                                "1",
                                "--unit",
                                "week",
                                "--structure",
                                "2",
                                "--text",
                                "{NTH2}\n{TT}"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // The header comes first; the rows are sorted so the check does not depend on the order of the
    // query.
    QCOMPARE(lines.takeFirst(), QStringLiteral("NTH\tMOB\tTT\tParamText\tBlockSts"));
    lines.sort();
    // Tabs and newlines inside fields come out as backslash escapes, so each row stays on one
    // line: {NTH2} and {TT} join into 'ten\n1370/05/12', and BlockSts is 1 only for the blocked
    // mobile.
    QCOMPARE(lines,
             QStringList({"tab\\there\t09120000001\t1370/05/11\ttab\\there\\n1370/05/11\t0",
                          "ten\t0912000002\t1370/05/12\tten\\n1370/05/12\t1"}));
}

void TestCli::listStatsAndRange()
{
    QTemporaryDir dir;
    const QString db = listFixture(dir);
    // --insured with --marketers counts all four fixture parties in the first field, while plain
    // group with neither option counts none.
    QCOMPARE(runCli({"list", "group", "--db", db, "--insured", "--marketers", "--stats"}).out,
             QStringLiteral("4\t1\t1\n"));
    QCOMPARE(runCli({"list", "group", "--db", db, "--stats"}).out, QStringLiteral("0\t0\t0\n"));
    CliResult r = runCli({"list", "range", "--db", db, "--generate", "09120000001", "09120000002", "--stats"});
    QCOMPARE(r.out, QStringLiteral("2\t0\t0\n"));
    // The range from --generate is kept in the database, so a later range list without --generate
    // still finds both numbers until --delete empties it.
    QCOMPARE(runCli({"list", "range", "--db", db, "--stats"}).out, QStringLiteral("2\t0\t0\n"));
    QCOMPARE(runCli({"list", "other-group", "--db", db, "--stats"}).out, QStringLiteral("0\t0\t0\n"));
    // A four-digit start number is refused (2), and the message names 11.
    r = runCli({"list", "range", "--db", db, "--generate", "0912", "09120000002"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("11")));
    QCOMPARE(runCli({"list", "range", "--db", db, "--delete", "--stats"}).out, QStringLiteral("0\t0\t0\n"));
}

void TestCli::listBadOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no criterion") << QStringList{"list"};
    // @DB stands for the fixture path, which listBadOptions fills in because the database does not
    // exist yet when these rows are built.
    QTest::newRow("unknown criterion") << QStringList{"list", "everyone", "--db", "@DB"};
    QTest::newRow("missing count") << QStringList{
        "list", "birthday", "--db", "@DB", "--direction", "ahead", "--mode", "less", "--unit", "day"};
    QTest::newRow("bad unit") << QStringList{"list", "policy-issue", "--db", "@DB", "--count", "1", "--unit", "year"};
    QTest::newRow("count not a number") << QStringList{
        "list", "policy-issue", "--db", "@DB", "--count", "x", "--unit", "day"};
    QTest::newRow("bad structure") << QStringList{"list", "group", "--db", "@DB", "--structure", "3"};
    QTest::newRow("bad today") << QStringList{"list", "group", "--db", "@DB", "--today", "1402/13/01"};
    QTest::newRow("bad start date") << QStringList{
        "list", "instalments", "--db", "@DB", "--mode", "less", "--count", "1", "--unit", "none", "--start", "x"};
    QTest::newRow("no database") << QStringList{"list", "group"};
    QTest::newRow("missing file") << QStringList{"list", "group", "--db", "/nonexistent/x.sqlite"};
    QTest::newRow("generate without two numbers")
        << QStringList{"list", "range", "--db", "@DB", "--generate", "09120000001"};
    QTest::newRow("stray word") << QStringList{"list", "group", "extra", "--db", "@DB"};
    QTest::newRow("range start above end")
        << QStringList{"list", "range", "--db", "@DB", "--generate", "09120000009", "09120000001"};
    QTest::newRow("config naming no folder") << QStringList{"list", "group", "--config", "/nonexistent/venor"};
    // Windows of 12000 or 100000 months are refused as input.
    QTest::newRow("issue window of 12000 months")
        << QStringList{"list", "policy-issue", "--db", "@DB", "--count", "12000", "--unit", "month"};
    QTest::newRow("birthday window of 100000 months") << QStringList{"list",
                                                                     "birthday",
                                                                     "--db",
                                                                     "@DB",
                                                                     "--direction",
                                                                     "ahead",
                                                                     "--mode",
                                                                     "less",
                                                                     "--count",
                                                                     "100000",
                                                                     "--unit",
                                                                     "month"};
}

void TestCli::listBadOptions()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString db = listFixture(dir);
    // Each test gets a fresh fixture, so a row that somehow got past the refusal could not change
    // the data seen by later rows.
    args.replaceInStrings(QStringLiteral("@DB"), db);
    const CliResult r = runCli(args);
    QCOMPARE(r.code, 2);
    // Every bad option is refused with 2, prints nothing on standard output and writes a single
    // line of standard error.
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.count(u'\n'), 1);
}

QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
