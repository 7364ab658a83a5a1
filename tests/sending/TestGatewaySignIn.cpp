// The sign-in of start-up by ProviderKey, its messages, and where the gateways are configured.
#include "Error.h"
#include "GatewaySignIn.h"
#include "Platform.h"
#include "ServiceSoapClient.h"
#include "SimFixture.h"
#include "SmsV1SoapClient.h"
#include "SoapClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace venor;

namespace
{
    class FakePlatform : public Platform
    {
    public:
        bool connected = true;
        bool isInternetConnected() override
        {
            return connected;
        }
        QString computerName() override
        {
            return QStringLiteral("TEST-PC");
        }
        void loadKeyboardLayout(KeyboardLayout) override
        {
        }
        int startProcessAndWait(const QString&, const QStringList&) override
        {
            return 0;
        }
    };
} // namespace

class TestGatewaySignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fx.start();
        // Reset here, so a test that cut the connection does not affect the next one.
        m_platform.connected = true;
        Platform::setInstance(&m_platform);
    }
    void cleanup()
    {
        // Uninstalled first, so Platform no longer points at the fake once the test function has
        // ended.
        Platform::setInstance(nullptr);
        m_fx.stop();
    }

    void signInByProviderKey_data();
    void signInByProviderKey();
    void zerevFillsTheAccountFacts();
    void zerevAsksForFactsEvenAfterAFailedSignIn();
    void noInternetSkipsTheSignIn();
    void serviceFailureShowsItsText();
    void endpointsFile_data();
    void endpointsFile();
    void endpointsRoundTrip();
    void httpsBaseUrlKeepsItsScheme();

private:
    test::SimFixture m_fx;
    FakePlatform m_platform;
};

void TestGatewaySignIn::signInByProviderKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("userSts");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("requests");
    using B = SignInOutcome::Box;
    const QString pass = QStringLiteral("bwmhp_0000#");
    QTest::newRow("zerev") << "zerev" << pass << 1 << int(B::None) << ""
                           << "30001234567" << 2;
    QTest::newRow("zerev, wrong password")
        << "zerev"
        << "bad" << -4000 << int(B::Information) << GatewaySignIn::kWrongUserOrPassword << "" << 2;
    // payamresan and ParsGreen get their line number without any request. AtlasSoft and Ghasedak
    // leave it empty.
    QTest::newRow("payamresan") << "payamresan" << pass << 1 << int(B::None) << ""
                                << "30005088001234" << 0;
    QTest::newRow("ParsGreen") << "ParsGreen" << pass << 1 << int(B::None) << ""
                               << "1000" << 0;
    QTest::newRow("AtlasSoft") << "AtlasSoft" << pass << 1 << int(B::None) << ""
                               << "" << 0;
    QTest::newRow("Ghasedak") << "Ghasedak" << pass << 1 << int(B::None) << ""
                              << "" << 0;
    QTest::newRow("parsgreen: other letter case") << "parsgreen" << pass << 0 << int(B::None) << ""
                                                  << "" << 0;
    QTest::newRow("Zerev: other letter case") << "Zerev" << pass << 0 << int(B::None) << ""
                                              << "" << 0;
    QTest::newRow("unknown key") << "ParsGreen_old" << pass << 0 << int(B::None) << ""
                                 << "" << 0;
}

void TestGatewaySignIn::signInByProviderKey()
{
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(int, userSts);
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(int, requests);
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = key;
    s.sms_pass = password;
    // run never produces 7, so every row proves that run wrote user_sts itself.
    s.user_sts = 7;
    const SignInOutcome outcome = GatewaySignIn::run(s);
    QCOMPARE(s.user_sts, userSts);
    QCOMPARE(int(outcome.box), box);
    QCOMPARE(outcome.text, text);
    // The credit check runs exactly when the sign-in answered 1.
    QCOMPARE(outcome.runCreditCheck, userSts == 1);
    QCOMPARE(s.InternetLineNumber, line);
    // Only the zerev key creates the client in s.sms, and only payamresan creates the one in
    // s.smsV1.
    QCOMPARE(bool(s.sms), key == QLatin1String("zerev"));
    QCOMPARE(bool(s.smsV1), key == QLatin1String("payamresan"));
    QCOMPARE(m_fx.log().size(), requests);
}

void TestGatewaySignIn::zerevFillsTheAccountFacts()
{
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_user = QStringLiteral("shared_user");
    s.sms_pass = QStringLiteral("shared_pass");
    // shared_user signs in with 1, so runCreditCheck is set and the nine GetUserInfo values are
    // copied into the settings.
    QVERIFY(GatewaySignIn::run(s).runCreditCheck);
    QCOMPARE(s.InternetLineNumber, QStringLiteral("1000"));
    QVERIFY(!s.LastConnect.isEmpty());
    QCOMPARE(s.RegisterDate, QStringLiteral("1401/01/15"));
    QCOMPARE(s.AppChargeDate, QStringLiteral("1404/01/15"));
    QVERIFY(s.Shared.startsWith(QStringLiteral("اشتراکی")));
    QCOMPARE(s.FarsiSMSPrice, QStringLiteral("125"));
    QCOMPARE(s.EnglishSMSPrice, QStringLiteral("290"));
    QCOMPARE(s.SendedSMSCount, QStringLiteral("0"));
    QCOMPARE(s.RecivedSMSCount, QStringLiteral("0"));
    // The client created here is the one later Parts use.
    QCOMPARE(s.sms->GetRemainingCredit(s.sms_user, s.sms_pass), 500);
}

void TestGatewaySignIn::zerevAsksForFactsEvenAfterAFailedSignIn()
{
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_user = QStringLiteral("expired_user");
    s.sms_pass = QStringLiteral("expired_pass");
    const SignInOutcome outcome = GatewaySignIn::run(s);
    // The expired account fails sign-in with -5000, yet run still makes the second request. That
    // is why AppChargeDate below comes back from GetUserInfo.
    QCOMPARE(s.user_sts, -5000);
    QCOMPARE(int(outcome.box), int(SignInOutcome::Box::Information));
    QCOMPARE(outcome.text, QStringLiteral(".شارژ سالیانه حساب کاربری پایان یافته است"));
    QVERIFY(!outcome.runCreditCheck);
    const auto log = m_fx.log();
    QCOMPARE(log.size(), 2);
    QVERIFY(log[1].body.contains("<GetUserInfo "));
    QCOMPARE(s.AppChargeDate, QStringLiteral("1400/01/15"));
}

void TestGatewaySignIn::noInternetSkipsTheSignIn()
{
    // Without a connection, run sends nothing, resets the preset user_sts of 1 to 0 and creates no
    // client.
    m_platform.connected = false;
    RuntimeSettings& s = RuntimeSettings::instance();
    s.user_sts = 1;
    const SignInOutcome outcome = GatewaySignIn::run(s);
    QCOMPARE(int(outcome.box), int(SignInOutcome::Box::Warning));
    QCOMPARE(outcome.text, QStringLiteral(".خطا در برقراری ارتباط با سرور،لطفاوصل بودن اینترنت خود رابررسی نمایید"));
    QVERIFY(!outcome.runCreditCheck);
    QCOMPARE(s.user_sts, 0);
    QVERIFY(!s.sms);
    QVERIFY(m_fx.log().isEmpty());
}

void TestGatewaySignIn::serviceFailureShowsItsText()
{
    SimFault fault;
    // The SOAP fault hits only GetUserInfo, so UserLogIn has already succeeded by then.
    fault.kind = SimFault::Kind::SoapFault;
    fault.target = QStringLiteral("GetUserInfo");
    fault.text = QStringLiteral("Server was unable to process request. ---> timeout");
    m_fx.sim().setFault(fault);
    RuntimeSettings& s = RuntimeSettings::instance();
    const SignInOutcome outcome = GatewaySignIn::run(s);
    QCOMPARE(int(outcome.box), int(SignInOutcome::Box::Error));
    // Persian first, then the service's own (English) text.
    QCOMPARE(outcome.text, SoapClient::faultMessage(fault.text));
    QVERIFY(outcome.text.at(0) == u'.' && outcome.text.at(1).script() == QChar::Script_Arabic);
    QVERIFY(!outcome.runCreditCheck); // the rest of start-up is skipped
    QCOMPARE(s.user_sts, 1); // the sign-in itself had answered
}

void TestGatewaySignIn::endpointsFile_data()
{
    QTest::addColumn<QByteArray>("ini"); // "<folder>": Gateways.ini is a folder, which cannot be read
    QTest::addColumn<QString>("serviceEndpoint");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("mentions"); // in the error text
    QTest::addColumn<QString>("hidden"); // never in it
    // With no file, read gives the placeholder addresses and a 60-second time-out.
    QTest::newRow("no file: placeholders")
        << QByteArray() << "http://sms.zerev.invalid/service.asmx" << 60 << false << ""
        << "";
    // A trailing slash in the base keeps it as a folder: service.asmx goes after gw/ without a
    // doubled slash.
    QTest::newRow("port and prefix") << QByteArray(
        "[Gateways]\nServiceSoap=http://127.0.0.1:8080/gw/\nTimeoutSeconds=5\n")
                                     << "http://127.0.0.1:8080/gw/service.asmx" << 5 << false << ""
                                     << "";
    // With no trailing slash, /service.asmx is added after the host.
    QTest::newRow("https") << QByteArray("[Gateways]\nServiceSoap=https://sms.example.com\n")
                           << "https://sms.example.com/service.asmx" << 60 << false << ""
                           << "";
    // 3600 is the largest time-out accepted; 3601 is refused further down.
    QTest::newRow("an hour") << QByteArray("[Gateways]\nTimeoutSeconds=3600\n")
                             << "http://sms.zerev.invalid/service.asmx" << 3600 << false << ""
                             << "";
    // Both a non-http scheme and a value with no host fail, and the error names the key.
    QTest::newRow("not http") << QByteArray("[Gateways]\nServiceSoap=ftp://x\n") << "" << 0 << true << "ServiceSoap"
                              << "";
    QTest::newRow("no host") << QByteArray("[Gateways]\nServiceSoap=nonsense\n") << "" << 0 << true << "ServiceSoap"
                             << "";
    // The error must name the key but quote neither the user-info part nor the query value of the
    // rejected address.
    QTest::newRow("credentials of a bad address stay hidden")
        << QByteArray("[Gateways]\nParsGreen=ftp://agent:secret@x/UrlService?signature=KEY123\n") << "" << 0 << true
        << "ParsGreen"
        << "secret|KEY123";
    QTest::newRow("bad time-out") << QByteArray("[Gateways]\nTimeoutSeconds=0\n") << "" << 0 << true << "TimeoutSeconds"
                                  << "";
    // Counted in milliseconds in an int: 4294968 s wrapped to 0.9 s, larger values to hours.
    QTest::newRow("time-out wrapping the milliseconds")
        << QByteArray("[Gateways]\nTimeoutSeconds=4294968\n") << "" << 0 << true << "TimeoutSeconds"
        << "";
    QTest::newRow("time-out over an hour")
        << QByteArray("[Gateways]\nTimeoutSeconds=3601\n") << "" << 0 << true << "Gateways.ini"
        << "";
    // Keys outside a [Gateways] section are an error, not silently ignored.
    QTest::newRow("no section") << QByteArray("ServiceSoap=http://127.0.0.1:8080\n") << "" << 0 << true << "[Gateways]"
                                << "";
    QTest::newRow("unreadable") << QByteArray("<folder>") << "" << 0 << true << "Gateways.ini"
                                << "";
}

void TestGatewaySignIn::endpointsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, serviceEndpoint);
    QFETCH(int, timeout);
    QFETCH(bool, throws);
    QTemporaryDir dir;
    // The "<folder>" marker creates a directory named Gateways.ini, so reading it as a file fails.
    if (ini == "<folder>") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Gateways.ini")));
    } else if (!ini.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("Gateways.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    if (throws) {
        // These two columns are fetched only here, because only the error rows need them.
        QFETCH(QString, mentions);
        QFETCH(QString, hidden);
        try {
            GatewayEndpoints::read(dir.path());
            QFAIL("read without an error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
            // hidden lists forbidden words separated by |; an empty entry checks nothing.
            for (const QString& word : hidden.split(u'|', Qt::SkipEmptyParts)) {
                QVERIFY2(!e.message().contains(word), qPrintable(e.message()));
            }
        }
        return;
    }
    const GatewayEndpoints endpoints = GatewayEndpoints::read(dir.path());
    QCOMPARE(endpoints.serviceSoapEndpoint().toString(), serviceEndpoint);
    QCOMPARE(endpoints.timeoutSeconds, timeout);
}

void TestGatewaySignIn::endpointsRoundTrip()
{
    QTemporaryDir dir;
    // allAt derives every endpoint from the single base URL.
    GatewayEndpoints written = GatewayEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:4321")));
    written.timeoutSeconds = 7;
    written.write(dir.path());
    // After write and load, both the loaded object and the process-wide current() reflect the
    // file.
    const GatewayEndpoints loaded = GatewayEndpoints::load(dir.path());
    // atlasSoftUrl(true) gives sms2.aspx and atlasSoftUrl(false) gives sms1.aspx.
    QCOMPARE(GatewayEndpoints::current().atlasSoftUrl(true).toString(),
             QStringLiteral("http://127.0.0.1:4321/sms2.aspx"));
    QCOMPARE(loaded.atlasSoftUrl(false).toString(), QStringLiteral("http://127.0.0.1:4321/sms1.aspx"));
    QCOMPARE(loaded.parsGreenUrl().toString(), QStringLiteral("http://127.0.0.1:4321/UrlService/sendSMS.ashx"));
    QCOMPARE(loaded.smsV1SoapEndpoint().toString(), QStringLiteral("http://127.0.0.1:4321/v1/v1.asmx"));
    QCOMPARE(loaded.profileServiceSoapEndpoint().toString(),
             QStringLiteral("http://127.0.0.1:4321/Api/ProfileService.asmx"));
    // The 7-second time-out becomes 7000 ms, both for new HTTP callers and for a freshly made SOAP
    // client.
    QCOMPARE(HttpCaller::defaultTimeoutMs(), 7000);
    QCOMPARE(ServiceSoapClient().timeoutMs(), 7000);
}

void TestGatewaySignIn::httpsBaseUrlKeepsItsScheme()
{
    GatewayEndpoints endpoints = GatewayEndpoints::allAt(QUrl(QStringLiteral("https://gw.example.com:8443/base")));
    // Once set current, new clients take their endpoints from it. The https scheme, port 8443 and
    // the /base path all survive into each endpoint.
    GatewayEndpoints::setCurrent(endpoints);
    QCOMPARE(ServiceSoapClient().endpoint().toString(),
             QStringLiteral("https://gw.example.com:8443/base/service.asmx"));
    QCOMPARE(SmsV1SoapClient().endpoint().toString(), QStringLiteral("https://gw.example.com:8443/base/v1/v1.asmx"));
}

QTEST_GUILESS_MAIN(TestGatewaySignIn)
#include "TestGatewaySignIn.moc"
