// venor-sms-cli reminders run: two processes on one SQLite file claim the day's run once; the
// dry run sends nothing; bad input is exit code 2.
#include "CliCommands.h"
#include "CliRun.h"
#include "Clock.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "ReminderFixture.h"
#include "ReminderStore.h"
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
using namespace venor::test;

// Runs the reminders command in this process through runCli and as two separate VENOR_CLI
// programs, each time against an SQLite file built fresh in init().
class TestRemindersCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void twoProcessesClaimTheRunOnce();
    void dryRunSendsNothing();
    void badInput_data();
    void badInput();

private:
    // Returns the exit code, which is 2 for rejected input. The output and error text are copied
    // only when a pointer is given. RuntimeSettings and the fixed day are reset after every call,
    // so anything the in-process command left in those globals cannot reach the next call or test.
    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
    {
        const CliResult r = runCli(args);
        if (out) {
            *out = r.out;
        }
        if (err) {
            *err = r.err;
        }
        RuntimeSettings::reset();
        Clock::setFixedToday({});
        return r.code;
    }
    // Reads the first column of the first row, or an invalid QVariant when there is no row;
    // toInt() then gives 0.
    QVariant scalar(const QString& sql)
    {
        QVariant v;
        {
            // Uses its own connection name, so it never shares a connection with the one the
            // fixture opened.
            Database db = Database::openSqlite(m_db, QStringLiteral("check"));
            QSqlQuery q = db.exec(sql);
            v = q.next() ? q.value(0) : QVariant();
            // The inner block ends here so the query and Database are destroyed before
            // removeDatabase. Removing a connection that is still referenced draws a Qt warning
            // and leaves it open.
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return v;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GatewaySimulator> m_sim;
    // Path of the agency SQLite file inside m_dir, shared by every call and process in a test.
    QString m_db;
};

void TestRemindersCli::init()
{
    RuntimeSettings::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_sim = std::make_unique<GatewaySimulator>();
    // Port 0 asks for any free port; the check treats a zero return as a failed start.
    QVERIFY(m_sim->start(0) != 0);
    // The endpoints are written into the temporary folder rather than only set in memory, because
    // the two-process test starts the CLI as programs of their own.
    GatewayEndpoints::allAt(m_sim->baseUrl()).write(m_dir->path());
    m_db = m_dir->filePath(QStringLiteral("agency.sqlite"));
    {
        Database db = Database::openSqlite(m_db, QStringLiteral("fixture"));
        schema::createSqlite(db);
        fillAgency(db);
        // Enough numbers for several batches, so both processes are at work at the same time.
        db.transaction([&] {
            // Each row gets its own CTH (100 + i) and an 11-digit number, e.g. i = 5 gives CTH 105
            // and 09130000005, so all 400 numbers differ from one another and from the fixture's
            // 0912 numbers.
            for (int i = 0; i < 400; ++i) {
                db.exec(QStringLiteral(
                            "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, :CTH, 'x', :MOB, '1370/01/01')"),
                        {{QStringLiteral(":CTH"), 100 + i},
                         {QStringLiteral(":MOB"), QStringLiteral("0913%1").arg(i, 7, 10, QLatin1Char('0'))}});
            }
        });
        // A birthday reminder 0 days ahead, checked on 1403/01/01; it is the only reminder, so
        // T_Reminder_Run can hold at most one row for the day.
        Reminder r = reminderOf(ReminderCriterion::Birthday, 0, QStringLiteral("نوروز مبارک"), 1);
        ReminderStore(db).save(r);
        db.db().close();
    }
    // Removed only after the block has closed and destroyed the Database holding the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

void TestRemindersCli::cleanup()
{
    // The simulator and folder go before the endpoints and settings are cleared, so no request can
    // reach a half-torn-down fixture.
    m_sim.reset();
    m_dir.reset();
    GatewayEndpoints::setCurrent(GatewayEndpoints{});
    RuntimeSettings::reset();
    Clock::setFixedToday({});
}

void TestRemindersCli::twoProcessesClaimTheRunOnce()
{
    // Both processes get identical arguments, so they race for the same reminder, day and time.
    const QStringList args{"reminders", "run", "--db", m_db, "--today", "1403/01/01", "--time", "09:00"};
    // A slow gateway keeps the first run going while the second one starts.
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("SendBulkSMS")};
    slow.count = 0;
    // Each SendBulkSMS answer is held 150 ms, which keeps the batched run long enough for the
    // second process to find it claimed or running.
    slow.delayMs = 150;
    m_sim->setFault(slow);
    QProcess a, b;
    a.start(QStringLiteral(VENOR_CLI), args);
    // Started back to back so the two claims can overlap.
    b.start(QStringLiteral(VENOR_CLI), args);
    QVERIFY(a.waitForStarted());
    QVERIFY(b.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // The simulator answers on this thread: keep the event loop turning while they run.
    QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning && b.state() == QProcess::NotRunning, 120000);
    const QString outA = QString::fromUtf8(a.readAllStandardOutput());
    const QString outB = QString::fromUtf8(b.readAllStandardOutput());
    // Both must exit 0: losing the claim is a normal outcome, not an error.
    QVERIFY2(a.exitCode() == 0, qPrintable(outA + a.readAllStandardError()));
    QVERIFY2(b.exitCode() == 0, qPrintable(outB + b.readAllStandardError()));
    // Counts the outputs reporting a finished run; exactly one process may do the sending.
    const int done = int(outA.contains(QStringLiteral(": done,"))) + int(outB.contains(QStringLiteral(": done,")));
    QVERIFY2(done == 1, qPrintable(outA + u'|' + outB));
    const QString other = outA.contains(QStringLiteral(": done,")) ? outB : outA;
    // Claimed at the same moment, or found running: either way it sent nothing.
    QVERIFY2(other.contains(QStringLiteral("claimed by another workstation")), qPrintable(other));
    qInfo("runs: %s | %s (%lld ms)", qPrintable(outA.trimmed()), qPrintable(outB.trimmed()), clock.elapsed());

    QStringList numbers;
    for (const SimSendCall& call : m_sim->sendCalls()) {
        numbers += call.numbers;
    }
    // 402 numbers in all, and 402 distinct ones on the next line, so nothing went out twice across
    // the two processes.
    QCOMPARE(numbers.size(), 402);
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 402);
    // The log and the run row both agree with the simulator's count of 402.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 402);
    QCOMPARE(scalar(QStringLiteral("SELECT STS || ' ' || SENT FROM T_Reminder_Run")).toString(),
             QStringLiteral("done 402"));
}

void TestRemindersCli::dryRunSendsNothing()
{
    QString out;
    // The dry run is in-process, so the simulator's request list can show that no call was made.
    QCOMPARE(run({"reminders", "run", "--db", m_db, "--today", "1403/01/01", "--time", "09:00", "--dry-run"}, &out), 0);
    // 404 rows are listed but only 402 would be sent; the two rows checked below are skipped as
    // black-listed and as an invalid number.
    QVERIFY2(out.contains(QStringLiteral("dry run, 404 rows, 402 would be sent")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("\t09120000005\tلیست سیاه\tنوروز مبارک\n")));
    QVERIFY(out.contains(QStringLiteral("\t0912000006\tشماره نامعتبر\tنوروز مبارک\n")));
    QVERIFY(m_sim->requests().isEmpty());
    // A dry run claims nothing, so no run row is left to block the real run.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T_Reminder_Run")).toInt(), 0);
    // Before its time nothing is listed, not even in a dry run.
    QCOMPARE(run({"reminders", "run", "--db", m_db, "--today", "1403/01/01", "--time", "08:30", "--dry-run"}, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("not due")), qPrintable(out));
}

void TestRemindersCli::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no subcommand") << QStringList{"reminders"} << "reminders takes run";
    QTest::newRow("no database") << QStringList{"reminders", "run"} << "--db PATH";
    // The file X does not exist, yet the expected message is about the day, so the day is checked
    // before the database file.
    QTest::newRow("bad day") << QStringList{"reminders", "run", "--db", "X", "--today", "1403/13/01"}
                             << "--today must be";
    QTest::newRow("bad time") << QStringList{"reminders", "run", "--db", "X", "--time", "25:00"} << "--time must be";
    QTest::newRow("missing file") << QStringList{"reminders", "run", "--db", "/nonexistent/x.sqlite"}
                                  << "no database file";
}

void TestRemindersCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QString err;
    // Every case must exit with 2 and name the problem on standard error.
    QCOMPARE(run(args, nullptr, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestRemindersCli)
#include "TestRemindersCli.moc"
