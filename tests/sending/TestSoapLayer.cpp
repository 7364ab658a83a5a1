// The SOAP layer over real HTTP: exact request bytes and headers, description mode, and every way
// a call can fail.
#include "Error.h"
#include "ProfileServiceSoapClient.h"
#include "ServiceSoapClient.h"
#include "SimFixture.h"
#include "SmsV1SoapClient.h"
#include "SoapElement.h"
#include "SoapRequest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

using namespace venor;

class TestSoapLayer : public QObject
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

    void soapAction_data();
    void soapAction();
    void sendBulkSmsRequestIsExact();
    void soap12CarriesTheActionInTheContentType();
    void sendMessageNamesItsParameters();
    void profileServiceUsesSoap11AndTheDescription();
    void descriptionModeFollowsTheDescribedAddress();
    void descriptionWithoutThePortFails();
    void faultsAreRaisedWithTheirText_data();
    void faultsAreRaisedWithTheirText();
    void refusedConnectionIsAnError();
    void timeOutEndsTheCall();
    void secondCallWhileWaitingIsRefused();
    void xmlSpecialCharactersRoundTrip();
    void carriageReturnTravelsAsAReference();
    void credentialsOfAddressesAreNeverShown_data();
    void credentialsOfAddressesAreNeverShown();
    void deeplyNestedAnswerIsRefused();
    void endlessAnswerIsCutOff();
    void httpsBaseUrlWorks();

private:
    test::SimFixture m_fx;
};

void TestSoapLayer::soapAction_data()
{
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("action");
    QTest::newRow("ends in slash") << "http://tempuri.org/"
                                   << "http://tempuri.org/SendBulkSMS";
    QTest::newRow("no slash") << "http://payamresan.com/v1"
                              << "http://payamresan.com/v1/SendBulkSMS";
    QTest::newRow("urn") << "urn:sms"
                         << "urn:sms/SendBulkSMS";
}

void TestSoapLayer::soapAction()
{
    QFETCH(QString, ns);
    QFETCH(QString, action);
    QCOMPARE(SoapRequest::soapAction(ns, QStringLiteral("SendBulkSMS")), action);
}

void TestSoapLayer::sendBulkSmsRequestIsExact()
{
    ServiceSoapClient client;
    QString error;
    const QStringList ids = client.SendBulkSMS(QStringLiteral("bwmhp_0000"),
                                               QStringLiteral("bwmhp_0000#"),
                                               {QStringLiteral("09121111111"), QStringLiteral("09352222222")},
                                               QStringLiteral("سلام <دنیا> & 1"),
                                               error);
    QCOMPARE(ids.size(), 2);
    const auto request = m_fx.last();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/service.asmx"));
    QCOMPARE(request.header("Content-Type"),
             QByteArray("application/soap+xml; charset=\"utf-8\";action=\"http://tempuri.org/SendBulkSMS\""));
    QVERIFY(request.header("SOAPAction").isEmpty());
    QCOMPARE(QString::fromUtf8(request.body),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                            "<SendBulkSMS xmlns=\"http://tempuri.org/\">"
                            "<UserName>bwmhp_0000</UserName><Password>bwmhp_0000#</Password>"
                            "<MobNum><string>09121111111</string><string>09352222222</string></MobNum>"
                            "<SMS>سلام &lt;دنیا&gt; &amp; 1</SMS><Error></Error>"
                            "</SendBulkSMS></soap12:Body></soap12:Envelope>\n"));
}

void TestSoapLayer::soap12CarriesTheActionInTheContentType()
{
    ServiceSoapClient client;
    QString description = QStringLiteral("in");
    client.UserLogIn(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), description);
    const auto request = m_fx.last();
    QVERIFY(request.header("Content-Type").endsWith(";action=\"http://tempuri.org/UserLogIn\""));
    QVERIFY(request.header("SOAPAction").isEmpty());
    // The in/out parameter travels with its current value.
    QVERIFY(request.body.contains("<Description>in</Description></UserLogIn>"));
}

void TestSoapLayer::sendMessageNamesItsParameters()
{
    SmsV1SoapClient client;
    client.SendMessage(QStringLiteral("bwmhp_0000"),
                       QStringLiteral("bwmhp_0000#"),
                       QStringLiteral("hi"),
                       {QStringLiteral("09121111111")},
                       QStringLiteral("3000"),
                       1,
                       0);
    const auto request = m_fx.last();
    QCOMPARE(request.target, QByteArray("/v1/v1.asmx"));
    QCOMPARE(request.header("Content-Type"),
             QByteArray("application/soap+xml; charset=\"utf-8\";action=\"http://payamresan.com/v1/SendMessage\""));
    QVERIFY2(request.body.contains("<SendMessage xmlns=\"http://payamresan.com/v1\"><Username>bwmhp_0000</Username>"
                                   "<PassWord>bwmhp_0000#</PassWord><MessageBodie>hi</MessageBodie>"
                                   "<RecipientNumbers><string>09121111111</string></RecipientNumbers>"
                                   "<SenderNumber>3000</SenderNumber><Type>1</Type><AllowedDelay>0</AllowedDelay>"
                                   "</SendMessage>"),
             request.body.constData());
}

void TestSoapLayer::profileServiceUsesSoap11AndTheDescription()
{
    ProfileServiceSoapClient client; // description mode by default
    QCOMPARE(client.GetCredit(QStringLiteral("bwmhp_0000#")), 100000.0);
    const auto log = m_fx.log();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].method, QByteArray("GET"));
    QCOMPARE(log[0].target, QByteArray("/Api/ProfileService.asmx?wsdl"));
    QCOMPARE(log[1].method, QByteArray("POST"));
    QCOMPARE(log[1].header("Content-Type"), QByteArray("text/xml; charset=\"utf-8\""));
    QCOMPARE(log[1].header("SOAPAction"), QByteArray("\"http://tempuri.org/GetCredit\""));
    QCOMPARE(QString::fromUtf8(log[1].body),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<GetCredit xmlns=\"http://tempuri.org/\"><signature>bwmhp_0000#</signature></GetCredit>"
                            "</soap:Body></soap:Envelope>\n"));
    // The description is read once per client.
    client.GetCredit(QStringLiteral("bwmhp_0000#"));
    QCOMPARE(m_fx.log().size(), 3);
}

void TestSoapLayer::descriptionModeFollowsTheDescribedAddress()
{
    QUrl described = m_fx.sim().baseUrl();
    described.setPath(QStringLiteral("/described"));
    m_fx.sim().setDescribedBase(described);
    ServiceSoapClient client(GatewayEndpoints::current().serviceSoapEndpoint(), SoapClient::Mode::Description);
    QCOMPARE(client.GetRemainingCredit(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#")), 100000);
    QCOMPARE(client.address().path(), QStringLiteral("/described/service.asmx"));
    QCOMPARE(m_fx.last().target, QByteArray("/described/service.asmx"));
    // The SOAP 1.2 port was chosen, so the action rides in the content type.
    QVERIFY(m_fx.last().header("SOAPAction").isEmpty());
}

void TestSoapLayer::descriptionWithoutThePortFails()
{
    const QByteArray wsdl = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" targetNamespace=\"urn:x\">"
                            "<service name=\"Service\"><port name=\"ServiceSoap\"><address location=\"http://a/b\"/>"
                            "</port></service></definitions>";
    QString ns;
    QCOMPARE(SoapClient::addressFromDescription(wsdl, QStringLiteral("Service"), QStringLiteral("ServiceSoap"), &ns),
             QUrl(QStringLiteral("http://a/b")));
    QCOMPARE(ns, QStringLiteral("urn:x"));
    QVERIFY_THROWS_EXCEPTION(
        Error,
        SoapClient::addressFromDescription(wsdl, QStringLiteral("Service"), QStringLiteral("ServiceSoap12"), &ns));
    QVERIFY_THROWS_EXCEPTION(Error,
                             SoapClient::addressFromDescription(
                                 "<definitions", QStringLiteral("Service"), QStringLiteral("ServiceSoap"), &ns));
}

void TestSoapLayer::faultsAreRaisedWithTheirText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("soap11");
    QTest::addColumn<QString>("expected"); // the whole text, or its start when it ends in "*"
    using K = SimFault::Kind;
    QTest::newRow("SOAP 1.2 fault") << int(K::SoapFault) << false
                                    << ".سرور درگاه پیامک درخواست را انجام نداد\nعملیات ناموفق: حساب قفل است";
    QTest::newRow("SOAP 1.1 fault") << int(K::SoapFault) << true
                                    << ".سرور درگاه پیامک درخواست را انجام نداد\nعملیات ناموفق: حساب قفل است";
    QTest::newRow("HTTP 500 without fault")
        << int(K::Http500) << false << ".سرور درگاه پیامک با خطای HTTP 500 پاسخ داد\nError transferring *";
    QTest::newRow("truncated body") << int(K::TruncatedBody) << false << ".پاسخ سرور خوانا نیست*";
    QTest::newRow("connection dropped") << int(K::DropConnection) << false << "*";
}

void TestSoapLayer::faultsAreRaisedWithTheirText()
{
    QFETCH(int, kind);
    QFETCH(bool, soap11);
    QFETCH(QString, expected);
    SimFault fault;
    fault.kind = SimFault::Kind(kind);
    fault.text = QStringLiteral("عملیات ناموفق: حساب قفل است");
    m_fx.sim().setFault(fault);
    QString message;
    try {
        if (soap11) {
            ProfileServiceSoapClient(GatewayEndpoints::current().profileServiceSoapEndpoint(),
                                     SoapClient::Mode::Endpoint)
                .GetCredit(QStringLiteral("x"));
        } else {
            ServiceSoapClient().GetRemainingCredit(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
        }
        QFAIL("the call succeeded");
    } catch (const Error& e) {
        message = e.message();
    }
    QVERIFY(!message.isEmpty());
    if (expected.endsWith(QLatin1Char('*'))) {
        QVERIFY2(message.startsWith(expected.chopped(1)), qPrintable(message));
    } else {
        QCOMPARE(message, expected);
    }
    // The fault hit one request only: the next call goes through.
    QCOMPARE(ServiceSoapClient().GetRemainingCredit(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#")),
             100000);
}

void TestSoapLayer::refusedConnectionIsAnError()
{
    // A port that was free a moment ago: nobody listens there now.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ServiceSoapClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/service.asmx").arg(port)));
    QVERIFY_THROWS_EXCEPTION(TransportError, client.GetRecSMSCount(QStringLiteral("u"), QStringLiteral("p")));
}

void TestSoapLayer::timeOutEndsTheCall()
{
    SimFault fault;
    fault.kind = SimFault::Kind::Delay;
    fault.delayMs = 3000;
    m_fx.sim().setFault(fault);
    ServiceSoapClient client;
    client.setTimeoutMs(200);
    QElapsedTimer clock;
    clock.start();
    try {
        client.GetRecSMSCount(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
        QFAIL("the call succeeded");
    } catch (const TransportError& e) {
        QCOMPARE(e.code(), QNetworkReply::TimeoutError);
        QCOMPARE(e.message(), HttpCaller::timeoutMessage(200));
    }
    QVERIFY(clock.elapsed() < 2500);
    QVERIFY(!HttpCaller::isBusy());
    QCOMPARE(client.GetRecSMSCount(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#")), 0);
}

void TestSoapLayer::secondCallWhileWaitingIsRefused()
{
    SimFault fault;
    fault.kind = SimFault::Kind::Delay;
    fault.delayMs = 300;
    m_fx.sim().setFault(fault);

    // A timer that ticks while the first call waits: it runs (the loop keeps turning), but the
    // call it tries is refused at once.
    int ticks = 0;
    QStringList refusals;
    bool sawBusy = false;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        sawBusy = sawBusy || HttpCaller::isBusy();
        try {
            ServiceSoapClient().GetRecSMSCount(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
        } catch (const Error& e) {
            refusals.append(e.message());
        }
    });
    timer.start();
    ServiceSoapClient client;
    QCOMPARE(client.GetRecSMSCount(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#")), 0);
    timer.stop();

    QVERIFY(ticks >= 3);
    QVERIFY(sawBusy);
    QCOMPARE(refusals.size(), ticks);
    QCOMPARE(refusals.first(), HttpCaller::busyMessage());
    QCOMPARE(m_fx.log().size(), 1);
}

void TestSoapLayer::xmlSpecialCharactersRoundTrip()
{
    const QString body = QStringLiteral("a<b>&\"c' ی ك 😀");
    m_fx.sim().injectInbound(QStringLiteral("bwmhp_0000"), QStringLiteral("+989121111111"), body);
    const RecSMSType rec = ServiceSoapClient().GetFirstRec(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
    QCOMPARE(rec.Body, body);
    QCOMPARE(rec.From, QStringLiteral("+989121111111"));
}

void TestSoapLayer::carriageReturnTravelsAsAReference()
{
    // A raw CR would reach a conforming reader as a line feed.
    SoapRequest request(QStringLiteral("urn:x"), QStringLiteral("Op"));
    request.addString(QStringLiteral("SMS"), QStringLiteral("a\rb\r\nc\r"));
    const QByteArray xml = request.envelope(SoapVersion::Soap12);
    QVERIFY2(xml.contains("<SMS>a&#13;b&#13;\nc&#13;</SMS>"), xml.constData());
    QCOMPARE(SoapElement::parseDocument(xml).children.first().children.first().childText(QStringLiteral("SMS")),
             QStringLiteral("a\rb\r\nc\r"));
}

void TestSoapLayer::credentialsOfAddressesAreNeverShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("faultText");
    using K = SimFault::Kind;
    QTest::newRow("HTTP 500") << int(K::Http500) << "";
    QTest::newRow("dropped connection") << int(K::DropConnection) << "";
    QTest::newRow("fault naming an address")
        << int(K::SoapFault) << "see http://agent:secret@gw.example/x?signature=KEY123 now";
}

void TestSoapLayer::credentialsOfAddressesAreNeverShown()
{
    QFETCH(int, kind);
    QFETCH(QString, faultText);
    SimFault fault;
    fault.kind = SimFault::Kind(kind);
    fault.text = faultText;
    m_fx.sim().setFault(fault);
    QUrl endpoint = GatewayEndpoints::current().serviceSoapEndpoint();
    endpoint.setUserInfo(QStringLiteral("agent:secret"));
    endpoint.setQuery(QStringLiteral("signature=KEY123"));
    try {
        ServiceSoapClient(endpoint).GetRecSMSCount(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
        QFAIL("the call succeeded");
    } catch (const Error& e) {
        QVERIFY2(!e.message().contains(QStringLiteral("secret")) && !e.message().contains(QStringLiteral("KEY123")),
                 qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(HttpCaller::withoutCredentials(QStringLiteral("at https://u:p@h:80/a?signature=S&x=1, ftp://a@b/c")),
             QStringLiteral("at https://h:80/a ftp://b/c"));
}

void TestSoapLayer::deeplyNestedAnswerIsRefused()
{
    // 350,000 levels: freeing such a tree element by element would overflow the stack.
    const int depth = 350000;
    QByteArray xml;
    xml.reserve(depth * 7 + 10);
    for (int i = 0; i < depth; ++i) {
        xml += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</a>";
    }
    try {
        SoapElement::parseDocument(xml);
        QFAIL("a 350,000-level answer was read");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral(".پاسخ سرور بیش از")), qPrintable(e.message()));
    }
    // Through the client too: the gateway's answer is an error, not a crash.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, this, [&server, &xml] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &xml] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: "
                          + QByteArray::number(xml.size()) + "\r\nConnection: close\r\n\r\n" + xml);
            socket->disconnectFromHost();
        });
    });
    ServiceSoapClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/service.asmx").arg(server.serverPort())));
    QVERIFY_THROWS_EXCEPTION(Error, client.GetRecSMSCount(QStringLiteral("u"), QStringLiteral("p")));
}

void TestSoapLayer::endlessAnswerIsCutOff()
{
    // A server that streams its answer for ever: the call fails once the answer passes the limit,
    // long before the time-out, and the request went out once.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int requests = 0;
    QTimer pump;
    QList<QPointer<QTcpSocket>> sockets;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &requests, &sockets] {
            if (socket->readAll().startsWith("POST")) {
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n\r\n<a>");
                sockets.append(socket);
            }
        });
    });
    const QByteArray chunk(64 * 1024, 'x');
    connect(&pump, &QTimer::timeout, this, [&] {
        for (const auto& s : sockets) {
            if (s && s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 1024 * 1024) {
                s->write(chunk);
            }
        }
    });
    pump.start(1);
    const qint64 limit = HttpCaller::maxAnswerBytes();
    HttpCaller::setMaxAnswerBytes(2 * 1024 * 1024);
    ServiceSoapClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/service.asmx").arg(server.serverPort())));
    client.setTimeoutMs(20000);
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        client.GetRecSMSCount(QStringLiteral("u"), QStringLiteral("p"));
    } catch (const TransportError& e) {
        message = e.message();
    }
    HttpCaller::setMaxAnswerBytes(limit);
    pump.stop();
    QCOMPARE(message, HttpCaller::tooLongMessage(2 * 1024 * 1024));
    QVERIFY(clock.elapsed() < 15000);
    QCOMPARE(requests, 1);
    QVERIFY(!HttpCaller::isBusy());
}

void TestSoapLayer::httpsBaseUrlWorks()
{
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend");
    }
    QFile certificate(QFINDTESTDATA("fixtures/localhost-cert.pem"));
    QFile key(QFINDTESTDATA("fixtures/localhost-key.pem"));
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    const QByteArray certificatePem = certificate.readAll();
    GatewaySimulator tls;
    QVERIFY(tls.startTls(0, certificatePem, key.readAll()) != 0);
    const QUrl endpoint = GatewayEndpoints::allAt(tls.baseUrl()).serviceSoapEndpoint();
    QCOMPARE(endpoint.scheme(), QStringLiteral("https"));

    // A certificate nobody vouches for is refused, not ignored.
    QString description;
    QVERIFY_THROWS_EXCEPTION(TransportError,
                             ServiceSoapClient(endpoint).UserLogIn(
                                 QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), description));
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(QSslCertificate::fromData(certificatePem));
    QSslConfiguration::setDefaultConfiguration(trusting);
    int result = 0;
    try {
        result = ServiceSoapClient(endpoint).UserLogIn(
            QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), description);
    } catch (const Error& e) {
        QSslConfiguration::setDefaultConfiguration(original);
        QFAIL(qPrintable(e.message()));
    }
    QSslConfiguration::setDefaultConfiguration(original);
    QCOMPARE(result, 1);
    QCOMPARE(tls.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestSoapLayer)
#include "TestSoapLayer.moc"
