/*
 * Reads the first word of venor-sms-cli and hands the remaining words to one command. jalali and
 * db init are handled here, and the other commands are handled by their own files' functions. run
 * catches what the commands throw: a UsageError gives exit code 2, any other Error gives 1 with
 * its text flattened onto one line. jalali converts a Gregorian date, normalizes a typed date or
 * prints its validation code. db init creates a fresh SQLite file with the schema and, optionally,
 * a generated agency, and deletes what it made if that fails.
 */
#include "CliCommands.h"

#include "CliArguments.h"
#include "Clock.h"
#include "ConnectionRemoval.h"
#include "Database.h"
#include "DemoAgency.h"
#include "Error.h"
#include "GroupCommand.h"
#include "InboundCommand.h"
#include "Jalali.h"
#include "ListCommand.h"
#include "RemindersCommand.h"
#include "RuntimeSettings.h"
#include "ScheduleCommand.h"
#include "Schema.h"
#include "SendCommand.h"
#include "StatusCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

namespace venor::cli
{

    namespace
    {

        // A Gregorian date written YYYY-MM-DD.
        QDate gregorianArgument(const QString& text)
        {
            // The parse is strict: impossible days such as 2023-02-30 give an invalid QDate and
            // are refused.
            const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid()) {
                throw UsageError(QStringLiteral("not a Gregorian date YYYY-MM-DD: %1").arg(text));
            }
            return date;
        }

        int jalaliCommand(const QStringList& args, QTextStream& out)
        {
            const CliArguments a(args, {QStringLiteral("normalize"), QStringLiteral("check")}, {});
            // Each mode counts as 1. For example, --check together with a date adds up to 2 and is
            // refused, and two dates are refused by the size test.
            if (a.has(QStringLiteral("normalize")) + a.has(QStringLiteral("check")) + !a.positional().isEmpty() > 1
                || a.positional().size() > 1) {
                throw UsageError(QStringLiteral("jalali takes one date, or --normalize TEXT, or --check TEXT"));
            }
            if (a.has(QStringLiteral("normalize"))) {
                out << normalDate(a.value(QStringLiteral("normalize"))) << Qt::endl;
                return 0;
            }
            if (a.has(QStringLiteral("check"))) {
                int y, m, d;
                try {
                    // Prints the validation code 0-7 listed in usage(), not a date. The accepted
                    // year range here is wider than in todayArgument.
                    out << DateToYMD(a.value(QStringLiteral("check")), y, m, d, 0, 9999) << Qt::endl;
                } catch (const ConversionError& e) {
                    // A ConversionError becomes a UsageError, so it ends with exit code 2 and one
                    // line.
                    throw UsageError(QStringLiteral("conversion error: %1").arg(e.message()));
                }
                return 0;
            }
            // With no date given, the day comes from Clock::today().
            const QDate date = a.positional().isEmpty() ? Clock::today() : gregorianArgument(a.positional().first());
            // Only four-digit Jalali years are dates the system writes: from Gregorian 1622 on. Before
            // that the two- and three-digit years would be read as 13yy or refused.
            const QString jalali = date.year() >= 1622 ? AddZeroToDate(MiladiToShamsi(date)) : QString();
            // Reached for dates before Gregorian 1622, which are left empty on purpose by the test
            // above.
            if (jalali.isEmpty()) {
                throw UsageError(
                    QStringLiteral("%1 is before the four-digit Jalali years").arg(a.positional().first()));
            }
            out << jalali << Qt::endl;
            return 0;
        }

        int dbInitCommand(const QStringList& args, QTextStream& out, QTextStream& err)
        {
            const CliArguments a(args, {QStringLiteral("parties"), QStringLiteral("seed")}, {QStringLiteral("demo")});
            if (a.positional().size() != 1) {
                throw UsageError(QStringLiteral("db init takes exactly one PATH"));
            }
            const QString path = a.positional().first();
            // A path of blanks is refused before the existence check, which would otherwise test a
            // meaningless name.
            if (path.trimmed().isEmpty()) {
                throw UsageError(QStringLiteral("db init needs a file name"));
            }
            // An existing file is never overwritten or extended; init only creates new files.
            if (QFileInfo::exists(path)) {
                throw UsageError(QStringLiteral("%1 exists already; choose a new file").arg(path));
            }
            if (!a.has(QStringLiteral("demo")) && (a.has(QStringLiteral("parties")) || a.has(QStringLiteral("seed")))) {
                throw UsageError(QStringLiteral("--parties and --seed need --demo"));
            }
            DemoAgencyOptions options;
            // Absent options keep the defaults of DemoAgencyOptions. The bounds fit the casts:
            // 5,000,000 fits in int, and 0xFFFFFFFF is the largest quint32.
            options.parties = static_cast<int>(a.integer(QStringLiteral("parties"), options.parties, 1, 5'000'000));
            options.seed = static_cast<quint32>(a.integer(QStringLiteral("seed"), options.seed, 0, 0xFFFFFFFFLL));
            options.today = Clock::today();

            const QString connection = QStringLiteral("venor-cli-init");
            try {
                {
                    Database db = Database::openSqlite(path, connection);
                    schema::createSqlite(db);
                    if (a.has(QStringLiteral("demo"))) {
                        // A large agency takes a while: say how far it got.
                        if (options.parties >= 50'000) {
                            options.progress = [&err](int written, int total) {
                                err << "parties " << written << '/' << total << Qt::endl;
                            };
                        }
                        generateDemoAgency(db, options);
                    }
                    closeAndRemoveConnection(connection, &db);
                }
            } catch (const Error&) {
                // A half-made file would be refused by the next run and read as empty by list: remove
                // what this command made.
                closeAndRemoveConnection(connection);
                // The empty suffix removes the database file itself; the others remove SQLite's
                // side files next to it.
                for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
                    QFile::remove(path + QLatin1String(suffix));
                }
                // The rethrow keeps the original type, so run still reports a UsageError with code
                // 2 and any other Error with code 1.
                throw;
            }
            out << "created " << path << Qt::endl;
            return 0;
        }

        int dbCommand(const QStringList& args, QTextStream& out, QTextStream& err)
        {
            if (args.isEmpty() || args.first() != QLatin1String("init")) {
                throw UsageError(QStringLiteral("db needs a subcommand: init"));
            }
            // mid(1) drops "init", so dbInitCommand sees only its own path and options.
            return dbInitCommand(args.mid(1), out, err);
        }

    } // namespace

    QString usage()
    {
        // The common commands come first, then each command file's usage text is appended in this
        // order.
        return QStringLiteral(
                   "usage: venor-sms-cli COMMAND ... | --version | --help\n"
                   "  jalali [YYYY-MM-DD]          the Jalali date of a Gregorian date, or of today\n"
                   "  jalali --normalize TEXT      the normal form yyyy/mm/dd of a typed Jalali date (empty when "
                   "invalid)\n"
                   "  jalali --check TEXT          the validation code 0-7 of a typed Jalali date:\n"
                   "                               0 valid, 1 a third \"/\", 2 no year, 3 no month or no second "
                   "\"/\",\n"
                   "                               4 no day, 5 year out of range, 6 month not 1-12, 7 day out of "
                   "range\n"
                   "  db init PATH [--demo] [--parties N] [--seed S]\n"
                   "                               a new SQLite database with the schema, and a generated agency\n")
               + listUsage() + statusUsage() + campaignsUsage() + sendUsage() + inboundUsage() + remindersUsage()
               + scheduleUsage() + groupUsage();
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err)
    {
        try {
            if (args.isEmpty()) {
                throw UsageError(QStringLiteral("a command is needed (try --help)"));
            }
            // Help is recognized only as the first word; later on it would be an unknown option of
            // the command.
            if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")
                || args.first() == QLatin1String("help")) {
                out << usage();
                return 0;
            }
            if (args.first() == QLatin1String("--version")) {
                // The version is read from a default-constructed RuntimeSettings.
                out << "venor-sms-cli " << RuntimeSettings{}.ver_num << Qt::endl;
                return 0;
            }
            const QString command = args.first();
            const QStringList rest = args.mid(1);
            if (command == QLatin1String("jalali")) {
                return jalaliCommand(rest, out);
            }
            if (command == QLatin1String("db")) {
                return dbCommand(rest, out, err);
            }
            if (command == QLatin1String("list")) {
                return listCommand(rest, out);
            }
            if (command == QLatin1String("send")) {
                return sendCommand(rest, out, err);
            }
            if (command == QLatin1String("inbox")) {
                return inboxCommand(rest, out, err);
            }
            if (command == QLatin1String("cycle")) {
                return cycleCommand(rest, out, err);
            }
            if (command == QLatin1String("reminders")) {
                return remindersCommand(rest, out, err);
            }
            if (command == QLatin1String("schedule")) {
                return scheduleCommand(rest, out, err);
            }
            if (command == QLatin1String("status")) {
                return statusCommand(rest, out);
            }
            if (command == QLatin1String("campaigns")) {
                return campaignsCommand(rest, out);
            }
            if (command == QLatin1String("group")) {
                return groupCommand(rest, out);
            }
            throw UsageError(QStringLiteral("unknown command %1 (try --help)").arg(command));
        } catch (const UsageError& e) {
            err << "venor-sms-cli: " << e.message() << Qt::endl;
            return 2;
        } catch (const Error& e) {
            // The message is copied because replace changes its string in place. Newlines become
            // spaces so err gets one line.
            err << "venor-sms-cli: " << QString(e.message()).replace(u'\n', u' ') << Qt::endl;
            return 1;
        }
    }

} // namespace venor::cli
