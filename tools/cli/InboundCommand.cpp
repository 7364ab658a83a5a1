/*
 * Runs the inbound side without a window: a one-shot pull of received messages, and a cycle that
 * pulls, handles opt-outs and automatic replies, then updates delivery statuses. Both commands
 * build a Session through open(). open() picks the database from --db or --config, loads the
 * account and signs in through the shared RuntimeSettings instance. The Session tears the named
 * connection down when it is destroyed. The cycle installs SIGINT and SIGTERM handlers that only
 * set an atomic flag. The loop, the responder's cycle and the wait between cycles all poll that
 * flag, and the previous handlers are put back before the command returns.
 */
#include "InboundCommand.h"

#include "AutoResponder.h"
#include "CliArguments.h"
#include "ConnectionRemoval.h"
#include "CycleRunner.h"
#include "CycleSignIn.h"
#include "DataModule.h"
#include "Database.h"
#include "DeliveryStatusUpdate.h"
#include "Error.h"
#include "GatewayEndpoints.h"
#include "InboundSettings.h"
#include "InboxPull.h"
#include "InboxRepository.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"
#include "StartupSequence.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>

#include <atomic>
#include <csignal>

namespace venor::cli
{

    namespace
    {

        // The named database connection for these commands; Session's destructor closes and
        // removes it by this same name, so both must match.
        const QString kConnection = QStringLiteral("venor-cli-inbound");

        // Written by the signal handler and read by the loop, the wait and the responder's cycle.
        // Atomic so the handler's store is seen by the loop. Cleared again at the start of each
        // cycle command.
        std::atomic<bool> g_stop{false};

        // Installed for SIGINT and SIGTERM. It only stores the flag; the actual stopping happens
        // when the loop or the cycle next checks it.
        extern "C" void onStopSignal(int)
        {
            g_stop = true;
        }

        // The program's start-up without a window: the database, the account and the sign-in.
        struct Session
        {
            // Owns the data module built on kConnection; it is reset before that connection is
            // removed.
            std::unique_ptr<DataModule> data;
            QString folder; // where Gateways.ini and Inbound.ini are read

            // Order matters: the data module goes first, so nothing still holds the connection
            // when it is closed and removed by name.
            ~Session()
            {
                data.reset();
                closeAndRemoveConnection(kConnection);
            }
        };

        // Checks that exactly one of --db and --config is given, fills the session from it, then
        // loads the account and signs in. Each start-up message goes to err as one line with
        // newlines turned into spaces. Throws UsageError when the configuration folder is not a
        // directory.
        void open(Session& session, const CliArguments& a, QTextStream& err)
        {
            requireOneDatabase(a);
            RuntimeSettings& settings = RuntimeSettings::instance();
            StartupSequence startup(settings);
            // With --db, the settings files are read from the database file's own folder; for
            // example, --db /srv/office/data.db makes /srv/office the folder. The gateway
            // endpoints are loaded before the data module is made.
            if (a.has(QStringLiteral("db"))) {
                const QString path = databaseFile(a);
                session.folder = QFileInfo(path).absolutePath();
                GatewayEndpoints::load(session.folder);
                session.data = std::make_unique<DataModule>(Database::openSqlite(path, kConnection));
            } else {
                // Without --db the --config folder must exist as a directory; the start-up
                // sequence then creates the data module from it.
                session.folder = configFolder(a);
                if (!QFileInfo(session.folder).isDir()) {
                    throw UsageError(QStringLiteral("no configuration folder %1").arg(session.folder));
                }
                session.data = startup.createDataModule(session.folder, kConnection);
            }
            const FirstShowResult result = startup.loadAccountAndSignIn(session.data.get());
            for (const StartupMessage& message : result.messages) {
                err << "venor-sms-cli: " << QString(message.text).replace(u'\n', u' ') << Qt::endl;
            }
        }

        // Builds the pull account from the signed-in settings plus the time zone named in the
        // session folder's Inbound.ini. The file is read again on every call, so each cycle sees
        // the zone as it is then.
        PullAccount pullAccount(const Session& session)
        {
            const RuntimeSettings& s = RuntimeSettings::instance();
            return {s.sms_user,
                    s.sms_pass,
                    s.InternetLineNumber,
                    s.Shared,
                    InboxRepository::agencyZone(InboundSettings::read(session.folder).timeZone)};
        }

        // A tick without the line signs in again first; says so when that fails too.
        void signInAgainIfNeeded(AutoResponder* responder, QTextStream& err)
        {
            RuntimeSettings& s = RuntimeSettings::instance();
            // No outcome means nothing had to be renewed, and the responder keeps the sender it
            // has.
            const std::optional<SignInOutcome> outcome = CycleSignIn::renewIfNeeded(s);
            if (!outcome) {
                return;
            }
            if (responder && s.sms) {
                responder->setSender(AutoResponder::soapSender(*s.sms)); // the sign-in made a new client
            }
            // An empty text means the renewal had nothing to report; otherwise it is printed as
            // one line.
            if (!outcome->text.isEmpty()) {
                err << "venor-sms-cli: sign-in: " << QString(outcome->text).replace(u'\n', u' ') << Qt::endl;
            }
        }

        // Flattens text to one output line. CRLF becomes a single space first, then each lone LF
        // and CR becomes a space; for example, "a\r\nb\nc" gives "a b c".
        QString oneLine(QString text)
        {
            return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        }

    } // namespace

    QString inboundUsage()
    {
        return QStringLiteral(
            "  inbox pull (--db PATH | --config DIR)\n"
            "                               pulls the gateway's new received messages once, prints the result\n"
            "  cycle (--db PATH | --config DIR) [--once | --every SECONDS]\n"
            "                               the periodic cycle without a window: pull, opt-outs, the automatic "
            "replies,\n"
            "                               then the delivery statuses (Inbound.ini [Statuses]);\n"
            "                               one line per cycle; --every repeats until SIGINT or SIGTERM\n");
    }

    // Takes exactly "pull" followed by --db or --config and no other words. Prints the pull's text
    // and, on success, the stored count. Returns 0 on success and 1 on a failed pull; usage
    // mistakes throw UsageError.
    int inboxCommand(const QStringList& args, QTextStream& out, QTextStream& err)
    {
        if (args.isEmpty() || args.first() != QLatin1String("pull")) {
            throw UsageError(QStringLiteral("inbox needs a subcommand: pull"));
        }
        const CliArguments a(args.mid(1), {QStringLiteral("db"), QStringLiteral("config")}, {});
        if (!a.positional().isEmpty()) {
            throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
        }
        Session session;
        open(session, a, err);
        // The pull is handed whatever client the sign-in left in the settings.
        const PullResult result =
            InboxPull::run(session.data->database(), RuntimeSettings::instance().sms.get(), pullAccount(session));
        out << oneLine(result.text) << Qt::endl;
        if (result.ok()) {
            out << "stored " << result.stored << Qt::endl;
            return 0;
        }
        return 1;
    }

    // Runs one cycle (with --once or with neither option) or repeats every N seconds until a stop
    // signal. Returns 1 only in single-run mode, when the cycle failed or found no line; a
    // repeating run returns 0 whatever its cycles did.
    int cycleCommand(const QStringList& args, QTextStream& out, QTextStream& err)
    {
        const CliArguments a(
            args, {QStringLiteral("db"), QStringLiteral("config"), QStringLiteral("every")}, {QStringLiteral("once")});
        if (!a.positional().isEmpty()) {
            throw UsageError(QStringLiteral("unexpected word %1").arg(a.positional().first()));
        }
        if (a.has(QStringLiteral("once")) && a.has(QStringLiteral("every"))) {
            throw UsageError(QStringLiteral("--once and --every exclude each other"));
        }
        // --every is 0 when absent; otherwise it must lie within 1..86400 seconds. 0 means a
        // single cycle, so --once and no option behave the same.
        const int every = int(a.integer(QStringLiteral("every"), 0, 1, 24 * 3600));
        Session session;
        open(session, a, err);
        const RuntimeSettings& s = RuntimeSettings::instance();
        AutoResponder responder;
        // The reply limit, opt-out words and confirmation are read once here. A change to
        // Inbound.ini reaches them only on the next run, unlike the time zone, which pullAccount
        // rereads on every cycle.
        const InboundSettings inbound = InboundSettings::read(session.folder);
        responder.setDailyLimit(inbound.repliesPerNumberPerDay);
        responder.optOut().setWords(inbound.optOutWords);
        responder.optOut().setConfirmation(inbound.optOutConfirmation);
        // The status step is built once from the follow-up settings and called after each cycle
        // that neither failed nor was stopped.
        const StatusStep statuses = sent::statusCycleStep(sent::FollowUpSettings::read(session.folder));
        // Without a client the cycle still runs. The missing client is reported once, and the
        // responder has no sender until a later sign-in sets one.
        if (s.sms) {
            responder.setSender(AutoResponder::soapSender(*s.sms));
        } else {
            err << "venor-sms-cli: " << oneLine(InboxPull::noClientText()) << Qt::endl;
        }

        // Cleared before the handlers go in, so a stop left over from an earlier call in the same
        // process does not end this one at once.
        g_stop = false;
        // The previous handlers are kept and restored after the loop.
        auto previousInt = std::signal(SIGINT, onStopSignal);
        auto previousTerm = std::signal(SIGTERM, onStopSignal);
        int failures = 0;
        bool first = true;
        do {
            if (!first) {
                signInAgainIfNeeded(&responder, err); // the start-up signed in for the first
            }
            first = false;
            // Rebuilt on each pass because a renewed sign-in may have changed the credentials in
            // the settings.
            const ReplyAccount reply{s.sms_user, s.sms_pass, s.InternetLineNumber, s.user_sts};
            // Passing &g_stop lets the cycle itself stop between its steps when a signal arrives.
            CycleReport report =
                responder.cycle(session.data->database(), s.sms.get(), pullAccount(session), reply, &g_stop);
            // Statuses run only after a cycle that did not fail and was not stopped. An Error from
            // them is kept in the report instead of ending the loop.
            if (!report.failed() && !g_stop) {
                try {
                    report.statuses = statuses(session.data->database(), s.sms.get(), CycleInputs::fromSettings(s));
                } catch (const Error& e) {
                    report.statuses.error = e.message();
                }
            }
            out << "pulled " << report.pull.stored << ", answered " << report.replies.answered
                << ", over the daily limit " << report.replies.capped << ", waiting for sign-in "
                << report.replies.waiting << Qt::endl;
            // A pull that stopped because of a signal is not printed as a problem.
            if (!report.pull.ok() && report.pull.status != PullResult::Status::Stopped) {
                out << "pull: " << oneLine(report.pull.text) << Qt::endl;
            }
            if (report.optOut.optedOut > 0 || report.optOut.confirmed > 0 || report.optOut.notMobile > 0) {
                out << "opted out " << report.optOut.optedOut << ", confirmed " << report.optOut.confirmed;
                if (report.optOut.notMobile > 0) {
                    out << ", not a mobile " << report.optOut.notMobile;
                }
                out << Qt::endl;
            }
            for (const QString& refusal : report.optOut.gatewayErrors) {
                out << "gateway: " << oneLine(refusal) << Qt::endl;
            }
            if (report.statuses.ran) {
                out << "statuses: asked " << report.statuses.asked << " in " << report.statuses.requests
                    << " requests, changed " << report.statuses.changed << ", given up " << report.statuses.givenUp
                    << Qt::endl;
            }
            if (report.replies.skipped > 0) {
                out << "skipped " << report.replies.skipped << " messages without a sender" << Qt::endl;
            }
            for (const QString& refusal : report.replies.gatewayErrors) {
                out << "gateway: " << oneLine(refusal) << Qt::endl;
            }
            for (const QString& reply : report.replies.uncertainReplies) {
                out << "uncertain reply to " << reply
                    << ": the gateway's answer was lost; not sent again (ask the gateway's panel whether it went out)"
                    << Qt::endl;
            }
            // A missing line counts as a failure as well as report.failed(). Only the single-run
            // exit code uses this count.
            if (report.failed() || report.pull.status == PullResult::Status::NoLine) {
                ++failures;
            }
            if (report.failed()) {
                out << "error: " << oneLine(report.error()) << Qt::endl;
            }
            if (every <= 0) {
                break;
            }
            // Wait for the next cycle, in short steps so a signal ends the wait at once.
            const QDeadlineTimer next(qint64(every) * 1000);
            // Polls in short steps: events are processed for up to 50 ms, then the thread sleeps
            // 50 ms. A stop signal therefore ends the wait within about 100 ms; --every 60 takes
            // roughly 600 passes.
            while (!g_stop && !next.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(50);
            }
        } while (!g_stop);
        // Printed only when a signal ended the run.
        if (g_stop) {
            out << "stopped" << Qt::endl;
        }
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
        // For example, a single run whose pull reports NoLine exits 1, while the same cycle under
        // --every 30 ended by SIGINT exits 0.
        return every <= 0 && failures > 0 ? 1 : 0;
    }

} // namespace venor::cli
