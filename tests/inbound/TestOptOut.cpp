// Opt-out by reply: which texts are opt-outs, which senders become which listed number, and the
// cycle against the gateway simulator (black list, one confirmation, the secretary silent).
#include "AutoResponder.h"
#include "AutoResponseRepository.h"
#include "Clock.h"
#include "InboundSettings.h"
#include "OptOut.h"
#include "ServiceSoapClient.h"
#include "TempDatabase.h"
#include "sending/SimFixture.h"

#include <QTemporaryDir>

using namespace venor;

namespace
{
    // The gateway account that the simulator and the database rows share.
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kPass = QStringLiteral("bwmhp_0000#");
    // The service line the messages arrive on. It is also the kind of number listNumber refuses as
    // a mobile.
    const QString kLine = QStringLiteral("30001234567");
    // The Persian day matching the fixed clock of 2024-03-20; the opt-out and black-list dates are
    // compared against it.
    const QString kToday = QStringLiteral("1403/01/01");
    const QString kConfirmation = QStringLiteral("شماره شما از فهرست ارسال برداشته شد.");
} // namespace

// init starts the gateway simulator, a fresh database, a SOAP client and a responder. cleanup
// tears them down in reverse order, because the responder sends through the client and must go
// first.
class TestOptOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes today's date, so the rule's window of 1402/01/01–1404/01/01 holds and stored dates
        // come out as kToday.
        Clock::setFixedToday(QDate(2024, 3, 20));
    }
    void cleanupTestCase()
    {
        // An empty date lifts the fixed day for whatever runs after this case.
        Clock::setFixedToday({});
    }
    void init()
    {
        m_fx.start();
        m_db = std::make_unique<TempDatabase>();
        m_client = std::make_unique<ServiceSoapClient>();
        // The responder's sender holds the client by reference, which is why cleanup resets the
        // responder before the client.
        m_responder = std::make_unique<AutoResponder>(AutoResponder::soapSender(*m_client));
        m_responder->setWorkstation(QStringLiteral("WS1"));
        // One active rule with receive text "*" is present in every test, and the cycle test shows
        // it replying to an ordinary message. A zero in replies.answered therefore means the
        // secretary deliberately skipped a message, not that no rule matched.
        AutoResponseRepository(m_db->db())
            .insertRule({1,
                         QStringLiteral("*"),
                         QStringLiteral("پیام شما رسید"),
                         QStringLiteral("1402/01/01"),
                         QStringLiteral("1404/01/01"),
                         AutoResponseRepository::kActive});
    }
    void cleanup()
    {
        m_responder.reset();
        m_client.reset();
        m_db.reset();
        m_fx.stop();
    }

    void words_data();
    void words();
    void listNumber_data();
    void listNumber();
    void wordsFromInboundIni();
    void cycleListsConfirmsOnceAndTheSecretaryStaysSilent();
    void withoutConfirmationNothingIsSentToTheSender();
    void aNumberListedBeforeGetsNoSecondConfirmation();
    void notSignedInWaitsWithTheConfirmation();
    void aSenderThatIsNoMobileIsRecordedNotListed();

private:
    // userSts 1 counts as signed in; notSignedInWaitsWithTheConfirmation passes 0 to hold the
    // confirmation back.
    ReplyAccount account(int userSts = 1) const
    {
        return {kUser, kPass, kLine, userSts};
    }
    PullAccount pullAccount() const
    {
        // The pull account carries the same shared-line value that the window tests put in
        // RuntimeSettings.
        return {kUser, kPass, kLine, QStringLiteral("اختصاصی")};
    }
    void addMessage(qint64 msgId, const QString& from, const QString& text, const QString& date = kToday)
    {
        // Writes straight into the inbox without the gateway, for tests that need no pull. The
        // Msg_ID, sender and text given here are what the opt-out step reads.
        m_db->db().exec(QStringLiteral("insert into T_sms_Inbox(FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, Msg_ID) "
                                       "values(:f, :l, :t, :d, :m)"),
                        {{":f", from}, {":l", kLine}, {":t", text}, {":d", date}, {":m", msgId}});
    }
    // Collects the first column of every row as text, so counts come back as strings such as "1".
    QStringList column(const QString& sql)
    {
        QStringList values;
        QSqlQuery q = m_db->db().exec(sql);
        while (q.next()) {
            values << q.value(0).toString();
        }
        return values;
    }
    // "number: text" of every send the gateway received, in order.
    QStringList sends()
    {
        // Each number of a send call is paired with that call's first text only.
        QStringList out;
        for (const SimSendCall& call : m_fx.sim().sendCalls()) {
            for (const QString& number : call.numbers) {
                out << number + QStringLiteral(": ") + call.texts.value(0);
            }
        }
        return out;
    }

    test::SimFixture m_fx;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<ServiceSoapClient> m_client;
    std::unique_ptr<AutoResponder> m_responder;
};

// An opt-out is judged on the whole message after trimming. It can be the word alone, the digits
// 11 alone in Persian, Arabic-Indic or Latin form, or the word joined to the digits directly, by a
// blank or by a zero-width non-joiner. Any extra word, any other number or empty text is not an
// opt-out.
void TestOptOut::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("optOut");
    QTest::newRow("the word") << "لغو" << true;
    QTest::newRow("blanks around") << "  لغو \n" << true;
    QTest::newRow("Persian digits") << "۱۱" << true;
    QTest::newRow("Arabic-Indic digits") << "١١" << true;
    QTest::newRow("word and digits") << "لغو۱۱" << true;
    QTest::newRow("with a blank") << "لغو 11" << true;
    QTest::newRow("with a zero-width non-joiner") << "لغو\u200c۱۱" << true;
    QTest::newRow("Latin in capitals") << "STOP" << true;
    QTest::newRow("Latin mixed case") << " Stop" << true;
    QTest::newRow("a sentence") << "لغو کنید" << false;
    QTest::newRow("another number") << "111" << false;
    QTest::newRow("stop and more") << "stop please" << false;
    QTest::newRow("empty") << "" << false;
}

void TestOptOut::words()
{
    QFETCH(QString, text);
    QFETCH(bool, optOut);
    // A default-built OptOut uses its default words, the same list that wordsFromInboundIni
    // expects without a settings file.
    QCOMPARE(OptOut().isOptOut(text), optOut);
}

// Every mobile sender is brought to the 11-digit 0912… form the black list holds. +98, 98 and 0098
// prefixes are accepted, as is a missing leading zero; Persian digits become Latin and blanks and
// dashes are dropped. Anything that is not a mobile gives the empty string.
void TestOptOut::listNumber_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("listed");
    QTest::newRow("+98") << "+989121234567"
                         << "09121234567";
    QTest::newRow("98") << "989121234567"
                        << "09121234567";
    QTest::newRow("0098") << "00989121234567"
                          << "09121234567";
    QTest::newRow("without the zero") << "9121234567"
                                      << "09121234567";
    QTest::newRow("as the lists keep it") << "09121234567"
                                          << "09121234567";
    QTest::newRow("Persian digits") << "۰۹۱۲۱۲۳۴۵۶۷"
                                    << "09121234567";
    QTest::newRow("blanks and dashes") << "+98 912-123 4567"
                                       << "09121234567";
    QTest::newRow("a service line") << "30001234567"
                                    << "";
    // One digit short: +98 followed by only nine digits is not taken as a mobile.
    QTest::newRow("too short") << "+98912123456"
                               << "";
    QTest::newRow("letters") << "MCI"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOptOut::listNumber()
{
    QFETCH(QString, from);
    QFETCH(QString, listed);
    QCOMPARE(OptOut::listNumber(from), listed);
}

// An empty directory yields the default words. A file's [OptOut] Words are split on commas with
// each word trimmed, so " لغو " becomes "لغو", and Confirmation is read whole.
void TestOptOut::wordsFromInboundIni()
{
    QTemporaryDir dir;
    QCOMPARE(InboundSettings::read(dir.path()).optOutWords, OptOut::defaultWords());
    QFile file(dir.filePath(QStringLiteral("Inbound.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as UTF-8 so the Persian words and the Persian comma in the confirmation survive the
    // read.
    file.write(QStringLiteral("[OptOut]\nWords=انصراف, لغو , end\nConfirmation=حذف شدید، سپاس\n").toUtf8());
    file.close();
    const InboundSettings s = InboundSettings::read(dir.path());
    QCOMPARE(s.optOutWords, (QStringList{"انصراف", "لغو", "end"}));
    QCOMPARE(s.optOutConfirmation, QStringLiteral("حذف شدید، سپاس"));
}

// Through the whole cycle over HTTP: the gateway holds "لغو۱۱" from +98912... and a question.
// The sender is listed as 0912..., confirmed once, and the secretary answers only the question;
// a second cycle sends nothing.
void TestOptOut::cycleListsConfirmsOnceAndTheSecretaryStaysSilent()
{
    // Setting a confirmation text is what makes the opt-out send anything back to the sender; see
    // withoutConfirmationNothingIsSentToTheSender.
    m_responder->optOut().setConfirmation(kConfirmation);
    m_fx.sim().injectInbound(kUser, QStringLiteral("+989121234567"), QStringLiteral("لغو۱۱"));
    m_fx.sim().injectInbound(kUser, QStringLiteral("09122222222"), QStringLiteral("سلام"));

    // Both injected messages are stored by the pull, then split between the opt-out step (one) and
    // the secretary (one).
    CycleReport report = m_responder->cycle(m_db->db(), m_client.get(), pullAccount(), account());
    QVERIFY2(!report.failed(), qPrintable(report.error()));
    QCOMPARE(report.pull.stored, 2);
    QCOMPARE(report.optOut.optedOut, 1);
    QCOMPARE(report.optOut.confirmed, 1);
    QCOMPARE(report.replies.answered, 1);
    // The confirmation goes out before the secretary's reply, and each goes to its own sender.
    QCOMPARE(sends(), (QStringList{"09121234567: " + kConfirmation, "09122222222: پیام شما رسید"}));
    // NTH gets a fixed note instead of a customer name, InsDate is today's Persian date and Sts is
    // 1.
    QCOMPARE(column(QStringLiteral("select MOB || '|' || NTH || '|' || InsDate || '|' || Sts from T_SMS_BlackList")),
             QStringList{QStringLiteral("09121234567|لغو با پیامک|1403/01/01|1")});
    // The opt-out row points back at its inbox row through INBOX_ID. MOB holds the listed form,
    // while WORD and the joined FROM_NUM keep the text and sender exactly as received.
    QCOMPARE(column(QStringLiteral(
                 "select o.MOB || '|' || o.WORD || '|' || o.OPT_DT || '|' || i.FROM_NUM from T_Sms_Opt_Out o "
                 "join T_sms_Inbox i on i.ID = o.INBOX_ID")),
             QStringList{QStringLiteral("09121234567|لغو۱۱|1403/01/01|+989121234567")});
    // The confirmation is logged like a reply and its claim is sent.
    QCOMPARE(column(QStringLiteral("select STS from T_Send_Ledger where MOB = '09121234567'")), QStringList{"sent"});
    // Exactly one sendbox row for this number, the confirmation, with no reply beside it.
    QCOMPARE(column(QStringLiteral("select count(*) from t_sms_sendbox where TO_NUM = '09121234567'")),
             QStringList{"1"});

    // Cleared so that only what the second cycle sends is counted.
    m_fx.sim().clearSendCalls();
    // The gateway holds nothing new, and the message already handled is not taken up a second
    // time.
    report = m_responder->cycle(m_db->db(), m_client.get(), pullAccount(), account());
    QVERIFY2(!report.failed(), qPrintable(report.error()));
    QCOMPARE(report.optOut.optedOut, 0);
    QCOMPARE(sends(), QStringList{});
    // A fresh responder (a restart, another workstation) does not answer it either.
    AutoResponder other(AutoResponder::soapSender(*m_client));
    other.optOut().setConfirmation(kConfirmation);
    report = other.cycle(m_db->db(), m_client.get(), pullAccount(), account());
    QCOMPARE(sends(), QStringList{});
}

void TestOptOut::withoutConfirmationNothingIsSentToTheSender()
{
    // A Latin "Stop" from a 98… sender, with no confirmation text set.
    addMessage(21, QStringLiteral("989121234567"), QStringLiteral("Stop"));
    const CycleReport report = m_responder->cycle(m_db->db(), m_client.get(), pullAccount(), account());
    QVERIFY2(!report.failed(), qPrintable(report.error()));
    QCOMPARE(report.optOut.optedOut, 1);
    QCOMPARE(report.optOut.confirmed, 0);
    QCOMPARE(report.replies.answered, 0);
    QCOMPARE(sends(), QStringList{});
    // The number is still listed even though nothing was sent back.
    QCOMPARE(column(QStringLiteral("select MOB from T_SMS_BlackList")), QStringList{"09121234567"});
    // Even a secretary round on its own leaves the message.
    QCOMPARE(m_responder->run(m_db->db(), account()).answered, 0);
}

// Against two auto-responders answering each other: a number on the black list already is not
// confirmed again, and its listing (name, date) stays as it was.
void TestOptOut::aNumberListedBeforeGetsNoSecondConfirmation()
{
    // An existing listing with its own name and date, which the opt-out must leave untouched.
    m_db->db().exec(QStringLiteral(
        "insert into T_SMS_BlackList (MOB, NTH, InsDate, Sts) values ('09121234567', 'رضایی', '1402/05/05', 1)"));
    m_responder->optOut().setConfirmation(kConfirmation);
    addMessage(31, QStringLiteral("+989121234567"), QStringLiteral("لغو"));
    const CycleReport report = m_responder->cycle(m_db->db(), m_client.get(), pullAccount(), account());
    // Still counted as an opt-out, but confirmed stays 0 and the row keeps 'رضایی' and 1402/05/05.
    QCOMPARE(report.optOut.optedOut, 1);
    QCOMPARE(report.optOut.confirmed, 0);
    QCOMPARE(sends(), QStringList{});
    QCOMPARE(column(QStringLiteral("select NTH || InsDate from T_SMS_BlackList")), QStringList{"رضایی1402/05/05"});
}

// With a confirmation to send and no sign-in, the message waits whole: listed and confirmed
// together at the first cycle that is signed in.
void TestOptOut::notSignedInWaitsWithTheConfirmation()
{
    m_responder->optOut().setConfirmation(kConfirmation);
    addMessage(41, QStringLiteral("09121234567"), QStringLiteral("لغو"));
    // account(0) is not signed in, so the round reports the message as waiting and lists nothing.
    // Listing without the confirmation would lose the confirmation for good, since a listed number
    // gets none.
    OptOutRound round = m_responder->optOut().run(m_db->db(), account(0), AutoResponder::soapSender(*m_client));
    QCOMPARE(round.waiting, 1);
    QCOMPARE(column(QStringLiteral("select count(*) from T_SMS_BlackList")), QStringList{"0"});
    // The same inbox row is taken up again once signed in, and is listed and confirmed in one
    // round.
    round = m_responder->optOut().run(m_db->db(), account(1), AutoResponder::soapSender(*m_client));
    QCOMPARE(round.optedOut, 1);
    QCOMPARE(round.confirmed, 1);
}

void TestOptOut::aSenderThatIsNoMobileIsRecordedNotListed()
{
    // 30001111 is not a mobile, so listNumber gives nothing to list. The opt-out is still recorded
    // in T_Sms_Opt_Out, and replies.answered staying 0 shows the secretary does not answer it
    // either.
    addMessage(51, QStringLiteral("30001111"), QStringLiteral("لغو"));
    const CycleReport report = m_responder->cycle(m_db->db(), m_client.get(), pullAccount(), account());
    QCOMPARE(report.optOut.notMobile, 1);
    QCOMPARE(report.replies.answered, 0);
    QCOMPARE(column(QStringLiteral("select count(*) from T_SMS_BlackList")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select count(*) from T_Sms_Opt_Out")), QStringList{"1"});
}

QTEST_GUILESS_MAIN(TestOptOut)
#include "TestOptOut.moc"
