/*
 * Implements the campaigns and status update subcommands. Both read a database named by --db or
 * --config and take a period from the same six words. status update points the gateway endpoints
 * at --gateway or the config folder, asks the provider's delivery status source to refresh the
 * period's rows, and prints the counts. campaigns prints a header and one line per campaign of the
 * period. Both do their database work inside runOnConnection under one connection name.
 */
#include "StatusCommand.h"

#include "CampaignReport.h"
#include "CliArguments.h"
#include "Clock.h"
#include "CompanySettings.h"
#include "DataModule.h"
#include "Database.h"
#include "DeliveryStatusUpdate.h"
#include "GatewayEndpoints.h"
#include "HttpCaller.h"
#include "RuntimeSettings.h"

namespace venor::cli
{

    namespace
    {

        const QString kConnection = QStringLiteral("venor-cli-status");
        // The index chosen here is used directly on sent::periodItems(), so the order must match
        // its items. For example, "week" is index 1.
        const QStringList kPeriods{QStringLiteral("today"),
                                   QStringLiteral("week"),
                                   QStringLiteral("month"),
                                   QStringLiteral("quarter"),
                                   QStringLiteral("year"),
                                   QStringLiteral("all")};

        int update(const CliArguments& a, QTextStream& out)
        {
            requireOneDatabase(a);
            // The same items as the window's period filter, in its order.
            const int period = a.choice(QStringLiteral("period"), kPeriods, 0);
            sent::Filter filter;
            filter.dayLimit = sent::periodItems().at(period).days;

            // --gateway replaces only serviceSoap in the current endpoints. Without it, --config
            // loads the endpoints from the config folder, and --db alone changes none.
            if (a.has(QStringLiteral("gateway"))) {
                const QUrl base(a.value(QStringLiteral("gateway")));
                if (!base.isValid()
                    || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https"))) {
                    throw UsageError(QStringLiteral("--gateway must be an http(s) URL: %1")
                                         .arg(HttpCaller::withoutCredentials(a.value(QStringLiteral("gateway")))));
                }
                GatewayEndpoints endpoints = GatewayEndpoints::current();
                endpoints.serviceSoap = base;
                GatewayEndpoints::setCurrent(endpoints);
            } else if (a.has(QStringLiteral("config"))) {
                GatewayEndpoints::load(configFolder(a));
            }

            sent::UpdateResult result;
            runOnConnection(kConnection, [&] {
                DataModule data(openDatabase(a, kConnection));
                // A fresh local RuntimeSettings is used, not the shared instance that send uses.
                RuntimeSettings settings;
                company::load(data, settings); // zerev when the office names no gateway
                const std::unique_ptr<DeliveryStatusSource> source = sent::statusSourceFor(settings);
                // When there is no source, the notice is printed, but updateStatuses is still
                // called with a null source.
                if (!source) {
                    out << "provider " << settings.sms_company << " gives no delivery statuses: nothing asked"
                        << Qt::endl;
                }
                result = sent::updateStatuses(data.database(), source.get(), filter);
                return 0;
            });

            out << "selected " << result.selected << " rows, " << result.requests << " requests" << Qt::endl;
            // One tab-separated line per entry of the changed map, key then value.
            for (auto it = result.changed.cbegin(); it != result.changed.cend(); ++it) {
                out << it.key() << '\t' << it.value() << Qt::endl;
            }
            out << "changed " << result.rowsChanged << " rows" << Qt::endl;
            return 0;
        }

    } // namespace

    QString campaignsUsage()
    {
        return QStringLiteral(
            "  campaigns (--db PATH | --config DIR) [--period today|week|month|quarter|year|all]\n"
            "                               one tab-separated line per campaign of the period (default all): when,\n"
            "                               kind, workstation, description, numbers, handed over, uncertain, the\n"
            "                               messages by delivery status and the delivery rate (SentToMobile of "
            "logged)\n");
    }

    int campaignsCommand(const QStringList& args, QTextStream& out)
    {
        const CliArguments a(args, {QStringLiteral("db"), QStringLiteral("config"), QStringLiteral("period")}, {});
        if (!a.positional().isEmpty()) {
            throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
        }
        requireOneDatabase(a);
        // With no --period, the last index ("all") is used.
        const int period = a.choice(QStringLiteral("period"), kPeriods, int(kPeriods.size()) - 1);
        const std::optional<int> days = sent::periodItems().at(period).days;
        QList<campaigns::CampaignFigures> rows;
        runOnConnection(kConnection, [&] {
            Database db = openDatabase(a, kConnection);
            // A file older than the send ledger has no campaigns yet.
            if (db.dialect().isSqlServer()
                || db.db().tables().contains(QStringLiteral("T_Send_Campaign"), Qt::CaseInsensitive)) {
                rows = campaigns::report(db, days, Clock::today());
            }
            db.db().close();
            return 0;
        });
        out << campaigns::headerLine() << Qt::endl;
        for (const campaigns::CampaignFigures& c : rows) {
            out << campaigns::line(c) << Qt::endl;
        }
        return 0;
    }

    QString statusUsage()
    {
        return QStringLiteral(
            "  status update (--db PATH | --config DIR) [--period today|week|month|quarter|year|all] [--gateway URL]\n"
            "                               asks the gateway for the delivery status of the sent messages of the\n"
            "                               period (default today) that are not delivered yet, and stores it;\n"
            "                               prints the rows changed per status (--gateway: the ServiceSoap base "
            "URL)\n");
    }

    int statusCommand(const QStringList& args, QTextStream& out)
    {
        // update is the only subcommand; its word is dropped before the options are parsed.
        if (args.isEmpty() || args.first() != QLatin1String("update")) {
            throw UsageError(QStringLiteral("status needs a subcommand: update"));
        }
        const CliArguments a(
            args.mid(1),
            {QStringLiteral("db"), QStringLiteral("config"), QStringLiteral("period"), QStringLiteral("gateway")},
            {});
        if (!a.positional().isEmpty()) {
            throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
        }
        return update(a, out);
    }

} // namespace venor::cli
