// "inbox pull" and "cycle" of the command line against the gateway simulator, in process.
#include "AutoResponseRepository.h"
#include "CliCommands.h"
#include "CliRun.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "InboxPull.h"
#include "RuntimeSettings.h"
#include "Schema.h"
#include "sending/SimFixture.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using namespace venor;

class TestInboundCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test: starts the simulator fixture, builds a fresh SQLite file with the
    // schema, one COMPANY account and one auto-response rule, then writes endpoints pointing at
    // the simulator into the database's folder.
    void init()
    {
        m_fx.start();
        m_path = m_dir.filePath(QStringLiteral("agency.sqlite"));
        // m_dir is shared by every test, so the previous test's database is removed first.
        QFile::remove(m_path);
        {
            Database db = Database::openSqlite(m_path, QStringLiteral("cli-setup"));
            schema::createSqlite(db);
            db.exec(QStringLiteral("insert into COMPANY(sms_user, sms_pass, sms_company) "
                                   "values('bwmhp_0000', 'bwmhp_0000#', 'zerev')"));
            // Rule 1 with pattern "*", a reply text, a start and end date, and the active state.
            AutoResponseRepository(db).insertRule({1,
                                                   QStringLiteral("*"),
                                                   QStringLiteral("پاسخ"),
                                                   QStringLiteral("1300/01/01"),
                                                   QStringLiteral("1499/12/29"),
                                                   AutoResponseRepository::kActive});
            // Closed inside the block so the Database is gone before removeDatabase; Qt warns when
            // a connection still in use is removed.
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cli-setup"));
        GatewayEndpoints::allAt(m_fx.sim().baseUrl()).write(m_dir.path());
    }
    void cleanup()
    {
        m_fx.stop();
    }

    void pullThenCycle();
    void everyStopsCleanlyOnSigterm();
    void badUsage_data();
    void badUsage();

private:
    // Opens its own named connection for one count and returns -1 when the query gives no row. The
    // query and the Database are dropped before removeDatabase, for the same reason as in init.
    int count(const QString& table)
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("cli-count"));
        QSqlQuery q = db.exec(QStringLiteral("select count(*) from ") + table);
        const int n = q.next() ? q.value(0).toInt() : -1;
        q = QSqlQuery();
        db.db().close();
        db = Database();
        QSqlDatabase::removeDatabase(QStringLiteral("cli-count"));
        return n;
    }

    test::SimFixture m_fx;
    QTemporaryDir m_dir;
    QString m_path;
};

void TestInboundCli::pullThenCycle()
{
    // With a step of 0 every status is final at once, so a single cycle sees all three replies
    // finished.
    m_fx.sim().setStatusStepMs(0); // every status final at once
    m_fx.sim().injectInbound(QStringLiteral("bwmhp_0000"), QStringLiteral("09121111111"), QStringLiteral("سلام"));
    m_fx.sim().injectInbound(QStringLiteral("bwmhp_0000"), QStringLiteral("09122222222"), QStringLiteral("قیمت"));
    const CliResult pull = runCli({"inbox", "pull", "--db", m_path});
    QCOMPARE(pull.code, 0);
    // The pull prints InboxPull::kDoneText, then the number of messages it stored.
    QCOMPARE(pull.out, InboxPull::kDoneText + QStringLiteral("\nstored 2\n"));
    QCOMPARE(count(QStringLiteral("T_sms_Inbox")), 2);

    m_fx.sim().injectInbound(QStringLiteral("bwmhp_0000"), QStringLiteral("09123333333"), QStringLiteral("سلام"));
    // A third message, so this cycle pulls 1 and answers all 3 stored messages.
    const CliResult cycle = runCli({"cycle", "--once", "--db", m_path});
    QCOMPARE(cycle.code, 0);
    // The three replies are asked about at once (the follow-up's first round is due), and are final.
    QCOMPARE(cycle.out,
             QStringLiteral("pulled 1, answered 3, over the daily limit 0, waiting for sign-in 0\n"
                            "statuses: asked 3 in 1 requests, changed 3, given up 0\n"));
    QCOMPARE(count(QStringLiteral("T_Auto_Response_Dt")), 3);
    // Without --once or --every the command still returns here, and with nothing new every count
    // is 0.
    const CliResult again = runCli({"cycle", "--db", m_path});
    QCOMPARE(again.out,
             QStringLiteral("pulled 0, answered 0, over the daily limit 0, waiting for sign-in 0\n"
                            "statuses: asked 0 in 0 requests, changed 0, given up 0\n"));
}

void TestInboundCli::everyStopsCleanlyOnSigterm()
{
    m_fx.sim().injectInbound(QStringLiteral("bwmhp_0000"), QStringLiteral("09121111111"), QStringLiteral("سلام"));
    // The timer fires inside runCli's event loop. With rounds every second, 1.5 s allows at least
    // two rounds before SIGTERM.
    QTimer::singleShot(1500, [] { std::raise(SIGTERM); });
    const CliResult r = runCli({"cycle", "--every", "1", "--db", m_path});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("pulled 1, answered 1,")), qPrintable(r.out));
    QVERIFY(r.out.endsWith(QStringLiteral("stopped\n")));
    QVERIFY(r.out.count(QStringLiteral("pulled")) >= 2);
    // Rounds repeat, yet the one message gets exactly one reply.
    QCOMPARE(count(QStringLiteral("T_Auto_Response_Dt")), 1);
}

void TestInboundCli::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("inbox without pull") << QStringList{"inbox"};
    QTest::newRow("no database") << QStringList{"inbox", "pull"};
    QTest::newRow("both databases") << QStringList{"cycle", "--db", "x", "--config", "y"};
    QTest::newRow("once and every") << QStringList{"cycle", "--once", "--every", "30", "--db", "x"};
    QTest::newRow("every zero") << QStringList{"cycle", "--every", "0", "--db", "x"};
    // A database file that does not exist is also exit code 2.
    QTest::newRow("missing file") << QStringList{"cycle", "--db", "/nonexistent/agency.sqlite"};
}

void TestInboundCli::badUsage()
{
    QFETCH(QStringList, args);
    const CliResult r = runCli(args);
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.startsWith(QStringLiteral("venor-sms-cli: ")));
    // The simulator's empty log shows that no bad usage reached the gateway.
    QVERIFY(m_fx.log().isEmpty());
}

QTEST_GUILESS_MAIN(TestInboundCli)
#include "TestInboundCli.moc"
