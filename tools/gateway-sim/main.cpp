// venor-gateway-sim: the SMS gateways on 127.0.0.1, for the demo, tests and benchmarks.
#include "GatewayEndpoints.h"
#include "GatewaySimulator.h"
#include "Supplier.h"

#include "Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("venor-gateway-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulates the SMS gateways (SOAP services and form posts) on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption configOption(QStringLiteral("write-config"),
                                          QStringLiteral("Writes DIR/Gateways.ini pointing every gateway here."),
                                          QStringLiteral("DIR"));
    parser.addOption(portOption);
    parser.addOption(configOption);
    parser.process(app);

    bool ok = false;
    const uint requested = parser.value(portOption).toUInt(&ok);
    if (!ok || requested > 65535) {
        std::fprintf(stderr, "venor-gateway-sim: --port takes a number from 0 to 65535\n");
        return 2;
    }
    venor::GatewaySimulator simulator;
    const quint16 port = simulator.start(quint16(requested));
    if (port == 0) {
        std::fprintf(stderr, "venor-gateway-sim: cannot listen on 127.0.0.1:%u\n", requested);
        return 1;
    }
    if (parser.isSet(configOption)) {
        try {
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
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(port));
    std::fflush(stdout);
    return app.exec();
}
