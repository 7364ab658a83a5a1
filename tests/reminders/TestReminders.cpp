// Event reminders against a fixed today and the gateway simulator: each criterion's daily window,
// what never reaches the gateway, quiet hours, the claim of the day's run and the continuation
// of a run that failed midway.
#include "Clock.h"
#include "ReminderCycle.h"
#include "ReminderFixture.h"
#include "ReminderQueries.h"
#include "ReminderRunner.h"
#include "ReminderStore.h"
#include "SendLedger.h"
#include "SentLog.h"
#include "sending/SendFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;
using namespace venor::test;

// Before each test function, init starts the send fixture and fills the agency; cleanup stops the
// fixture afterwards.
class TestReminders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dailyWindow_data();
    void dailyWindow();
    void policyExpiryReachesOnlyTheHolder();
    void checksInPersian_data();
    void checksInPersian();
    void quietHours_data();
    void quietHours();
    void quietHoursSetting();
    void neverHandsOverBlackListedOrInvalid();
    void skipsNumbersThatGotTheTextToday();
    void runsOncePerDayAndWaitsForItsTime();
    void disabledAndDryRunSendNothing();
    void claimIsWonOnce();
    void continuesAfterAFailureInTheMiddle();
    void previousVersionRecordStillCounts();
    void parametricTextsReachEachNumber();
    void rowsWithoutATextAreNotSent();
    void roundRunsOffTheCallersThread();

private:
    // Flattens the numbers of every send call the simulator recorded, in call order, so a test can
    // compare exactly what reached the gateway.
    QStringList gatewayNumbers()
    {
        QStringList numbers;
        for (const SimSendCall& call : m_fx.sim.sim().sendCalls()) {
            numbers += call.numbers;
        }
        return numbers;
    }
    // Takes the Reminder by value, so the caller's copy keeps its unset id; use the returned id
    // instead.
    int store(Reminder r)
    {
        r.id = ReminderStore(m_fx.db->db()).save(r);
        return r.id;
    }
    // A new runner on every call, always as machine WS1; run history records that name.
    ReminderRunner runner()
    {
        return ReminderRunner(*m_fx.data, RuntimeSettings::instance(), QStringLiteral("WS1"));
    }

    SendFixture m_fx;
};

void TestReminders::init()
{
    m_fx.start();
    // Must follow start(), which provides the database that fillAgency writes into.
    fillAgency(m_fx.db->db());
}

void TestReminders::cleanup()
{
    m_fx.stop();
}

// target is the Jalali day reached from today plus days, and mobs is the expected preview list.
// Preview still lists black-listed and invalid numbers such as parties 5, 6 and 7; only a run
// skips them.
void TestReminders::dailyWindow_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("option"); // instalment kind
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("mobs");

    const int birthday = int(ReminderCriterion::Birthday);
    QTest::newRow("birthday today on 1 Farvardin")
        << birthday << jalaliDay(1403, 1, 1) << 0 << 0 << "1403/01/01"
        << QStringList{"09120000001", "09120000005", "0912000006", "09120000007"};
    QTest::newRow("birthday tomorrow on 1 Farvardin")
        << birthday << jalaliDay(1402, 12, 29) << 1 << 0 << "1403/01/01"
        << QStringList{"09120000001", "09120000005", "0912000006", "09120000007"};
    // 1402 has no Esfand 30: those born on it are greeted on the 29th.
    QTest::newRow("year's end, common year")
        << birthday << jalaliDay(1402, 12, 27) << 2 << 0 << "1402/12/29" << QStringList{"09120000003", "09120000004"};
    // 1403 is a leap year, so Esfand 29 and 30 are separate days and each greets only its own
    // party.
    QTest::newRow("year's end, leap year 29")
        << birthday << jalaliDay(1403, 12, 28) << 1 << 0 << "1403/12/29" << QStringList{"09120000003"};
    QTest::newRow("year's end, leap year 30")
        << birthday << jalaliDay(1403, 12, 28) << 2 << 0 << "1403/12/30" << QStringList{"09120000004"};
    // From 1402/12/28, three days ahead passes 12/29 and 01/01 and lands on 1403/01/02, which is
    // party 2's birthday.
    QTest::newRow("across the year's end")
        << birthday << jalaliDay(1402, 12, 28) << 3 << 0 << "1403/01/02" << QStringList{"09120000002"};
    // 1402 has 4 days left after Esfand 25; the remaining 26 of the 30 days land on 1403/01/26,
    // the expiry of policy 1.
    QTest::newRow("expiry across the year's end") << int(ReminderCriterion::PolicyExpiry) << jalaliDay(1402, 12, 25)
                                                  << 30 << 0 << "1403/01/26" << QStringList{"09120000001"};
    // Only the instalments due on 01/18 qualify: party 2's is due 01/17 and party 3's is due
    // 01/19.
    QTest::newRow("instalment due in 3 days") << int(ReminderCriterion::Instalments) << jalaliDay(1403, 1, 15) << 3 << 0
                                              << "1403/01/18" << QStringList{"09120000001", "09120000004"};
    QTest::newRow("receivable instalment in 3 days") << int(ReminderCriterion::Instalments) << jalaliDay(1403, 1, 15)
                                                     << 3 << 1 << "1403/01/18" << QStringList{"09120000001"};
    QTest::newRow("other groups' birthdays, never Domain")
        << int(ReminderCriterion::OtherGroupBirthday) << jalaliDay(1403, 1, 1) << 0 << 0 << "1403/01/01"
        << QStringList{"09350000001"};
}

// A policy's expiry reaches its holder only, never the insurer or the marketer with the same code.
void TestReminders::policyExpiryReachesOnlyTheHolder()
{
    // Both new rows reuse CTH 1, the same code as policy 1's holder, so matching on CTH alone
    // would return three numbers instead of one.
    m_fx.db->db().exec(
        QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB) VALUES (1, 1, 'بیمه گر', '09130000001'),"
                       " (3, 1, 'بازاریاب', '09140000001')"));
    QStringList got;
    for (const ReminderRow& row :
         runner().preview(reminderOf(ReminderCriterion::PolicyExpiry, 30), jalaliDay(1402, 12, 25))) {
        got << row.mob;
    }
    QCOMPARE(got, QStringList{"09120000001"});
}

void TestReminders::dailyWindow()
{
    QFETCH(int, criterion);
    QFETCH(QDate, today);
    QFETCH(int, days);
    QFETCH(int, option);
    QFETCH(QString, target);
    QFETCH(QStringList, mobs);

    // Checks the day arithmetic on its own first, so a wrong window fails here rather than as a
    // confusing list mismatch.
    QCOMPARE(reminder::targetDay(today, days), target);
    Reminder r = reminderOf(static_cast<ReminderCriterion>(criterion), days);
    r.instalmentKind = option;
    QStringList got;
    for (const ReminderRow& row : runner().preview(r, today)) {
        got << row.mob;
    }
    // Both lists are sorted because the test checks which numbers are returned, not their order.
    QStringList normalized = mobs;
    got.sort();
    normalized.sort();
    QCOMPARE(got, normalized);
}

// refusal is the exact text reminder::check returns, and an empty string means the reminder is
// accepted. Each failing row breaks exactly one rule, so the order in which check tests its rules
// is not exercised.
void TestReminders::checksInPersian_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("fine") << "تولد"
                          << "سلام" << 0 << 1 << "";
    QTest::newRow("no name") << "  "
                             << "سلام" << 0 << 1 << ".نام یادآوری را وارد کنید";
    QTest::newRow("no text") << "تولد"
                             << " " << 0 << 1 << ".متن پیام را وارد کنید";
    QTest::newRow("days below 0") << "تولد"
                                  << "سلام" << -1 << 1 << ".تعداد روز مانده به رویداد باید بین 0 و 365 باشد";
    QTest::newRow("no structure") << "تولد"
                                  << "سلام" << 0 << 0 << ".ساختار پیام (ثابت یا پارامتریک) را انتخاب کنید";
    // 401 characters is one more than the 400 allowed, and the refusal quotes both counts.
    QTest::newRow("text too long") << "تولد" << QString(401, u'ب') << 0 << 1
                                   << ".متن پیام 401 حرف است؛ حداکثر 400 حرف مجاز است";
}

void TestReminders::checksInPersian()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, days);
    QFETCH(int, structure);
    QFETCH(QString, refusal);
    Reminder r = reminderOf(ReminderCriterion::Birthday, days, text, structure);
    r.name = name;
    QCOMPARE(reminder::check(r), refusal);
}

// The default quiet window runs from 21:00 to 08:00 across midnight, so 02:00 is quiet. A send
// time inside the window is not lost but becomes due at 08:00, as the 22:30 row shows.
void TestReminders::quietHours_data()
{
    QTest::addColumn<QTime>("sendTime");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("due");
    QTest::newRow("before its time") << QTime(9, 0) << QTime(8, 59) << false;
    QTest::newRow("at its time") << QTime(9, 0) << QTime(9, 0) << true;
    QTest::newRow("later the same day") << QTime(9, 0) << QTime(20, 59) << true;
    QTest::newRow("quiet evening") << QTime(9, 0) << QTime(21, 0) << false;
    QTest::newRow("quiet night") << QTime(9, 0) << QTime(2, 0) << false;
    QTest::newRow("early time waits for 08:00") << QTime(6, 0) << QTime(7, 59) << false;
    QTest::newRow("early time at 08:00") << QTime(6, 0) << QTime(8, 0) << true;
    QTest::newRow("late time goes at 08:00") << QTime(22, 30) << QTime(8, 0) << true;
}

void TestReminders::quietHours()
{
    QFETCH(QTime, sendTime);
    QFETCH(QTime, now);
    QFETCH(bool, due);
    // A default-constructed QuietHours is expected to behave like the defaults that read() returns
    // when no file exists.
    QCOMPARE(QuietHours{}.isDue(sendTime, now), due);
}

void TestReminders::quietHoursSetting()
{
    // The directory is new and empty, so read() finds no Reminders.ini and falls back to its
    // defaults.
    QTemporaryDir dir;
    const QuietHours defaults = QuietHours::read(dir.path()); // no file
    QCOMPARE(defaults.start, QTime(21, 0));
    QCOMPARE(defaults.end, QTime(8, 0));
    auto write = [&](const QByteArray& text) {
        QFile f(dir.filePath(QStringLiteral("Reminders.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Both keys are set, the end without a leading zero. With the end at 07:30, a 07:00 send time
    // waits until 07:30.
    write("[Reminders]\nQuietStart=22:00\nQuietEnd=7:30\n");
    const QuietHours set = QuietHours::read(dir.path());
    QCOMPARE(set.start, QTime(22, 0));
    QCOMPARE(set.end, QTime(7, 30));
    QVERIFY(!set.isDue(QTime(7, 0), QTime(7, 15)));
    QVERIFY(set.isDue(QTime(7, 0), QTime(7, 30)));
    // A QuietStart value that is not a time must make read() throw an Error naming the bad value;
    // if it returns normally, QFAIL ends the test.
    write("[Reminders]\nQuietStart=ده شب\n");
    try {
        QuietHours::read(dir.path());
        QFAIL("a value that is not a time was accepted");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("ساعت معتبری نیست")), qPrintable(e.message()));
    }
}

void TestReminders::neverHandsOverBlackListedOrInvalid()
{
    // Party 9's 12-digit number joins parties 1, 5, 6 and 7 in the 1 Farvardin list: 5 rows in
    // total. Of these, 2 are sent (1 and 7), 1 is black-listed (5) and 2 are invalid (6 and 9).
    const QDate today = jalaliDay(1403, 1, 1);
    // Only 11 digits starting 09 are a mobile: one more digit makes a number invalid too.
    m_fx.db->db().exec(QStringLiteral(
        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, 9, 'بلند', '091200000099', '1360/01/01')"));
    store(reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("نوروز مبارک"), 1));
    const QList<ReminderResult> results = runner().runDue(today, QTime(9, 30));
    QCOMPARE(results.size(), 1);
    const ReminderResult& r = results.first();
    QCOMPARE(r.outcome, ReminderResult::Outcome::Done);
    QCOMPARE(r.run.listRows, 5);
    QCOMPARE(r.run.sent, 2);
    QCOMPARE(r.run.skippedBlack, 1);
    QCOMPARE(r.run.skippedInvalid, 2);
    // Persian digits in the stored number are sent as digits.
    QCOMPARE(gatewayNumbers(), (QStringList{"09120000001", "09120000007"}));
    // Besides the gateway calls, no raw request body may carry a skipped number in any form.
    for (const SimLoggedRequest& request : m_fx.sim.log()) {
        QVERIFY(!request.body.contains("0912000006<"));
        QVERIFY(!request.body.contains("091200000099"));
        QVERIFY(!request.body.contains("09120000005"));
        QVERIFY(!request.body.contains("09120000***"));
    }
    // One sendbox row for each number actually handed to the gateway.
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 2);
}

void TestReminders::skipsNumbersThatGotTheTextToday()
{
    const QDate today = jalaliDay(1403, 1, 1);
    // Today's sent log records party 1 with the same text the reminder will send and party 7 with
    // a different text.
    SentLog(*m_fx.data)
        .log_sended_msg(QStringLiteral("3000"),
                        {QStringLiteral("09120000001")},
                        QStringLiteral("نوروز مبارک"),
                        QStringLiteral("u"),
                        {QStringLiteral("1")});
    SentLog(*m_fx.data)
        .log_sended_msg(QStringLiteral("3000"),
                        {QStringLiteral("09120000007")},
                        QStringLiteral("متن دیگر"),
                        QStringLiteral("u"),
                        {QStringLiteral("2")});
    store(reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("نوروز مبارک"), 1));
    // Only one reminder is stored, so the first result is its result.
    const ReminderResult r = runner().runDue(today, QTime(9, 30)).first();
    QCOMPARE(r.outcome, ReminderResult::Outcome::Done);
    QCOMPARE(r.run.skippedSent, 1);
    QCOMPARE(gatewayNumbers(), QStringList{"09120000007"}); // another text does not count
}

void TestReminders::runsOncePerDayAndWaitsForItsTime()
{
    const QDate today = jalaliDay(1403, 1, 1);
    // 21:30 is refused too, even though it is before 22:00, because quiet hours already start at
    // 21:00.
    Reminder late = reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("نوروز مبارک"), 1);
    late.sendTime = QTime(22, 0); // in the quiet hours: waits for 08:00
    store(late);
    QCOMPARE(runner().runDue(today, QTime(7, 59)).first().outcome, ReminderResult::Outcome::NotDue);
    QCOMPARE(runner().runDue(today, QTime(21, 30)).first().outcome, ReminderResult::Outcome::NotDue);
    QVERIFY(gatewayNumbers().isEmpty());
    QCOMPARE(runner().runDue(today, QTime(8, 0)).first().outcome, ReminderResult::Outcome::Done);
    // Parties 1 and 7: the black-listed and invalid numbers never count.
    QCOMPARE(gatewayNumbers().size(), 2);
    // The day's claim already exists, so a later time on the same day sends nothing.
    QCOMPARE(runner().runDue(today, QTime(9, 0)).first().outcome, ReminderResult::Outcome::AlreadyRan);
    QCOMPARE(gatewayNumbers().size(), 2);
    // The next day is a day of its own (and its list is another one).
    QCOMPARE(runner().runDue(today.addDays(1), QTime(9, 0)).first().outcome, ReminderResult::Outcome::Done);
    // History is listed newest first: the first entry is the second day, and the last entry is the
    // first day's run with its 2 sends.
    const QList<ReminderRun> history = ReminderStore(m_fx.db->db()).history(1);
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.first().day, QStringLiteral("1403/01/02"));
    QCOMPARE(history.last().sent, 2);
    QCOMPARE(history.last().machine, QStringLiteral("WS1"));
}

void TestReminders::disabledAndDryRunSendNothing()
{
    const QDate today = jalaliDay(1403, 1, 1);
    Reminder off = reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("نوروز مبارک"), 1);
    off.enabled = false;
    store(off);
    store(reminderOf(ReminderCriterion::OtherGroupBirthday, 0, QStringLiteral("عید مبارک"), 1));
    // The third argument requests a dry run. Results follow storage order, so the disabled
    // reminder comes first. A dry run computes row fates but neither calls the gateway nor records
    // a run row.
    const QList<ReminderResult> dry = runner().runDue(today, QTime(10, 0), true);
    QCOMPARE(dry.size(), 2);
    QCOMPARE(dry.at(0).outcome, ReminderResult::Outcome::Disabled);
    QCOMPARE(dry.at(1).outcome, ReminderResult::Outcome::DryRun);
    QCOMPARE(dry.at(1).rows.size(), 1);
    QCOMPARE(dry.at(1).rows.first().fate, RowFate::Send);
    QVERIFY(m_fx.sim.log().isEmpty());
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM T_Reminder_Run")).toInt(), 0);

    // The same call without the dry-run flag now sends the one other-group number.
    const QList<ReminderResult> real = runner().runDue(today, QTime(10, 0));
    QCOMPARE(real.at(0).outcome, ReminderResult::Outcome::Disabled);
    QCOMPARE(real.at(1).outcome, ReminderResult::Outcome::Done);
    QCOMPARE(gatewayNumbers(), QStringList{"09350000001"});
}

void TestReminders::claimIsWonOnce()
{
    // Two connections to the same SQLite file stand for two machines racing for one reminder and
    // day. Only the first claim wins, even the winner cannot claim the same day again, and a
    // different day is a separate claim.
    ReminderStore a(m_fx.db->db());
    Database second = Database::openSqlite(m_fx.db->path(), QStringLiteral("second"));
    {
        ReminderStore b(second);
        QVERIFY(a.claim(1, QStringLiteral("1403/01/01"), QStringLiteral("WS1"), QStringLiteral("t")));
        QVERIFY(!b.claim(1, QStringLiteral("1403/01/01"), QStringLiteral("WS2"), QStringLiteral("t")));
        QVERIFY(!a.claim(1, QStringLiteral("1403/01/01"), QStringLiteral("WS1"), QStringLiteral("t")));
        QVERIFY(b.claim(1, QStringLiteral("1403/01/02"), QStringLiteral("WS2"), QStringLiteral("t")));
        // A failed run is taken over by one of them only.
        ReminderRun failed;
        failed.reminderId = 1;
        failed.day = QStringLiteral("1403/01/01");
        failed.status = ReminderStore::kFailed;
        a.finish(failed, QStringLiteral("t"));
        QVERIFY(b.claim(1, QStringLiteral("1403/01/01"), QStringLiteral("WS2"), QStringLiteral("t")));
        QVERIFY(!a.claim(1, QStringLiteral("1403/01/01"), QStringLiteral("WS1"), QStringLiteral("t")));
        QCOMPARE(a.run(1, QStringLiteral("1403/01/01"))->machine, QStringLiteral("WS2"));
        // The claim row holds who took the run and when; a machine name is cut to its column,
        // an emoji across the edge left out whole.
        const QString longName = QString(49, u'M') + QStringLiteral("\U0001F600") + QStringLiteral("tail");
        QVERIFY(a.claim(2, QStringLiteral("1403/01/01"), longName, QStringLiteral("1403/01/01 09:00:00")));
        // A fresh claim row is running, carries the caller's start time and has no end time until
        // finish() records one.
        QSqlQuery q = m_fx.db->db().exec(QStringLiteral("SELECT STS, MACHINE, STARTED_DT, ENDED_DT FROM T_Reminder_Run "
                                                        "WHERE REMINDER_ID = 2 AND RUN_DAY = '1403/01/01'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), ReminderStore::kRunning);
        QCOMPARE(q.value(1).toString(), QString(49, u'M'));
        QCOMPARE(q.value(2).toString(), QStringLiteral("1403/01/01 09:00:00"));
        QVERIFY(q.value(3).isNull());
    }
    // b is destroyed at the end of the block, and the connection is closed and released here,
    // because removeDatabase expects no live handle to that connection.
    second.db().close();
    second = Database();
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
}

void TestReminders::continuesAfterAFailureInTheMiddle()
{
    // 200 parties born on 1 Farvardin: three batches of 80, 80 and 40.
    Database& db = m_fx.db->db();
    // One transaction for the 200 inserts. Each number is 0913 followed by i padded to 7 digits,
    // e.g. i = 5 gives 09130000005.
    db.transaction([&] {
        for (int i = 0; i < 200; ++i) {
            db.exec(QStringLiteral(
                        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, :CTH, 'x', :MOB, '1370/01/01')"),
                    {{QStringLiteral(":CTH"), 100 + i},
                     {QStringLiteral(":MOB"), QStringLiteral("0913%1").arg(i, 7, 10, QLatin1Char('0'))}});
        }
    });
    const QDate today = jalaliDay(1403, 1, 1);
    store(reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("نوروز مبارک"), 1));

    // The fault drops the connection on the second SendBulkSMS call. The first 80 numbers are
    // sent, the next 80 are uncertain, and the run stops as failed before the third batch. The
    // simulator still records the dropped call, hence 160 numbers.
    SimFault fault{SimFault::Kind::DropConnection, QStringLiteral("SendBulkSMS")};
    fault.after = 1; // the second batch gets no clear answer
    m_fx.sim.sim().setFault(fault);
    const ReminderResult first = runner().runDue(today, QTime(9, 0)).first();
    QCOMPARE(first.outcome, ReminderResult::Outcome::Failed);
    QVERIFY(!first.error.isEmpty());
    QCOMPARE(first.run.sent, 80);
    QCOMPARE(first.run.uncertain, 80);
    auto stored = ReminderStore(db).run(1, QStringLiteral("1403/01/01"));
    QCOMPARE(stored->status, ReminderStore::kFailed);
    QCOMPARE(stored->sent, 80);
    const QStringList firstNumbers = gatewayNumbers();
    QCOMPARE(firstNumbers.size(), 160);

    m_fx.sim.sim().clearFault();
    // A round the gateway refuses (no credit) forgets the batch it refused, never the numbers
    // the first run left uncertain.
    SimAccount* account = m_fx.sim.sim().account(RuntimeSettings::instance().sms_user);
    QVERIFY(account);
    const double credit = account->credit;
    account->credit = 0;
    QCOMPARE(runner().runDue(today, QTime(9, 15)).first().outcome, ReminderResult::Outcome::Failed);
    QCOMPARE(ReminderStore(db).countClaimsToday(1).uncertain, 80);
    account->credit = credit;
    m_fx.sim.sim().clearRequests();
    // Only the calls made from here on count as this round's.
    const int callsBefore = int(m_fx.sim.sim().sendCalls().size());
    const ReminderResult second = runner().runDue(today, QTime(9, 30)).first();
    QCOMPARE(second.outcome, ReminderResult::Outcome::Done);
    const QList<SimSendCall> calls = m_fx.sim.sim().sendCalls().mid(callsBefore);
    QStringList again;
    for (const SimSendCall& c : calls) {
        again += c.numbers;
    }
    // Only the last 44 (the 40 of the third batch and the 4 parties of the fixture's list): never
    // the first batch, never the batch whose answer was lost.
    for (const QString& n : std::as_const(again)) {
        QVERIFY2(!firstNumbers.contains(n), qPrintable(n));
    }
    // The 40 numbers left from the third batch plus the 2 sendable fixture numbers, parties 1 and
    // 7. The day's sent total adds these 42 to the first batch's 80, and the 80 uncertain numbers
    // are never sent again.
    QCOMPARE(again.size(), 40 + 2);
    QCOMPARE(second.run.sent, 80 + 42);
    QCOMPARE(second.run.uncertain, 80);
    // Once the run is done, the day is closed for this reminder.
    QCOMPARE(runner().runDue(today, QTime(10, 0)).first().outcome, ReminderResult::Outcome::AlreadyRan);
}

// A file of the previous version: no send ledger yet, and a run of today that failed after
// handing one number over and losing the answer for another, both recorded in T_Reminder_Sent
// only. The record moves into the ledger (an older day's rows too, nothing lost) and the next run
// sends exactly the number it never reached.
void TestReminders::previousVersionRecordStillCounts()
{
    Clock::setFixedToday(jalaliDay(1403, 1, 1)); // the server's day is the run's
    Database& db = m_fx.db->db();
    db.exec(QStringLiteral(
        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, 9, 'تازه', '09120000009', '1371/01/01')"));
    // Without these two tables the database looks like a file from the previous version.
    db.exec(QStringLiteral("DROP TABLE T_Send_Ledger"));
    db.exec(QStringLiteral("DROP TABLE T_Send_Campaign"));
    const QString text = QStringLiteral("نوروز مبارک");
    store(reminderOf(ReminderCriterion::Birthday, 0, text, 1));
    // The failed run row gives the old record its machine. In T_Reminder_Sent, STS 1 means the
    // number was handed over and STS 0 means the answer was lost. The third row belongs to an
    // older day.
    db.exec(QStringLiteral("INSERT INTO T_Reminder_Run (REMINDER_ID, RUN_DAY, STS, MACHINE, STARTED_DT) "
                           "VALUES (1, '1403/01/01', 'failed', 'OLD-WS', '1403/01/01 09:00:00')"));
    db.exec(QStringLiteral("INSERT INTO T_Reminder_Sent (REMINDER_ID, RUN_DAY, MOB, SMS_TEXT, STS) VALUES "
                           "(1, '1403/01/01', '09120000001', :T, 1), (1, '1403/01/01', '09120000007', :T2, 0), "
                           "(1, '1402/12/29', '09120000004', :T3, 1)"),
            {{QStringLiteral(":T"), text}, {QStringLiteral(":T2"), text}, {QStringLiteral(":T3"), text}});

    // After this preview, the old table is empty and the ledger holds the three moved rows, with
    // fates taken from them.
    const QList<ReminderRow> preview = runner().preview(ReminderStore(db).all().first(), jalaliDay(1403, 1, 1));
    QHash<QString, RowFate> fates;
    for (const ReminderRow& row : preview) {
        fates.insert(row.mob, row.fate);
    }
    QCOMPARE(fates.value(QStringLiteral("09120000001")), RowFate::SentByRun);
    QCOMPARE(fates.value(QStringLiteral("09120000007")), RowFate::Uncertain);
    QCOMPARE(fates.value(QStringLiteral("09120000009")), RowFate::Send);
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM T_Reminder_Sent")).toInt(), 0);
    QSqlQuery moved = db.exec(
        QStringLiteral("SELECT MOB, SEND_DAY, STS, REMINDER_ID, MACHINE, TEXT_SHA FROM T_Send_Ledger ORDER BY MOB"));
    // The machine comes from the same day's run row, so the older day's row, which has no run row,
    // gets an empty machine. Every row stores the digest of the text.
    const QStringList expected{"09120000001 1403/01/01 sent 1 OLD-WS",
                               "09120000004 1402/12/29 sent 1 ",
                               "09120000007 1403/01/01 uncertain 1 OLD-WS"};
    for (const QString& row : expected) {
        QVERIFY(moved.next());
        QCOMPARE(QStringList({moved.value(0).toString(),
                              moved.value(1).toString(),
                              moved.value(2).toString(),
                              moved.value(3).toString(),
                              moved.value(4).toString()})
                     .join(u' '),
                 row);
        QCOMPARE(moved.value(5).toString(), SendLedger::textDigest(text));
    }
    QVERIFY(!moved.next());
    moved = QSqlQuery();

    // Only party 9 is sent. The sent total of 2 counts party 1's earlier hand-over, and party 7
    // stays uncertain rather than being retried.
    const ReminderResult r = runner().runDue(jalaliDay(1403, 1, 1), QTime(9, 30)).first();
    QCOMPARE(r.outcome, ReminderResult::Outcome::Done);
    QCOMPARE(gatewayNumbers(), QStringList{"09120000009"});
    QCOMPARE(r.run.sent, 2);
    QCOMPARE(r.run.uncertain, 1);
    // Moved once: a later start finds nothing more to move.
    QCOMPARE(ReminderStore(db).adoptPreviousRecord(), 0);
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM T_Send_Ledger")).toInt(), 4);
}

void TestReminders::parametricTextsReachEachNumber()
{
    const QDate today = jalaliDay(1403, 1, 1);
    // Structure 2 fills the placeholder per party, so each call carries one number with its own
    // text.
    store(reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("{NTH2} عزیز، تولدت مبارک"), 2));
    QCOMPARE(runner().runDue(today, QTime(9, 0)).first().outcome, ReminderResult::Outcome::Done);
    QStringList texts;
    for (const SimSendCall& call : m_fx.sim.sim().sendCalls()) {
        QCOMPARE(call.numbers.size(), 1);
        texts += call.texts;
    }
    texts.sort();
    QCOMPARE(texts, (QStringList{"ارقام فارسی عزیز، تولدت مبارک", "نوروز عزیز، تولدت مبارک"}));
}

void TestReminders::rowsWithoutATextAreNotSent()
{
    // An instalment without its remaining amount: an empty column empties only its own
    // placeholder, so a text of that placeholder alone comes out empty.
    m_fx.db->db().exec(
        QStringLiteral("INSERT INTO P_AQSAT (SUDUR_ID, CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST)"
                       " VALUES (3, 2, 3, '1403/01/18', 'قسط در', 'جاری', 1000000, NULL)"));
    // Party 3's new row is due on 01/18 and joins parties 1 and 4 in a list of 3. Its empty text
    // is counted as invalid instead of being sent.
    store(reminderOf(ReminderCriterion::Instalments, 3, QStringLiteral("{QEST_REM}"), 2));
    const ReminderResult r = runner().runDue(jalaliDay(1403, 1, 15), QTime(9, 0)).first();
    QCOMPARE(r.outcome, ReminderResult::Outcome::Done);
    QCOMPARE(r.run.listRows, 3);
    QCOMPARE(r.run.skippedInvalid, 1);
    QCOMPARE(r.run.sent, 2);
    QCOMPARE(r.run.uncertain, 0);
    QStringList numbers = gatewayNumbers();
    numbers.sort();
    QCOMPARE(numbers, (QStringList{"09120000001", "09120000004"}));
    for (const SimSendCall& call : m_fx.sim.sim().sendCalls()) {
        QVERIFY(!call.texts.value(0).trimmed().isEmpty());
    }
}

void TestReminders::roundRunsOffTheCallersThread()
{
    // Today is 1403/01/15: instalments due in 3 days. The simulator answers on this thread and
    // takes a while: the round can only finish if start() returned at once.
    Reminder r = reminderOf(ReminderCriterion::Instalments, 3, QStringLiteral("قسط شما نزدیک است"), 1);
    // A 00:00 send time and empty quiet hours make the reminder due whatever the hour of the test.
    r.sendTime = QTime(0, 0);
    store(r);
    // Each gateway call waits 700 ms, so a start() that returns within 300 ms cannot have sent
    // anything on this thread.
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("SendBulkSMS")};
    slow.delayMs = 700;
    m_fx.sim.sim().setFault(slow);

    ReminderCycle cycle(m_fx.db->db(), QStringLiteral("WS1"));
    cycle.setQuietHours(QuietHours{QTime(0, 0), QTime(0, 0)}); // none, whatever the hour of the test
    QSignalSpy finished(&cycle, &ReminderCycle::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(cycle.start(RuntimeSettings::instance()));
    QVERIFY(clock.elapsed() < 300);
    QVERIFY(cycle.isBusy());
    // While a round is busy, start() returns false and the request is dropped.
    QVERIFY(!cycle.start(RuntimeSettings::instance())); // refused, never queued
    // QTRY keeps the event loop running so the worker's finished signal can arrive. Its arguments
    // are the result list and an error string, which is empty on success.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    const auto results = finished.first().at(0).value<QList<ReminderResult>>();
    QCOMPARE(finished.first().at(1).toString(), QString());
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().outcome, ReminderResult::Outcome::Done);
    QCOMPARE(gatewayNumbers(), (QStringList{"09120000001", "09120000004"}));
    QVERIFY(!cycle.isBusy());

    // The next round keeps the worker's connection and still sees what was stored since.
    auto roundConnections = [] {
        int n = 0;
        for (const QString& name : QSqlDatabase::connectionNames()) {
            n += name.startsWith(QLatin1String("venor-reminders-")) ? 1 : 0;
        }
        return n;
    };
    QCOMPARE(roundConnections(), 1);
    m_fx.sim.sim().clearFault();
    Reminder later = reminderOf(ReminderCriterion::Instalments, 3, QStringLiteral("یادآوری دوم قسط"), 1);
    later.name = QStringLiteral("دوم");
    later.sendTime = QTime(0, 0);
    store(later);
    // The second round's results hold only the newly stored reminder, which shows the worker's
    // connection reads data written since the first round.
    QVERIFY(cycle.start(RuntimeSettings::instance()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(finished.at(1).at(1).toString(), QString());
    const auto second = finished.at(1).at(0).value<QList<ReminderResult>>();
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first().name, later.name);
    QCOMPARE(roundConnections(), 1);
}

// Runs the tests with a GUI-less application, whose event loop delivers the cycle's signals.
QTEST_GUILESS_MAIN(TestReminders)
#include "TestReminders.moc"
