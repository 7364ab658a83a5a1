// At most once under faults: venor-sms-cli send run as child processes against the gateway
// simulator served by this process, while the test kills the child, drops the connection, holds a
// write lock, limits the file size, damages the sent log or runs two sends at once. Afterwards
// the simulator's requests must hold each (number, text) at most once, the ledger what the
// gateway took plus the uncertain claims, and a re-run must send exactly the rest.
#include "CorruptPage.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "Reminder.h"
#include "ReminderStore.h"
#include "Schema.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace venor;

namespace
{
    constexpr int kRows = 200; // batches of 80, 80 and 40
    const QString kText = QStringLiteral("سلام، اطلاعیه دفتر");
} // namespace

class TestSendFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void faults_data();
    void faults();

private:
    void step(const QString& line);
    QProcess* startSend(const QStringList& flags, bool limitFileSize = false);
    void finish(QProcess* process);
    int scalar(const QString& sql);
    // How often the gateway received each (number, text), over all its send requests.
    QHash<QString, int> received() const;

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<GatewaySimulator> m_sim;
    QList<int> m_codes;
    QString m_output;
};

void TestSendFaults::init()
{
    m_path = m_dir.filePath(QStringLiteral("agency.sqlite"));
    QFile::remove(m_path);
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("faults-setup"));
        schema::createSqlite(db);
        db.exec(QStringLiteral(
            "insert into COMPANY(sms_user, sms_pass, sms_company) values('bwmhp_0000', 'bwmhp_0000#', 'zerev')"));
        db.transaction([&] {
            for (int i = 1; i <= kRows; ++i) {
                db.exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB) VALUES (2, :c, 'n', :m)"),
                        {{QStringLiteral(":c"), i},
                         {QStringLiteral(":m"), QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))}});
            }
        });
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("faults-setup"));
    m_sim = std::make_unique<GatewaySimulator>();
    QVERIFY(m_sim->start(0) != 0);
    GatewayEndpoints::allAt(m_sim->baseUrl()).write(m_dir.path());
    m_codes.clear();
    m_output.clear();
}

void TestSendFaults::cleanup()
{
    m_sim.reset();
}

QProcess* TestSendFaults::startSend(const QStringList& flags, bool limitFileSize)
{
    auto* p = new QProcess(this);
    p->setProcessChannelMode(QProcess::MergedChannels);
    if (limitFileSize) {
        // A full disk: no file may be written at all (the database, its journal).
        p->setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{0, 0};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    p->start(QStringLiteral(VENOR_CLI),
             QStringList{"send", "group", "--db", m_path, "--insured", "--text", kText, "--structure", "1", "--yes"}
                 + flags);
    return p;
}

// Waits with the event loop running: the simulator answers from this very thread.
void TestSendFaults::finish(QProcess* p)
{
    QVERIFY(QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, 120000));
    m_codes << (p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1);
    m_output += QString::fromUtf8(p->readAll());
    p->deleteLater();
}

int TestSendFaults::scalar(const QString& sql)
{
    int value = -1;
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("faults-read"));
        QSqlQuery q = db.exec(sql);
        value = q.next() ? q.value(0).toInt() : -1;
        q = QSqlQuery();
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("faults-read"));
    return value;
}

QHash<QString, int> TestSendFaults::received() const
{
    QHash<QString, int> times;
    for (const SimSendCall& call : m_sim->sendCalls()) {
        for (const QString& number : call.numbers) {
            ++times[number + u'|' + call.texts.value(0)];
        }
    }
    return times;
}

// One step of a case:
//   fault KIND AFTER [DELAY-MS]   the simulator's SendBulkSMS answer after AFTER normal ones misbehaves
//   send [FLAGS]                  one child send; its exit code is recorded
//   send-kill                     a child killed (SIGKILL) once its second request has reached the
//                                 gateway, before the delayed answer
//   send-locked                   a child that meets a write lock, held by the test from the moment
//                                 its second request reaches the gateway until the child has ended
//   send-full                     a child that cannot grow the database file
//   send2 [FLAGS]                 two child sends started at the same moment
//   reminders2                    two "reminders run" children at once over two reminders of one text
//   damage                        a leaf page in the middle of t_sms_sendbox damaged
void TestSendFaults::step(const QString& line)
{
    const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
    const QString& verb = w.first();
    if (verb == QLatin1String("fault")) {
        SimFault fault;
        bool ok = false;
        fault.kind = SimFault::kindFromName(w.at(1), &ok);
        QVERIFY(ok);
        fault.target = QStringLiteral("SendBulkSMS");
        fault.after = w.at(2).toInt();
        fault.delayMs = w.size() > 3 ? w.at(3).toInt() : 0;
        m_sim->setFault(fault);
    } else if (verb == QLatin1String("send")) {
        finish(startSend(w.mid(1)));
    } else if (verb == QLatin1String("send-kill")) {
        QProcess* p = startSend({});
        QVERIFY(QTest::qWaitFor([this] { return m_sim->sendCalls().size() >= 2; }, 60000));
        p->kill();
        finish(p);
    } else if (verb == QLatin1String("send-locked")) {
        QProcess* p = startSend({});
        QVERIFY(QTest::qWaitFor([this] { return m_sim->sendCalls().size() >= 2; }, 60000));
        {
            Database db = Database::openSqlite(m_path, QStringLiteral("faults-lock"));
            QSqlQuery lock = db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            finish(p);
            lock = QSqlQuery();
            db.exec(QStringLiteral("ROLLBACK"));
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("faults-lock"));
    } else if (verb == QLatin1String("send-full")) {
        finish(startSend({}, true));
    } else if (verb == QLatin1String("send2")) {
        QProcess* a = startSend(w.mid(1));
        QProcess* b = startSend(w.mid(1));
        finish(a);
        finish(b);
    } else if (verb == QLatin1String("reminders2")) {
        // Two reminders with the same text over the same people (the first 100 parties have their
        // birthday on 1403/01/15), run by two processes at once.
        {
            Database db = Database::openSqlite(m_path, QStringLiteral("faults-reminders"));
            db.exec(QStringLiteral("UPDATE P_TTHESAB SET TT = '1370/01/15' WHERE CTH <= 100"));
            ReminderStore store(db);
            for (const QString& name : {QStringLiteral("تولد"), QStringLiteral("تولد دوم")}) {
                Reminder r;
                r.name = name;
                r.criterion = ReminderCriterion::Birthday;
                r.text = kText;
                r.sendTime = QTime(9, 0);
                store.save(r);
            }
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("faults-reminders"));
        const QStringList args{"reminders", "run", "--db", m_path, "--today", "1403/01/15", "--time", "10:00"};
        auto start = [this, &args] {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QStringLiteral(VENOR_CLI), args);
            return p;
        };
        QProcess* a = start();
        QProcess* b = start();
        finish(a);
        finish(b);
    } else if (verb == QLatin1String("damage")) {
        {
            Database db = Database::openSqlite(m_path, QStringLiteral("faults-damage"));
            QVERIFY(corruptMiddleOfTable(db, m_path, QStringLiteral("t_sms_sendbox")));
            db.db().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("faults-damage"));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + line));
    }
}

void TestSendFaults::faults_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("reached"); // distinct (number, text) pairs the gateway received
    QTest::addColumn<int>("most"); // the most times one pair reached the gateway
    QTest::addColumn<int>("sent"); // ledger claims marked sent
    QTest::addColumn<int>("uncertain"); // live ledger claims neither sent nor released
    QTest::addColumn<QString>("said"); // in the children's output

    // The answer to the second batch never comes back: its 80 numbers stay uncertain. A plain
    // re-run asks (exit 2) instead of sending; --skip-sent sends exactly the third batch.
    QTest::newRow("kill -9 during a slow answer")
        << QStringList{"fault delay 1 20000", "send-kill", "send", "send --skip-sent"} << QList<int>{-1, 2, 0} << kRows
        << 1 << 120 << 80 << "skipped as already sent: 160";
    QTest::newRow("dropped connection") << QStringList{"fault drop 1", "send", "send", "send --skip-sent"}
                                        << QList<int>{1, 2, 0} << kRows << 1 << 120 << 80 << "uncertain: 80";
    // The answer comes back but neither the ledger nor the log can be written: the numbers are
    // reported uncertain, never "handed over and logged".
    QTest::newRow("write lock held while the gateway answers")
        << QStringList{"fault delay 1 1500", "send-locked", "send --skip-sent"} << QList<int>{1, 0} << kRows << 1 << 120
        << 80 << "uncertain: 80";
    // Each child either meets the other's claims in its first walk (and skips them) or when it
    // claims a batch (and leaves them out): every number goes once.
    QTest::newRow("two sends at once") << QStringList{"send2 --skip-sent"} << QList<int>{0, 0} << kRows << 1 << kRows
                                       << 0 << "claimed by another send";
    QTest::newRow("two reminders with one text, two processes at once")
        << QStringList{"reminders2"} << QList<int>{0, 0} << 100 << 1 << 100 << 0 << "";
    // The claim cannot be committed: nothing may leave.
    QTest::newRow("full disk") << QStringList{"send-full", "send"} << QList<int>{1, 0} << kRows << 1 << kRows << 0
                               << "";
    // An unreadable sent log is never taken for "nothing was sent today".
    QTest::newRow("damaged sent log") << QStringList{"send", "damage", "send --skip-sent", "send"}
                                      << QList<int>{0, 1, 1} << kRows << 1 << kRows << 0 << "";
    // Sending again on purpose is the operator's decision, and the summary says so.
    QTest::newRow("resend on purpose") << QStringList{"send", "send --resend"} << QList<int>{0, 0} << kRows << 2
                                       << kRows << 0 << "resent on purpose: 200";
}

void TestSendFaults::faults()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, codes);
    QFETCH(int, reached);
    QFETCH(int, most);
    QFETCH(int, sent);
    QFETCH(int, uncertain);
    QFETCH(QString, said);
    for (const QString& s : std::as_const(steps)) {
        step(s);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    QCOMPARE(m_codes, codes);
    const QHash<QString, int> times = received();
    QCOMPARE(int(times.size()), reached);
    int max = 0;
    for (int n : times) {
        max = qMax(max, n);
    }
    QCOMPARE(max, most);
    QCOMPARE(scalar(QStringLiteral("select count(*) from T_Send_Ledger where STS = 'sent' and SUPERSEDED = 0")), sent);
    QCOMPARE(scalar(QStringLiteral(
                 "select count(*) from T_Send_Ledger where STS in ('pending', 'uncertain') and SUPERSEDED = 0")),
             uncertain);
    QVERIFY2(m_output.contains(said), qPrintable(m_output));
}

QTEST_GUILESS_MAIN(TestSendFaults)
#include "TestSendFaults.moc"
