// venor-sms-cli send against the simulator: the confirmation it needs, the dry run, the summary,
// the duplicate rule and its exit codes.
#include "CliCommands.h"
#include "CliRun.h"
#include "Clock.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "RuntimeSettings.h"
#include "Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace venor;

// Each test runs against a fresh temporary directory, gateway simulator and SQLite file, which
// init builds and cleanup tears down, so no sent log or ledger carries over between tests or data
// rows.
class TestSendCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusesWithoutYes();
    void dryRunPrintsTheBatches();
    void parametricDryRunShowsEachOwnText_data();
    void parametricDryRunShowsEachOwnText();
    void sendsAndCounts();
    void alreadySentToday_data();
    void alreadySentToday();
    void gatewayFailureIsExitOne();
    void badInput_data();
    void badInput();

private:
    // Every run uses the same fixture arguments, and extra flags are appended to them.
    // RuntimeSettings is reset after each run, so a second send within one test (as in
    // alreadySentToday) starts from the same settings as the first.
    CliResult send(QStringList extra)
    {
        QStringList args{"send", "group", "--db", m_db, "--insured", "--text", "سلام", "--structure", "1"};
        args += extra;
        CliResult r = runCli(args);
        RuntimeSettings::reset();
        return r;
    }
    int logCount()
    {
        // The inner scope destroys the Database before removeDatabase. Qt's removeDatabase needs
        // the connection to be out of use first.
        int n = 0;
        {
            Database db = Database::openSqlite(m_db, QStringLiteral("check"));
            QSqlQuery q = db.exec(QStringLiteral("SELECT count(*) FROM t_sms_sendbox"));
            // A query that yields no row gives -1, which then fails any count comparison.
            n = q.next() ? q.value(0).toInt() : -1;
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return n;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GatewaySimulator> m_sim;
    QString m_db;
};

void TestSendCommand::init()
{
    // A fixed today makes "already sent today" and the date checks deterministic. The badInput row
    // 1403/01/14 falls on the day before this date in the Solar Hijri calendar.
    Clock::setFixedToday(QDate(2024, 4, 3));
    RuntimeSettings::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_sim = std::make_unique<GatewaySimulator>();
    // A zero return from start fails the setup before any endpoint file is written.
    QVERIFY(m_sim->start(0) != 0);
    // The endpoints file in the temporary directory points every gateway call at the simulator, so
    // no test reaches a real gateway.
    GatewayEndpoints::allAt(m_sim->baseUrl()).write(m_dir->path());
    m_db = m_dir->filePath(QStringLiteral("agency.sqlite"));
    {
        Database db = Database::openSqlite(m_db, QStringLiteral("fixture"));
        schema::createSqlite(db);
        // Three insured parties give one batch of three numbers. The second, "b", has the number
        // that is black-listed below, so it is masked on output and never counted or logged.
        db.exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES "
                               "(2, 1, 'a', '09120000001', '1370/05/11'),"
                               "(2, 2, 'b', '0912000002', '1370/05/12'),"
                               "(2, 3, 'c', '09120000003', '1370/06/20')"));
        db.exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, Sts) VALUES ('0912000002', 1)"));
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

void TestSendCommand::cleanup()
{
    // The simulator and the directory go first, then the process-wide endpoints, settings and
    // clock return to their defaults so the next test does not inherit them.
    m_sim.reset();
    m_dir.reset();
    GatewayEndpoints::setCurrent(GatewayEndpoints{});
    RuntimeSettings::reset();
    Clock::setFixedToday({});
}

void TestSendCommand::refusesWithoutYes()
{
    // Without --yes the command stops with usage exit code 2 before any request leaves.
    const CliResult r = send({});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("--yes")));
    QVERIFY(m_sim->requests().isEmpty());
}

void TestSendCommand::dryRunPrintsTheBatches()
{
    // A dry run prints every batch but contacts nothing and writes nothing to t_sms_sendbox.
    const CliResult r = send({"--dry-run"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("batch 1/1\n")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("09120000001\tسلام\n")));
    QVERIFY(r.out.contains(QStringLiteral("09120000***\tسلام\n"))); // black-listed, masked
    QVERIFY(m_sim->requests().isEmpty());
    QCOMPARE(logCount(), 0);
}

void TestSendCommand::parametricDryRunShowsEachOwnText_data()
{
    QTest::addColumn<QString>("key");
    // Each row stores one gateway key in COMPANY.sms_company, so the same dry run is checked once
    // per gateway.
    for (const char* key : {"zerev", "payamresan", "AtlasSoft"}) {
        QTest::newRow(key) << QString::fromLatin1(key);
    }
}

// Every gateway with a list send shows each customer's own text, never the raw template.
void TestSendCommand::parametricDryRunShowsEachOwnText()
{
    QFETCH(QString, key);
    {
        Database db = Database::openSqlite(m_db, QStringLiteral("key"));
        // The row is cleared first so exactly one gateway configuration is present.
        db.exec(QStringLiteral("DELETE FROM COMPANY"));
        db.exec(QStringLiteral(
                    "INSERT INTO COMPANY (sms_user, sms_pass, sms_company) VALUES ('bwmhp_0000', 'bwmhp_0000#', :k)"),
                {{QStringLiteral(":k"), key}});
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("key"));
    // runCli is called directly because send() fixes the text and structure 1. Here the {NTH2}
    // placeholder with structure 2 is filled per party, so "a" gets "a عزیز".
    const CliResult r =
        runCli({"send", "group", "--db", m_db, "--insured", "--text", "{NTH2} عزیز", "--structure", "2", "--dry-run"});
    RuntimeSettings::reset();
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("09120000001\ta عزیز\n")), qPrintable(r.out));
    // The black-listed "b" has a text of its own: a batch of its masked number alone reaches
    // nobody and is not sent (with AtlasSoft it rides along in the one batch).
    QCOMPARE(r.out.contains(QStringLiteral("09120000***\tb عزیز\n")), key == QLatin1String("AtlasSoft"));
    QVERIFY2(r.out.contains(QStringLiteral("09120000003\tc عزیز\n")), qPrintable(r.out));
    QVERIFY(!r.out.contains(QStringLiteral("{NTH2}")));
    QVERIFY(m_sim->requests().isEmpty());
}

void TestSendCommand::sendsAndCounts()
{
    const CliResult r = send({"--yes"});
    QCOMPARE(r.code, 0);
    // The black-listed number goes out masked: it keeps its place but is neither counted as
    // handed over nor logged.
    QVERIFY(r.out.contains(QStringLiteral("handed over: 2\n")));
    QVERIFY(r.out.contains(QStringLiteral("masked (black list): 1\n")));
    QVERIFY(r.out.contains(QStringLiteral("skipped as already sent: 0\n")));
    QVERIFY(r.err.contains(QStringLiteral("batch 1/1: 3 numbers")));
    // All three numbers, the masked one included, go out in a single gateway call, but only the
    // two real numbers are logged.
    QCOMPARE(m_sim->sendCalls().size(), 1);
    QCOMPARE(logCount(), 2);
}

void TestSendCommand::alreadySentToday_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("logged");
    // Two real numbers and one masked: only the real ones are logged.
    QTest::newRow("neither flag") << QStringList{} << 2 << 2;
    QTest::newRow("--skip-sent") << QStringList{"--skip-sent"} << 0 << 2;
    QTest::newRow("--resend") << QStringList{"--resend"} << 0 << 4;
}

void TestSendCommand::alreadySentToday()
{
    QFETCH(QStringList, flags);
    QFETCH(int, code);
    QFETCH(int, logged);
    // The first send creates today's log entries that the second send meets.
    QCOMPARE(send({"--yes"}).code, 0);
    const CliResult r = send(QStringList{"--yes"} + flags);
    QCOMPARE(r.code, code);
    if (code == 2) {
        QVERIFY(r.err.contains(QStringLiteral("2 numbers")));
    }
    QCOMPARE(logCount(), logged);
}

void TestSendCommand::gatewayFailureIsExitOne()
{
    // The simulator answers SendBulkSMS with HTTP 500: exit code 1, and the summary reports
    // nothing handed over.
    m_sim->setFault({SimFault::Kind::Http500, QStringLiteral("SendBulkSMS")});
    const CliResult r = send({"--yes"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("HTTP 500")));
    QVERIFY(r.out.contains(QStringLiteral("handed over: 0\n")));
}

void TestSendCommand::badInput_data()
{
    QTest::addColumn<QStringList>("extra");
    // Conflicting duplicate flags, a date before today and a month of 13 are each rejected with
    // exit 2 before any request.
    QTest::newRow("both duplicate flags") << QStringList{"--yes", "--skip-sent", "--resend"};
    QTest::newRow("past date") << QStringList{"--yes", "--date", "1403/01/14"};
    QTest::newRow("not a date") << QStringList{"--yes", "--date", "1403/13/01"};
}

void TestSendCommand::badInput()
{
    QFETCH(QStringList, extra);
    const CliResult r = send(extra);
    QCOMPARE(r.code, 2);
    QVERIFY(m_sim->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestSendCommand)
#include "TestSendCommand.moc"
