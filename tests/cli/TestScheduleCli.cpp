// Scheduled sends held by the program, over real HTTP against the simulator: send --date stores
// the list and sends nothing; schedule run sends it once it is due, once across two processes, not
// when cancelled, not in the quiet hours, and masks a number black-listed since it was scheduled.
#include "CliCommands.h"
#include "CliRun.h"
#include "Clock.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "RuntimeSettings.h"
#include "Schema.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace venor;

// Each slot gets a new directory, simulator and database with three insured parties while the
// clock is fixed. Most commands run in this process through runCli; only the race between two
// workstations starts real children.
class TestScheduleCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sendWithDateStoresAndSendsNothing();
    void nothingGoesBeforeItIsDue_data();
    void nothingGoesBeforeItIsDue();
    void twoProcessesSendEachNumberOnce();
    void cancelledNeverSends();
    void dryRunsStoreAndSendNothing();
    void quietHoursDelayIt();
    void blackListedSinceGoesMasked();
    void atlasSoftKeepsItsDateAndIsListed();
    void companionGatewayIsRefused();
    void badInput_data();
    void badInput();

private:
    // runCli runs the command in this process; resetting RuntimeSettings and fixing the date again
    // afterwards means a command that changed either leaves nothing for the next call.
    CliResult cli(const QStringList& args)
    {
        CliResult r = runCli(args);
        RuntimeSettings::reset();
        Clock::setFixedToday(QDate(2024, 4, 3)); // 1403/01/15
        return r;
    }
    // Schedules the insured of the group for a day and time; today is 1403/01/15.
    CliResult schedule(const QString& date, const QString& time, const QStringList& extra = {})
    {
        // The {NTH2} placeholder is filled in per row when the schedule is stored, so each stored
        // row keeps its own text.
        QStringList args{"send",
                         "group",
                         "--db",
                         m_db,
                         "--insured",
                         "--text",
                         "سلام {NTH2}",
                         "--structure",
                         "2",
                         "--date",
                         date,
                         "--yes"};
        // With an empty time no --time is given; the program then waits for the start of the day,
        // as the first test checks.
        if (!time.isEmpty()) {
            args << "--time" << time;
        }
        return cli(args + extra);
    }
    // --today and --time override the clock for this round, so being due depends on these values,
    // not on the fixed date.
    CliResult runAt(const QString& day, const QString& time)
    {
        return cli({"schedule", "run", "--db", m_db, "--today", day, "--time", time});
    }
    // Returns the first column of the first row, or an invalid QVariant when there is none, which
    // toInt reads as 0.
    QVariant scalar(const QString& sql)
    {
        QVariant v;
        {
            Database db = Database::openSqlite(m_db, QStringLiteral("check"));
            QSqlQuery q = db.exec(sql);
            v = q.next() ? q.value(0) : QVariant();
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return v;
    }
    void exec(const QString& sql)
    {
        {
            Database db = Database::openSqlite(m_db, QStringLiteral("write"));
            db.exec(sql);
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("write"));
    }
    QStringList sentNumbers() const
    {
        QStringList numbers;
        for (const SimSendCall& call : m_sim->sendCalls()) {
            numbers += call.numbers;
        }
        return numbers;
    }
    // Adds insured parties with CTH from 100, clear of the fixture's 1 to 3. Each MOB is 0913
    // followed by i padded to seven digits, e.g. i=5 gives 09130000005. With the fixture's three,
    // 400 gives 403.
    void addParties(int count)
    {
        Database db = Database::openSqlite(m_db, QStringLiteral("parties"));
        // One transaction for all inserts keeps a large count from committing row by row.
        db.transaction([&] {
            for (int i = 0; i < count; ++i) {
                db.exec(QStringLiteral(
                            "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, :CTH, 'x', :MOB, '1370/01/01')"),
                        {{QStringLiteral(":CTH"), 100 + i},
                         {QStringLiteral(":MOB"), QStringLiteral("0913%1").arg(i, 7, 10, QLatin1Char('0'))}});
            }
        });
        db.db().close();
        // Assigning an empty Database drops the last handle, so removeDatabase below does not
        // remove a connection still in use.
        db = Database();
        QSqlDatabase::removeDatabase(QStringLiteral("parties"));
    }

    // Held by pointer so each slot gets a fresh directory, deleted in cleanup along with its
    // database and ini files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GatewaySimulator> m_sim;
    QString m_db;
};

void TestScheduleCli::init()
{
    // The date is fixed before anything else, so the fixture and every in-process command see the
    // same today.
    Clock::setFixedToday(QDate(2024, 4, 3)); // 1403/01/15
    RuntimeSettings::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_sim = std::make_unique<GatewaySimulator>();
    QVERIFY(m_sim->start(0) != 0);
    // The endpoint file beside the database lets both in-process commands and child processes
    // reach this slot's simulator.
    GatewayEndpoints::allAt(m_sim->baseUrl()).write(m_dir->path());
    m_db = m_dir->filePath(QStringLiteral("agency.sqlite"));
    {
        Database db = Database::openSqlite(m_db, QStringLiteral("fixture"));
        schema::createSqlite(db);
        // Three insured parties, the rows every schedule in these tests covers.
        db.exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES "
                               "(2, 1, 'a', '09120000001', '1370/05/11'),"
                               "(2, 2, 'b', '09120000002', '1370/05/12'),"
                               "(2, 3, 'c', '09120000003', '1370/06/20')"));
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

void TestScheduleCli::cleanup()
{
    // The simulator goes first, then the directory it was serving the files of, then the
    // process-wide state.
    m_sim.reset();
    m_dir.reset();
    GatewayEndpoints::setCurrent(GatewayEndpoints{});
    RuntimeSettings::reset();
    // An empty date clears the fixed today for whatever runs after this class.
    Clock::setFixedToday({});
}

void TestScheduleCli::sendWithDateStoresAndSendsNothing()
{
    // The date is unpadded and the time uses Persian digits; the reply shows both in normal form,
    // 1403/01/20 10:30.
    const CliResult r = schedule(QStringLiteral("1403/1/20"), QStringLiteral("۱۰:۳۰"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("scheduled 1: 3 rows for 1403/01/20 10:30 through zerev; nothing sent now")),
             qPrintable(r.out));
    QVERIFY(m_sim->requests().isEmpty()); // not even a sign-in
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 0);
    // Each row keeps its own text, as the list gave it when it was scheduled.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT group_concat(MOB || '=' || SMS_TEXT, ';') FROM T_Schedule_Row WHERE SCHEDULE_ID = 1"))
                 .toString(),
             QStringLiteral("09120000001=سلام a;09120000002=سلام b;09120000003=سلام c"));

    const CliResult list = cli({"schedule", "list", "--db", m_db});
    QCOMPARE(list.code, 0);
    // Columns are tab-separated: ID, due moment, state, gateway, then more.
    QVERIFY2(list.out.contains(QStringLiteral("1\t1403/01/20 10:30\tpending\tzerev\t")), qPrintable(list.out));
    // Without a time it waits for the day's start.
    QVERIFY(schedule(QStringLiteral("1403/01/21"), {}).out.contains(QStringLiteral("for 1403/01/21 00:00")));
}

void TestScheduleCli::nothingGoesBeforeItIsDue_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("sent");
    // Cases on both sides of the schedule's 10:30 on 1403/01/20: a run sends it only at that
    // minute or later.
    QTest::newRow("the day before") << "1403/01/19"
                                    << "23:59" << false;
    QTest::newRow("a minute early") << "1403/01/20"
                                    << "10:29" << false;
    QTest::newRow("on the minute") << "1403/01/20"
                                   << "10:30" << true;
    QTest::newRow("a day late") << "1403/01/21"
                                << "09:00" << true;
}

void TestScheduleCli::nothingGoesBeforeItIsDue()
{
    QFETCH(QString, day);
    QFETCH(QString, time);
    QFETCH(bool, sent);
    // Each row stores a new schedule, always ID 1 in the fresh database.
    QCOMPARE(schedule(QStringLiteral("1403/01/20"), QStringLiteral("10:30")).code, 0);
    const CliResult r = runAt(day, time);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // When due, all three fixture numbers go in the round; otherwise the gateway is never asked to
    // send.
    QCOMPARE(sentNumbers().size(), sent ? 3 : 0);
    QCOMPARE(scalar(QStringLiteral("SELECT STS FROM T_Schedule")).toString(),
             sent ? QStringLiteral("sent") : QStringLiteral("pending"));
    if (sent) {
        QVERIFY2(r.out.contains(QStringLiteral("sent, handed over 3")), qPrintable(r.out));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 3);
        // Sent once: the next round finds nothing due.
        m_sim->clearSendCalls();
        // The same moment again: the schedule is now sent, so the round finds nothing due.
        QVERIFY(runAt(day, time).out.contains(QStringLiteral("no schedule is due")));
        QVERIFY(sentNumbers().isEmpty());
    } else {
        QVERIFY2(r.out.contains(QStringLiteral("no schedule is due")), qPrintable(r.out));
    }
}

void TestScheduleCli::twoProcessesSendEachNumberOnce()
{
    // 400 parties plus the fixture's 3 make the 403 rows expected below.
    addParties(400);
    QVERIFY(schedule(QStringLiteral("1403/01/20"), QStringLiteral("10:00")).code == 0);
    // A slow gateway keeps the first run going while the second one starts.
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("SendBulkSMS")};
    slow.count = 0;
    slow.delayMs = 150;
    m_sim->setFault(slow);
    const QStringList args{"schedule", "run", "--db", m_db, "--today", "1403/01/20", "--time", "10:05"};
    // Real children, as two workstations would be; args already carry --db and the due moment.
    QProcess a, b;
    a.start(QStringLiteral(VENOR_CLI), args);
    b.start(QStringLiteral(VENOR_CLI), args);
    QVERIFY(a.waitForStarted());
    QVERIFY(b.waitForStarted());
    // The simulator answers on this thread: keep the event loop turning while they run.
    QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning && b.state() == QProcess::NotRunning, 120000);
    const QString outA = QString::fromUtf8(a.readAllStandardOutput());
    const QString outB = QString::fromUtf8(b.readAllStandardOutput());
    QVERIFY2(a.exitCode() == 0, qPrintable(outA + a.readAllStandardError()));
    QVERIFY2(b.exitCode() == 0, qPrintable(outB + b.readAllStandardError()));
    // Exactly one child may report sending; the other must have found the schedule claimed or
    // already done.
    const int sent = int(outA.contains(QStringLiteral(": sent,"))) + int(outB.contains(QStringLiteral(": sent,")));
    QVERIFY2(sent == 1, qPrintable(outA + u'|' + outB));
    const QString other = outA.contains(QStringLiteral(": sent,")) ? outB : outA;
    // Claimed at the same moment, or already taken when it looked: either way it sent nothing.
    QVERIFY2(other.contains(QStringLiteral("claimed by another workstation"))
                 || other.contains(QStringLiteral("no schedule is due")),
             qPrintable(other));

    const QStringList numbers = sentNumbers();
    QCOMPARE(numbers.size(), 403);
    // 403 numbers sent and 403 distinct ones: none twice and none left out across the two
    // processes.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 403);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 403);
    // SENT equals ROW_COUNT: the claiming child finished all 403.
    QCOMPARE(scalar(QStringLiteral("SELECT STS || ' ' || SENT || ' ' || ROW_COUNT FROM T_Schedule")).toString(),
             QStringLiteral("sent 403 403"));
}

void TestScheduleCli::cancelledNeverSends()
{
    QCOMPARE(schedule(QStringLiteral("1403/01/20"), QStringLiteral("10:00")).code, 0);
    // Cancelling the pending schedule 1 succeeds with exit code 0.
    CliResult r = cli({"schedule", "cancel", "1", "--db", m_db});
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("cancelled 1")), qPrintable(r.out + r.err));
    QVERIFY(runAt(QStringLiteral("1403/01/20"), QStringLiteral("10:00"))
                .out.contains(QStringLiteral("no schedule is due")));
    // A round long after the due day still skips a cancelled schedule.
    QVERIFY(runAt(QStringLiteral("1403/02/01"), QStringLiteral("12:00"))
                .out.contains(QStringLiteral("no schedule is due")));
    QVERIFY(m_sim->requests().isEmpty());
    QVERIFY(cli({"schedule", "list", "--db", m_db}).out.contains(QStringLiteral("\tcancelled\t")));
    // Cancelled is final; a schedule that does not exist is said so.
    r = cli({"schedule", "cancel", "1", "--db", m_db});
    // Refusals exit with code 2, both for a schedule no longer pending and for an unknown ID.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("cancelled, not pending")), qPrintable(r.err));
    r = cli({"schedule", "cancel", "7", "--db", m_db});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("no schedule 7")));
}

void TestScheduleCli::dryRunsStoreAndSendNothing()
{
    // A dry run of scheduling stores no schedule row.
    CliResult r = schedule(QStringLiteral("1403/01/20"), QStringLiteral("10:00"), {"--dry-run"});
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("would schedule 3 rows for 1403/01/20 10:00")),
             qPrintable(r.out + r.err));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T_Schedule")).toInt(), 0);

    QCOMPARE(schedule(QStringLiteral("1403/01/20"), QStringLiteral("10:00")).code, 0);
    // The number is black-listed after it was scheduled.
    exec(QStringLiteral(
        "INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES ('09120000003', 'c', '1403/01/16', 1)"));
    r = cli({"schedule", "run", "--db", m_db, "--today", "1403/01/20", "--time", "10:00", "--dry-run"});
    QCOMPARE(r.code, 0);
    // The dry round reports the count and lists the row as black-listed, yet sends nothing and
    // leaves the schedule pending.
    QVERIFY2(r.out.contains(QStringLiteral("dry run, 3 rows, 1 black-listed (would go masked)")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("\t09120000003\tblack-listed\tسلام c\n")));
    QVERIFY(m_sim->requests().isEmpty());
    QCOMPARE(scalar(QStringLiteral("SELECT STS FROM T_Schedule")).toString(), QStringLiteral("pending"));
}

void TestScheduleCli::quietHoursDelayIt()
{
    // The reminders' quiet hours, here 20:00 to 07:30, hold schedules too.
    QFile ini(m_dir->filePath(QStringLiteral("Reminders.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Reminders]\nQuietStart=20:00\nQuietEnd=07:30\n");
    ini.close();
    // Due at 22:00, inside the window: a run at 22:30 waits, one at 07:29 next day still waits,
    // and 07:30, the window's end, sends.
    QCOMPARE(schedule(QStringLiteral("1403/01/20"), QStringLiteral("22:00")).code, 0);
    CliResult r = runAt(QStringLiteral("1403/01/20"), QStringLiteral("22:30"));
    QVERIFY2(r.out.contains(QStringLiteral("waits for the end of the quiet hours")), qPrintable(r.out));
    r = runAt(QStringLiteral("1403/01/21"), QStringLiteral("07:29"));
    QVERIFY2(r.out.contains(QStringLiteral("waits for the end of the quiet hours")), qPrintable(r.out));
    QVERIFY(m_sim->requests().isEmpty());
    r = runAt(QStringLiteral("1403/01/21"), QStringLiteral("07:30"));
    QVERIFY2(r.out.contains(QStringLiteral("sent, handed over 3")), qPrintable(r.out));
    QCOMPARE(sentNumbers().size(), 3);
}

void TestScheduleCli::blackListedSinceGoesMasked()
{
    QCOMPARE(schedule(QStringLiteral("1403/01/20"), QStringLiteral("10:00")).code, 0);
    // Black-listed after scheduling, as in the dry run above, but now the round sends for real.
    exec(QStringLiteral(
        "INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES ('09120000002', 'b', '1403/01/16', 1)"));
    const CliResult r = runAt(QStringLiteral("1403/01/20"), QStringLiteral("10:00"));
    QVERIFY2(r.out.contains(QStringLiteral("sent, handed over 2, already sent today 0, masked (black list) 1")),
             qPrintable(r.out));
    // Its own text has no other number to go with, so its masked slot is not sent at all.
    QCOMPARE(sentNumbers(), (QStringList{"09120000001", "09120000003"}));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox WHERE TO_NUM LIKE '09120000002%'")).toInt(), 0);
    // The schedule records one masked row.
    QCOMPARE(scalar(QStringLiteral("SELECT MASKED FROM T_Schedule")).toInt(), 1);
}

void TestScheduleCli::atlasSoftKeepsItsDateAndIsListed()
{
    // The company row is replaced with a gateway that takes the date itself.
    exec(QStringLiteral("DELETE FROM COMPANY"));
    exec(QStringLiteral("INSERT INTO COMPANY (sms_user, sms_pass, sms_company) VALUES ('u', 'p', 'AtlasSoft')"));
    const CliResult r = schedule(QStringLiteral("1403/01/20"), {});
    QVERIFY2(r.out.contains(QStringLiteral("not confirmed: 3")), qPrintable(r.out + r.err)); // the simulator's page
    int posts = 0;
    for (const SimLoggedRequest& q : m_sim->requests()) {
        // Each row is posted on its own; every body ends with the due date in dashed form, so the
        // gateway holds the send.
        if (q.target == QByteArray("/sms2.aspx")) {
            ++posts;
            QVERIFY(q.body.endsWith("&date=1403-01-20"));
        }
    }
    QCOMPARE(posts, 3);
    const CliResult list = cli({"schedule", "list", "--db", m_db});
    QVERIFY2(list.out.contains(QStringLiteral("1\t1403/01/20 00:00\tsent (gateway)\tAtlasSoft\t")),
             qPrintable(list.out));
    // The gateway holds it: the program's round never sends it again.
    m_sim->clearSendCalls();
    // Request count before the round; it must not grow, since the schedule was handed to the
    // gateway.
    const int before = int(m_sim->requests().size());
    QVERIFY(runAt(QStringLiteral("1403/01/20"), QStringLiteral("12:00"))
                .out.contains(QStringLiteral("no schedule is due")));
    QCOMPARE(int(m_sim->requests().size()), before);
}

void TestScheduleCli::companionGatewayIsRefused()
{
    // A gateway that does not accept scheduled sends: refused with exit code 2 and a message.
    exec(QStringLiteral("DELETE FROM COMPANY"));
    exec(QStringLiteral("INSERT INTO COMPANY (sms_user, sms_pass, sms_company) VALUES ('u', 'p', 'Ghasedak')"));
    const CliResult r = schedule(QStringLiteral("1403/01/20"), {});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("ارسال زمان دار فقط")), qPrintable(r.err));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T_Schedule")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T_Outbox")).toInt(), 0); // nothing queued either
}

void TestScheduleCli::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row names arguments and a piece of the error text; every case must exit with code 2.
    QTest::newRow("no subcommand") << QStringList{"schedule"} << "schedule takes run, list or cancel";
    QTest::newRow("cancel without id") << QStringList{"schedule", "cancel", "--db", "X"} << "one ID";
    QTest::newRow("cancel bad id") << QStringList{"schedule", "cancel", "x1", "--db", "X"} << "not a schedule ID";
    QTest::newRow("bad time") << QStringList{"schedule", "run", "--db", "X", "--time", "25:00"} << "--time must be";
    QTest::newRow("no database") << QStringList{"schedule", "run"} << "--db PATH";
    QTest::newRow("time without date") << QStringList{"send",
                                                      "group",
                                                      "--db",
                                                      "X",
                                                      "--insured",
                                                      "--text",
                                                      "a",
                                                      "--structure",
                                                      "1",
                                                      "--time",
                                                      "10:00",
                                                      "--yes"}
                                       << "--time needs --date";
}

void TestScheduleCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Run through cli, so settings and the fixed date are restored after each case.
    const CliResult r = cli(args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestScheduleCli)
#include "TestScheduleCli.moc"
