// The periodic follow-up of delivery statuses against the gateway simulator over HTTP: statuses
// that change over time are followed until final and then never asked again, messages past the
// set age are given up (and the window's update leaves them too), the follow-up waits its turn,
// and a gateway that gives no statuses is never asked.
#include "../sending/SimFixture.h"
#include "CampaignFixture.h"
#include "Clock.h"
#include "DeliveryStatusUpdate.h"
#include "Error.h"
#include "HttpCaller.h"
#include "Jalali.h"
#include "ServiceSoapClient.h"
#include "SqlDialect.h"

#include <QTemporaryDir>
#include <QTest>

using namespace venor;

namespace
{
    const QDate kToday(2024, 3, 20); // 1403/01/01

    QString daysAgo(int days)
    {
        return AddZeroToDate(MiladiToShamsi(kToday.addDays(-days)));
    }
} // namespace

class TestStatusFollowUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixedToday(kToday);
    }
    void cleanupTestCase()
    {
        Clock::setFixedToday({});
    }
    void init()
    {
        m_sim.start();
        m_fx = std::make_unique<CampaignFixture>();
        m_client = std::make_unique<ServiceSoapClient>();
        m_now = QDateTime(kToday, QTime(10, 0), Qt::UTC);
        m_step = {}; // a new follow-up: the first step of each case is due
    }
    void cleanup()
    {
        m_client.reset();
        m_fx.reset();
        m_sim.stop();
    }

    void followsUntilFinalThenNeverAsksAgain();
    void givenUpMessagesAreNotAsked();
    void onlyAGatewayThatGivesStatusesIsAsked();
    void aRefusalChangesNothingAndWaitsItsTurn();
    void scheduleOverTheSimulatorsControls();
    void sqlServerText();
    void settingsFromInboundIni_data();
    void settingsFromInboundIni();

private:
    // One cycle's step at the fixture's clock.
    StatusRound step(bool givesStatuses = true)
    {
        if (!m_step) {
            sent::FollowUpSettings settings; // every 5 minutes, 3 days, given up after 7
            m_step = sent::statusCycleStep(settings, [this] { return m_now; });
        }
        CycleInputs inputs;
        inputs.pull.user = QStringLiteral("bwmhp_0000");
        inputs.pull.password = QStringLiteral("bwmhp_0000#");
        inputs.givesStatuses = givesStatuses;
        return m_step(m_fx->db(), m_client.get(), inputs);
    }
    QString status(const QString& responseId)
    {
        return m_fx
            ->scalar(QStringLiteral("select coalesce(STS, '-') from t_sms_sendbox where RESPONSE_ID = :r"),
                     {{QStringLiteral(":r"), responseId}})
            .toString();
    }
    int asks(const QString& id)
    {
        return m_sim.sim().statusAsks(id);
    }
    int statusRequests()
    {
        int n = 0;
        for (const SimLoggedRequest& r : m_sim.sim().requests()) {
            n += r.body.contains("GetSMSStatus");
        }
        return n;
    }

    test::SimFixture m_sim;
    std::unique_ptr<CampaignFixture> m_fx;
    std::unique_ptr<ServiceSoapClient> m_client;
    StatusStep m_step;
    QDateTime m_now;
};

// Twelve messages of today: odd ids go Pending, SentToComunicationCenter, SentToMobile; even ids
// Pending, FailedToMobile. Each is asked about until its word is final, and not once more; the
// asks go in batches of ten, at most every five minutes.
void TestStatusFollowUp::followsUntilFinalThenNeverAsksAgain()
{
    QStringList ids;
    for (int i = 1; i <= 12; ++i) {
        const QString id = QString::number(7000 + i);
        ids << id;
        m_fx->sent(QStringLiteral("0912000%1").arg(7000 + i), daysAgo(i % 3), id);
        m_sim.sim().setStatusSchedule(id,
                                      i % 2 ? QStringList{"Pending", "SentToComunicationCenter", "SentToMobile"}
                                            : QStringList{"Pending", "FailedToMobile"});
    }
    m_fx->sent(QStringLiteral("09120000099"), daysAgo(0), QStringLiteral("7099"), QStringLiteral("SentToMobile"));
    m_fx->sent(QStringLiteral("09120000098"), daysAgo(0), QStringLiteral("7098"), QStringLiteral("FailedToMobile"));
    m_fx->sent(QStringLiteral("09120000097"), daysAgo(0), QStringLiteral("7097"), {}, QStringLiteral("PrivateSimCard"));
    m_fx->sent(QStringLiteral("09120000096"), daysAgo(0), QString());

    StatusRound r = step();
    QVERIFY(r.ran);
    QCOMPARE(r.asked, 12);
    QCOMPARE(r.requests, 2); // 10 + 2
    QCOMPARE(r.changed, 12);
    QCOMPARE(status(QStringLiteral("7001")), QStringLiteral("Pending"));

    m_now = m_now.addSecs(4 * 60 + 59); // not yet due: nothing asked
    r = step();
    QVERIFY(!r.ran);
    QCOMPARE(statusRequests(), 2);

    m_now = m_now.addSecs(1);
    r = step();
    QCOMPARE(r.asked, 12);
    QCOMPARE(status(QStringLiteral("7001")), QStringLiteral("SentToComunicationCenter"));
    QCOMPARE(status(QStringLiteral("7002")), QStringLiteral("FailedToMobile"));

    m_now = m_now.addSecs(5 * 60);
    r = step();
    QCOMPARE(r.asked, 6); // the failed ones are final
    QCOMPARE(r.requests, 1);
    QCOMPARE(r.changed, 6);
    QCOMPARE(r.changed, 6);
    QCOMPARE(status(QStringLiteral("7011")), QStringLiteral("SentToMobile"));

    m_now = m_now.addSecs(5 * 60);
    r = step();
    QVERIFY(r.ran);
    QCOMPARE(r.asked, 0);
    QCOMPARE(r.requests, 0);
    for (int i = 1; i <= 12; ++i) {
        QCOMPARE(asks(ids[i - 1]), i % 2 ? 3 : 2);
    }
    for (const char* never : {"7099", "7098", "7097"}) {
        QCOMPARE(asks(QString::fromLatin1(never)), 0);
    }
    QCOMPARE(statusRequests(), 5);
}

// A message still not final after GiveUpAfterDays is recorded once and never asked again, by the
// follow-up or by the window's update; one older than Days but younger than that is left to the
// window's update.
void TestStatusFollowUp::givenUpMessagesAreNotAsked()
{
    m_fx->sent(QStringLiteral("09120000001"), daysAgo(0), QStringLiteral("8001"));
    m_fx->sent(QStringLiteral("09120000002"), daysAgo(8), QStringLiteral("8002"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("09120000003"), daysAgo(30), QStringLiteral("8003"));
    m_fx->sent(QStringLiteral("09120000004"), daysAgo(5), QStringLiteral("8004"));
    m_fx->sent(QStringLiteral("09120000005"), daysAgo(30), QStringLiteral("8005"), QStringLiteral("SentToMobile"));
    for (const char* id : {"8001", "8002", "8003", "8004"}) {
        m_sim.sim().setStatusSchedule(QString::fromLatin1(id), {QStringLiteral("SentToMobile")});
    }

    StatusRound r = step();
    QCOMPARE(r.givenUp, 2);
    QCOMPARE(r.asked, 1);
    QCOMPARE(asks(QStringLiteral("8001")), 1);
    QCOMPARE(asks(QStringLiteral("8002")), 0);
    QCOMPARE(asks(QStringLiteral("8003")), 0);
    QCOMPARE(asks(QStringLiteral("8004")), 0); // older than Days: not the follow-up's
    QCOMPARE(
        m_fx->scalar(QStringLiteral("select group_concat(SENDBOX_ID || ':' || coalesce(STS, '-') || ':' || DAY, ' ') "
                                    "from (select * from T_Status_Given_Up order by SENDBOX_ID)"))
            .toString(),
        QStringLiteral("2:Pending:1403/01/01 3:-:1403/01/01"));

    m_now = m_now.addSecs(3600);
    r = step();
    QCOMPARE(r.givenUp, 0); // recorded once
    QCOMPARE(r.asked, 0);

    // "به روز رسانی" over every period asks the one not given up, and neither given-up message.
    const sent::UpdateResult update =
        sent::updateStatuses(m_fx->db(), sent::statusSourceFor(RuntimeSettings::instance()).get(), {});
    QCOMPARE(update.selected, 1);
    QCOMPARE(asks(QStringLiteral("8004")), 1);
    QCOMPARE(asks(QStringLiteral("8002")), 0);
    QCOMPARE(asks(QStringLiteral("8003")), 0);
    QCOMPARE(status(QStringLiteral("8002")), QStringLiteral("Pending"));
}

void TestStatusFollowUp::onlyAGatewayThatGivesStatusesIsAsked()
{
    m_fx->sent(QStringLiteral("09120000001"), daysAgo(0), QStringLiteral("9001"));
    StatusRound r = step(false);
    QVERIFY(!r.ran);
    CycleInputs inputs;
    inputs.givesStatuses = true;
    r = m_step(m_fx->db(), nullptr, inputs); // no zerev client this run
    QVERIFY(!r.ran);
    QCOMPARE(statusRequests(), 0);
    QCOMPARE(status(QStringLiteral("9001")), QStringLiteral("-"));
}

// An Error answer fails the step with the gateway's text and changes nothing; the next round
// still waits its five minutes rather than pressing the gateway.
void TestStatusFollowUp::aRefusalChangesNothingAndWaitsItsTurn()
{
    m_fx->sent(QStringLiteral("09120000001"), daysAgo(0), QStringLiteral("9101"));
    m_sim.sim().setStatusSchedule(QStringLiteral("9101"), {QStringLiteral("SentToMobile")});
    SimFault fault;
    fault.kind = SimFault::Kind::ErrorCode;
    fault.target = QStringLiteral("GetSMSStatus");
    fault.text = QStringLiteral("حساب کاربری غیرفعال است");
    m_sim.sim().setFault(fault);
    try {
        step();
        QFAIL("the refusal passed for success");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(fault.text), qPrintable(e.message()));
    }
    QCOMPARE(status(QStringLiteral("9101")), QStringLiteral("-"));
    QVERIFY(!step().ran);
    m_now = m_now.addSecs(300);
    QCOMPARE(step().changed, 1);
    QCOMPARE(status(QStringLiteral("9101")), QStringLiteral("SentToMobile"));
}

// The same course set over HTTP, as a test in another process or a person with curl sets it.
void TestStatusFollowUp::scheduleOverTheSimulatorsControls()
{
    auto control = [this](const QByteArray& method, const QString& pathAndQuery, const QByteArray& form = {}) {
        HttpCaller http(5000);
        const QUrl url = m_sim.sim().baseUrl().resolved(QUrl(pathAndQuery));
        const HttpReply reply = method == "GET"
                                    ? http.get(url)
                                    : http.post(url, form, {{"Content-Type", "application/x-www-form-urlencoded"}});
        return reply.ok() ? reply.body : QByteArray("error");
    };
    QCOMPARE(control("POST", QStringLiteral("/sim/status"), "id=9201&words=Pending,+FailedToMobile"), QByteArray("OK"));
    QCOMPARE(control("POST", QStringLiteral("/sim/status"), "id=9201&words=Delivered"), QByteArray("error"));
    QCOMPARE(control("POST", QStringLiteral("/sim/status"), "words=Pending"), QByteArray("error"));
    m_fx->sent(QStringLiteral("09120000001"), daysAgo(0), QStringLiteral("9201"));
    QCOMPARE(step().changed, 1);
    QCOMPARE(status(QStringLiteral("9201")), QStringLiteral("Pending"));
    m_now = m_now.addSecs(300);
    step();
    QCOMPARE(status(QStringLiteral("9201")), QStringLiteral("FailedToMobile"));
    QCOMPARE(control("GET", QStringLiteral("/sim/status?id=9201")), QByteArray("2"));
}

void TestStatusFollowUp::sqlServerText()
{
    const SqlDialect server(SqlDialect::Kind::SqlServer);
    const sent::FollowUpSettings settings;
    const QString notFinal =
        QStringLiteral("FROM_NUM <> :private and RESPONSE_ID is not null and RESPONSE_ID <> '' and "
                       "(sts is null or sts not in (:sent, :failed)) and ");
    const QString age = QStringLiteral("dbo.fn_daydiff(send_dt , dbo.fn_miladi2shamsi(getdate()) )");
    const SqlStatement selection = sent::followUpSelection(server, settings);
    QCOMPARE(selection.sql,
             QStringLiteral("select ID, RESPONSE_ID from t_sms_sendbox where ") + notFinal + age + " <= :days and "
                 + age + " <= :giveUp and ID not in (select SENDBOX_ID from T_Status_Given_Up) order by ID");
    QCOMPARE(selection.binds.value(QStringLiteral(":days")).toInt(), 3);
    QCOMPARE(selection.binds.value(QStringLiteral(":failed")).toString(), QStringLiteral("FailedToMobile"));
    QCOMPARE(sent::giveUpStatement(server, settings).sql,
             QStringLiteral(
                 "insert into T_Status_Given_Up (SENDBOX_ID, DAY, STS) select ID, dbo.fn_miladi2shamsi(getdate()), sts "
                 "from t_sms_sendbox where ")
                 + notFinal + age + " > :giveUp and ID not in (select SENDBOX_ID from T_Status_Given_Up)");
}

void TestStatusFollowUp::settingsFromInboundIni_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected"); // "every days giveUp", or "error"
    QTest::newRow("no section") << "[AutoReply]\nRepliesPerNumberPerDay=5\n"
                                << "5 3 7";
    QTest::newRow("all set") << "[Statuses]\nEveryMinutes=0\nDays=2\nGiveUpAfterDays=14\n"
                             << "0 2 14";
    QTest::newRow("Persian text") << "[Statuses]\nEveryMinutes=five\n"
                                  << "error";
    QTest::newRow("negative days") << "[Statuses]\nDays=-1\n"
                                   << "error";
    QTest::newRow("give up at 0") << "[Statuses]\nGiveUpAfterDays=0\n"
                                  << "error";
}

void TestStatusFollowUp::settingsFromInboundIni()
{
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Inbound.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini.toUtf8());
    file.close();
    try {
        const sent::FollowUpSettings s = sent::FollowUpSettings::read(dir.path());
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(s.everyMinutes).arg(s.days).arg(s.giveUpAfterDays), expected);
    } catch (const Error& e) {
        QCOMPARE(QStringLiteral("error"), expected);
        QVERIFY(e.message().contains(QStringLiteral("Inbound.ini")));
    }
}

QTEST_GUILESS_MAIN(TestStatusFollowUp)
#include "TestStatusFollowUp.moc"
