// The message secretary's rounds and the whole cycle against the gateway simulator, on the
// embedded database with a fixed today (2024-03-20, 1403/01/01).
#include "AutoResponder.h"
#include "AutoResponseRepository.h"
#include "Clock.h"
#include "ServiceSoapClient.h"
#include "TempDatabase.h"
#include "sending/SimFixture.h"

using namespace venor;

namespace
{
    // The account name that the simulator, the pull account and the reply account share. Replies
    // are expected to carry it as USER_ZEREV.
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kPass = QStringLiteral("bwmhp_0000#");
    // Default receiving line of added messages and the line replies are sent from, checked as
    // FROM_NUM of the sendbox row.
    const QString kLine = QStringLiteral("30001234567");
    // Must be the date Clock gives for the fixed QDate. Rule windows, the default Receive_DT, the
    // expected SEND_DT and the daily limit all depend on it.
    const QString kToday = QStringLiteral("1403/01/01");
    // Status an active rule carries. onlyActiveRulesOfToday passes a different status string to
    // show that such a rule is skipped.
    const QString kActive = QStringLiteral("فعال");
} // namespace

// Each test gets a new simulator, database, SOAP client and responder from init, and loses them in
// cleanup. So rules, messages, request logs and the responder's memory never carry over between
// tests.
class TestAutoResponder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixing today before any test makes rule windows, SEND_DT and the daily count the same on
    // every run.
    void initTestCase()
    {
        Clock::setFixedToday(QDate(2024, 3, 20));
    }
    void cleanupTestCase()
    {
        // Passes a null QDate to let go of the fixed date once the tests are done.
        Clock::setFixedToday({});
    }
    void init()
    {
        // Built in this order: simulator, database, client, then the responder that sends through
        // that client.
        m_fx.start();
        m_db = std::make_unique<TempDatabase>();
        m_client = std::make_unique<ServiceSoapClient>();
        m_responder = std::make_unique<AutoResponder>(AutoResponder::soapSender(*m_client));
    }
    void cleanup()
    {
        // Torn down in the reverse order of init, the responder first because it was built on
        // m_client.
        m_responder.reset();
        m_client.reset();
        m_db.reset();
        m_fx.stop();
    }

    void anyTextAnswersEveryUnansweredMessageOnce();
    void overlappingRulesAnswerOnceByTheFirst_data();
    void overlappingRulesAnswerOnceByTheFirst();
    void exactTextMeansTheWholeText();
    void onlyActiveRulesOfToday_data();
    void onlyActiveRulesOfToday();
    void notSignedInSendsNothingUntilSignIn();
    void blackListedSenderIsAnswered();
    void failedLinkRowIsNeverSentAgain();
    void fewerIdsOrARefusalStillLinkTheReply_data();
    void fewerIdsOrARefusalStillLinkTheReply();
    void unclearSendIsNotRepeated_data();
    void unclearSendIsNotRepeated();
    void dailyLimitPerNumber();
    void cyclePullsThenAnswers();
    void noRulesMeansPullOnly();

private:
    // userSts 1 is the signed-in state that most tests use. notSignedInSendsNothingUntilSignIn
    // passes another value to hold replies back.
    ReplyAccount account(int userSts = 1) const
    {
        return {kUser, kPass, kLine, userSts};
    }
    // Writes straight into the inbox table. The line defaults to kLine and the date to kToday, so
    // a plain call gives a message received today on the test line.
    void addMessage(qint64 msgId,
                    const QString& from,
                    const QString& text,
                    const QString& line = kLine,
                    const QString& date = kToday)
    {
        m_db->db().exec(QStringLiteral("insert into T_sms_Inbox(FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, Msg_ID) "
                                       "values(:f, :l, :t, :d, :m)"),
                        {{":f", from}, {":l", line}, {":t", text}, {":d", date}, {":m", msgId}});
    }
    // The default window, from 1402/01/01 to 1404/01/01, contains today, and the default status is
    // active. So a plain call adds a rule that applies now.
    void addRule(qint64 id,
                 const QString& receive,
                 const QString& response,
                 const QString& begin = QStringLiteral("1402/01/01"),
                 const QString& end = QStringLiteral("1404/01/01"),
                 const QString& sts = kActive)
    {
        AutoResponseRepository(m_db->db()).insertRule({id, receive, response, begin, end, sts});
    }
    int count(const QString& sql)
    {
        return m_db->scalar(sql).toInt();
    }
    // Counts every logged request whose body has a SendBulkSMS element, including attempts that
    // failed. clearRequests sets it back to zero.
    int sends() const
    {
        int n = 0;
        for (const auto& r : m_fx.log()) {
            n += r.body.contains("<SendBulkSMS ");
        }
        return n;
    }
    // The rule that answered each message, by Msg_ID.
    QMultiMap<int, int> answeredBy()
    {
        QMultiMap<int, int> map;
        // QMultiMap keeps duplicate keys, so comparing it to an expected map also catches a
        // message answered twice.
        QSqlQuery q = m_db->db().exec(QStringLiteral("select Receive_Msg_id, Secretary_id from T_Auto_Response_Dt"));
        while (q.next()) {
            // A message answered twice shows as an extra entry.
            map.insert(q.value(0).toInt(), q.value(1).toInt());
        }
        return map;
    }

    test::SimFixture m_fx;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<ServiceSoapClient> m_client;
    std::unique_ptr<AutoResponder> m_responder;
};

// The three messages differ in line, in date (one is years old) and in having no text at all. All
// are answered by the "*" rule, so none of these filters out a message.
void TestAutoResponder::anyTextAnswersEveryUnansweredMessageOnce()
{
    addMessage(11, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addMessage(12,
               QStringLiteral("09122222222"),
               QStringLiteral("قیمت"),
               QStringLiteral("30009999999"),
               QStringLiteral("1398/02/02"));
    addMessage(13, QStringLiteral("09123333333"), QString());
    addRule(1, QStringLiteral("*"), QStringLiteral("پیام شما رسید"));

    const ReplyRound round = m_responder->run(m_db->db(), account());
    QVERIFY2(round.error.isEmpty(), qPrintable(round.error));
    QCOMPARE(round.rules, 1);
    QCOMPARE(round.answered, 3);
    QCOMPARE(sends(), 3);
    QCOMPARE(answeredBy(), (QMultiMap<int, int>{{11, 1}, {12, 1}, {13, 1}}));

    // The log row of each reply, and its link to that very row.
    QSqlQuery q = m_db->db().exec(QStringLiteral(
        "select s.FROM_NUM, s.TO_NUM, s.SMS_TEXT, s.SEND_DT, s.USER_ZEREV, s.RESPONSE_ID from T_Auto_Response_Dt d "
        "join t_sms_sendbox s on s.ID = d.Send_Msg_id where d.Receive_Msg_id = 12"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kLine);
    QCOMPARE(q.value(1).toString(), QStringLiteral("09122222222"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("پیام شما رسید"));
    QCOMPARE(q.value(3).toString(), kToday);
    QCOMPARE(q.value(4).toString(), kUser);
    // A positive RESPONSE_ID shows the gateway's message id was stored on the log row.
    QVERIFY(q.value(5).toLongLong() > 0);
    // Three distinct ids: each link row got its own id.
    QCOMPARE(count(QStringLiteral("select count(distinct id) from T_Auto_Response_Dt")), 3);

    // Clearing the log makes sends() count only the second round. Nothing is sent because each
    // message already has a link row.
    m_fx.sim().clearRequests();
    const ReplyRound again = m_responder->run(m_db->db(), account());
    QCOMPARE(again.answered, 0);
    QCOMPARE(sends(), 0);
}

// Each row inserts the two rules in the opposite order. The ids 7 and 3 are chosen so that the
// first rule returned wins, not the lower id.
void TestAutoResponder::overlappingRulesAnswerOnceByTheFirst_data()
{
    QTest::addColumn<bool>("starFirst");
    QTest::newRow("* returned first") << true;
    QTest::newRow("exact rule returned first") << false;
}

// Message 21 matches both rules and goes to whichever was returned first. Message 22 matches only
// "*", so it is answered by rule 7 in both rows.
void TestAutoResponder::overlappingRulesAnswerOnceByTheFirst()
{
    QFETCH(bool, starFirst);
    addMessage(21, QStringLiteral("09121111111"), QStringLiteral("قیمت"));
    addMessage(22, QStringLiteral("09122222222"), QStringLiteral("سلام"));
    if (starFirst) {
        addRule(7, QStringLiteral("*"), QStringLiteral("پاسخ عمومی"));
        addRule(3, QStringLiteral("قیمت"), QStringLiteral("فهرست قیمت"));
    } else {
        addRule(3, QStringLiteral("قیمت"), QStringLiteral("فهرست قیمت"));
        addRule(7, QStringLiteral("*"), QStringLiteral("پاسخ عمومی"));
    }
    const ReplyRound round = m_responder->run(m_db->db(), account());
    QCOMPARE(round.answered, 2);
    QCOMPARE(sends(), 2);
    QCOMPARE(answeredBy(), (QMultiMap<int, int>{{21, starFirst ? 7 : 3}, {22, 7}}));
}

// The rule text is followed by another word, then by a trailing space, then by nothing. Only the
// exact copy is answered, so there is no prefix match or trimming.
void TestAutoResponder::exactTextMeansTheWholeText()
{
    addMessage(31, QStringLiteral("09121111111"), QStringLiteral("قیمت بیمه"));
    addMessage(32, QStringLiteral("09121111112"), QStringLiteral("قیمت "));
    addMessage(33, QStringLiteral("09121111113"), QStringLiteral("قیمت"));
    addRule(1, QStringLiteral("قیمت"), QStringLiteral("فهرست قیمت"));
    const ReplyRound round = m_responder->run(m_db->db(), account());
    QCOMPARE(round.answered, 1);
    QCOMPARE(answeredBy().keys(), QList<int>{33});
}

// Windows placed around today show that both ends count as inside. A window whose end is before
// its start never matches, and an inactive status blocks a rule even inside its window.
void TestAutoResponder::onlyActiveRulesOfToday_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("sts");
    QTest::addColumn<bool>("answers");
    QTest::newRow("inactive") << "1402/01/01"
                              << "1404/01/01"
                              << "غیرفعال" << false;
    QTest::newRow("ended yesterday") << "1402/01/01"
                                     << "1402/12/29"
                                     << "فعال" << false;
    QTest::newRow("starts tomorrow") << "1403/01/02"
                                     << "1404/01/01"
                                     << "فعال" << false;
    QTest::newRow("ends today") << "1402/01/01"
                                << "1403/01/01"
                                << "فعال" << true;
    QTest::newRow("starts today") << "1403/01/01"
                                  << "1403/01/01"
                                  << "فعال" << true;
    QTest::newRow("end before start") << "1403/02/01"
                                      << "1403/01/01"
                                      << "فعال" << false;
}

void TestAutoResponder::onlyActiveRulesOfToday()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, sts);
    QFETCH(bool, answers);
    addMessage(41, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"), begin, end, sts);
    const ReplyRound round = m_responder->run(m_db->db(), account());
    // rules is 0 for each excluded row, so rules are filtered when loaded, not when messages are
    // matched.
    QCOMPARE(round.rules, answers ? 1 : 0);
    QCOMPARE(round.answered, answers ? 1 : 0);
    QCOMPARE(sends(), answers ? 1 : 0);
}

// With an account that is not signed in, both messages are counted as waiting, and no request or
// sendbox row is made. The signed-in round then answers both, so waiting left no mark on them.
void TestAutoResponder::notSignedInSendsNothingUntilSignIn()
{
    addMessage(51, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addMessage(52, QStringLiteral("09121111112"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"));
    const ReplyRound waiting = m_responder->run(m_db->db(), account(-4000));
    QCOMPARE(waiting.answered, 0);
    QCOMPARE(waiting.waiting, 2);
    QCOMPARE(sends(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from t_sms_sendbox")), 0);

    const ReplyRound signedIn = m_responder->run(m_db->db(), account(1));
    QCOMPARE(signedIn.answered, 2);
    QCOMPARE(sends(), 2);
}

// A sender on the black list still gets its reply.
void TestAutoResponder::blackListedSenderIsAnswered()
{
    m_db->db().exec(QStringLiteral("insert into T_SMS_BlackList(MOB, Sts) values('09121111111', 1)"));
    addMessage(61, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"));
    QCOMPARE(m_responder->run(m_db->db(), account()).answered, 1);
}

// The trigger aborts every insert into the link table. The first reply reaches the gateway, but
// its link fails and the round stops before message 72.
void TestAutoResponder::failedLinkRowIsNeverSentAgain()
{
    addMessage(71, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addMessage(72, QStringLiteral("09121111112"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"));
    m_db->db().exec(QStringLiteral("create trigger no_links before insert on T_Auto_Response_Dt "
                                   "begin select raise(abort, 'link table locked'); end"));
    const ReplyRound failed = m_responder->run(m_db->db(), account());
    QVERIFY2(failed.error.contains(QStringLiteral("link table locked")), qPrintable(failed.error));
    QCOMPARE(sends(), 1); // the round ended at the failure
    // Message 71 has no link row, so the responder holds it in memory to keep it from being sent
    // again.
    QCOMPARE(m_responder->remembered(), QSet<qint64>{71});

    // The next rounds go on with the other message, never with the one already sent, and the
    // error is not reported again while nothing new fails.
    m_db->db().exec(QStringLiteral("drop trigger no_links"));
    const ReplyRound next = m_responder->run(m_db->db(), account());
    QVERIFY(next.error.isEmpty());
    QCOMPARE(next.answered, 1);
    QCOMPARE(sends(), 2);
    QCOMPARE(m_responder->run(m_db->db(), account()).answered, 0);
    QCOMPARE(sends(), 2);
    // Only 72 has a link row. Message 71 was sent once and never linked, yet it is never sent
    // again.
    QCOMPARE(answeredBy().keys(), QList<int>{72});
}

void TestAutoResponder::fewerIdsOrARefusalStillLinkTheReply_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("answer without ids") << false;
    QTest::newRow("gateway refuses") << true;
}

// A send answered without ids and a send refused by the gateway both still count as answered and
// are linked, with an empty RESPONSE_ID and no round error. Only the refusal shows up in
// gatewayErrors. The second run sends nothing, so one request is made in total.
void TestAutoResponder::fewerIdsOrARefusalStillLinkTheReply()
{
    QFETCH(bool, refused);
    addMessage(81, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"));
    ReplyAccount a = account();
    if (refused) {
        a.password = QStringLiteral("wrong");
    } else {
        SimFault f;
        f.kind = SimFault::Kind::FewerIds;
        f.target = QStringLiteral("SendBulkSMS");
        m_fx.sim().setFault(f);
    }
    const ReplyRound round = m_responder->run(m_db->db(), a);
    QVERIFY2(round.error.isEmpty(), qPrintable(round.error));
    QCOMPARE(round.answered, 1);
    QCOMPARE(round.gatewayErrors.size(), refused ? 1 : 0);
    QCOMPARE(m_db->scalar(QStringLiteral("select RESPONSE_ID from t_sms_sendbox")).toString(), QString());
    QCOMPARE(answeredBy().keys(), QList<int>{81});
    QCOMPARE(m_responder->run(m_db->db(), a).answered, 0);
    QCOMPARE(sends(), 1);
}

// Three failures where it is unclear whether the gateway took the message.
void TestAutoResponder::unclearSendIsNotRepeated_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("connection dropped") << int(SimFault::Kind::DropConnection);
    QTest::newRow("HTTP 500") << int(SimFault::Kind::Http500);
    QTest::newRow("SOAP fault") << int(SimFault::Kind::SoapFault);
}

// Each failure makes one request and ends the round with an error, and no sendbox row is written.
// The next run still sends nothing, so an unclear send is never tried twice.
void TestAutoResponder::unclearSendIsNotRepeated()
{
    QFETCH(int, kind);
    addMessage(91, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"));
    SimFault f;
    f.kind = SimFault::Kind(kind);
    f.target = QStringLiteral("SendBulkSMS");
    m_fx.sim().setFault(f);
    const ReplyRound failed = m_responder->run(m_db->db(), account());
    QVERIFY(!failed.error.isEmpty());
    QCOMPARE(sends(), 1);
    QCOMPARE(m_responder->run(m_db->db(), account()).answered, 0);
    QCOMPARE(sends(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from t_sms_sendbox")), 0);
}

// Two replies went to the chatty number today and six yesterday. The expected counts trace a cap
// of five a day: 2 already sent plus 3 now, and the other 3 of its 6 new messages are capped.
void TestAutoResponder::dailyLimitPerNumber()
{
    const QString chatty = QStringLiteral("09121111111");
    // Two replies went to it today already, and many yesterday (which do not count).
    for (int i = 0; i < 2; ++i) {
        // Each sendbox row is followed by a link row pointing to it through last_insert_rowid, the
        // same pairing as the responder's own replies. The received ids 900 and up, and 800 and
        // up, exist only in the link table.
        m_db->db().exec(QStringLiteral("insert into t_sms_sendbox(TO_NUM, SEND_DT) values(:n, :d)"),
                        {{":n", chatty}, {":d", kToday}});
        m_db->db().exec(QStringLiteral("insert into T_Auto_Response_Dt(id, Secretary_id, Receive_Msg_id, Send_Msg_id) "
                                       "values(:i, 1, :m, last_insert_rowid())"),
                        {{":i", i + 1}, {":m", 900 + i}});
    }
    for (int i = 0; i < 6; ++i) {
        m_db->db().exec(QStringLiteral("insert into t_sms_sendbox(TO_NUM, SEND_DT) values(:n, '1402/12/29')"),
                        {{":n", chatty}});
        m_db->db().exec(QStringLiteral("insert into T_Auto_Response_Dt(id, Secretary_id, Receive_Msg_id, Send_Msg_id) "
                                       "values(:i, 1, :m, last_insert_rowid())"),
                        {{":i", i + 10}, {":m", 800 + i}});
    }
    for (int i = 0; i < 6; ++i) {
        addMessage(100 + i, chatty, QStringLiteral("پاسخ خودکار ") + QString::number(i));
    }
    addMessage(200, QStringLiteral("09122222222"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"));

    const ReplyRound round = m_responder->run(m_db->db(), account());
    QCOMPARE(round.answered, 4); // 3 more to the chatty number, and the other one
    QCOMPARE(round.capped, 3);
    // A report built by hand, to check that the summary states the capped count.
    CycleReport report;
    report.ran = true;
    report.replies = round;
    QVERIFY(report.summary().contains(QStringLiteral("سقف روزانه: 3")));
    // Capped messages stay unanswered, so a later round counts the same three as capped again.
    const ReplyRound later = m_responder->run(m_db->db(), account());
    QCOMPARE(later.answered, 0);
    QCOMPARE(later.capped, 3);

    // With the limit off, the three capped messages are answered.
    m_responder->setDailyLimit(-1); // no limit
    QCOMPARE(m_responder->run(m_db->db(), account()).answered, 3);
}

// cycle first pulls the two injected messages from the simulator into the inbox, then answers them
// with the exact-text rule in the same call.
void TestAutoResponder::cyclePullsThenAnswers()
{
    m_fx.sim().injectInbound(kUser, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    m_fx.sim().injectInbound(kUser, QStringLiteral("09122222222"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("سلام"), QStringLiteral("درود"));
    const PullAccount pull{kUser, kPass, kLine, QStringLiteral("اختصاصی")};
    const CycleReport report = m_responder->cycle(m_db->db(), m_client.get(), pull, account());
    QVERIFY(!report.failed());
    QCOMPARE(report.pull.stored, 2);
    QCOMPARE(report.replies.answered, 2);
    QVERIFY(report.summary().startsWith(QStringLiteral("دریافت: 2، پاسخ: 2")));

    // A shared line's refusal is not an error of the cycle: the replies run over what is stored.
    addMessage(5, QStringLiteral("09123333333"), QStringLiteral("سلام"));
    // A pull on the shared line type ends with SharedLine, not a failure. The reply round still
    // runs and answers only message 5, because the two pulled earlier already have link rows.
    const CycleReport shared =
        m_responder->cycle(m_db->db(), m_client.get(), {kUser, kPass, kLine, QStringLiteral("اشتراکی")}, account());
    QVERIFY(!shared.failed());
    QCOMPARE(shared.pull.status, PullResult::Status::SharedLine);
    QCOMPARE(shared.replies.answered, 1);
}

// The only rule's window ended before today, so the cycle still pulls and stores the message but
// loads no rule and sends nothing.
void TestAutoResponder::noRulesMeansPullOnly()
{
    m_fx.sim().injectInbound(kUser, QStringLiteral("09121111111"), QStringLiteral("سلام"));
    addRule(1, QStringLiteral("*"), QStringLiteral("پاسخ"), QStringLiteral("1401/01/01"), QStringLiteral("1401/12/29"));
    const CycleReport report =
        m_responder->cycle(m_db->db(), m_client.get(), {kUser, kPass, kLine, QStringLiteral("اختصاصی")}, account());
    QCOMPARE(report.pull.stored, 1);
    QCOMPARE(report.replies.rules, 0);
    QCOMPARE(sends(), 0);
}

QTEST_GUILESS_MAIN(TestAutoResponder)
#include "TestAutoResponder.moc"
