// The three gateway contracts against the simulator: every result type read back as the
// services send it.
#include "Error.h"
#include "ProfileServiceSoapClient.h"
#include "ServiceSoapClient.h"
#include "SimFixture.h"
#include "SmsV1SoapClient.h"

using namespace venor;

namespace
{
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kPass = QStringLiteral("bwmhp_0000#");
} // namespace

// Each test function gets a simulator started by init and stopped by cleanup. The credit checks
// below assume every start restores the starting balances: 100000 for kUser and 500 for
// shared_user.
class TestGatewayContracts : public QObject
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

    void userLogIn_data();
    void userLogIn();
    void getUserInfoFillsTheNineFacts();
    void sendBulkSmsReturnsOneIdPerNumberAndDebits();
    void sendBulkSmsShortAnswersComeAsTheyAre_data();
    void sendBulkSmsShortAnswersComeAsTheyAre();
    void statusesMoveThroughTheSixWords();
    void inboundQueue();
    void inboundCountErrorsAreMinusOneToFive_data();
    void inboundCountErrorsAreMinusOneToFive();
    void inboundRecordErrorsAreIdZeroWithBody();
    void inboundBulkAndRepeatControls();
    void chargeTransfer_data();
    void chargeTransfer();
    void smsV1SendMessageAndGeCredit();
    void profileGetCredit();

private:
    test::SimFixture m_fx;
};

// Every failed sign-in row answers -4000, whether the user, the whole password or only its letter
// case is wrong. Password comparison is therefore case-sensitive. Only the account whose yearly
// charge ended gets the separate -5000.
void TestGatewayContracts::userLogIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("demo account") << kUser << kPass << 1;
    QTest::newRow("wrong password") << kUser << "bwmhp_0000" << -4000;
    QTest::newRow("unknown user") << "nobody" << kPass << -4000;
    QTest::newRow("password letter case") << kUser << "BWMHP_0000#" << -4000;
    QTest::newRow("yearly charge ended") << "expired_user"
                                         << "expired_pass" << -5000;
}

void TestGatewayContracts::userLogIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);
    QString description;
    // description is an out parameter, and it is filled from the answer on success and on failure
    // alike.
    QCOMPARE(ServiceSoapClient().UserLogIn(user, password, description), result);
    QVERIFY(!description.isEmpty()); // read back from the answer
}

void TestGatewayContracts::getUserInfoFillsTheNineFacts()
{
    ServiceSoapClient::UserInfo info;
    // Shared is given a value first, to show that in/out parameters go out with the caller's
    // values and then take the service's answer.
    info.Shared = QStringLiteral("sent");
    QCOMPARE(ServiceSoapClient().GetUserInfo(QStringLiteral("shared_user"), QStringLiteral("shared_pass"), info), 1);
    QCOMPARE(info.InternetLineNumber, QStringLiteral("1000"));
    QVERIFY(info.Shared.startsWith(QStringLiteral("اشتراکی")));
    QCOMPARE(info.RegisterDate, QStringLiteral("1401/01/15"));
    QCOMPARE(info.AppChargeDate, QStringLiteral("1404/01/15"));
    QCOMPARE(info.FarsiSMSPrice, QStringLiteral("125"));
    QCOMPARE(info.EnglishSMSPrice, QStringLiteral("290"));
    QCOMPARE(info.SendedSMSCount, QStringLiteral("0"));
    QCOMPARE(info.RecivedSMSCount, QStringLiteral("0"));
    // All nine in/out parameters went out in the service's order, with their values.
    const QByteArray body = m_fx.last().body;
    // This byte-exact check also fixes the element order. The in/out fields come straight after
    // Password, and empty fields are sent as empty elements rather than left out.
    QVERIFY(body.contains("<Password>shared_pass</Password><InternetLineNumber></InternetLineNumber><LastConnect>"
                          "</LastConnect><RegisterDate></RegisterDate><AppChargeDate></AppChargeDate>"
                          "<Shared>sent</Shared><FarsiSMSPrice></FarsiSMSPrice><EnglishSMSPrice></EnglishSMSPrice>"
                          "<SendedSMSCount></SendedSMSCount><RecivedSMSCount></RecivedSMSCount></GetUserInfo>"));
}

void TestGatewayContracts::sendBulkSmsReturnsOneIdPerNumberAndDebits()
{
    ServiceSoapClient client;
    // The error starts non-empty so the test can tell that the client replaced it rather than
    // leaving it untouched.
    QString error = QStringLiteral("x");
    const QStringList numbers{
        QStringLiteral("09121111112"), QStringLiteral("09121111113"), QStringLiteral("09121111114")};
    const QStringList ids = client.SendBulkSMS(kUser, kPass, numbers, QStringLiteral("سلام"), error);
    QCOMPARE(ids.size(), 3);
    QVERIFY(error.isEmpty()); // the in/out Error is replaced by the service's (empty) text
    // Converting to a set proves the three IDs are distinct, not one ID repeated.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    // Each recipient is debited one part. From the starting 100000, three numbers leave 100000 - 3
    // * kPartPrice.
    QCOMPARE(client.GetRemainingCredit(kUser, kPass), int(100000 - 3 * GatewaySimulator::kPartPrice));
}

void TestGatewayContracts::sendBulkSmsShortAnswersComeAsTheyAre_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fewerIds");
    QTest::addColumn<int>("ids");
    QTest::addColumn<QString>("error");
    // FewerIds drops one of the two IDs the service would send. The client hands back the single
    // remaining ID, and the error stays empty.
    QTest::newRow("one id missing") << kPass << true << 1 << "";
    // A wrong password gives no IDs, and the Error out parameter carries the service's own text
    // unchanged.
    QTest::newRow("wrong password: no ids, the service's Error text")
        << "bad" << false << 0 << "نام کاربری یا رمز عبور اشتباه است";
}

// The caller decides what a short answer means; the contract neither fails nor pads it.
void TestGatewayContracts::sendBulkSmsShortAnswersComeAsTheyAre()
{
    QFETCH(QString, password);
    QFETCH(bool, fewerIds);
    QFETCH(int, ids);
    QFETCH(QString, error);
    // The fault targets only SendBulkSMS, and only this row sets it.
    if (fewerIds) {
        m_fx.sim().setFault({SimFault::Kind::FewerIds, QStringLiteral("SendBulkSMS")});
    }
    QString returned;
    const QStringList got = ServiceSoapClient().SendBulkSMS(
        kUser, password, {QStringLiteral("09121111112"), QStringLiteral("09121111113")}, QStringLiteral("t"), returned);
    QCOMPARE(got.size(), ids);
    QCOMPARE(returned, error);
}

void TestGatewayContracts::statusesMoveThroughTheSixWords()
{
    // The simulator moves each message one status step per 1000 ms of simulated time, and each
    // advanceClock(1000) below is one step.
    m_fx.sim().setStatusStepMs(1000);
    ServiceSoapClient client;
    QString error;
    // Ending 2 is delivered, ending 0 fails at the centre, ending 1 fails at the phone.
    QStringList ids = client.SendBulkSMS(
        kUser,
        kPass,
        {QStringLiteral("09121111112"), QStringLiteral("09121111110"), QStringLiteral("09121111111")},
        QStringLiteral("t"),
        error);
    // This ID was never issued, so its slot should answer Indeterminate at every step.
    ids.append(QStringLiteral("999"));
    // The lambda re-asks with the same list each time, so the statuses line up index for index
    // with ids.
    auto statuses = [&] { return client.GetSMSStatus(kUser, kPass, ids, error); };

    QCOMPARE(statuses(), (QStringList{"Pending", "Pending", "Pending", "Indeterminate"}));
    // The IDs are sent as a string array under SMSIDs, in the caller's order.
    QVERIFY(m_fx.last().body.contains(QByteArray("<SMSIDs><string>" + ids[0].toUtf8() + "</string>")));
    // After one step, ending 0 has already failed at the centre and stays there from now on. The
    // other two endings have reached the centre.
    m_fx.sim().advanceClock(1000);
    QCOMPARE(
        statuses(),
        (QStringList{
            "SentToComunicationCenter", "FailedToComunicationCenter", "SentToComunicationCenter", "Indeterminate"}));
    // After the second step the final words appear: delivered for ending 2, still failed at the
    // centre for ending 0, and failed at the phone for ending 1.
    m_fx.sim().advanceClock(1000);
    QCOMPARE(statuses(),
             (QStringList{"SentToMobile", "FailedToComunicationCenter", "FailedToMobile", "Indeterminate"}));

    // With FewerIds on GetSMSStatus, four IDs sent give back three statuses. The client does not
    // pad the short list.
    m_fx.sim().setFault({SimFault::Kind::FewerIds, QStringLiteral("GetSMSStatus")});
    QCOMPARE(statuses().size(), 3);
}

void TestGatewayContracts::inboundQueue()
{
    ServiceSoapClient client;
    QCOMPARE(client.GetRecSMSCount(kUser, kPass), 0);
    const RecSMSType none = client.GetFirstRec(kUser, kPass);
    // An empty inbox is the service's failure form: ID 0 with the reason in Body.
    QCOMPARE(none.ID, 0);
    QVERIFY(none.From.isEmpty());
    QVERIFY(!none.Body.isEmpty());

    // A fixed timestamp lets Date be compared exactly after the round trip through the service.
    const QDateTime when(QDate(2024, 3, 20), QTime(9, 30, 15));
    const int first = m_fx.sim().injectInbound(kUser, QStringLiteral("09121234567"), QStringLiteral("بله"), when);
    const int second = m_fx.sim().injectInbound(kUser, QString(), QString(), when.addSecs(60));
    const int third =
        m_fx.sim().injectInbound(kUser, QStringLiteral("09127654321"), QStringLiteral("2"), when.addSecs(120));
    // Injected IDs grow in injection order, and the First, Next and Last checks below depend on
    // that.
    QVERIFY(first < second && second < third);
    QCOMPARE(client.GetRecSMSCount(kUser, kPass), 3);

    const RecSMSType rec = client.GetFirstRec(kUser, kPass);
    QCOMPARE(rec.ID, first);
    QCOMPARE(rec.From, QStringLiteral("09121234567"));
    QCOMPARE(rec.Body, QStringLiteral("بله"));
    QCOMPARE(rec.Date, when);

    // The second message came without From and Body elements: they read as empty texts.
    const RecSMSType bare = client.GetNextRecWithID(kUser, kPass, QString::number(first));
    QCOMPARE(bare.ID, second);
    QVERIFY(bare.From.isEmpty());
    QVERIFY(bare.Body.isEmpty());
    QCOMPARE(bare.Date, when.addSecs(60));

    QCOMPARE(client.GetLastRec(kUser, kPass).ID, third);
    // Asking after the newest record gives the ID 0 failure form; it does not wrap around to the
    // first record.
    QCOMPARE(client.GetNextRecWithID(kUser, kPass, QString::number(third)).ID, 0);
}

void TestGatewayContracts::inboundCountErrorsAreMinusOneToFive_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("systemError");
    QTest::addColumn<int>("result");
    // The codes map as follows: -1 empty user, -2 empty password, -3 a 101-character password, -4
    // wrong password, -5 system error. An ended yearly charge is not an error for this call, and
    // it reports 0 messages.
    QTest::newRow("empty user") << "" << kPass << false << -1;
    QTest::newRow("empty password") << kUser << "" << false << -2;
    QTest::newRow("too long") << kUser << QString(101, u'x') << false << -3;
    QTest::newRow("wrong password") << kUser << "bad" << false << -4;
    QTest::newRow("system error") << kUser << kPass << true << -5;
    QTest::newRow("charge ended still counts") << "expired_user"
                                               << "expired_pass" << false << 0;
}

void TestGatewayContracts::inboundCountErrorsAreMinusOneToFive()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, systemError);
    QFETCH(int, result);
    // An ErrorCode fault with code -5 makes the simulator answer that code to GetRecSMSCount.
    if (systemError) {
        SimFault fault;
        fault.kind = SimFault::Kind::ErrorCode;
        fault.target = QStringLiteral("GetRecSMSCount");
        fault.code = -5;
        m_fx.sim().setFault(fault);
    }
    QCOMPARE(ServiceSoapClient().GetRecSMSCount(user, password), result);
}

void TestGatewayContracts::inboundRecordErrorsAreIdZeroWithBody()
{
    ServiceSoapClient client;
    m_fx.sim().injectInbound(kUser, QStringLiteral("09121234567"), QStringLiteral("x"));
    // Record calls report a wrong password as ID 0 with the service's text in Body, whereas the
    // count call uses -4.
    const RecSMSType wrong = client.GetFirstRec(kUser, QStringLiteral("bad"));
    QCOMPARE(wrong.ID, 0);
    QCOMPARE(wrong.Body, QStringLiteral("نام کاربری یا رمز عبور اشتباه است"));
    // A previous ID that is not a number is refused in the same ID 0 form.
    const RecSMSType notANumber = client.GetNextRecWithID(kUser, kPass, QStringLiteral("abc"));
    QCOMPARE(notANumber.ID, 0);
    QVERIFY(!notANumber.Body.isEmpty());

    SimFault fault;
    fault.kind = SimFault::Kind::ErrorCode;
    // An ErrorCode fault that sets only text: the record call returns that text as its Body.
    fault.target = QStringLiteral("GetLastRec");
    fault.text = QStringLiteral("سرویس در حال به روز رسانی است");
    m_fx.sim().setFault(fault);
    const RecSMSType failed = client.GetLastRec(kUser, kPass);
    QCOMPARE(failed.ID, 0);
    QCOMPARE(failed.Body, fault.text);
    QVERIFY(client.GetLastRec(kUser, kPass).ID > 0); // the fault hit one request
    // Credit calls use -4000 for a wrong password, as UserLogIn does.
    QCOMPARE(client.GetRemainingCredit(kUser, QStringLiteral("bad")), -4000);
}

void TestGatewayContracts::inboundBulkAndRepeatControls()
{
    ServiceSoapClient client;
    // injectInboundBulk returns the first new ID, and the rest follow it consecutively. From and
    // Body are each a prefix plus the ID; for example, ID 5 gives From "09125" and Body "m5".
    const int first = m_fx.sim().injectInboundBulk(kUser, 3, QStringLiteral("0912"), QStringLiteral("m"));
    QCOMPARE(client.GetRecSMSCount(kUser, kPass), 3);
    const RecSMSType second = client.GetNextRecWithID(kUser, kPass, QString::number(first));
    QCOMPARE(second.ID, first + 1);
    QCOMPARE(second.From, QStringLiteral("0912") + QString::number(first + 1));
    QCOMPARE(second.Body, QStringLiteral("m") + QString::number(first + 1));
    // For an unknown user nothing is injected and 0 is returned.
    QCOMPARE(m_fx.sim().injectInboundBulk(QStringLiteral("nobody"), 3, {}, {}), 0);

    SimFault repeat;
    repeat.kind = SimFault::Kind::RepeatRecord;
    // RepeatRecord makes GetNextRecWithID hand back the record it was asked to step past, rather
    // than the one after it.
    m_fx.sim().setFault(repeat);
    QCOMPARE(client.GetNextRecWithID(kUser, kPass, QString::number(first)).ID, first);
}

void TestGatewayContracts::chargeTransfer_data()
{
    QTest::addColumn<QString>("toUser");
    QTest::addColumn<QString>("toPassword");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    // Every failure returns -1000 and moves nothing. The zero-value row shows that 0 is refused
    // rather than treated as a successful no-op.
    QTest::newRow("moves credit") << "shared_user"
                                  << "shared_pass" << 250 << 1;
    QTest::newRow("more than the credit") << "shared_user"
                                          << "shared_pass" << 200000 << -1000;
    QTest::newRow("wrong target password") << "shared_user"
                                           << "bad" << 250 << -1000;
    QTest::newRow("nothing to move") << "shared_user"
                                     << "shared_pass" << 0 << -1000;
}

void TestGatewayContracts::chargeTransfer()
{
    QFETCH(QString, toUser);
    QFETCH(QString, toPassword);
    QFETCH(int, value);
    QFETCH(int, result);
    ServiceSoapClient client;
    QCOMPARE(client.ChargeTransfer(kUser, kPass, 22, toUser, toPassword, 22, value, 125.5, 290), result);
    // These body checks hold for every row, so the full request goes out even when the service
    // refuses it. 125.5 keeps its fraction, and 290 is written without decimals.
    QVERIFY(m_fx.last().body.contains("<FVer>22</FVer><ToUserName>shared_user</ToUserName>"));
    QVERIFY(m_fx.last().body.contains("<FarsiSMSPrice>125.5</FarsiSMSPrice><EnglishSMSPrice>290</EnglishSMSPrice>"));
    // A successful 250 move takes kUser from 100000 to 99750 and shared_user from 500 to 750.
    // Failed rows leave both balances unchanged.
    const int moved = result == 1 ? value : 0;
    QCOMPARE(client.GetRemainingCredit(kUser, kPass), 100000 - moved);
    QCOMPARE(client.GetRemainingCredit(QStringLiteral("shared_user"), QStringLiteral("shared_pass")), 500 + moved);
}

void TestGatewayContracts::smsV1SendMessageAndGeCredit()
{
    SimAccount account;
    account.user = QStringLiteral("v1");
    account.password = QStringLiteral("v1pass");
    // The credit is fractional so that GeCredit's double result is checked exactly.
    account.credit = 10.5;
    m_fx.sim().addAccount(account);
    SmsV1SoapClient client;
    const QList<qint64> ids = client.SendMessage(QStringLiteral("v1"),
                                                 QStringLiteral("v1pass"),
                                                 QStringLiteral("hi"),
                                                 {QStringLiteral("09121111112"), QStringLiteral("09121111113")},
                                                 QStringLiteral("30005088001234"),
                                                 1,
                                                 0);
    QCOMPARE(ids.size(), 2);
    // The IDs are positive and increase in recipient order.
    QVERIFY(ids[0] > 0 && ids[1] > ids[0]);
    // Two recipients took 2.0 off the 10.5 credit.
    QCOMPARE(client.GeCredit(QStringLiteral("v1"), QStringLiteral("v1pass")), 8.5);
    // A refused send answers an empty array, which callers see as "not sent".
    QVERIFY(client
                .SendMessage(QStringLiteral("v1"),
                             QStringLiteral("bad"),
                             QStringLiteral("hi"),
                             {QStringLiteral("09121111112")},
                             QString(),
                             1,
                             0)
                .isEmpty());
}

void TestGatewayContracts::profileGetCredit()
{
    SimAccount account;
    account.user = QStringLiteral("pg");
    // GetCredit identifies the account by this value alone, which is the account's password field.
    account.password = QStringLiteral("6f1ed002-ab5d-4e5b-9a57-1c2b3d4e5f60");
    account.credit = 1234.75;
    m_fx.sim().addAccount(account);
    QCOMPARE(ProfileServiceSoapClient().GetCredit(account.password), 1234.75);
    // An unmatched value answers -1.0 rather than raising an error.
    QCOMPARE(ProfileServiceSoapClient().GetCredit(QStringLiteral("unknown")), -1.0);
}

QTEST_GUILESS_MAIN(TestGatewayContracts)
#include "TestGatewayContracts.moc"
