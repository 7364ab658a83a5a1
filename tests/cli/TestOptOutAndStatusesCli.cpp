// Opt-out by reply and the delivery-status follow-up through the real program: venor-sms-cli
// "cycle --once" children against the gateway simulator served by this process over HTTP, with
// Inbound.ini beside the database.
#include "AutoResponseRepository.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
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
    // The account seeded into COMPANY in init; injectInbound and SendBulkSMS both use it, so
    // simulated traffic lands on the account the children sign in with.
    const QString kUser = QStringLiteral("bwmhp_0000");
    // Text of the catch-all auto-response rule inserted in init; the customer who did not opt out
    // is expected to receive exactly this.
    const QString kReply = QStringLiteral("پیام شما رسید");
    // Written into Inbound.ini under [OptOut]; the opted-out number is expected to receive this
    // text exactly once, even with two cycles racing.
    const QString kConfirmation = QStringLiteral("شماره شما از فهرست ارسال برداشته شد");
} // namespace

// Each slot gets a fresh database file, Inbound.ini and simulator from init. Children are real
// processes, so every check reads the database file or the simulator's logs, never in-process
// state of the program.
class TestOptOutAndStatusesCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Runs after every slot, failed or not. Destroying the simulator and resetting the
    // process-wide endpoints to a default value keeps the next slot, or an in-process client, from
    // reaching a server that is gone.
    void cleanup()
    {
        m_sim.reset();
        GatewayEndpoints::setCurrent(GatewayEndpoints{});
    }
    void twoCyclesAtOnceListAndConfirmOnceThenTheListSendMasks();
    void statusesBecomeFinalAndAreNeverAskedAgain();
    void campaignCountsMatchTheSimulatorsStatuses();

private:
    // Launches without waiting, so two children can run over the same database at once; each call
    // must be paired with finish.
    QProcess* start(const QStringList& args);
    QString finish(QProcess* process, int* code = nullptr);
    QString run(const QStringList& args, int* code = nullptr)
    {
        return finish(start(args), code);
    }
    // Each helper opens, uses and closes its own named connection, then removes it, so the file is
    // not held open while a child runs.
    void exec(const QString& sql, const QVariantMap& binds = {});
    QStringList column(const QString& sql);
    // "number: text" of every send the gateway received, in order.
    QStringList sends() const;

    // Lives as long as the test object, so it is shared by every slot; init deletes the database
    // file to start each slot from an empty schema.
    QTemporaryDir m_dir;
    QString m_path;
    // Created in init and reset in cleanup; sends() and every other use of m_sim are valid only
    // between the two.
    std::unique_ptr<GatewaySimulator> m_sim;
};

void TestOptOutAndStatusesCli::init()
{
    m_path = m_dir.filePath(QStringLiteral("agency.sqlite"));
    // The directory outlives slots, so the previous slot's database would otherwise still hold
    // rows, opt-outs and campaigns.
    QFile::remove(m_path);
    {
        // The inner scope destroys the Database before removeDatabase below; removing a connection
        // that a live handle still uses would leave it registered.
        Database db = Database::openSqlite(m_path, QStringLiteral("optout-setup"));
        schema::createSqlite(db);
        // The password here matches the one the statuses test passes to SendBulkSMS.
        db.exec(QStringLiteral(
            "insert into COMPANY(sms_user, sms_pass, sms_company) values('bwmhp_0000', 'bwmhp_0000#', 'zerev')"));
        // Pattern "*", a validity window wide enough to include the run date, and the active flag
        // make every inbound message that is not an opt-out get kReply.
        AutoResponseRepository(db).insertRule({1,
                                               QStringLiteral("*"),
                                               kReply,
                                               QStringLiteral("1300/01/01"),
                                               QStringLiteral("1499/12/29"),
                                               AutoResponseRepository::kActive});
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("optout-setup"));
    QFile ini(m_dir.filePath(QStringLiteral("Inbound.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // EveryMinutes=0 lets the status follow-up run on every cycle; the statuses test expects a
    // statuses line from four back-to-back runs.
    ini.write(QStringLiteral("[OptOut]\nConfirmation=%1\n[Statuses]\nEveryMinutes=0\n").arg(kConfirmation).toUtf8());
    ini.close();
    m_sim = std::make_unique<GatewaySimulator>();
    // A zero result fails the slot here, before any child is launched against a dead server.
    QVERIFY(m_sim->start(0) != 0);
    // The endpoint file is written into the directory that holds the database, where the children
    // started with --db find it; setCurrent points in-process clients such as ServiceSoapClient at
    // the same simulator.
    GatewayEndpoints::allAt(m_sim->baseUrl()).write(m_dir.path());
    GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(m_sim->baseUrl()));
}

QProcess* TestOptOutAndStatusesCli::start(const QStringList& args)
{
    // Parented to the test object, so the process is still freed if a failing check returns before
    // finish is reached.
    auto* p = new QProcess(this);
    // Merged channels let the single readAll in finish capture both stdout and stderr, which the
    // failure messages print.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral(VENOR_CLI), args + QStringList{QStringLiteral("--db"), m_path});
    return p;
}

// Waits with the event loop running: the simulator answers from this very thread.
QString TestOptOutAndStatusesCli::finish(QProcess* p, int* code)
{
    // QVERIFY returns from the function it is in; wrapping it in an immediately called lambda
    // records a timeout as a failure yet still reads the output and frees the process. The wait
    // spins the event loop for up to 120000 ms.
    [&] { QVERIFY(QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, 120000)); }();
    if (code) {
        *code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }
    const QString out = QString::fromUtf8(p->readAll());
    p->deleteLater();
    return out;
}

void TestOptOutAndStatusesCli::exec(const QString& sql, const QVariantMap& binds)
{
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("optout-write"));
        db.exec(sql, binds);
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("optout-write"));
}

QStringList TestOptOutAndStatusesCli::column(const QString& sql)
{
    QStringList values;
    {
        Database db = Database::openSqlite(m_path, QStringLiteral("optout-read"));
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            values << q.value(0).toString();
        }
        // The query is released before close, so the connection has no active statement when it is
        // closed and removed.
        q = QSqlQuery();
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("optout-read"));
    return values;
}

QStringList TestOptOutAndStatusesCli::sends() const
{
    QStringList out;
    // One line per number of each send call, in call order; only the call's first text is used,
    // which gives an empty text for a call that has none.
    for (const SimSendCall& call : m_sim->sendCalls()) {
        for (const QString& number : call.numbers) {
            out << number + QStringLiteral(": ") + call.texts.value(0);
        }
    }
    return out;
}

// "لغو۱۱" from +98912...: two cycles at once list 0912... once and confirm once, the secretary
// answers only the other customer; a later cycle sends nothing; the next send to a group holding
// both numbers masks the listed one.
void TestOptOutAndStatusesCli::twoCyclesAtOnceListAndConfirmOnceThenTheListSendMasks()
{
    // The sender is in international form, while the black list below is expected to hold
    // 09121234567: the opt-out stores the local form.
    m_sim->injectInbound(kUser, QStringLiteral("+989121234567"), QStringLiteral("لغو۱۱"));
    m_sim->injectInbound(kUser, QStringLiteral("09122222222"), QStringLiteral("سلام"));
    // Both children start before either is awaited, so they race over the same two inbound
    // messages.
    QProcess* a = start({"cycle", "--once"});
    QProcess* b = start({"cycle", "--once"});
    int codeA = -1;
    int codeB = -1;
    const QString outA = finish(a, &codeA);
    const QString outB = finish(b, &codeB);
    QVERIFY2(codeA == 0 && codeB == 0, qPrintable(outA + outB));
    const QString both = outA + outB;
    // Across both outputs the summary must appear once: only one of the two racing cycles handles
    // the opt-out.
    QVERIFY2(both.count(QStringLiteral("opted out 1, confirmed 1")) == 1, qPrintable(both));
    QStringList got = sends();
    // Sorted because the two children's sends can reach the simulator in either order.
    got.sort();
    QCOMPARE(got, (QStringList{"09121234567: " + kConfirmation, "09122222222: " + kReply}));
    QCOMPARE(column(QStringLiteral("select MOB || ' ' || NTH from T_SMS_BlackList")),
             QStringList{"09121234567 لغو با پیامک"});
    QCOMPARE(column(QStringLiteral("select WORD from T_Sms_Opt_Out")), QStringList{"لغو۱۱"});

    // Only sends made after this point are counted; the inbound messages stay consumed.
    m_sim->clearSendCalls();
    int code = -1;
    const QString again = run({"cycle", "--once"}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(!again.contains(QStringLiteral("opted out")), qPrintable(again));
    QCOMPARE(sends(), QStringList{});

    // The next list send: the listed number goes to the gateway masked, the other one whole.
    exec(QStringLiteral("insert into P_Others_sms (NTH, MOB, Group_Name) values ('الف', '09121234567', 'مشتریان'), "
                        "('ب', '09122222222', 'مشتریان')"));
    const QString send =
        run({"send", "other-group", "--group", "مشتریان", "--text", "اطلاعیه", "--structure", "1", "--yes"}, &code);
    QVERIFY2(code == 0, qPrintable(send));
    got = sends();
    got.sort();
    // The listed number keeps its first eight digits and ends in three asterisks, so it goes in
    // the same send as the other number.
    QCOMPARE(got, (QStringList{"09121234***: اطلاعیه", "09122222222: اطلاعیه"}));
}

// Messages sent through the simulator go Pending, then SentToMobile or FailedToMobile; each
// "cycle --once" asks about the ones not final until they are, and then never again; a message
// past the set age is given up unasked.
void TestOptOutAndStatusesCli::statusesBecomeFinalAndAreNeverAskedAgain()
{
    // Sends through the simulator in-process, using the endpoints set in init, to obtain real
    // message ids.
    ServiceSoapClient client;
    QString error;
    const QStringList numbers{QStringLiteral("09123000001"), QStringLiteral("09123000002")};
    const QStringList ids =
        client.SendBulkSMS(kUser, QStringLiteral("bwmhp_0000#"), numbers, QStringLiteral("سلام"), error);
    QCOMPARE(ids.size(), 2);
    // Each status ask moves an id one step along its schedule: ids[0] is final after 2 asks,
    // ids[1] after 3, which the ask counts below confirm.
    m_sim->setStatusSchedule(ids[0], {QStringLiteral("Pending"), QStringLiteral("SentToMobile")});
    m_sim->setStatusSchedule(
        ids[1],
        {QStringLiteral("Pending"), QStringLiteral("SentToComunicationCenter"), QStringLiteral("FailedToMobile")});
    // RESPONSE_ID carries the gateway id that the follow-up asks about; SEND_DT is the current
    // day, inside the age limit.
    for (int i = 0; i < 2; ++i) {
        exec(QStringLiteral("insert into t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, RESPONSE_ID) values "
                            "('30001234567', :n, 'سلام', FN_Miladi2shamsi(GETDATE()), :r)"),
             {{QStringLiteral(":n"), numbers[i]}, {QStringLiteral(":r"), ids[i]}});
    }
    // Dated far in the past, so the follow-up gives it up without asking; its status stays empty.
    exec(QStringLiteral("insert into t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, RESPONSE_ID) values "
                        "('30001234567', '09123000003', 'سلام', '1400/01/01', 'old-1')"));

    // Run 1 asks both ids in one request, both go Pending and old-1 is given up. Run 2: ids[0]
    // reaches SentToMobile and ids[1] the centre, so 2 change. Run 3 asks only ids[1], which fails
    // at the phone. Run 4 has nothing left that is not final.
    const QStringList expected{
        "statuses: asked 2 in 1 requests, changed 2, given up 1",
        "statuses: asked 2 in 1 requests, changed 2, given up 0",
        "statuses: asked 1 in 1 requests, changed 1, given up 0",
        "statuses: asked 0 in 0 requests, changed 0, given up 0",
    };
    for (const QString& line : expected) {
        int code = -1;
        const QString out = run({"cycle", "--once"}, &code);
        QCOMPARE(code, 0);
        QVERIFY2(out.contains(line), qPrintable(out));
    }
    // The given-up row keeps a null STS, shown here as '-'.
    QCOMPARE(column(QStringLiteral("select coalesce(STS, '-') from t_sms_sendbox order by ID")),
             (QStringList{"SentToMobile", "FailedToMobile", "-"}));
    QCOMPARE(m_sim->statusAsks(ids[0]), 2);
    QCOMPARE(m_sim->statusAsks(ids[1]), 3);
    QCOMPARE(m_sim->statusAsks(QStringLiteral("old-1")), 0);
    QCOMPARE(column(QStringLiteral("select count(*) from T_Status_Given_Up")), QStringList{"1"});
}

// The secretary's three replies are one campaign; once the follow-up has their final words the
// report counts them as the simulator answered (numbers ending in 1 fail at the phone, in 0 at the
// centre, others arrive); an older campaign shows only for a period that reaches it.
void TestOptOutAndStatusesCli::campaignCountsMatchTheSimulatorsStatuses()
{
    m_sim->setStatusStepMs(0); // each status at its end word at once
    // The description holds a real tab; the report is expected to print it escaped, as a backslash
    // and t, so the columns stay aligned.
    exec(QStringLiteral("insert into T_Send_Campaign (KIND, CREATED_DT, MACHINE, DESCRIPTION, ROW_COUNT) values "
                        "('send', '2020-01-01 10:00:00.000', 'WS9', :d, 5)"),
         {{QStringLiteral(":d"), QStringLiteral("old\tone")}});
    // By the simulator's rule above, these three end as FailedToMobile, SentToMobile and
    // FailedToComunicationCenter.
    for (const char* from : {"09124000001", "09124000002", "09124000010"}) {
        m_sim->injectInbound(kUser, QString::fromLatin1(from), QStringLiteral("سلام"));
    }
    int code = -1;
    QString out = run({"cycle", "--once"}, &code);
    // One cycle both answers the three messages and asks their statuses, with each status final at
    // once.
    QVERIFY2(code == 0 && out.contains(QStringLiteral("statuses: asked 3")), qPrintable(out));

    out = run({"campaigns", "--period", "all"}, &code);
    QCOMPARE(code, 0);
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // A header line and one line per campaign: the seeded old one and the replies.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0],
             QStringLiteral("ID\tCREATED\tKIND\tMACHINE\tDESCRIPTION\tNUMBERS\tHANDED_OVER\tUNCERTAIN\tSentToMobile\t"
                            "FailedToMobile\tSentToComunicationCenter\tFailedToComunicationCenter\tPending\t"
                            "Indeterminate\tNO_STATUS\tDELIVERY_RATE"));
    // The milliseconds of CREATED_DT are dropped, and with nothing handed over the delivery rate
    // is '-'.
    QCOMPARE(lines[1], QStringLiteral("1\t2020-01-01 10:00:00\tsend\tWS9\told\\tone\t5\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-"));
    const QStringList reply = lines[2].split(u'\t');
    QCOMPARE(reply.size(), 16);
    QCOMPARE(reply[2], QStringLiteral("reply"));
    QCOMPARE(reply[4], QStringLiteral("automatic replies"));
    // From HANDED_OVER on: 3 handed over, one at each final status; the rate is 1 arrived out of 3
    // handed over, shown as 33.3%.
    QCOMPARE(reply.mid(6), (QStringList{"3", "0", "1", "1", "0", "1", "0", "0", "0", "33.3%"}));

    out = run({"campaigns", "--period", "today"}, &code);
    lines = out.split(u'\n', Qt::SkipEmptyParts);
    // Only the reply campaign, ID 2, falls in today's period.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith(QStringLiteral("2\t")));
    // An unknown period name is refused with exit code 2.
    run({"campaigns", "--period", "decade"}, &code);
    QCOMPARE(code, 2);
}

QTEST_GUILESS_MAIN(TestOptOutAndStatusesCli)
#include "TestOptOutAndStatusesCli.moc"
