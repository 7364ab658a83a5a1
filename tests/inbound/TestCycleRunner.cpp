// The cycle off the window's thread: the window's event loop keeps answering while the gateway
// is slow, one job at a time, a send of the window beside a cycle's writes, and the error gate.
#include "AutoResponseRepository.h"
#include "Clock.h"
#include "CycleErrorGate.h"
#include "CycleRunner.h"
#include "DataModule.h"
#include "SentLog.h"
#include "ServiceSoapClient.h"
#include "TempDatabase.h"
#include "sending/SimFixture.h"

#include "Error.h"
#include "RuntimeSettings.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace venor;

namespace
{
    // Every helper and test in this file uses this one account and line. Messages injected for
    // kUser are the ones a cycle's pull fetches, and kLine is the line the stored inbox rows
    // carry.
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kPass = QStringLiteral("bwmhp_0000#");
    const QString kLine = QStringLiteral("30001234567");

    // Fills both the pull part and the reply part of a cycle with the same account. The fourth
    // pull field is the same dedicated-line type the inbox tests use for a pull that is not
    // refused. Passing hasClient as false runs a cycle that has no gateway client at all.
    CycleInputs inputs(const QUrl& endpoint, bool hasClient = true)
    {
        CycleInputs in;
        in.pull = {kUser, kPass, kLine, QStringLiteral("اختصاصی")};
        in.reply = {kUser, kPass, kLine, 1};
        in.hasClient = hasClient;
        in.endpoint = endpoint;
        return in;
    }

    // The report has ran set and an error only in its replies part. errorGate shows the gate hands
    // back exactly this text, so a failure placed here is enough to drive the gate.
    CycleReport failedWith(const QString& error)
    {
        CycleReport r;
        r.ran = true;
        r.replies.error = error;
        return r;
    }
} // namespace

class TestCycleRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Today is fixed for the whole class, so the auto-response rules dated 1402/01/01 to
        // 1404/01/01 are active on every run. The fixed date is 1403/01/01, which falls inside
        // that range. cleanupTestCase clears it with an empty date.
        Clock::setFixedToday(QDate(2024, 3, 20));
    }
    void cleanupTestCase()
    {
        Clock::setFixedToday({});
    }
    // Each test gets a fresh simulator, database and runner. The runner receives only the test
    // database's connection name, not the Database object, and works through a connection of its
    // own.
    void init()
    {
        m_fx.start();
        m_db = std::make_unique<TempDatabase>();
        m_runner = std::make_unique<CycleRunner>(m_db->db().db().connectionName());
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init, so the runner goes first and never outlives
        // the database it names.
        m_runner.reset();
        m_db.reset();
        m_fx.stop();
    }

    void slowGatewayKeepsTheWindowAnswering();
    void pullReportsProgressAndStores();
    void withoutClientNothingIsAsked();
    void windowSendBesideACycleLosesNothing();
    void errorGate();
    void lostDatabaseIsReportedAndTheNextCycleRecovers();
    void optOutAndStatusStepRunOnTheWorker();
    void onlyZerevGivesStatuses();

private:
    QUrl endpoint() const
    {
        // Every cycle gets this endpoint. The simulator's faults and request log show up in the
        // results, so the tests count on it reaching the simulator that m_fx started.
        return GatewayEndpoints::current().serviceSoapEndpoint();
    }
    // The spy is created before startCycle, so a finish that arrives quickly is not missed. A
    // refused start and a 20 s timeout both return a default CycleReport, which the callers then
    // fail on through ran, failed() or the counts.
    CycleReport runCycle(const CycleInputs& in)
    {
        QSignalSpy done(m_runner.get(), &CycleRunner::cycleFinished);
        if (!m_runner->startCycle(in)) {
            return {};
        }
        if (!done.wait(20000)) {
            return {};
        }
        // This is the first emission's first argument, the report itself.
        return done.first().first().value<CycleReport>();
    }

    test::SimFixture m_fx;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<CycleRunner> m_runner;
};

void TestCycleRunner::slowGatewayKeepsTheWindowAnswering()
{
    // One message gives the cycle something to store. Delaying GetFirstRec by 5 s keeps the cycle
    // waiting on the gateway long enough to measure this thread's response.
    m_fx.sim().injectInbound(kUser, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    SimFault slow;
    slow.kind = SimFault::Kind::Delay;
    slow.target = QStringLiteral("GetFirstRec");
    slow.delayMs = 5000;
    m_fx.sim().setFault(slow);

    bool finished = false;
    CycleReport report;
    // finished only flips once cycleFinished reaches this object. QTRY_VERIFY below keeps this
    // thread's event loop turning until then.
    connect(m_runner.get(), &CycleRunner::cycleFinished, this, [&](const CycleReport& r) {
        report = r;
        finished = true;
    });
    QElapsedTimer total;
    total.start();
    QVERIFY(m_runner->startCycle(inputs(endpoint())));
    // One job at a time: neither a second cycle nor the window's pull starts meanwhile.
    QVERIFY(!m_runner->startCycle(inputs(endpoint())));
    QVERIFY(!m_runner->startPull(inputs(endpoint())));

    // The window's thread: how long does a 10 ms timer wait at worst while the cycle runs?
    QElapsedTimer gap;
    qint64 worst = 0;
    QTimer beat;
    beat.setInterval(10);
    // Each beat records the time since the previous beat. If the cycle blocked this thread on the
    // gateway, one gap would grow to about the whole 5000 ms delay.
    connect(&beat, &QTimer::timeout, this, [&] { worst = std::max(worst, gap.restart()); });
    gap.start();
    beat.start();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    beat.stop();
    // The simulator's timer is coarse: it may fire up to 5% early.
    QVERIFY2(total.elapsed() >= 4500, "the gateway's delay was not in the cycle");
    // Waiting on the gateway, the window would stop for its whole 5 seconds; a machine busy with
    // other work may hold a beat back a few hundred milliseconds.
    QVERIFY2(worst < 1000, qPrintable(QStringLiteral("the window waited %1 ms").arg(worst)));
    QVERIFY2(!report.failed(), qPrintable(report.error()));
    // The delayed message was still stored, so the delay slowed the cycle without losing anything.
    QCOMPARE(report.pull.stored, 1);
    // The runner is free again once the report arrives, so the next startCycle is accepted.
    QVERIFY(!m_runner->isBusy());
}

void TestCycleRunner::pullReportsProgressAndStores()
{
    // Five messages means one first record plus four fetches, with progress reported along the
    // way.
    m_fx.sim().injectInboundBulk(kUser, 5, QStringLiteral("0912"), QStringLiteral("m"));
    QSignalSpy progress(m_runner.get(), &CycleRunner::pullProgress);
    QSignalSpy done(m_runner.get(), &CycleRunner::pullFinished);
    QVERIFY(m_runner->startPull(inputs(endpoint())));
    QVERIFY(done.wait(10000));
    const PullResult result = done.first().first().value<PullResult>();
    QCOMPARE(result.text, InboxPull::kDoneText);
    QCOMPARE(result.stored, 5);
    QVERIFY(!progress.isEmpty());
    // The last progress signal carries equal position and maximum, for example (5, 5), so the bar
    // ends full.
    QCOMPARE(progress.last().at(0).toInt(), progress.last().at(1).toInt());
    // The pull ran on the runner's connection, yet its rows are visible through the test's own
    // connection.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from T_sms_Inbox")).toInt(), 5);
}

void TestCycleRunner::withoutClientNothingIsAsked()
{
    m_fx.sim().injectInbound(kUser, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    // With no client, the report still counts as ran and not failed. Its pull status is NoClient,
    // and the empty log shows that no request reached the simulator.
    const CycleReport report = runCycle(inputs(endpoint(), false));
    QVERIFY(report.ran);
    QCOMPARE(report.pull.status, PullResult::Status::NoClient);
    QVERIFY(!report.failed());
    QVERIFY(m_fx.log().isEmpty());
}

void TestCycleRunner::windowSendBesideACycleLosesNothing()
{
    // One rule is active today. The test expects it to answer the inbox row below, whose text is
    // 'x'.
    AutoResponseRepository(m_db->db())
        .insertRule({1,
                     QStringLiteral("*"),
                     QStringLiteral("پاسخ"),
                     QStringLiteral("1402/01/01"),
                     QStringLiteral("1404/01/01"),
                     QStringLiteral("فعال")});
    // The unanswered row is written straight into the inbox, so the reply step has exactly one row
    // to answer.
    m_db->db().exec(QStringLiteral("insert into T_sms_Inbox(FROM_NUM, TO_NUM, SMS_TEXT, Msg_ID) "
                                   "values('09121111111', :l, 'x', 7)"),
                    {{":l", kLine}});
    SimFault slow;
    slow.kind = SimFault::Kind::Delay;
    slow.target = QStringLiteral("SendBulkSMS");
    // The reply's SendBulkSMS is held for 800 ms. The window's own send below lands about 300 ms
    // in, while the reply is still on its way.
    slow.delayMs = 800;
    m_fx.sim().setFault(slow);

    QSignalSpy done(m_runner.get(), &CycleRunner::cycleFinished);
    QVERIFY(m_runner->startCycle(inputs(endpoint())));
    // While the reply is on its way, the window logs a send of its own on its own connection.
    QTest::qWait(300);
    // This DataModule works on the test's connection, which is not the one the runner's cycle
    // uses.
    DataModule data(m_db->db());
    // Two recipients make two sendbox rows. Together with the reply's row, that gives the 3
    // counted below.
    SentLog(data).insert_sended_msg0(kLine,
                                     {QStringLiteral("09350000001"), QStringLiteral("09350000002")},
                                     QStringLiteral("اطلاعیه"),
                                     kUser,
                                     {QStringLiteral("1"), QStringLiteral("2")});
    QVERIFY(done.wait(10000));
    const CycleReport report = done.first().first().value<CycleReport>();
    QVERIFY2(!report.failed(), qPrintable(report.error()));
    QCOMPARE(report.replies.answered, 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from t_sms_sendbox")).toInt(), 3);
    // The link names the reply's own row, whichever row was written last.
    QCOMPARE(m_db->scalar(QStringLiteral("select s.TO_NUM from T_Auto_Response_Dt d join t_sms_sendbox s "
                                         "on s.ID = d.Send_Msg_id"))
                 .toString(),
             QStringLiteral("09121111111"));
}

void TestCycleRunner::errorGate()
{
    // A fresh gate allows a cycle. The first failure returns its text for a box, and mayStartCycle
    // stays false until boxClosed.
    CycleErrorGate gate;
    CycleReport ok;
    ok.ran = true;
    QVERIFY(gate.mayStartCycle());
    QCOMPARE(gate.afterCycle(failedWith(QStringLiteral("A"))), QStringLiteral("A"));
    QVERIFY(!gate.mayStartCycle());
    // A second failure while the box is open is not boxed.
    QCOMPARE(gate.afterCycle(failedWith(QStringLiteral("B"))), QString());
    gate.boxClosed();
    QVERIFY(gate.mayStartCycle());
    // B is boxed here even though B was the last error. It came while A's box was open and was
    // never boxed itself, and the last boxed error was A.
    QCOMPARE(gate.afterCycle(failedWith(QStringLiteral("B"))), QStringLiteral("B"));
    gate.boxClosed();
    // The same error again: the status text only.
    QCOMPARE(gate.afterCycle(failedWith(QStringLiteral("B"))), QString());
    QVERIFY(gate.statusText().contains(QStringLiteral("B")));
    // An unboxed repeat still allows the next cycle, so cycles keep running while the status text
    // carries the error.
    QVERIFY(gate.mayStartCycle());
    // A success clears it: the next failure is boxed again.
    QCOMPARE(gate.afterCycle(ok), QString());
    QCOMPARE(gate.afterCycle(failedWith(QStringLiteral("B"))), QStringLiteral("B"));
}

void TestCycleRunner::lostDatabaseIsReportedAndTheNextCycleRecovers()
{
    AutoResponseRepository(m_db->db())
        .insertRule({1,
                     QStringLiteral("*"),
                     QStringLiteral("پاسخ"),
                     QStringLiteral("1402/01/01"),
                     QStringLiteral("1404/01/01"),
                     QStringLiteral("فعال")});
    m_fx.sim().injectInbound(kUser, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    // A baseline cycle answers the first message, so the failures below come only from the missing
    // table.
    QVERIFY(!runCycle(inputs(endpoint())).failed());

    m_db->db().exec(QStringLiteral("alter table T_sms_Inbox rename to T_sms_Inbox_away"));
    CycleErrorGate gate;
    int boxes = 0;
    // Three failing cycles go through one gate, and each box is closed as it opens. Only the first
    // is expected to be boxed because the same error repeats, which gives boxes == 1.
    for (int i = 0; i < 3; ++i) {
        const CycleReport failed = runCycle(inputs(endpoint()));
        QVERIFY(failed.ran);
        QVERIFY(failed.failed());
        if (!gate.afterCycle(failed).isEmpty()) {
            ++boxes;
            gate.boxClosed();
        }
    }
    QCOMPARE(boxes, 1);
    m_db->db().exec(QStringLiteral("alter table T_sms_Inbox_away rename to T_sms_Inbox"));
    m_fx.sim().injectInbound(kUser, QStringLiteral("09122222222"), QStringLiteral("سلام"));
    // The same runner works again after the error. Only the new message is stored and answered,
    // since the first one already has its reply.
    const CycleReport back = runCycle(inputs(endpoint()));
    QVERIFY2(!back.failed(), qPrintable(back.error()));
    QCOMPARE(back.pull.stored, 1);
    QCOMPARE(back.replies.answered, 1);
}

// The window's cycle black-lists an opt-out and confirms it, then runs the status step on its
// own thread with its own connection; a failing step is the cycle's error.
void TestCycleRunner::optOutAndStatusStepRunOnTheWorker()
{
    // The sender is in +98 form, and T_SMS_BlackList is expected to hold it as 09121234567. The
    // keyword passed to setOptOut lacks the space the message text has, yet the message still
    // counts as an opt-out.
    m_fx.sim().injectInbound(kUser, QStringLiteral("+989121234567"), QStringLiteral("لغو 11"));
    m_runner->setOptOut({QStringLiteral("لغو11")}, QStringLiteral("حذف شدید"));
    QThread* stepThread = nullptr;
    QString stepConnection;
    bool fail = false;
    m_runner->setStatusStep([&](Database& db, ServiceSoapClient* client, const CycleInputs& in) {
        stepThread = QThread::currentThread();
        stepConnection = db.db().connectionName();
        if (fail) {
            throw Error(QStringLiteral("وضعیتها خوانده نشد"));
        }
        StatusRound round;
        round.ran = client && in.givesStatuses;
        round.changed = 7;
        return round;
    });
    CycleInputs in = inputs(endpoint());
    in.givesStatuses = true;
    CycleReport report = runCycle(in);
    QVERIFY2(!report.failed(), qPrintable(report.error()));
    QCOMPARE(report.optOut.optedOut, 1);
    QCOMPARE(report.optOut.confirmed, 1);
    QVERIFY(report.statuses.ran);
    QCOMPARE(report.statuses.changed, 7);
    // The step ran off this thread and on a connection other than the test's.
    QVERIFY(stepThread && stepThread != QThread::currentThread());
    QVERIFY(stepConnection != m_db->db().db().connectionName());
    QCOMPARE(m_db->scalar(QStringLiteral("select MOB from T_SMS_BlackList")).toString(), QStringLiteral("09121234567"));
    QVERIFY(report.summary().contains(QStringLiteral("لغو عضویت: 1")));

    // The same inputs are used again, now with a step that throws.
    fail = true;
    report = runCycle(in);
    QVERIFY(report.failed());
    QCOMPARE(report.error(), QStringLiteral("وضعیتها خوانده نشد"));
}

void TestCycleRunner::onlyZerevGivesStatuses()
{
    RuntimeSettings& s = RuntimeSettings::instance();
    // Of the five sms_company keys tried, only the first makes fromSettings set givesStatuses.
    for (const auto& [key, gives] : {std::pair{"zerev", true},
                                     std::pair{"payamresan", false},
                                     std::pair{"AtlasSoft", false},
                                     std::pair{"ParsGreen", false},
                                     std::pair{"Ghasedak", false}}) {
        s.sms_company = QString::fromLatin1(key);
        QCOMPARE(CycleInputs::fromSettings(s).givesStatuses, gives);
    }
}

QTEST_GUILESS_MAIN(TestCycleRunner)
#include "TestCycleRunner.moc"
