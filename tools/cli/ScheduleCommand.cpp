/*
 * Handles the "schedule" subcommands and stores scheduled sends for other commands. run()
 * dispatches to run, list or cancel. run sends what is due through ScheduleRunner outside the
 * quiet hours, list prints every stored schedule, and cancel cancels a pending one. storeSchedule
 * checks that the gateway can schedule, builds a draft with its rows, validates it against today
 * and stores it. listGatewaySchedule records a send that the gateway itself holds. All of them
 * share the schedule store in the command's database.
 */
#include "ScheduleCommand.h"

#include "CliArguments.h"
#include "Clock.h"
#include "CompanySettings.h"
#include "DataModule.h"
#include "Database.h"
#include "Gateway.h"
#include "GatewayEndpoints.h"
#include "GatewaySignIn.h"
#include "Platform.h"
#include "Reminder.h"
#include "RuntimeSettings.h"
#include "ScheduleRunner.h"
#include "SendRows.h"

namespace venor::cli
{

    namespace
    {

        const QString kConnection = QStringLiteral("venor-cli-schedule");

        // Fixes the moment from --today and --time as reminders run does. Returns 1 when any
        // result failed; a sign-in error or warning throws Error.
        int runCommand(const QStringList& args, QTextStream& out)
        {
            const CliArguments a(args, {"db", "config", "today", "time", "gateways"}, {"dry-run"});
            if (!a.positional().isEmpty()) {
                throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
            }
            requireOneDatabase(a);
            if (a.has(QStringLiteral("today"))) {
                Clock::setFixedToday(todayArgument(a.value(QStringLiteral("today"))));
            }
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
            const QuietHours quiet = QuietHours::read(folder); // the reminders' quiet hours hold schedules too
            GatewayEndpoints::load(a.has(QStringLiteral("gateways")) ? a.value(QStringLiteral("gateways")) : folder);

            Database db = openDatabase(a, kConnection);
            int code = 0;
            {
                DataModule data(db);
                RuntimeSettings& settings = RuntimeSettings::instance();
                company::load(data, settings); // zerev when the office names no gateway
                ScheduleRunner runner(data, settings, Platform::instance().computerName());
                runner.setQuietHours(quiet);
                const QDate today = Clock::today();
                // Sign in only when something is due to go out: a scheduler may call this every minute.
                if (!dryRun && !quiet.contains(now) && !runner.due(today, now).isEmpty()) {
                    const SignInOutcome signIn = GatewaySignIn::run(settings);
                    if (signIn.box == SignInOutcome::Box::Error || signIn.box == SignInOutcome::Box::Warning) {
                        throw Error(signIn.text);
                    }
                }
                // runDue is called even in a dry run or during quiet hours. When it returns
                // nothing, a single line says so.
                const QList<ScheduleResult> results = runner.runDue(today, now, dryRun);
                if (results.isEmpty()) {
                    out << "no schedule is due" << '\n';
                }
                for (const ScheduleResult& r : results) {
                    out << r.summary() << '\n';
                    for (const ScheduleStore::DueRow& row : r.rows) {
                        // A row with blockSts set is shown as black-listed; every other row is
                        // shown as send.
                        out << '\t' << row.mob << '\t' << (row.blockSts ? "black-listed" : "send") << '\t'
                            << QString(row.text).replace(u'\n', QStringLiteral("\\n")) << '\n';
                    }
                    if (r.outcome == ScheduleResult::Outcome::Failed) {
                        code = 1;
                    }
                }
                out.flush();
            }
            return code;
        }

        int listCommand(const QStringList& args, QTextStream& out)
        {
            const CliArguments a(args, {"db", "config"}, {});
            if (!a.positional().isEmpty()) {
                throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
            }
            requireOneDatabase(a);
            Database db = openDatabase(a, kConnection);
            out << "ID\tDUE\tSTATE\tGATEWAY\tWORKSTATION\tROWS\tSENT\tSKIPPED\tMASKED\tTEXT\n";
            for (const Schedule& s : ScheduleStore(db).all()) {
                // Date and time share one column, separated by a space. A schedule held by the
                // gateway gets " (gateway)" after its state.
                out << s.id << '\t' << s.dueDate << ' ' << s.dueTime << '\t' << s.state
                    << (s.heldByGateway ? " (gateway)" : "") << '\t' << s.key << '\t' << s.machine << '\t' << s.rows
                    << '\t' << s.sent << '\t' << s.skipped << '\t' << s.masked << '\t'
                    << QString(s.text).replace(u'\n', QStringLiteral("\\n")) << '\n';
            }
            out.flush();
            return 0;
        }

        int cancelCommand(const QStringList& args, QTextStream& out)
        {
            const CliArguments a(args, {"db", "config"}, {});
            // Takes exactly one positional ID, which must be a positive integer. Zero, negatives
            // and non-numbers are refused before the database opens.
            if (a.positional().size() != 1) {
                throw UsageError(QStringLiteral("schedule cancel takes one ID"));
            }
            bool ok = false;
            const qint64 id = a.positional().first().toLongLong(&ok);
            if (!ok || id <= 0) {
                throw UsageError(QStringLiteral("not a schedule ID: %1").arg(a.positional().first()));
            }
            requireOneDatabase(a);
            Database db = openDatabase(a, kConnection);
            ScheduleStore store(db);
            const auto found = store.find(id);
            if (!found) {
                throw UsageError(QStringLiteral("no schedule %1").arg(id));
            }
            // cancel fails for a schedule that is not pending. The message rereads the state and
            // falls back to the one found earlier if the row is gone by then.
            if (!store.cancel(id, ScheduleRunner::stamp())) {
                throw UsageError(QStringLiteral("schedule %1 is %2, not pending: it cannot be cancelled")
                                     .arg(id)
                                     .arg(store.find(id).value_or(*found).state));
            }
            out << "cancelled " << id << Qt::endl;
            return 0;
        }

        int run(const QStringList& args, QTextStream& out)
        {
            // With no arguments value(0) is empty, which falls through to the usage error.
            const QString sub = args.value(0);
            if (sub == QLatin1String("run")) {
                return runCommand(args.mid(1), out);
            }
            if (sub == QLatin1String("list")) {
                return listCommand(args.mid(1), out);
            }
            if (sub == QLatin1String("cancel")) {
                return cancelCommand(args.mid(1), out);
            }
            throw UsageError(QStringLiteral("schedule takes run, list or cancel (try --help)"));
        }

    } // namespace

    // Returns 2 when the gateway cannot schedule or the draft fails its check, with the reason on
    // err as one line; otherwise returns 0.
    int storeSchedule(DataModule& data,
                      const RuntimeSettings& settings,
                      const QString& date,
                      const QString& time,
                      const QString& text,
                      bool parametric,
                      const QString& singleNumber,
                      const QList<SendRow>& rows,
                      bool dryRun,
                      QTextStream& out,
                      QTextStream& err)
    {
        const std::unique_ptr<Gateway> gateway = makeGateway(settings.sms_company);
        if (const QString why = ScheduleRunner::cannotSchedule(*gateway); !why.isEmpty()) {
            err << "venor-sms-cli: " << why << Qt::endl;
            return 2;
        }
        ScheduleDraft draft;
        draft.dueDate = date;
        draft.dueTime = time;
        draft.key = settings.sms_company;
        draft.machine = Platform::instance().computerName();
        draft.text = text;
        ListRowSource source(rows);
        // With a single number the list source is not passed; otherwise the rows come from the
        // given list.
        draft.rows = ScheduleStore::rowsOf(singleNumber.isEmpty() ? &source : nullptr, singleNumber, text, parametric);
        // Checked against today's Jalali date before the dry-run branch, so a dry run reports the
        // same refusals as a real one.
        if (const QString why = ScheduleStore::check(draft, ScheduleRunner::jalali(Clock::today())); !why.isEmpty()) {
            err << "venor-sms-cli: " << QString(why).replace(u'\n', u' ') << Qt::endl;
            return 2;
        }
        if (dryRun) {
            // An empty time is shown as 00:00.
            out << "would schedule " << draft.rows.size() << " rows for " << date << ' '
                << (time.isEmpty() ? QStringLiteral("00:00") : time) << "; nothing stored or sent" << Qt::endl;
            return 0;
        }
        ScheduleStore store(data.database());
        // The printed date and time are read back from the stored row, not taken from the
        // arguments.
        const qint64 id = store.add(draft, ScheduleRunner::stamp());
        const auto stored = store.find(id);
        out << "scheduled " << id << ": " << draft.rows.size() << " rows for " << stored->dueDate << ' '
            << stored->dueTime << " through " << draft.key << "; nothing sent now" << Qt::endl;
        return 0;
    }

    // Records a send that the gateway holds: the stored draft carries no rows of its own, only the
    // listed row count and how many were sent.
    void listGatewaySchedule(DataModule& data,
                             const RuntimeSettings& settings,
                             const QString& date,
                             const QString& text,
                             int rows,
                             int sent)
    {
        ScheduleDraft draft;
        draft.dueDate = date;
        draft.key = settings.sms_company;
        draft.machine = Platform::instance().computerName();
        draft.text = text;
        draft.heldByGateway = true;
        draft.sent = sent;
        draft.listedRows = rows;
        ScheduleStore(data.database()).add(draft, ScheduleRunner::stamp());
    }

    QString scheduleUsage()
    {
        return QStringLiteral(
            "  schedule run (--db PATH | --config DIR) [--today YYYY/MM/DD] [--time HH:MM] [--dry-run] [--gateways "
            "DIR]\n"
            "                               sends the scheduled sends that are due (one line each), outside the quiet\n"
            "                               hours of Reminders.ini; --dry-run prints their rows and sends nothing\n"
            "  schedule list (--db PATH | --config DIR)\n"
            "                               every scheduled send with its state and counts\n"
            "  schedule cancel ID (--db PATH | --config DIR)\n"
            "                               cancels a pending scheduled send\n");
    }

    // Wraps run() in runOnConnection with this command's connection name.
    int scheduleCommand(const QStringList& args, QTextStream& out, QTextStream& /*err: a run reports on out*/)
    {
        return runOnConnection(kConnection, [&] { return run(args, out); });
    }

} // namespace venor::cli
