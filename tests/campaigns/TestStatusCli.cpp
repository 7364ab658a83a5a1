/*
 * Runs the command-line "status update" through runCli against the gateway simulator, passing the
 * CampaignFixture's database file with --db. init gives each test a fresh fixture and a started
 * simulator, and cleanup stops the simulator before dropping the fixture. The tests check the
 * printed summary, that a provider other than zerev stored in COMPANY leads to no request, and
 * that bad options exit with code 2 and a prefixed error that does not echo the credentials found
 * in a gateway URL.
 */
#include "../sending/SimFixture.h"
#include "CampaignFixture.h"
#include "CliCommands.h"
#include "CliRun.h"
#include "Jalali.h"
#include "ServiceSoapClient.h"

#include <QTest>

using namespace venor;

// venor-sms-cli status update against the simulator, on a database file of its own.
class TestStatusCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void updatesAndPrintsTheChanges();
    void otherProvidersAreNotAsked();
    void badOptions_data();
    void badOptions();

private:
    // Returns the exit code. Standard output is always copied, and standard error only when a
    // pointer is given.
    int run(const QStringList& args, QString* out, QString* err = nullptr)
    {
        const CliResult r = runCli(args);
        *out = r.out;
        if (err) {
            *err = r.err;
        }
        return r.code;
    }

    std::unique_ptr<CampaignFixture> m_fx;
    test::SimFixture m_sim;
};

void TestStatusCli::init()
{
    m_fx = std::make_unique<CampaignFixture>();
    m_sim.start();
    m_sim.sim().setStatusStepMs(0);
}

void TestStatusCli::cleanup()
{
    m_sim.stop();
    m_fx.reset();
}

void TestStatusCli::updatesAndPrintsTheChanges()
{
    ServiceSoapClient client;
    QString error;
    const QStringList numbers{
        QStringLiteral("09120000005"), QStringLiteral("09120000006"), QStringLiteral("09120000001")};
    const QStringList ids = client.SendBulkSMS(
        QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), numbers, QStringLiteral("سلام"), error);
    for (int i = 0; i < numbers.size(); ++i) {
        // The rows are dated 1390/01/01, long before today, so only "--period all" picks them up.
        m_fx->sent(numbers[i], QStringLiteral("1390/01/01"), ids[i]);
    }
    // Clearing the log here means the count below covers only the update's requests.
    m_sim.sim().clearRequests();
    QString out;
    const QString path = m_fx->db().db().databaseName();
    QCOMPARE(
        run({"status", "update", "--db", path, "--period", "all", "--gateway", m_sim.sim().baseUrl().toString()}, &out),
        0);
    // The summary line comes first, then one tab-separated line per new word with its row count,
    // in the order shown, then the total of changed rows.
    QCOMPARE(out, QStringLiteral("selected 3 rows, 1 requests\nFailedToMobile\t1\nSentToMobile\t2\nchanged 3 rows\n"));
    QCOMPARE(m_sim.sim().requests().size(), 1);
    // Only today's messages by default: these are old.
    QCOMPARE(run({"status", "update", "--db", path, "--gateway", m_sim.sim().baseUrl().toString()}, &out), 0);
    // With the default period and no rows from today, the output has no word lines at all.
    QCOMPARE(out, QStringLiteral("selected 0 rows, 0 requests\nchanged 0 rows\n"));
}

void TestStatusCli::otherProvidersAreNotAsked()
{
    // Storing AtlasSoft as the company's provider leads the command to skip asking the gateway.
    m_fx->db().exec(
        QStringLiteral("insert into COMPANY (sms_user, sms_pass, sms_company) values ('u', 'p', 'AtlasSoft')"));
    m_fx->sent(QStringLiteral("0912"), QStringLiteral("1390/01/01"), QStringLiteral("1"));
    m_sim.sim().clearRequests();
    QString out;
    QCOMPARE(run({"status",
                  "update",
                  "--db",
                  m_fx->db().db().databaseName(),
                  "--period",
                  "all",
                  "--gateway",
                  m_sim.sim().baseUrl().toString()},
                 &out),
             0);
    // The command still exits with 0 and names the provider that gives no statuses.
    QVERIFY(out.startsWith(QStringLiteral("provider AtlasSoft gives no delivery statuses: nothing asked\n")));
    QVERIFY(m_sim.sim().requests().isEmpty());
}

void TestStatusCli::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no subcommand") << QStringList{"status"};
    QTest::newRow("unknown period") << QStringList{"status", "update", "--db", "x.sqlite", "--period", "decade"};
    QTest::newRow("no database") << QStringList{"status", "update"};
    QTest::newRow("missing file") << QStringList{"status", "update", "--db", "/nonexistent/x.sqlite"};
    QTest::newRow("gateway not a URL") << QStringList{"status", "update", "--db", "x", "--gateway", "ftp://x"};
    // This URL carries a user, a password and a query key, none of which may show up in the error
    // text.
    QTest::newRow("gateway with credentials")
        << QStringList{"status", "update", "--db", "x", "--gateway", "ftp://agent:secret@x/?signature=KEY"};
    QTest::newRow("config naming no folder") << QStringList{"status", "update", "--config", "/nonexistent/venor"};
}

void TestStatusCli::badOptions()
{
    QFETCH(QStringList, args);
    QString out, err;
    // Every bad option gives exit code 2 and an error line that starts with the program name.
    QCOMPARE(run(args, &out, &err), 2);
    QVERIFY(err.startsWith(QStringLiteral("venor-sms-cli: ")));
    QVERIFY2(!err.contains(QStringLiteral("secret")) && !err.contains(QStringLiteral("KEY")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestStatusCli)
#include "TestStatusCli.moc"
