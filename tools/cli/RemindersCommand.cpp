/*
 * Runs the due reminders once, for an office scheduler, through "reminders run". It fixes the
 * moment from --today and --time, and loads quiet hours and gateway endpoints from the settings
 * folder or --gateways. It then opens the database and loads the company settings. It signs in to
 * the gateway only when this is not a dry run and the configured gateway can send. ReminderRunner
 * then runs what is due. Each result prints a summary line; a dry run also lists each row with its
 * fate.
 */
#include "RemindersCommand.h"

#include "CliArguments.h"
#include "Clock.h"
#include "CompanySettings.h"
#include "DataModule.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySignIn.h"
#include "Jalali.h"
#include "Platform.h"
#include "ReminderRunner.h"
#include "RuntimeSettings.h"
#include "StartupConfig.h"

#include <QSqlDatabase>

namespace venor::cli
{

    namespace
    {

        const QString kConnection = QStringLiteral("venor-cli-reminders");

        // Returns 1 when any reminder failed or was unsupported, otherwise 0. A sign-in error or
        // warning throws Error before any reminder runs.
        int run(const QStringList& args, QTextStream& out)
        {
            if (args.isEmpty() || args.first() != QLatin1String("run")) {
                throw UsageError(QStringLiteral("reminders takes run (try --help)"));
            }
            const CliArguments a(args.mid(1), {"db", "config", "today", "time", "gateways"}, {"dry-run"});
            if (!a.positional().isEmpty()) {
                throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
            }
            requireOneDatabase(a);
            if (a.has(QStringLiteral("today"))) {
                Clock::setFixedToday(todayArgument(a.value(QStringLiteral("today"))));
            }
            // --time replaces only the time of day and is parsed as H:mm, so 9:05 and 09:05 both
            // work; an unreadable time is refused.
            QTime now = Clock::now().time();
            if (a.has(QStringLiteral("time"))) {
                now = QTime::fromString(a.value(QStringLiteral("time")), QStringLiteral("H:mm"));
                if (!now.isValid()) {
                    throw UsageError(
                        QStringLiteral("--time must be a time of day HH:MM: %1").arg(a.value(QStringLiteral("time"))));
                }
            }
            const bool dryRun = a.has(QStringLiteral("dry-run"));
            const QString folder = settingsFolder(a);
            const QuietHours quiet = QuietHours::read(folder);
            // --gateways points at another folder for the endpoints; otherwise the settings folder
            // is used.
            GatewayEndpoints::load(a.has(QStringLiteral("gateways")) ? a.value(QStringLiteral("gateways")) : folder);

            Database db = openDatabase(a, kConnection);
            int code = 0;
            {
                DataModule data(db);
                RuntimeSettings& settings = RuntimeSettings::instance();
                company::load(data, settings); // zerev when the office names no gateway
                // No sign-in happens for a dry run or when canSend refuses the configured gateway;
                // the runner still runs in either case.
                if (!dryRun && ReminderRunner::canSend(settings.sms_company)) {
                    const SignInOutcome signIn = GatewaySignIn::run(settings);
                    // A warning ends the run just as an error does.
                    if (signIn.box == SignInOutcome::Box::Error || signIn.box == SignInOutcome::Box::Warning) {
                        throw Error(signIn.text);
                    }
                }
                ReminderRunner runner(data, settings, Platform::instance().computerName());
                runner.setQuietHours(quiet);
                for (const ReminderResult& r : runner.runDue(Clock::today(), now, dryRun)) {
                    out << r.summary() << '\n';
                    if (r.outcome == ReminderResult::Outcome::DryRun) {
                        for (const ReminderRow& row : r.rows) {
                            out << '\t' << row.mob << '\t' << rowFateCaption(row.fate) << '\t'
                                << QString(row.text).replace(u'\n', QStringLiteral("\\n")) << '\n';
                        }
                    }
                    if (r.outcome == ReminderResult::Outcome::Failed
                        || r.outcome == ReminderResult::Outcome::Unsupported) {
                        code = 1;
                    }
                }
                out.flush();
            }
            return code;
        }

    } // namespace

    QString remindersUsage()
    {
        return QStringLiteral(
            "  reminders run (--db PATH | --config DIR) [--today YYYY/MM/DD] [--time HH:MM] [--dry-run] [--gateways "
            "DIR]\n"
            "                               runs the reminders that are due and have not run today (one line each);\n"
            "                               --dry-run prints each due list with what would happen to every number\n");
    }

    int remindersCommand(const QStringList& args, QTextStream& out, QTextStream& /*err: a run reports on out*/)
    {
        return runOnConnection(kConnection, [&] { return run(args, out); });
    }

} // namespace venor::cli
