// A gateway request is sent once. A server that reads a request and closes the connection
// without answering receives it exactly once, and the call ends in an error (Qt's network layer
// would otherwise send the POST again on a new connection: a second SMS, a second charge).
#include "Error.h"
#include "GatewayEndpoints.h"
#include "HttpCaller.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace venor;

namespace
{
    // Reads whole requests and hangs up on each without a word.
    class HangingUpServer : public QTcpServer
    {
    public:
        // Complete requests received across all connections. Each test reads it after settle.
        int requests = 0;

        HangingUpServer()
        {
            // Listens on any free loopback port. The result of listen is not checked here; init
            // checks isListening instead.
            listen(QHostAddress::LocalHost, 0);
            connect(this, &QTcpServer::newConnection, this, [this] {
                // Takes every pending connection. Each socket gets its own buffer, shared with its
                // readyRead handler, so partial reads pile up per connection.
                while (QTcpSocket* socket = nextPendingConnection()) {
                    auto buffer = std::make_shared<QByteArray>();
                    // The socket deletes itself once the disconnect completes.
                    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                        buffer->append(socket->readAll());
                        // Nothing is counted until the blank line that ends the headers has
                        // arrived.
                        const qsizetype end = buffer->indexOf("\r\n\r\n");
                        if (end < 0) {
                            return;
                        }
                        qsizetype length = 0;
                        // Looks for Content-Length case-insensitively; 15 is the length of
                        // "content-length:". When the header is missing, length stays 0 and the
                        // body counts as empty.
                        for (const QByteArray& line : buffer->left(end).split('\n')) {
                            if (line.toLower().startsWith("content-length:")) {
                                length = line.mid(15).trimmed().toLongLong();
                            }
                        }
                        // Counts a request only when headers and body are all in. end + 4 skips
                        // the CRLFCRLF, so headers ending at byte 120 with Content-Length 3 need
                        // 127 bytes. It then closes without sending any response, which is exactly
                        // the case where the network layer could resend.
                        if (buffer->size() >= end + 4 + length) {
                            ++requests;
                            buffer->clear();
                            socket->disconnectFromHost();
                        }
                    });
                }
            });
        }
        QUrl base() const
        {
            return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()));
        }
    };
} // namespace

class TestNoRepeatedRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void postIsSentOnce();
    void sendBulkSmsIsSentOnce();
    void atlasSoftFormIsSentOnce();
    void parsGreenUrlIsSentOnceAndHidesThePassword();

private:
    void settle()
    {
        // qWait keeps the event loop running, so the server's slots can still accept and count a
        // second request during the wait.
        QTest::qWait(300);
    } // a repeated request would arrive meanwhile
    // Recreated in init for every test, so requests starts at 0 each time.
    std::unique_ptr<HangingUpServer> m_server;
};

void TestNoRepeatedRequest::init()
{
    m_server = std::make_unique<HangingUpServer>();
    QVERIFY(m_server->isListening());
    // Points every gateway endpoint at the hanging server, so whichever address an adapter uses,
    // it lands there.
    GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(m_server->base()));
    // Settings are reset first, so the user and password below are the only values carried into
    // the test.
    RuntimeSettings::reset();
    RuntimeSettings::instance().sms_user = QStringLiteral("bwmhp_0000");
    RuntimeSettings::instance().sms_pass = QStringLiteral("secret#pass");
}

void TestNoRepeatedRequest::cleanup()
{
    m_server.reset();
    // Empty endpoints and reset settings leave no address of the deleted server behind for the
    // next test.
    GatewayEndpoints::setCurrent(GatewayEndpoints{});
    RuntimeSettings::reset();
}

void TestNoRepeatedRequest::postIsSentOnce()
{
    HttpCaller http(5000);
    try {
        // A form POST that gets no answer must throw TransportError instead of returning a reply.
        http.post(m_server->base(), "a=1", {{"Content-Type", "application/x-www-form-urlencoded"}});
        QFAIL("a call without an answer succeeded");
    } catch (const TransportError& e) {
        QVERIFY(e.message().startsWith(u'.')); // Persian first, the network layer's text after it
        // The two parts of the message are joined by a newline.
        QVERIFY(e.message().contains(u'\n'));
    }
    settle();
    // Exactly one request arrived even though the connection was dropped.
    QCOMPARE(m_server->requests, 1);
}

void TestNoRepeatedRequest::sendBulkSmsIsSentOnce()
{
    QString error;
    // The SOAP bulk send must also fail with Error, and reach the server once.
    QVERIFY_THROWS_EXCEPTION(
        Error,
        ServiceSoapClient().SendBulkSMS(
            QStringLiteral("u"), QStringLiteral("p"), {QStringLiteral("09121111112")}, QStringLiteral("t"), error));
    settle();
    QCOMPARE(m_server->requests, 1);
}

void TestNoRepeatedRequest::atlasSoftFormIsSentOnce()
{
    try {
        // Two numbers, each with its own text; the adapter posts one form per number, in order.
        ProviderAdapters::SendSms_AtlasSoft(RuntimeSettings::instance().account(),
                                            {QStringLiteral("t"), QStringLiteral("t")},
                                            {QStringLiteral("09121111112"), QStringLiteral("09121111113")},
                                            {});
        QFAIL("a call without an answer succeeded");
    } catch (const PartialSendError& e) {
        // The error carries the ids gathered before the failure; here the first number already
        // failed, so there are none.
        QVERIFY(e.ids().isEmpty());
    }
    settle();
    QCOMPARE(m_server->requests, 1); // the first number failed and ended the list
}

void TestNoRepeatedRequest::parsGreenUrlIsSentOnceAndHidesThePassword()
{
    // No exception is expected here: the failure of the single number comes back inside the
    // result, as one id slot and one notice.
    const AdapterResult result = ProviderAdapters::SendSms_ParsGreen(
        RuntimeSettings::instance().account(), QStringLiteral("t"), {QStringLiteral("09121111112")});
    settle();
    QCOMPARE(m_server->requests, 1);
    QCOMPARE(result.ids.size(), 1);
    QCOMPARE(result.notices.size(), 1);
    // Neither the id slot nor the notice may contain any part of the password set in init.
    for (const QString& text : {result.ids[0], result.notices[0]}) {
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestNoRepeatedRequest)
#include "TestNoRepeatedRequest.moc"
