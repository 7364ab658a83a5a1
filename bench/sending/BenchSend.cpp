// A list sent through the send core to the simulator, with every message logged in an SQLite
// database, beside a raw loop that posts the same request bytes in the same run (no batching
// logic, no log, no XML or form reading). The figure is the send core's rate over the raw rate.
// For zerev a third loop sends the same batches through the SOAP client alone (no list, no log),
// which splits the send core's cost between the gateway layer and the log's commit per batch.
//
// The send ledger's own cost (a claim and its marking as sent, each a committed transaction) is
// timed on its own line. With --gateway-delay MS the simulator answers each SendBulkSMS after MS
// milliseconds, as a real gateway does, and both sides wait for it.
//
//   venor-send-bench [--rows N] [--gateway-delay MS]   (10,000 rows, no delay by default)
#include "BenchSupport.h"
#include "DataModule.h"
#include "Database.h"
#include "FormBody.h"
#include "GatewayEndpoints.h"
#include "GatewaySession.h"
#include "GatewaySimulator.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "Schema.h"
#include "SendCore.h"
#include "SendLedger.h"
#include "SendRows.h"
#include "ServiceSoapClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace venor;

namespace
{
    // The simulator is started with these credentials. The raw zerev loop and the SOAP client loop
    // send them directly, and the send core gets them through the runtime settings set below.
    const QString kUser = QStringLiteral("bench_user");
    const QString kPass = QStringLiteral("bench_pass");

    // Builds the list as number, text and 0. For index 42 the number is "0912" plus "0000042",
    // which gives "09120000042", and the text is the given text with "42" appended, so no two rows
    // in one list share a text.
    QList<SendRow> listRows(int count, const QString& text)
    {
        QList<SendRow> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            rows.append({QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')), text + QString::number(i), 0});
        }
        return rows;
    }

    // All three figures come from the same two times in seconds. With 10,000 numbers, core 2.0 s
    // and raw 1.0 s, the line shows 5000 and 10000 numbers/s and a core/raw rate of 0.50, the
    // fraction of the raw rate the send core reaches.
    void report(const char* what, int numbers, double core, double raw)
    {
        std::printf("%-32s send core %8.1f numbers/s   raw loop %8.1f numbers/s   core/raw rate %.2f\n",
                    what,
                    numbers / core,
                    numbers / raw,
                    raw / core);
    }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(
        QStringLiteral("rows"), QStringLiteral("Rows of the list."), QStringLiteral("N"), QStringLiteral("10000"));
    parser.addOption(rowsOption);
    const QCommandLineOption delayOption(QStringLiteral("gateway-delay"),
                                         QStringLiteral("The gateway's answer delay."),
                                         QStringLiteral("MS"),
                                         QStringLiteral("0"));
    parser.addOption(delayOption);
    parser.process(app);
    // A missing, non-numeric or zero --rows reads as 0 and becomes 1. A negative delay becomes 0,
    // which means no delay fault is installed.
    const int rows = qMax(1, parser.value(rowsOption).toInt());
    const int delayMs = qMax(0, parser.value(delayOption).toInt());

    // The simulator answers from its own thread, as a separate server would.
    bench::SimulatorThread sim(kUser, kPass);
    // A port of 0 is how the simulator thread reports that it could not bind.
    const quint16 port = sim.port();
    if (port == 0) {
        std::fprintf(stderr, "the simulator could not listen\n");
        return 1;
    }
    // Runs on the simulator's thread, clearing its record of requests and send calls so each
    // measured run starts from an empty record. The delay fault for SendBulkSMS is installed again
    // on every call while a delay is asked for.
    auto clearLog = [&sim, delayMs] {
        sim.run([delayMs](GatewaySimulator& s) {
            s.clearRequests();
            s.clearSendCalls();
            if (delayMs > 0) {
                SimFault slow{SimFault::Kind::Delay, QStringLiteral("SendBulkSMS")};
                slow.delayMs = delayMs;
                slow.count = 0; // every answer until cleared
                s.setFault(slow);
            }
        });
    };
    clearLog();
    // Every gateway endpoint points at the simulator, so both the send core and the raw loops
    // reach the same server.
    GatewayEndpoints::setCurrent(GatewayEndpoints::allAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    // GatewaySession::fromSettings reads these values below, so they must be set before any
    // session is made.
    RuntimeSettings& settings = RuntimeSettings::instance();
    settings.sms_user = kUser;
    settings.sms_pass = kPass;
    settings.user_sts = 1;
    settings.InternetLineNumber = QStringLiteral("30001234567");
    const QString text = QStringLiteral("بیمه گذار گرامی، قسط بیمه نامه شما سررسید شده است. لطفا پرداخت نمایید.");

    QTemporaryDir dir;
    // The log database lives in the temporary directory and is removed with it when main returns.
    Database db = Database::openSqlite(dir.filePath(QStringLiteral("bench.sqlite")), QStringLiteral("bench"));
    schema::createSqlite(db);
    DataModule data(db);
    // These two queries exist only for the header line; their first row, when there is one, is
    // printed.
    QSqlQuery sync = db.exec(QStringLiteral("PRAGMA synchronous"));
    QSqlQuery journal = db.exec(QStringLiteral("PRAGMA journal_mode"));
    std::printf("send benchmark on http://127.0.0.1:%u, %d rows, gateway delay %d ms, logged in SQLite at %s "
                "(synchronous=%s, journal_mode=%s)\n",
                unsigned(port),
                rows,
                delayMs,
                qPrintable(dir.path()),
                sync.next() ? qPrintable(sync.value(0).toString()) : "?",
                journal.next() ? qPrintable(journal.value(0).toString()) : "?");
    // Both statements are released once printed, so they are not held open while the timed work
    // runs.
    sync = QSqlQuery();
    journal = QSqlQuery();

    // The ledger alone: a claim of a batch of 80 and its marking as sent, each committed.
    {
        SendLedger ledger(db, QStringLiteral("bench"));
        const qint64 campaign =
            ledger.openCampaign(SendLedger::CampaignKind::Send, QStringLiteral("bench"), text, rows);
        // The number of batches is rows divided by the batch size, rounded down, with at least
        // one. With batches of 80, 10,000 rows give 125 batches and 50 rows give 1. Every batch
        // holds a full 80 entries whatever the row count.
        const int batches = qMax(1, rows / SendCore::kBatchSize);
        qint64 claimNs = 0;
        qint64 markNs = 0;
        for (int b = 0; b < batches; ++b) {
            QList<LedgerEntry> entries;
            QStringList ids;
            // Numbers use the "0935" prefix and a running index b * size + i, so no number repeats
            // across batches. The ids given to markSent are "0" to "79" in each batch.
            for (int i = 0; i < SendCore::kBatchSize; ++i) {
                entries.append(
                    {QStringLiteral("0935%1").arg(b * SendCore::kBatchSize + i, 7, 10, QLatin1Char('0')), text, {}});
                ids << QString::number(i);
            }
            // The claim and its marking are timed apart and summed in nanoseconds, then printed as
            // milliseconds per batch.
            QElapsedTimer clock;
            clock.start();
            const ClaimResult claim = ledger.claim(campaign, entries);
            claimNs += clock.nsecsElapsed();
            clock.restart();
            ledger.markSent(claim.claimIds, ids);
            markNs += clock.nsecsElapsed();
        }
        std::printf("%-32s %.3f ms per batch of %d (claim %.3f ms, mark sent %.3f ms; %d batches)\n",
                    "send ledger",
                    double(claimNs + markNs) / 1e6 / batches,
                    SendCore::kBatchSize,
                    double(claimNs) / 1e6 / batches,
                    double(markNs) / 1e6 / batches,
                    batches);
    }

    SendObserver quiet;
    // Each provider key is set as sms_company before the session is made from the settings, so the
    // session talks to that provider.
    for (const QString& key : {QStringLiteral("zerev"), QStringLiteral("AtlasSoft")}) {
        settings.sms_company = key;
        GatewaySession session = GatewaySession::fromSettings(settings);
        // Warm-up: connection, first parse, first statement.
        {
            ListRowSource warm(listRows(1, QStringLiteral("warm ") + key));
            SendRequest request;
            request.text = QStringLiteral("warm ") + key;
            request.rows = &warm;
            SendCore(data, session).send(request, quiet);
        }
        // Three rounds, core and raw in turn; the best of each counts (the machine is shared).
        double core = 1e9;
        double raw = 1e9;
        double client = 1e9;
        for (int round = 0; round < 3; ++round) {
            clearLog();
            // The texts carry the round number, so each round's messages differ from those of
            // other rounds.
            ListRowSource source(listRows(rows, text + QString::number(round)));
            SendRequest request;
            request.text = text + key + QString::number(round);
            request.rows = &source;
            QElapsedTimer clock;
            clock.start();
            const SendSummary summary = SendCore(data, session).send(request, quiet);
            core = qMin(core, double(clock.nsecsElapsed()) / 1e9);
            // A send that did not finish, or handed over fewer numbers than rows, would make the
            // timing meaningless, so the benchmark stops with exit code 1.
            if (summary.outcome != SendSummary::Outcome::Completed || summary.handedOver != rows) {
                std::fprintf(stderr, "%s: the send did not complete: %s\n", qPrintable(key), qPrintable(summary.error));
                return 1;
            }
            clearLog();

            // The same requests, posted raw.
            QList<QByteArray> bodies;
            // The raw loops rebuild the same list and texts the send core just sent.
            const QList<SendRow> list = listRows(rows, text + QString::number(round));
            if (key == QLatin1String("zerev")) {
                // Batches step by the batch size, and the last one holds what is left: 100 rows
                // give one batch of 80 and one of 20.
                for (int first = 0; first < rows; first += SendCore::kBatchSize) {
                    QStringList numbers;
                    for (int i = first; i < qMin(rows, first + SendCore::kBatchSize); ++i) {
                        numbers << list.at(i).mob;
                    }
                    SoapRequest r(ServiceSoapClient::kNamespace, QStringLiteral("SendBulkSMS"));
                    r.addString(QStringLiteral("UserName"), kUser)
                        .addString(QStringLiteral("Password"), kPass)
                        .addStringArray(QStringLiteral("MobNum"), numbers)
                        .addString(QStringLiteral("SMS"), request.text)
                        .addString(QStringLiteral("Error"), QString());
                    // All bodies are built before rawPostSeconds is called, so only the posting is
                    // timed.
                    bodies.append(r.envelope(SoapVersion::Soap12));
                }
                // The sample's body is never posted; it only supplies the SOAP 1.2 headers for
                // every raw post.
                const SoapRequest sample(ServiceSoapClient::kNamespace, QStringLiteral("SendBulkSMS"));
                raw = qMin(raw,
                           bench::rawPostSeconds(GatewayEndpoints::current().serviceSoapEndpoint(),
                                                 sample.headers(SoapVersion::Soap12),
                                                 bodies));
                // The third loop sends the same batches through ServiceSoapClient with no list and
                // no log. The error text it returns is not checked.
                clearLog();
                ServiceSoapClient soap;
                QString error;
                QElapsedTimer clientClock;
                clientClock.start();
                for (int first = 0; first < rows; first += SendCore::kBatchSize) {
                    QStringList numbers;
                    for (int i = first; i < qMin(rows, first + SendCore::kBatchSize); ++i) {
                        numbers << list.at(i).mob;
                    }
                    soap.SendBulkSMS(kUser, kPass, numbers, request.text, error);
                }
                client = qMin(client, double(clientClock.nsecsElapsed()) / 1e9);
            } else {
                // AtlasSoft is posted one form per number with the same fields for each row, so
                // the raw loop makes as many posts as there are rows.
                for (const SendRow& row : list) {
                    FormBody form;
                    form.add(QStringLiteral("username"), ProviderAdapters::kAtlasSoftUserName)
                        .add(QStringLiteral("password"), ProviderAdapters::kAtlasSoftPassword)
                        .addLine(QStringLiteral("from=") + kPass)
                        .addLine(QStringLiteral("to=") + row.mob)
                        .addLine(QStringLiteral("message=") + row.paramText);
                    bodies.append(form.bytes());
                }
                raw = qMin(raw,
                           bench::rawPostSeconds(GatewayEndpoints::current().atlasSoftUrl(false),
                                                 {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                 bodies));
            }
        }
        report(
            key == QLatin1String("zerev") ? "zerev, batches of 80" : "AtlasSoft, one post per number", rows, core, raw);
        if (key == QLatin1String("zerev")) {
            std::printf("%-32s SOAP client %6.1f numbers/s   raw loop %8.1f numbers/s   client/raw rate %.2f\n",
                        "zerev, the client alone",
                        rows / client,
                        rows / raw,
                        raw / client);
            // Dividing by rows over the batch size, rounded up, gives the send core's extra
            // milliseconds per batch. With 10,000 rows, core 3.0 s and client 2.0 s, that is 1000
            // ms over 125 batches, or 8.000 ms. Core and client minima may come from different
            // rounds.
            std::printf("%-32s %.3f ms per batch of %d (the send core's time beyond the client's)\n",
                        "zerev, log and list",
                        (core - client) * 1000.0 / ((rows + SendCore::kBatchSize - 1) / SendCore::kBatchSize),
                        SendCore::kBatchSize);
        }
        // The record is left empty before the next provider's session and warm-up.
        clearLog();
    }
    // Counts the rows in t_sms_sendbox, which holds every send core run's log, warm-ups included;
    // the raw and client loops write none.
    std::printf("log rows written: %lld\n",
                data.QID(QStringLiteral("select count(*) as my_id from t_sms_sendbox where 1=1")));

    // The connection is closed before the database object and the temporary directory go out of
    // scope.
    db.db().close();
    return 0;
}
