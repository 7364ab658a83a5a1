/*
 * Tests the charge request and the credit transfer against a gateway simulator, and the supplier
 * section of Gateways.ini that the charge needs. init starts the simulator and creates a new
 * temporary database before every test function, and cleanup tears both down in reverse order, so
 * each data row sees a freshly started simulator and its own t_sms_sendbox. The charge tests build
 * a RuntimeSettings, DataModule and ServiceSoapClient, call charge::send, and then read the
 * simulator's recorded send calls and the database rows. The transfer tests call transfer::run
 * directly and count the requests in the simulator's log.
 */
#include "ChargeAndTransfer.h"
#include "DataModule.h"
#include "Error.h"
#include "ServiceSoapClient.h"
#include "Supplier.h"
#include "TempDatabase.h"
#include "sending/SimFixture.h"

#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;

// The charge request and the credit transfer against the gateway simulator, and the supplier's
// section of Gateways.ini.
class TestChargeAndTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void supplierSectionIsReadAndWritten();
    void chargeRequest_data();
    void chargeRequest();
    void failedCallRecordsNothing_data();
    void failedCallRecordsNothing();
    void clientIsMadeOnDemandFromGateways();
    void transferResults_data();
    void transferResults();
    void conversionErrorsBeforeAnyCall_data();
    void conversionErrorsBeforeAnyCall();

private:
    // Reads an account's balance straight from the simulator, so a test can see whether a charge
    // was paid from that account.
    double credit(const QString& user)
    {
        return m_sim.sim().account(user)->credit;
    }
    // Builds the supplier section that every charge here is sent to. The fallback account is the
    // simulator's supplier account, so a charge falls back to it when the operator's account
    // cannot pay.
    Supplier supplier() const
    {
        Supplier s;
        s.supportNumber = QStringLiteral("09120009990");
        s.cardNumber = QStringLiteral("6037990000001234");
        s.payeeName = QStringLiteral("شرکت نمونه");
        s.bank = QStringLiteral("ملی");
        s.fallbackUser = QString::fromLatin1(GatewaySimulator::kSupplierUser);
        s.fallbackPassword = QString::fromLatin1(GatewaySimulator::kSupplierPassword);
        return s;
    }

    test::SimFixture m_sim;
    std::unique_ptr<TempDatabase> m_db;
};

// The simulator is started before the database is made, and cleanup undoes them in the opposite
// order.
void TestChargeAndTransfer::init()
{
    m_sim.start();
    m_db = std::make_unique<TempDatabase>();
}

void TestChargeAndTransfer::cleanup()
{
    m_db.reset();
    m_sim.stop();
}

void TestChargeAndTransfer::supplierSectionIsReadAndWritten()
{
    QTemporaryDir dir;
    // In an empty folder there is no Gateways.ini, so read gives nothing, and missingMessage
    // starts with the refusal that the charge window shows.
    QVERIFY(!Supplier::read(dir.path()));
    QVERIFY(
        Supplier::missingMessage(dir.path()).startsWith(QStringLiteral(".مشخصات پشتیبانی پیام کوتاه تعریف نشده است")));
    // Writes only the gateway endpoints first, to check that a file with gateways and no supplier
    // still reads as no supplier.
    GatewayEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:1"))).write(dir.path());
    QVERIFY(!Supplier::read(dir.path())); // gateways only
    supplier().write(dir.path());
    const std::optional<Supplier> read = Supplier::read(dir.path());
    QVERIFY(read);
    QCOMPARE(read->payeeName, QStringLiteral("شرکت نمونه"));
    QCOMPARE(read->fallbackPassword, QString::fromLatin1(GatewaySimulator::kSupplierPassword));
    // cardGroups splits the 16 digits into four groups of four: 6037990000001234 becomes
    // 6037-9900-0000-1234.
    QCOMPARE(read->cardGroups(), QStringLiteral("6037-9900-0000-1234"));
    // Writing the supplier section rewrites the same file, so the endpoints written before must
    // survive it.
    QCOMPARE(GatewayEndpoints::read(dir.path()).serviceSoap, QUrl(QStringLiteral("http://127.0.0.1:1"))); // kept
    // A section without the fallback account is no section.
    QSettings ini(dir.filePath(QStringLiteral("Gateways.ini")), QSettings::IniFormat);
    // The key is removed through QSettings, and sync is called before reading, so that
    // Supplier::read sees the changed file on disk.
    ini.remove(QStringLiteral("Supplier/FallbackUser"));
    ini.sync();
    QVERIFY(!Supplier::read(dir.path()));

    // Typed by hand: a value with a comma in it is read whole, not as a list (which read empty).
    QTemporaryDir handTyped;
    QFile file(handTyped.filePath(QStringLiteral("Gateways.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // QSettings parses an unquoted value with a comma as a string list and trims each item, which
    // is why the expected payee below has no blank after its comma.
    file.write("[Supplier]\nSupportNumber=09120009990\nPayeeName=Sample Co, Head Office\nFallbackUser=supplier\n"
               "FallbackPassword=pa,ss\n");
    file.close();
    const std::optional<Supplier> typed = Supplier::read(handTyped.path());
    QVERIFY(typed);
    QCOMPARE(typed->payeeName,
             QStringLiteral("Sample Co,Head Office")); // the blank after a comma is the file reader's to drop
    QCOMPARE(typed->fallbackPassword, QStringLiteral("pa,ss"));
}

void TestChargeAndTransfer::chargeRequest_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<double>("credit");
    QTest::addColumn<bool>("fromSupplier");
    // Enough for the request's two parts at the simulator's price: with 16 the gateway refuses it.
    QTest::newRow("signed in, credit above 15") << "bwmhp_0000"
                                                << "bwmhp_0000#" << 100.0 << false;
    // With credit of exactly 15 the operator's account cannot pay, so the request goes out from
    // the supplier's fallback account and that account's credit drops.
    QTest::newRow("credit of 15") << "bwmhp_0000"
                                  << "bwmhp_0000#" << 15.0 << true;
    // With a wrong password the operator's account cannot send at all, so the fallback account is
    // used even with plenty of credit.
    QTest::newRow("wrong password") << "bwmhp_0000"
                                    << "wrong" << 1000.0 << true;
}

void TestChargeAndTransfer::chargeRequest()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(double, credit);
    QFETCH(bool, fromSupplier);
    // Sets the operator account's credit per row before reading the supplier's balance. The drop
    // checked below is then caused only by this send.
    m_sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = credit;
    const double supplierBefore = this->credit(QString::fromLatin1(GatewaySimulator::kSupplierUser));
    RuntimeSettings settings;
    settings.sms_user = user;
    settings.sms_pass = password;
    settings.InternetLineNumber = QStringLiteral("30001234567");
    DataModule data(m_db->db());
    ServiceSoapClient sms;
    // The empty last argument leaves the name line of the text empty, as the expected text shows
    // after its name label.
    const charge::Outcome outcome =
        charge::send(sms, data, settings, supplier(), QStringLiteral("500000"), QStringLiteral("1234"), QString());
    QCOMPARE(outcome.fromSupplierAccount, fromSupplier);
    // The supplier's balance falls exactly in the rows where the outcome reports the supplier
    // account was used.
    QCOMPARE(this->credit(QString::fromLatin1(GatewaySimulator::kSupplierUser)) < supplierBefore, fromSupplier);
    const QList<SimSendCall> calls = m_sim.sim().sendCalls();
    // Exactly one send call goes to the support number, whichever account pays: the fallback path
    // replaces the call and does not add a second one.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().numbers, QStringList{"09120009990"});
    const QString text =
        QStringLiteral("مبلغ:500000\rکارت:1234\rبنام:\rکاربری:") + user + QStringLiteral("\rشماره:\r30001234567");
    // The carriage returns travel as character references: the gateway sees them unchanged.
    QCOMPARE(calls.first().texts, QStringList{text});
    // Recorded under the operator's account in either case.
    QSqlQuery q = m_db->db().exec(
        QStringLiteral("SELECT FROM_NUM, TO_NUM, SMS_TEXT, USER_ZEREV, RESPONSE_ID FROM t_sms_sendbox"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("30001234567"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("09120009990"));
    QCOMPARE(q.value(2).toString(), text);
    QCOMPARE(q.value(3).toString(), user);
    // The stored response id is the first id the outcome returned, which ties the row to the
    // gateway's message.
    QCOMPARE(q.value(4).toString(), outcome.ids.value(0));
    QVERIFY(!q.next());
}

void TestChargeAndTransfer::failedCallRecordsNothing_data()
{
    QTest::addColumn<bool>("soapFault");
    QTest::addColumn<QString>("expected");
    // The SOAP fault is set on SendBulkSMS, so the send call itself fails with the fault's text.
    QTest::newRow("the gateway fails") << true << "gateway down";
    // Neither account can sign in: the gateway answers with no message id and its own text.
    QTest::newRow("the gateway refuses") << false << "نام کاربری یا رمز عبور اشتباه است";
}

void TestChargeAndTransfer::failedCallRecordsNothing()
{
    QFETCH(bool, soapFault);
    QFETCH(QString, expected);
    Supplier from = supplier();
    if (soapFault) {
        SimFault fault;
        fault.kind = SimFault::Kind::SoapFault;
        fault.target = QStringLiteral("SendBulkSMS");
        fault.text = QStringLiteral("gateway down");
        m_sim.sim().setFault(fault);
    } else {
        // Making the fallback password wrong as well means that both accounts are refused.
        from.fallbackPassword = QStringLiteral("wrong");
    }
    RuntimeSettings settings = RuntimeSettings();
    settings.sms_user = QStringLiteral("bwmhp_0000");
    // In the fault row the operator's credentials are valid, so the error comes from the fault and
    // not from a refusal.
    settings.sms_pass = soapFault ? QStringLiteral("bwmhp_0000#") : QStringLiteral("wrong");
    DataModule data(m_db->db());
    ServiceSoapClient sms;
    try {
        charge::send(sms, data, settings, from, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("x"));
        QFAIL("no error");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
    // Neither failure leaves a row in the send box: a row is written only after a successful send.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM t_sms_sendbox")).toInt(), 0);
    // completenessRefusal gives the refusal when either of its two arguments is empty, and an
    // empty string once both are filled.
    QCOMPARE(charge::completenessRefusal(QStringLiteral("1"), QString()),
             QStringLiteral(".لطفا اطلاعات مورد نظر را به طور کامل وارد نمایید"));
    QCOMPARE(charge::completenessRefusal(QString(), QStringLiteral("1")),
             QStringLiteral(".لطفا اطلاعات مورد نظر را به طور کامل وارد نمایید"));
    QCOMPARE(charge::completenessRefusal(QStringLiteral("1"), QStringLiteral("1")), QString());
}

void TestChargeAndTransfer::clientIsMadeOnDemandFromGateways()
{
    RuntimeSettings settings;
    // Nothing in this test sets settings.sms, so the client has to be made from the gateway
    // endpoints.
    const auto made = zerevClientFor(settings);
    QVERIFY(made);
    QVERIFY(!settings.sms); // not kept: nothing else starts using zerev
    // Nothing in this test sets this account's credit, so 100000 is the balance the simulator
    // starts it with.
    QCOMPARE(made->GetRemainingCredit(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#")), 100000);
    settings.sms = std::make_shared<ServiceSoapClient>();
    // Once settings.sms exists, the same client is returned instead of a new one.
    QCOMPARE(zerevClientFor(settings).get(), settings.sms.get());
}

void TestChargeAndTransfer::transferResults_data()
{
    QTest::addColumn<QStringList>("boxes"); // user1, pass1, user2, pass2, amount
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    // The amount is given in Persian digits and is still read as 250. Result 1 is success, and the
    // target ends at 750 after the 250 arrive.
    QTest::newRow("moved") << QStringList{"bwmhp_0000", "bwmhp_0000#", "shared_user", "shared_pass", "۲۵۰"} << 1
                           << ".عملیات انتقال با موفقیت انجام شد" << 1;
    // The wrong target password makes the gateway answer -1000, which has its own message.
    QTest::newRow("refused") << QStringList{"bwmhp_0000", "bwmhp_0000#", "shared_user", "wrong", "250"} << -1000
                             << ".امکان انتقال برای حساب کاربری شماغیر فعال می باشد" << 1;
    // An empty password box or an empty amount returns 0 without any request. resultMessage has no
    // text for 0, so it gives the number itself.
    QTest::newRow("empty password box") << QStringList{"bwmhp_0000", "", "shared_user", "shared_pass", "250"} << 0
                                        << "0" << 0;
    QTest::newRow("empty amount") << QStringList{"bwmhp_0000", "x", "shared_user", "shared_pass", ""} << 0 << "0" << 0;
}

void TestChargeAndTransfer::transferResults()
{
    QFETCH(QStringList, boxes);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, requests);
    ServiceSoapClient sms;
    const transfer::Input input{
        boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], QStringLiteral("12.5"), QStringLiteral("31.2")};
    QCOMPARE(transfer::run(&sms, input), result);
    QCOMPARE(transfer::resultMessage(result), message);
    // The request count is taken from the simulator's log, so the empty-box rows prove that
    // nothing reached the gateway.
    QCOMPARE(m_sim.log().size(), requests);
    if (requests) {
        // The two prices go into the request exactly as they were typed, 12.5 and 31.2, and are
        // not reformatted.
        QVERIFY(m_sim.last().body.contains("<FarsiSMSPrice>12.5</FarsiSMSPrice>"));
        QVERIFY(m_sim.last().body.contains("<EnglishSMSPrice>31.2</EnglishSMSPrice>"));
    }
    if (result == 1) {
        QCOMPARE(credit(QStringLiteral("shared_user")), 750.0);
    }
    // Any code without a message of its own comes back as its number in text, for example -5 as
    // "-5".
    QCOMPARE(transfer::resultMessage(-5), QStringLiteral("-5"));
}

void TestChargeAndTransfer::conversionErrorsBeforeAnyCall_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("farsi");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("says");
    // 3000000000 is above 2147483647, the largest 32-bit int, so the amount fails to convert even
    // though it is all digits.
    QTest::newRow("amount beyond 32 bits") << "3000000000"
                                           << "11"
                                           << "24"
                                           << ".مبلغ انتقال باید عدد صحیح باشد";
    // The price conversion does not take a comma as the decimal sign, so 11,5 is refused just as
    // letters are.
    QTest::newRow("farsi price") << "100"
                                 << "11,5"
                                 << "24"
                                 << ".قیمت پیام فارسی باید عدد باشد";
    QTest::newRow("english price") << "100"
                                   << "11"
                                   << "ab"
                                   << ".قیمت پیام انگلیسی باید عدد باشد";
}

void TestChargeAndTransfer::conversionErrorsBeforeAnyCall()
{
    QFETCH(QString, amount);
    QFETCH(QString, farsi);
    QFETCH(QString, english);
    QFETCH(QString, says);
    ServiceSoapClient sms;
    try {
        transfer::run(&sms,
                      {QStringLiteral("a"),
                       QStringLiteral("b"),
                       QStringLiteral("c"),
                       QStringLiteral("d"),
                       amount,
                       farsi,
                       english});
        QFAIL("no error");
    } catch (const ConversionError& e) {
        QVERIFY2(e.message().startsWith(says), qPrintable(e.message()));
    }
    // Every conversion error is raised before the first request, so the simulator's log stays
    // empty.
    QVERIFY(m_sim.log().isEmpty());
}

QTEST_GUILESS_MAIN(TestChargeAndTransfer)
#include "TestChargeAndTransfer.moc"
