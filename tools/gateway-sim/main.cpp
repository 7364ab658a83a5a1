// venor-gateway-sim: the SMS gateways on 127.0.0.1, for the demo, tests and benchmarks.
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "Supplier.h"

#include "Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Exits 2 on bad command-line input and 1 when listening or writing the configuration fails.
// Otherwise it returns what the event loop returns.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("venor-gateway-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates the SMS gateways (SOAP services and form posts) on 127.0.0.1.\n"
        "\n"
        "Test accounts (user / password):\n"
        "  bwmhp_0000 / bwmhp_0000#      the program's default account\n"
        "  shared_user / shared_pass     on a shared line\n"
        "  dazovoviruz / dazovoviruz#    on a shared line, allowed to receive there\n"
        "  expired_user / expired_pass   yearly charge ended\n"
        "\n"
        "Control requests:\n"
        "  POST /sim/inbound         user, from, body, date (ISO 8601 with zone): inject a received message\n"
        "  POST /sim/inbound/bulk    user, count, from, body: inject many (answers \"first last\")\n"
        "  POST /sim/fault           kind = "
        "http500|soapfault|delay|truncated|drop|fewerids|errorcode|repeat|negativeid,\n"
        "                            code, text, after: fail the next matching request\n"
        "  POST /sim/credit          user, credit: set an account's credit\n"
        "  POST /sim/block           number: block a destination\n"
        "  POST /sim/status          id, words (comma-separated status words): the id's answers, one per ask\n"
        "  GET  /sim/status?id=ID    how many times GetSMSStatus asked about the id\n"
        "  GET  /sim/log             the requests; POST /sim/log/clear empties it\n"
        "  GET  /sim/sends           each send call with its count of numbers"));
    parser.addHelpOption();
    // With the default of 0 the system chooses a free port, and the port actually used is printed
    // on stdout.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"),
                                        QStringLiteral("0"));
    const QCommandLineOption configOption(QStringLiteral("write-config"),
                                          QStringLiteral("Writes DIR/Gateways.ini pointing every gateway here."),
                                          QStringLiteral("DIR"));
    parser.addOption(portOption);
    parser.addOption(configOption);
    // Bad input exits 2, an unknown option as much as a bad --port.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "venor-gateway-sim: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // showHelp prints the description and options and ends the process with code 0, so the lines
    // after it run only without --help.
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    // The tool takes no positional arguments, and only the first stray word is reported.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(
            stderr, "venor-gateway-sim: unexpected word %s\n", qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    bool ok = false;
    // ok rejects anything that is not a non-negative number, and the range check is still needed
    // because the quint16 cast wraps: 65536 would become 0 and silently pick a free port.
    const uint requested = parser.value(portOption).toUInt(&ok);
    if (!ok || requested > 65535) {
        std::fprintf(stderr, "venor-gateway-sim: --port takes a number from 0 to 65535\n");
        return 2;
    }
    venor::GatewaySimulator simulator;
    // A returned 0 is taken as failure; when requested is 0, the returned value is the port the
    // system chose.
    const quint16 port = simulator.start(quint16(requested));
    if (port == 0) {
        std::fprintf(stderr, "venor-gateway-sim: cannot listen on 127.0.0.1:%u\n", requested);
        return 1;
    }
    // The configuration is written only after listening succeeded, so baseUrl is read once start
    // has settled the port.
    if (parser.isSet(configOption)) {
        try {
            // Writes the gateway endpoints into DIR first, then the supplier file into the same
            // directory.
            venor::GatewayEndpoints::allAt(simulator.baseUrl()).write(parser.value(configOption));
            // The supplier of charge requests: the simulator's own supplier account.
            venor::Supplier supplier;
            supplier.supportNumber = QString::fromLatin1(venor::GatewaySimulator::kSupplierSupportNumber);
            supplier.cardNumber = QStringLiteral("6037990000001234");
            supplier.payeeName = QStringLiteral("شرکت نمونه پیام");
            supplier.bank = QStringLiteral("ملی");
            supplier.fallbackUser = QString::fromLatin1(venor::GatewaySimulator::kSupplierUser);
            supplier.fallbackPassword = QString::fromLatin1(venor::GatewaySimulator::kSupplierPassword);
            supplier.write(parser.value(configOption));
        } catch (const venor::Error& e) {
            std::fprintf(stderr, "venor-gateway-sim: %s\n", e.what());
            return 1;
        }
    }
    // This flushed line is the only normal output, so a process reading stdout learns the port
    // before requests are served.
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(port));
    std::fflush(stdout);
    return app.exec();
}
