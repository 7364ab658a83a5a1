// Gateway throughput against the simulator, each figure beside a raw baseline measured in the
// same run on the same simulator: the same request bytes posted by a plain network loop that
// builds and reads no XML and no forms. The ratio is the client's time over the raw time.
//
//   venor-gateway-bench [--batches N] [--posts M]
#include "BenchSupport.h"
#include "FormBody.h"
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace venor;

namespace
{
    // The simulator thread is created with this pair and RuntimeSettings is given the same pair,
    // so the client and adapter calls pass the simulator's login check; kPass also fills the from
    // field of the raw AtlasSoft bodies.
    const QString kUser = QStringLiteral("bench_user");
    const QString kPass = QStringLiteral("bench_pass");

    // Builds mobile numbers as 0912 followed by offset+i padded to seven digits; for example
    // numbers(2, 80) gives 09120000080 and 09120000081, so different offsets give lists that share
    // no number.
    QStringList numbers(int count, int offset)
    {
        QStringList list;
        for (int i = 0; i < count; ++i) {
            list.append(QStringLiteral("0912%1").arg(offset + i, 7, 10, QLatin1Char('0')));
        }
        return list;
    }

    // Prints each rate as count over seconds and the ratio as client time over raw time; for
    // example 200 batches in 2.0 s by the client and 1.6 s raw print 100.0 and 125.0 batches/s and
    // a ratio of 1.25, so values above 1 mean the client is slower.
    void report(const char* what, const char* unit, int count, double client, double raw)
    {
        std::printf("%-34s client %9.1f %s/s   raw %9.1f %s/s   client/raw time %.2f\n",
                    what,
                    count / client,
                    unit,
                    count / raw,
                    unit,
                    client / raw);
    }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption batchesOption(QStringLiteral("batches"),
                                           QStringLiteral("SendBulkSMS batches of 80."),
                                           QStringLiteral("N"),
                                           QStringLiteral("200"));
    const QCommandLineOption postsOption(
        QStringLiteral("posts"), QStringLiteral("AtlasSoft posts."), QStringLiteral("M"), QStringLiteral("1000"));
    parser.addOption(batchesOption);
    parser.addOption(postsOption);
    parser.process(app);
    // toInt returns 0 for a missing or non-numeric value, and qMax lifts that, and any negative
    // count, to 1, so every phase has at least one request to time and divide by.
    const int batches = qMax(1, parser.value(batchesOption).toInt());
    const int posts = qMax(1, parser.value(postsOption).toInt());

    // The simulator answers from its own thread, as a separate server would.
    bench::SimulatorThread sim(kUser, kPass, [](GatewaySimulator& s) { s.setStatusStepMs(0); });
    // A port of 0 is how the simulator thread reports that it could not listen.
    const quint16 port = sim.port();
    if (port == 0) {
        std::fprintf(stderr, "the simulator could not listen\n");
        return 1;
    }
    // Clears the simulator's request log on the simulator's own thread; it is called around every
    // timed phase so each one starts with an empty log.
    auto clearLog = [&sim] { sim.run([](GatewaySimulator& s) { s.clearRequests(); }); };

    // Every endpoint points at the local simulator, and both the client and the raw loop read
    // GatewayEndpoints::current(), so both measurements reach the same server.
    GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    RuntimeSettings::instance().sms_user = kUser;
    RuntimeSettings::instance().sms_pass = kPass;
    const QString text = QStringLiteral("بیمه گذار گرامی، قسط بیمه نامه شما سررسید شده است. لطفا پرداخت نمایید.");

    std::printf("gateway benchmark on http://127.0.0.1:%u (%d batches of 80, %d AtlasSoft posts)\n",
                unsigned(port),
                batches,
                posts);

    // SendBulkSMS in batches of 80.
    {
        ServiceSoapClient client;
        QString error;
        client.SendBulkSMS(kUser, kPass, numbers(80, 0), text, error); // warm-up: connection, first parse
        QList<QByteArray> bodies;
        QList<QStringList> batchNumbers;
        // Each batch gets its own numbers at offset b*80, and the raw SOAP 1.2 envelopes are built
        // here, before any clock starts, so the raw time contains no XML building.
        for (int b = 0; b < batches; ++b) {
            batchNumbers.append(numbers(80, b * 80));
            SoapRequest request(ServiceSoapClient::kNamespace, QStringLiteral("SendBulkSMS"));
            request.addString(QStringLiteral("UserName"), kUser)
                .addString(QStringLiteral("Password"), kPass)
                .addStringArray(QStringLiteral("MobNum"), batchNumbers.last())
                .addString(QStringLiteral("SMS"), text)
                .addString(QStringLiteral("Error"), QString());
            bodies.append(request.envelope(SoapVersion::Soap12));
        }
        clearLog();
        QElapsedTimer clock;
        clock.start();
        // The error text of each call is dropped, so the client figure covers every call whatever
        // its outcome.
        for (const QStringList& list : batchNumbers) {
            QString err;
            client.SendBulkSMS(kUser, kPass, list, text, err);
        }
        const double clientSeconds = double(clock.nsecsElapsed()) / 1e9;
        clearLog();
        // Only the SOAP 1.2 headers of this request are used; the raw bodies were already built.
        const SoapRequest sample(ServiceSoapClient::kNamespace, QStringLiteral("SendBulkSMS"));
        const double raw = bench::rawPostSeconds(
            GatewayEndpoints::current().serviceSoapEndpoint(), sample.headers(SoapVersion::Soap12), bodies);
        report("SendBulkSMS, batches of 80", "batches", batches, clientSeconds, raw);
        // Numbers per second are batches*80 over the client time, for example 200 batches in 2.0 s
        // give 8000.0 numbers/s.
        std::printf("%-34s client %9.1f numbers/s\n", "", batches * 80 / clientSeconds);
        clearLog();
    }

    // AtlasSoft: one form post per number.
    {
        const QStringList to = numbers(posts, 0);
        // One copy of the same text per number, so the adapter gets as many texts as recipients.
        const QStringList texts(posts, text);
        // A single message to the first number warms up the adapter outside the timing.
        ProviderAdapters::SendSms_AtlasSoft(RuntimeSettings::instance().account(), {text}, {to.first()}, {}); // warm-up
        clearLog();
        QElapsedTimer clock;
        clock.start();
        // One adapter call sends all posts; its whole duration is the client figure.
        ProviderAdapters::SendSms_AtlasSoft(RuntimeSettings::instance().account(), texts, to, {});
        const double clientSeconds = double(clock.nsecsElapsed()) / 1e9;
        clearLog();
        QList<QByteArray> bodies;
        // The raw bodies carry the same five form fields per number, with the adapter's own user
        // name and password constants, and are built after the client timing ends.
        for (const QString& number : to) {
            FormBody form;
            form.add(QStringLiteral("username"), ProviderAdapters::kAtlasSoftUserName)
                .add(QStringLiteral("password"), ProviderAdapters::kAtlasSoftPassword)
                .add(QStringLiteral("from"), kPass)
                .add(QStringLiteral("to"), number)
                .add(QStringLiteral("message"), text);
            bodies.append(form.bytes());
        }
        // atlasSoftUrl is called with false and the bodies are posted as url-encoded forms.
        const double raw = bench::rawPostSeconds(GatewayEndpoints::current().atlasSoftUrl(false),
                                                 {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                 bodies);
        report("AtlasSoft posts", "posts", posts, clientSeconds, raw);
        clearLog();
    }

    return 0;
}
