// The credit check of each gateway against the simulator, and its arithmetic.
#include "CreditCheck.h"
#include "Error.h"
#include "sending/SimFixture.h"

using namespace venor;
using Outcome = CreditCheckResult::Outcome;

// Runs each gateway key's credit check against the simulator, and checks the message arithmetic
// and the tray balloon texts. RuntimeSettings::instance is the shared settings object, so each
// test sets the fields it relies on before calling CreditCheck::run.
class TestCreditCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fx.start();
    }
    void cleanup()
    {
        m_fx.stop();
    }

    void messagesForCredit_data();
    void messagesForCredit();
    void zerev_data();
    void zerev();
    void payamresanTakesTheCreditAsItComes();
    void parsGreen_data();
    void parsGreen();
    void otherKeysAskNothing_data();
    void otherKeysAskNothing();
    void serviceFailureKeepsTheCredit_data();
    void serviceFailureKeepsTheCredit();
    void balloonTexts();

private:
    test::SimFixture m_fx;
};

void TestCreditCheck::messagesForCredit_data()
{
    QTest::addColumn<int>("credit");
    QTest::addColumn<double>("messages");
    // Zero and negative credit are counted as 1 before dividing. 1/16.9 is about 0.06, which
    // rounds to 0 messages.
    QTest::newRow("none counts as 1, which buys none") << 0 << 0.0;
    QTest::newRow("negative likewise") << -4000 << 0.0;
    // The rows match a price of 16.9 per message: 9/16.9 is about 0.53, which rounds to 1.
    QTest::newRow("just over half a message") << 9 << 1.0;
    // 1352/16.9 is exactly 80.
    QTest::newRow("exactly 80 messages") << 1352 << 80.0;
    // 1335/16.9 is about 78.99, rounded to the nearest whole number.
    QTest::newRow("78.99 rounds to 79") << 1335 << 79.0;
    QTest::newRow("2.48 rounds down") << 42 << 2.0;
    QTest::newRow("2.54 rounds up") << 43 << 3.0;
}

void TestCreditCheck::messagesForCredit()
{
    QFETCH(int, credit);
    QFETCH(double, messages);
    // Compares the double result, so the rounding to whole messages must happen inside
    // messagesForCredit.
    QCOMPARE(CreditCheck::messagesForCredit(credit), messages);
}

void TestCreditCheck::zerev_data()
{
    QTest::addColumn<double>("credit");
    QTest::addColumn<double>("etebar");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("empty account") << 0.0 << 0.0 << Outcome::LowCredit;
    QTest::newRow("80 messages") << 1352.0 << 80.0 << Outcome::Ok;
    // Etebar holds the credit converted into messages. 80 messages is Ok and 79 is LowCredit, so
    // the warning line lies between them.
    QTest::newRow("79 messages") << 1335.0 << 79.0 << Outcome::LowCredit;
    // 100000/16.9 is about 5917.16, which is stored as 5917.
    QTest::newRow("plenty") << 100000.0 << 5917.0 << Outcome::Ok;
}

void TestCreditCheck::zerev()
{
    QFETCH(double, credit);
    QFETCH(double, etebar);
    QFETCH(Outcome, outcome);
    m_fx.sim().account(QStringLiteral("bwmhp_0000"))->credit = credit;
    RuntimeSettings& s = RuntimeSettings::instance();
    QVERIFY(!s.sms); // start-up did not create it: the check does
    QCOMPARE(CreditCheck::run(s).outcome, outcome);
    // The check writes its result into the settings' Etebar as well as returning an outcome.
    QCOMPARE(s.Etebar, etebar);
    QVERIFY(s.sms);
}

void TestCreditCheck::payamresanTakesTheCreditAsItComes()
{
    m_fx.sim().account(QStringLiteral("bwmhp_0000"))->credit = 12.75;
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = QStringLiteral("payamresan");
    QCOMPARE(CreditCheck::run(s).outcome, Outcome::Ok);
    // With this key the credit is stored as it comes, 12.75, without converting it to messages.
    QCOMPARE(s.Etebar, 12.75);
    // This key uses the smsV1 client and leaves sms unset.
    QVERIFY(s.smsV1);
    QVERIFY(!s.sms);
}

void TestCreditCheck::parsGreen_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("credit");
    QTest::addColumn<double>("etebar");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("as the list spells it") << "ParsGreen" << 250.0 << 250.0 << Outcome::Ok;
    QTest::newRow("lower case") << "parsgreen" << 250.0 << 250.0 << Outcome::Ok;
    // Credit is rounded half to even: 42.5 goes down to 42 and 43.5 goes up to 44.
    QTest::newRow("half to even, down") << "ParsGreen" << 42.5 << 42.0 << Outcome::Ok;
    QTest::newRow("half to even, up") << "ParsGreen" << 43.5 << 44.0 << Outcome::Ok;
    // A negative answer is read as a refused code, and Etebar keeps the 7 set before the call.
    QTest::newRow("refused signature keeps the credit") << "ParsGreen" << -64.0 << 7.0 << Outcome::RefusedCode;
}

void TestCreditCheck::parsGreen()
{
    QFETCH(QString, key);
    QFETCH(double, credit);
    QFETCH(double, etebar);
    QFETCH(Outcome, outcome);
    m_fx.sim().account(QStringLiteral("bwmhp_0000"))->credit = credit;
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = key;
    s.Etebar = 7;
    QCOMPARE(CreditCheck::run(s).outcome, outcome);
    QCOMPARE(s.Etebar, etebar);
}

void TestCreditCheck::otherKeysAskNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("AtlasSoft") << "AtlasSoft";
    // A spelling that differs from an accepted key only in case asks nothing. Matching takes only
    // the spellings accepted in the tests above.
    QTest::newRow("the list's own spelling of zerev") << "Zerev";
    QTest::newRow("PARSGREEN") << "PARSGREEN";
}

void TestCreditCheck::otherKeysAskNothing()
{
    QFETCH(QString, key);
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = key;
    s.Etebar = 1.0;
    QCOMPARE(CreditCheck::run(s).outcome, Outcome::Ok);
    QCOMPARE(s.Etebar, 1.0);
    // Etebar keeps its 1.0 and the simulator logs no request, so unknown keys skip the check
    // entirely.
    QVERIFY(m_fx.log().isEmpty());
}

void TestCreditCheck::serviceFailureKeepsTheCredit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("operation");
    QTest::newRow("zerev") << "zerev"
                           << "GetRemainingCredit";
    QTest::newRow("payamresan") << "payamresan"
                                << "GeCredit";
    QTest::newRow("ParsGreen") << "ParsGreen"
                               << "GetCredit";
}

void TestCreditCheck::serviceFailureKeepsTheCredit()
{
    QFETCH(QString, key);
    QFETCH(QString, operation);
    SimFault fault;
    fault.kind = SimFault::Kind::SoapFault;
    fault.target = operation;
    fault.text = QStringLiteral("حساب کاربری یافت نشد");
    // The fault targets each key's own credit operation, so the failure happens on the call that
    // the check makes.
    m_fx.sim().setFault(fault);
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = key;
    s.Etebar = 33;
    try {
        CreditCheck::run(s);
        QFAIL("no error");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(fault.text), qPrintable(e.message()));
    }
    // A failed call raises an error carrying the gateway's text and leaves Etebar at the 33 it
    // had.
    QCOMPARE(s.Etebar, 33.0);
}

void TestCreditCheck::balloonTexts()
{
    CreditCheck::setSupportLine(QStringLiteral("www.example.invalid  021-0000"));
    // The low-credit text is split on carriage returns into four lines: two lines of notice, an
    // empty line, and the support line set just above.
    const QStringList lines = CreditCheckResult{Outcome::LowCredit}.balloonText().split(u'\r');
    QCOMPARE(lines,
             (QStringList{QStringLiteral("     کاربر گرامی موجودی حساب شما رو به اتمام است"),
                          QStringLiteral(".برای افزایش اعتبار می توانید در بخش تنظیمات ،فرم شارژ حساب مراجعه نمایید"),
                          QString(),
                          QStringLiteral("www.example.invalid  021-0000")}));
    // A refused code gets a one-line text, and Ok has no balloon at all.
    QCOMPARE(CreditCheckResult{Outcome::RefusedCode}.balloonText(), QStringLiteral("کد اعتباری غیر معتبر است"));
    QVERIFY(CreditCheckResult{Outcome::Ok}.balloonText().isEmpty());
}

QTEST_GUILESS_MAIN(TestCreditCheck)
#include "TestCreditCheck.moc"
