// The simulator's own controls over HTTP, and the program as the demo and benchmarks start it.
#include "Error.h"
#include "ServiceSoapClient.h"
#include "SimFixture.h"
#include "SoapClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace venor;

// Each test gets a running simulator from the fixture. The tests drive its /sim control paths and
// its SOAP service over HTTP, and also start the built simulator program as a separate process to
// check its command line.
class TestGatewaySimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The simulator starts here and stops in cleanup, so every test function gets its own run with
    // its own log, accounts and faults.
    void init()
    {
        m_fx.start();
    }
    void cleanup()
    {
        m_fx.stop();
    }

    void controlEndpoints();
    void wrongSoapActionIsAFault();
    void programListensAndWritesItsConfig();
    void programRefusesBadInputAndExplainsItself_data();
    void programRefusesBadInputAndExplainsItself();

private:
    // Sends a GET when the method is "GET" and a form-encoded POST for any other method. It
    // returns the reply body and throws Error with the reply's error text when the reply is not
    // ok, so a refused control call surfaces as an exception the test can expect or let fail.
    QByteArray control(const QByteArray& method, const QByteArray& path, const QByteArray& form = {});

    test::SimFixture m_fx;
};

QByteArray TestGatewaySimulator::control(const QByteArray& method, const QByteArray& path, const QByteArray& form)
{
    HttpCaller http(5000);
    QUrl url = m_fx.sim().baseUrl();
    // Only the path is replaced, so scheme, host and port stay those of the running simulator.
    url.setPath(QString::fromLatin1(path));
    const HttpReply reply =
        method == "GET" ? http.get(url) : http.post(url, form, {{"Content-Type", "application/x-www-form-urlencoded"}});
    if (!reply.ok()) {
        throw Error(reply.errorText);
    }
    return reply.body;
}

void TestGatewaySimulator::controlEndpoints()
{
    // Adds one inbound message for the demo user and answers with its id as text. The
    // percent-encoded UTF-8 body must come back decoded, as compared below.
    const QByteArray id = control("POST", "/sim/inbound", "user=bwmhp_0000&from=09121111112&body=%D8%A8%D9%84%D9%87");
    ServiceSoapClient client;
    // Reading the first received message through the SOAP service shows that the control call
    // filled the same store the service answers from.
    const RecSMSType rec = client.GetFirstRec(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
    QCOMPARE(QByteArray::number(rec.ID), id);
    QCOMPARE(rec.Body, QStringLiteral("بله"));
    // The bulk call answers with the first and last new ids joined by a space. After a single
    // message with id 7, count 3 gives "8 10", so new ids follow on from the last one without
    // gaps.
    const QByteArray range = control("POST", "/sim/inbound/bulk", "user=bwmhp_0000&count=3&from=0935&body=b");
    QCOMPARE(range, QByteArray::number(id.toInt() + 1) + ' ' + QByteArray::number(id.toInt() + 3));
    // A count of 0 is refused with an error reply, which control turns into Error.
    QVERIFY_THROWS_EXCEPTION(Error, control("POST", "/sim/inbound/bulk", "user=bwmhp_0000&count=0"));

    // Arms a SOAP fault on the GetRecSMSCount target, so that call ends in a fault carrying the
    // text "locked".
    control("POST", "/sim/fault", "kind=soapfault&target=GetRecSMSCount&text=locked");
    try {
        client.GetRecSMSCount(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"));
        QFAIL("no fault");
    } catch (const Error& e) {
        // The client's message must be exactly what faultMessage builds from the fault text, so
        // callers can match on it.
        QCOMPARE(e.message(), SoapClient::faultMessage(QStringLiteral("locked")));
    }
    // An unknown fault kind is refused rather than ignored.
    QVERIFY_THROWS_EXCEPTION(Error, control("POST", "/sim/fault", "kind=nonsense"));

    // The log holds the gateway requests, not the control requests.
    const QJsonArray log = QJsonDocument::fromJson(control("GET", "/sim/log")).array();
    // Exactly two entries: the GetFirstRec request and the faulted GetRecSMSCount request. None of
    // the control calls, nor this GET, are counted.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].toObject()[QStringLiteral("target")].toString(), QStringLiteral("/service.asmx"));
    QVERIFY(log[1].toObject()[QStringLiteral("body")].toString().contains(QStringLiteral("<GetRecSMSCount ")));
    // Clearing over HTTP must empty the same log the fixture reads directly.
    control("POST", "/sim/log/clear");
    QVERIFY(m_fx.log().isEmpty());
}

void TestGatewaySimulator::wrongSoapActionIsAFault()
{
    HttpCaller http(5000);
    // Builds a valid SOAP 1.2 request for GetRecSMSCount. The first header's value then has its
    // action renamed, so header and envelope body disagree.
    SoapRequest request(ServiceSoapClient::kNamespace, QStringLiteral("GetRecSMSCount"));
    request.addString(QStringLiteral("UserName"), QStringLiteral("bwmhp_0000"));
    HttpHeaders headers = request.headers(SoapVersion::Soap12);
    headers[0].second.replace("GetRecSMSCount", "GetRemainingCredit");
    const HttpReply reply =
        http.post(GatewayEndpoints::current().serviceSoapEndpoint(), request.envelope(SoapVersion::Soap12), headers);
    // A mismatched action must give HTTP 500 with a SOAP fault whose text begins with the
    // not-recognized phrase, and not a normal answer to either operation.
    QCOMPARE(reply.status, 500);
    QVERIFY(SoapClient::faultText(reply.body).startsWith(QStringLiteral("Server did not recognize")));
}

void TestGatewaySimulator::programListensAndWritesItsConfig()
{
    QTemporaryDir dir;
    QProcess sim;
    // Port 0 leaves the choice of port to the program, which reports the real one on its first
    // output line. --write-config makes it write its endpoints into the temporary directory, which
    // QTemporaryDir removes when the test ends.
    sim.start(QStringLiteral(VENOR_GATEWAY_SIM),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--write-config"), dir.path()});
    QVERIFY(sim.waitForStarted());
    // Waits up to 10 seconds for output; the first line read must be the listening line.
    QVERIFY(sim.waitForReadyRead(10000));
    const QString line = QString::fromUtf8(sim.readLine()).trimmed();
    // The line must name the loopback address and a numeric port, and that captured port is
    // compared with the written config below.
    const auto match = QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));

    const GatewayEndpoints endpoints = GatewayEndpoints::read(dir.path());
    QCOMPARE(endpoints.serviceSoap.port(), match.captured(1).toInt());
    // Both endpoint entries in the written config name the same address, the one program.
    QCOMPARE(endpoints.atlasSoft, endpoints.serviceSoap);
    QString description;
    // A demo login through the endpoint read from the config must return 1, showing the config
    // points at the live program.
    QCOMPARE(ServiceSoapClient(endpoints.serviceSoapEndpoint())
                 .UserLogIn(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), description),
             1);
    // The program keeps serving until killed, and waitForFinished reaps it so it does not outlive
    // the test.
    sim.kill();
    sim.waitForFinished();
}

void TestGatewaySimulator::programRefusesBadInputAndExplainsItself_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // Malformed command lines must exit with code 2 and help with code 0, so scripts that start
    // the program can tell the two apart.
    QTest::newRow("bad port") << QStringList{"--port", "x"} << 2;
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2;
    QTest::newRow("stray word") << QStringList{"extra"} << 2;
    QTest::newRow("help") << QStringList{"--help"} << 0;
}

void TestGatewaySimulator::programRefusesBadInputAndExplainsItself()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QProcess sim;
    sim.start(QStringLiteral(VENOR_GATEWAY_SIM), args);
    // Each of these must end by itself within 10 seconds instead of starting to listen.
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), code);
    if (code == 0) {
        const QString help = QString::fromUtf8(sim.readAllStandardOutput());
        // The help text must name the demo credentials, the named accounts and the control paths,
        // so it stays a usable guide to the simulator.
        for (const char* word :
             {"bwmhp_0000#", "expired_user", "dazovoviruz", "/sim/fault", "/sim/inbound/bulk", "/sim/credit"}) {
            QVERIFY2(help.contains(QLatin1String(word)), word);
        }
    }
}

QTEST_GUILESS_MAIN(TestGatewaySimulator)
#include "TestGatewaySimulator.moc"
