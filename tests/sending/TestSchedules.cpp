// The scheduled sends' round without a window: on its worker thread for every gateway with a list
// send, a failure marked and never sent again, a schedule made for another gateway key not sent
// through the one configured now, and which gateways the program holds schedules for.
#include "ScheduleCycle.h"
#include "ScheduleRunner.h"
#include "ScheduleStore.h"
#include "sending/SendFixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace venor;
using namespace venor::test;

// Drives the schedule round in two ways. ScheduleCycle works on a worker thread and reports
// through its finished signal; ScheduleRunner::runDue is called directly with a fixed date and
// time.
class TestSchedules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void roundSendsOffTheCallersThread_data();
    void roundSendsOffTheCallersThread();
    void failureIsMarkedAndNeverResent();
    void anotherGatewayKeyIsNotUsed();
    void gatewaysThatHoldOrQueue_data();
    void gatewaysThatHoldOrQueue();

private:
    // Stores one schedule for workstation WS1 with two rows, each with its own text, created the
    // day before the default due date, and returns its id.
    qint64 add(const QString& key,
               const QString& date = QStringLiteral("1403/01/15"),
               const QString& time = QStringLiteral("08:00"))
    {
        ScheduleDraft d;
        d.dueDate = date;
        d.dueTime = time;
        d.key = key;
        d.machine = QStringLiteral("WS1");
        d.text = QStringLiteral("سلام");
        d.rows = {{QStringLiteral("09120000001"), QStringLiteral("سلام a")},
                  {QStringLiteral("09120000002"), QStringLiteral("سلام b")}};
        // The store uses the fixture's database connection, the same one the cycle and runner
        // read.
        return ScheduleStore(m_fx.db->db()).add(d, QStringLiteral("1403/01/14 10:00:00"));
    }
    // Collects the numbers of every send call the simulator received, in the order received.
    QStringList gatewayNumbers()
    {
        QStringList numbers;
        for (const SimSendCall& call : m_fx.sim.sim().sendCalls()) {
            numbers += call.numbers;
        }
        return numbers;
    }

    SendFixture m_fx;
};

void TestSchedules::cleanup()
{
    // Stopping after each test lets the next one start the fixture with its own gateway key.
    m_fx.stop();
}

void TestSchedules::roundSendsOffTheCallersThread_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("zerev") << "zerev";
    QTest::newRow("payamresan") << "payamresan";
}

void TestSchedules::roundSendsOffTheCallersThread()
{
    QFETCH(QString, key);
    m_fx.start(key);
    const qint64 id = add(key);
    // Slows the simulator's answers by 500 ms, so a start() that sent on the caller's thread could
    // not return within the 300 ms checked below.
    SimFault slow{SimFault::Kind::Delay, {}};
    slow.count = 0;
    slow.delayMs = 500;
    m_fx.sim.sim().setFault(slow);

    ScheduleCycle cycle(m_fx.db->db(), QStringLiteral("WS1"));
    cycle.setQuietHours({QTime(0, 0), QTime(0, 0)}); // none, whatever the hour of the test
    QSignalSpy finished(&cycle, &ScheduleCycle::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(cycle.start(RuntimeSettings::instance()));
    QVERIFY(clock.elapsed() < 300); // the simulator answers on this thread: start() returned at once
    QVERIFY(!cycle.start(RuntimeSettings::instance())); // refused while one runs, never queued
    // Waits up to 20 seconds for the one round to report.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The signal's second argument is an error text, empty here. The first is the result list,
    // with one entry per due schedule.
    QCOMPARE(finished.first().at(1).toString(), QString());
    const auto results = finished.first().at(0).value<QList<ScheduleResult>>();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().outcome, ScheduleResult::Outcome::Sent);
    QCOMPARE(gatewayNumbers(), (QStringList{"09120000001", "09120000002"}));
    // The schedule is marked sent, so the next round does not pick it up again.
    QCOMPARE(ScheduleStore(m_fx.db->db()).find(id)->state, ScheduleStore::kSent);

    // The next round finds nothing due and sends nothing.
    m_fx.sim.sim().clearFault();
    QVERIFY(cycle.start(RuntimeSettings::instance()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QVERIFY(finished.at(1).at(0).value<QList<ScheduleResult>>().isEmpty());
    // Still only the two numbers from the first round.
    QCOMPARE(gatewayNumbers().size(), 2);
}

void TestSchedules::failureIsMarkedAndNeverResent()
{
    m_fx.start();
    const qint64 id = add(QStringLiteral("zerev"));
    // Makes the SendBulkSMS requests answer HTTP 500.
    m_fx.sim.sim().setFault({SimFault::Kind::Http500, QStringLiteral("SendBulkSMS")});
    ScheduleRunner runner(*m_fx.data, RuntimeSettings::instance(), QStringLiteral("WS1"));
    runner.setQuietHours({QTime(0, 0), QTime(0, 0)});
    // runDue runs on this thread with the date and time passed in, so the result does not depend
    // on the test's clock.
    QList<ScheduleResult> results = runner.runDue(QDate(2024, 4, 3), QTime(9, 0));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().outcome, ScheduleResult::Outcome::Failed);
    // The HTTP status reaches the result's error text, and the stored schedule keeps an error as
    // well.
    QVERIFY2(results.first().error.contains(QStringLiteral("500")), qPrintable(results.first().error));
    const Schedule failed = *ScheduleStore(m_fx.db->db()).find(id);
    QCOMPARE(failed.state, ScheduleStore::kFailed);
    QVERIFY(!failed.error.isEmpty());

    // With the fault cleared, a run on a later day sends nothing: a failed schedule is not due
    // again, and the simulator's log does not grow.
    m_fx.sim.sim().clearFault();
    const int requests = int(m_fx.sim.log().size());
    QVERIFY(runner.runDue(QDate(2024, 4, 4), QTime(9, 0)).isEmpty());
    QCOMPARE(int(m_fx.sim.log().size()), requests);
}

void TestSchedules::anotherGatewayKeyIsNotUsed()
{
    // The settings name one gateway key while the schedule was stored for another.
    m_fx.start(QStringLiteral("payamresan"));
    const qint64 id = add(QStringLiteral("zerev"));
    ScheduleRunner runner(*m_fx.data, RuntimeSettings::instance(), QStringLiteral("WS1"));
    runner.setQuietHours({QTime(0, 0), QTime(0, 0)});
    const QList<ScheduleResult> results = runner.runDue(QDate(2024, 4, 3), QTime(9, 0));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().outcome, ScheduleResult::Outcome::Failed);
    // The error names the schedule's own key. Nothing reaches the simulator, and the schedule is
    // marked failed rather than left waiting.
    QVERIFY(results.first().error.contains(QStringLiteral("«zerev»")));
    QVERIFY(m_fx.sim.log().isEmpty());
    QCOMPARE(ScheduleStore(m_fx.db->db()).find(id)->state, ScheduleStore::kFailed);
}

void TestSchedules::gatewaysThatHoldOrQueue_data()
{
    QTest::addColumn<QString>("key");
    // heldByProgram means the program keeps the schedule and sends it when due; refused means
    // cannotSchedule gives a reason. A key can be neither, when the gateway takes the date itself.
    QTest::addColumn<bool>("heldByProgram");
    QTest::addColumn<bool>("refused");
    QTest::newRow("zerev") << "zerev" << true << false;
    QTest::newRow("payamresan") << "payamresan" << true << false;
    QTest::newRow("AtlasSoft holds its own date") << "AtlasSoft" << false << false;
    QTest::newRow("companion program") << "Sms-ir" << false << true;
    QTest::newRow("unknown key") << "nosuch" << false << true;
}

void TestSchedules::gatewaysThatHoldOrQueue()
{
    QFETCH(QString, key);
    QFETCH(bool, heldByProgram);
    QFETCH(bool, refused);
    // Both checks are static and look only at the gateway built for the key; no simulator is
    // started.
    const auto gateway = makeGateway(key);
    QCOMPARE(ScheduleRunner::heldByProgram(*gateway), heldByProgram);
    QCOMPARE(!ScheduleRunner::cannotSchedule(*gateway).isEmpty(), refused);
}

QTEST_GUILESS_MAIN(TestSchedules)
#include "TestSchedules.moc"
