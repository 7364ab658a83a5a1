// The inbound side under faults: venor-sms-cli run as child processes ("cycle --once",
// "cycle --every", "inbox pull", "status update") against the gateway simulator served by this
// process. Each case is a list of steps; afterwards the inbox, the replies the gateway received
// and the exit codes are compared.
#include "AutoResponseRepository.h"
#include "Database.h"
#include "DeliveryStatusUpdate.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "InboxPull.h"
#include "Schema.h"
#include "ServiceSoapClient.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace venor;

namespace
{
    // The account seeded into COMPANY; injected messages and the "sent" step both use it.
    const QString kUser = QStringLiteral("bwmhp_0000");
    // The seeded rule's reply text.
    const QString kReply = QStringLiteral("پیام شما رسید");
} // namespace

// The test case runs faults() once per data row, driving it through step(). m_codes and m_output
// collect each child's exit code and merged output for the final comparison.
class TestInboundFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void faults_data();
    void faults();

private:
    void step(const QString& line);
    QProcess* startCli(const QStringList& args);
    void finish(QProcess* process);
    QStringList column(const QString& sql);

    QTemporaryDir m_dir;
    QString m_path;
    // Chosen by the first start in init and reused by "up" and by the "status" step's --gateway.
    quint16 m_port = 0;
    std::unique_ptr<GatewaySimulator> m_sim;
    // The "cycle --every" child, owned here rather than by a Qt parent, between the "every" and
    // "stop" steps.
    std::unique_ptr<QProcess> m_every;
    // Exit codes in the order the children were finished or stopped; -1 for a child that did not
    // exit normally.
    QList<int> m_codes;
    QString m_output;
};

void TestInboundFaults::init()
{
    m_path = m_dir.filePath(QStringLiteral("agency.sqlite"));
    QFile::remove(m_path);
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("faults-setup"));
        schema::createSqlite(db);
        db.exec(QStringLiteral(
            "insert into COMPANY(sms_user, sms_pass, sms_company) values('bwmhp_0000', 'bwmhp_0000#', 'zerev')"));
        AutoResponseRepository(db).insertRule({1,
                                               QStringLiteral("*"),
                                               kReply,
                                               QStringLiteral("1300/01/01"),
                                               QStringLiteral("1499/12/29"),
                                               AutoResponseRepository::kActive});
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("faults-setup"));
    // A free port, kept for the whole case: the simulator may go down and come up on it.
    m_sim = std::make_unique<GatewaySimulator>();
    // start(0) takes a free port; the case fails if it returns 0.
    m_port = m_sim->start(0);
    QVERIFY(m_port != 0);
    // The file in m_dir is what the children read.
    GatewayEndpoints::allAt(m_sim->baseUrl()).write(m_dir.path());
    // setCurrent serves the "sent" step's ServiceSoapClient in this process.
    GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(m_sim->baseUrl())); // for this process's own client
    m_codes.clear();
    m_output.clear();
}

void TestInboundFaults::cleanup()
{
    // An every child is still running only if a case failed before its "stop" step, so it is
    // killed rather than terminated.
    if (m_every) {
        m_every->kill();
        m_every->waitForFinished();
        m_every.reset();
    }
    m_sim.reset();
    // An empty GatewayEndpoints resets the current endpoints so that cases do not share them.
    GatewayEndpoints::setCurrent(GatewayEndpoints{});
}

QProcess* TestInboundFaults::startCli(const QStringList& args)
{
    auto* p = new QProcess(this);
    // Merged channels put standard output and standard error into one readAll, so m_output holds
    // both.
    p->setProcessChannelMode(QProcess::MergedChannels);
    // Every child is given --db with this case's database.
    p->start(QStringLiteral(VENOR_CLI), args + QStringList{QStringLiteral("--db"), m_path});
    return p;
}

// Waits with the event loop running: the simulator answers from this very thread.
void TestInboundFaults::finish(QProcess* p)
{
    // qWaitFor runs the event loop, which lets the simulator in this thread answer the child; the
    // child gets up to two minutes.
    QVERIFY(QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, 120000));
    // A crash or kill is recorded as -1, so it never matches an expected code.
    m_codes << (p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1);
    m_output += QString::fromUtf8(p->readAll());
    // The process has this object as its parent; deleteLater frees it once its events are done.
    p->deleteLater();
}

// Reads the first column of every row as strings, through a connection of its own that is closed
// and removed before returning.
QStringList TestInboundFaults::column(const QString& sql)
{
    QStringList values;
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("faults-read"));
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            values << q.value(0).toString();
        }
        q = QSqlQuery();
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("faults-read"));
    return values;
}

// One step of a case:
//   down | up                       the simulator stops listening / listens again (empty)
//   inject FROM BODY [ISO-DATE]     a received message ("-" for no sender)
//   fault KIND TARGET [CODE] [TEXT] the simulator's next matching answer misbehaves
//   sent NUMBER                     a t_sms_sendbox row of today with the gateway's id of a real send
//   cycle | pull | status           one child: cycle --once, inbox pull, status update --period all
//   cycle2                          two "cycle --once" children at the same moment
//   every | stop                    a "cycle --every 1" child starts / gets SIGTERM
//   until-output TEXT | until-replies N   waits (at most two minutes) for the every child
//   wait MS                         lets time pass
void TestInboundFaults::step(const QString& line)
{
    // Words are split on single blanks, so an inject body cannot hold a blank. Only fault text and
    // until-output rejoin their remaining words.
    const QStringList w = line.split(u' ');
    const QString& verb = w.first();
    if (verb == QLatin1String("down")) {
        // Destroying the simulator stops it listening, so the children's requests fail to connect.
        m_sim.reset();
    } else if (verb == QLatin1String("up")) {
        m_sim = std::make_unique<GatewaySimulator>();
        // The new simulator must get the same port back, because the endpoint file and the
        // children still point at it.
        QCOMPARE(m_sim->start(m_port), m_port);
    } else if (verb == QLatin1String("inject")) {
        const QString from = w.at(1) == QLatin1String("-") ? QString() : w.at(1);
        // With no date given the message is received now; an unreadable date fails the step.
        const QDateTime date =
            w.size() > 3 ? QDateTime::fromString(w.at(3), Qt::ISODate) : QDateTime::currentDateTime();
        QVERIFY(date.isValid());
        m_sim->injectInbound(kUser, from, w.at(2), date);
    } else if (verb == QLatin1String("fault")) {
        SimFault fault;
        bool ok = false;
        fault.kind = SimFault::kindFromName(w.at(1), &ok);
        QVERIFY(ok);
        fault.target = w.at(2);
        // Without a code, SimFault's own default code is kept.
        fault.code = w.size() > 3 ? w.at(3).toInt() : fault.code;
        fault.text = w.size() > 4 ? w.mid(4).join(u' ') : QString();
        m_sim->setFault(fault);
    } else if (verb == QLatin1String("sent")) {
        ServiceSoapClient client;
        QString error;
        // A real send through this process's client, so the row gets an id that the gateway knows
        // for the later status request.
        const QStringList ids =
            client.SendBulkSMS(kUser, QStringLiteral("bwmhp_0000#"), {w.at(1)}, QStringLiteral("سلام"), error);
        QCOMPARE(ids.size(), 1);
        Database db = Database::openSqlite(m_path, QStringLiteral("faults-sent"));
        // The send date is taken through FN_Miladi2shamsi(GETDATE()), so the row is dated today.
        db.exec(QStringLiteral("insert into t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, RESPONSE_ID) values "
                               "('30001234567', :n, 'سلام', "
                               "FN_Miladi2shamsi(GETDATE()), :r)"),
                {{":n", w.at(1)}, {":r", ids.first()}});
        db.db().close();
        db = Database();
        QSqlDatabase::removeDatabase(QStringLiteral("faults-sent"));
        // The send is then cleared from the simulator's record, so it is not counted among the
        // replies.
        m_sim->clearSendCalls();
    } else if (verb == QLatin1String("cycle")) {
        finish(startCli({"cycle", "--once"}));
    } else if (verb == QLatin1String("pull")) {
        finish(startCli({"inbox", "pull"}));
    } else if (verb == QLatin1String("status")) {
        finish(startCli(
            {"status", "update", "--period", "all", "--gateway", QStringLiteral("http://127.0.0.1:%1").arg(m_port)}));
    } else if (verb == QLatin1String("cycle2")) {
        // Both children start before either is awaited, so they run at the same time on the same
        // database.
        QProcess* a = startCli({"cycle", "--once"});
        QProcess* b = startCli({"cycle", "--once"});
        finish(a);
        finish(b);
    } else if (verb == QLatin1String("every")) {
        m_every.reset(startCli({"cycle", "--every", "1"}));
        // startCli gave the process this object as its parent; removing it leaves m_every its only
        // owner.
        m_every->setParent(nullptr);
    } else if (verb == QLatin1String("until-output")) {
        const QString text = w.mid(1).join(u' ');
        QString seen;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Output is gathered only until the text appears; whatever comes later is
                         // read by "stop".
                         seen += QString::fromUtf8(m_every->readAll());
                         return seen.contains(text);
                     },
                     120000),
                 qPrintable(seen));
        m_output += seen;
    } else if (verb == QLatin1String("until-replies")) {
        const int n = w.at(1).toInt();
        // Counts send calls, not numbers, so a single call to several numbers counts once here.
        QVERIFY(QTest::qWaitFor([&] { return m_sim->sendCalls().size() >= n; }, 120000));
    } else if (verb == QLatin1String("wait")) {
        QTest::qWait(w.at(1).toInt());
    } else if (verb == QLatin1String("stop")) {
        // terminate sends SIGTERM. Unlike finish, the exit code is recorded without checking for a
        // normal exit.
        m_every->terminate();
        QVERIFY(QTest::qWaitFor([this] { return m_every->state() == QProcess::NotRunning; }, 60000));
        m_codes << m_every->exitCode();
        m_output += QString::fromUtf8(m_every->readAll());
        m_every.reset();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + line));
    }
}

void TestInboundFaults::faults_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("inbox"); // FROM_NUM of each stored message, by ID ("-": none)
    // Entries are sorted by number, the order that faults() builds them in.
    QTest::addColumn<QStringList>("replies"); // number=count of the gateway's reply sends
    QTest::addColumn<QList<int>>("codes"); // exit code of each child, in order
    QTest::addColumn<QString>("said"); // a text the children printed
    // Each value is Receive_DT and Receive_SA joined by one blank.
    QTest::addColumn<QStringList>("times"); // Receive_DT and Receive_SA of each message (empty: not compared)

    // With the gateway down, the every child keeps running and prints "pulled 0" along with the
    // no-line text. Once the gateway is up, it answers both messages once. The final cycle exits
    // with 0 like the stopped child.
    QTest::newRow("cycle started with the gateway down, then up")
        << QStringList{"down",
                       "every",
                       "until-output pulled 0",
                       "wait 1200",
                       "up",
                       "inject 09121111111 سلام",
                       "inject 09122222222 قیمت",
                       "until-replies 2",
                       "wait 2500",
                       "stop",
                       "cycle"}
        << QStringList{"09121111111", "09122222222"} << QStringList{"09121111111=1", "09122222222=1"}
        << QList<int>{0, 0} << InboxPull::noLineText().left(20) << QStringList{};
    // Two children racing over three messages still store each message once and send exactly one
    // reply per message: 2 to the number that wrote twice. The cycle after them finds nothing left
    // to pull or answer.
    QTest::newRow("two cycles at once") << QStringList{"inject 09121111111 سلام",
                                                       "inject 09122222222 قیمت",
                                                       "inject 09121111111 دوباره",
                                                       "cycle2",
                                                       "cycle"}
                                        << QStringList{"09121111111", "09122222222", "09121111111"}
                                        << QStringList{"09121111111=2", "09122222222=1"} << QList<int>{0, 0, 0}
                                        << "pulled 0, answered 0" << QStringList{};
    // A dropped reply makes the first cycle exit with 1 and report it as uncertain. The next two
    // cycles do not send again, so the gateway records one send.
    QTest::newRow("a dropped reply, then two more cycles")
        << QStringList{"inject 09121111111 سلام", "fault drop SendBulkSMS", "cycle", "cycle", "cycle"}
        << QStringList{"09121111111"} << QStringList{"09121111111=1"} << QList<int>{1, 0, 0}
        << "uncertain reply to 09121111111" << QStringList{};
    // The message without a sender is stored with an empty FROM_NUM, shown as "-", and gets no
    // reply.
    QTest::newRow("a message without a sender")
        << QStringList{"inject - سلام", "inject 09122222222 قیمت", "cycle"} << QStringList{"-", "09122222222"}
        << QStringList{"09122222222=1"} << QList<int>{0} << "skipped 1 messages without a sender" << QStringList{};
    // A negative first id stores nothing, and the pull exits with 1 printing the expected text.
    QTest::newRow("expired account: negative first id")
        << QStringList{"inject 09121111111 سلام", "fault negativeid GetFirstRec -5000", "pull"} << QStringList{}
        << QStringList{} << QList<int>{1} << ".شارژ سالیانه حساب کاربری پایان یافته است" << QStringList{};
    // The first pull stores its message. The second fails with exit 1 on the -621 id and stores
    // nothing more.
    QTest::newRow("negative id in the middle")
        << QStringList{"inject 09121111111 سلام",
                       "pull",
                       "inject 09122222222 قیمت",
                       "fault negativeid GetNextRecWithID -621",
                       "pull"}
        << QStringList{"09121111111"} << QStringList{} << QList<int>{0, 1} << "-621" << QStringList{};
    // The status update exits with 1 and shows the gateway's text; the last check in faults()
    // makes sure no status was written.
    QTest::newRow("Error answer to GetSMSStatus")
        << QStringList{"sent 09121111111", "fault errorcode GetSMSStatus -5 حساب کاربری غیرفعال است", "status"}
        << QStringList{} << QStringList{} << QList<int>{1} << "حساب کاربری غیرفعال است" << QStringList{};
    // Times are stored at +03:30: 10:00+03:30 stays 10:00; 06:31Z plus 3:30 is 10:01; 21:00Z plus
    // 3:30 is 00:30 the next day, 1403/01/16.
    QTest::newRow("received times in +03:30 and Z")
        << QStringList{"inject 09121111111 a 2024-04-03T10:00:00+03:30",
                       "inject 09122222222 b 2024-04-03T06:31:00Z",
                       "inject 09123333333 c 2024-04-03T21:00:00Z",
                       "pull"}
        << QStringList{"09121111111", "09122222222", "09123333333"} << QStringList{} << QList<int>{0} << "stored 3"
        << QStringList{"1403/01/15 10:00:00", "1403/01/15 10:01:00", "1403/01/16 00:30:00"};
}

void TestInboundFaults::faults()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, inbox);
    QFETCH(QStringList, replies);
    QFETCH(QList<int>, codes);
    QFETCH(QString, said);
    QFETCH(QStringList, times);

    for (const QString& s : steps) {
        step(s);
        // Stops at the first failing step and prints everything the children said so far.
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << "after step" << s << "\n" << m_output;
            return;
        }
    }
    // Prints the output before the comparison, since a failed QCOMPARE ends the function.
    if (m_codes != codes) {
        qWarning().noquote() << m_output;
    }
    QCOMPARE(m_codes, codes);
    QVERIFY2(m_output.contains(said), qPrintable(m_output));
    QStringList stored =
        column(QStringLiteral("select ifnull(nullif(FROM_NUM, ''), '-') from T_sms_Inbox order by ID"));
    QCOMPARE(stored, inbox);
    if (!times.isEmpty()) {
        QCOMPARE(column(QStringLiteral("select Receive_DT || ' ' || Receive_SA from T_sms_Inbox order by ID")), times);
    }
    // Every stored message must have a receiving number.
    QVERIFY(column(QStringLiteral("select ID from T_sms_Inbox where TO_NUM is null or TO_NUM = ''")).isEmpty());
    // QMap iterates in key order, so the expected replies list must be sorted by number.
    QMap<QString, int> sends;
    for (const SimSendCall& call : m_sim->sendCalls()) {
        for (const QString& n : call.numbers) {
            ++sends[n];
        }
    }
    QStringList got;
    for (auto it = sends.cbegin(); it != sends.cend(); ++it) {
        got << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    }
    QCOMPARE(got, replies);
    // A refused status request changes no status.
    QVERIFY(column(QStringLiteral("select ID from t_sms_sendbox where STS is not null and STS <> ''")).isEmpty()
            || QTest::currentDataTag() != QLatin1String("Error answer to GetSMSStatus"));
}

QTEST_GUILESS_MAIN(TestInboundFaults)
#include "TestInboundFaults.moc"
