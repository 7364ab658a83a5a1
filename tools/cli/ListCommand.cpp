/*
 * Prints the ready-to-send recipient list of one criterion as tab-separated rows, or its three
 * counts with --stats. run() checks the criterion word and parses the options against the shared
 * option sets. It reports every missing required option at once, fills a SelectionValues from the
 * criterion's own options and refuses too-wide windows, all before the database is opened. It then
 * builds either the number-range statement, after an optional generate or delete, or the
 * criterion's selection statement. That statement is counted, or walked with a forward cursor so
 * rows stream out. listCommand runs all of this through runOnConnection with this file's
 * connection name.
 */
#include "ListCommand.h"

#include "CliArguments.h"
#include "Clock.h"
#include "DataModule.h"
#include "Database.h"
#include "DateWindow.h"
#include "ForwardCursor.h"
#include "Jalali.h"
#include "ListCounter.h"
#include "NumberRange.h"
#include "OccasionQueries.h"
#include "RecipientLists.h"
#include "SelectionStatement.h"

#include <QHash>
#include <QSqlDatabase>
#include <optional>

namespace venor::cli
{

    namespace
    {

        // Connection name handed to runOnConnection and openDatabase, so both refer to the same
        // connection.
        const QString kConnection = QStringLiteral("venor-cli-list");

        // Throws UsageError naming the option when it is absent; otherwise returns its value.
        QString required(const CliArguments& a, const QString& name)
        {
            if (!a.has(name)) {
                throw UsageError(QStringLiteral("--%1 is required").arg(name));
            }
            return a.value(name);
        }

        // Checks presence first, so a missing option is reported as required instead of silently
        // taking the default index 0. The result is the position of the given word in words; for
        // example, past gives 1.
        int requiredChoice(const CliArguments& a, const QString& name, const QStringList& words)
        {
            required(a, name);
            return a.choice(name, words, 0);
        }

        // A window's width or start date: a window too wide is refused input.
        template <typename Fn> auto windowInput(Fn&& fn)
        {
            // UsageError is caught first and rethrown unchanged. Any other Error from building the
            // window becomes a UsageError with the same message, so it is reported as bad input.
            try {
                return fn();
            } catch (const UsageError&) {
                throw;
            } catch (const Error& e) {
                throw UsageError(e.message());
            }
        }

        // --count is required and must lie within 0..100000.
        int count(const CliArguments& a)
        {
            required(a, QStringLiteral("count"));
            return static_cast<int>(a.integer(QStringLiteral("count"), 0, 0, 100000));
        }

        // A value as one field of a tab-separated line.
        QString field(const QVariant& value)
        {
            // A null value prints as an empty field, the same as an empty string.
            if (value.isNull()) {
                return {};
            }
            QString text = value.toString();
            // Escapes so each row stays on one line with exactly five fields. A tab becomes \t,
            // and CRLF becomes a single \n before lone LF and CR are handled; for example,
            // "a\r\nb\rc" prints as a\nb\rc with literal backslashes.
            text.replace(u'\t', QStringLiteral("\\t")).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
            text.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
            return text;
        }

        // Walks the list with a forward cursor, so the first row is out at once and memory stays flat
        // whatever the list's size; a read error partway through fails the command.
        void printList(ForwardCursor& cursor, QTextStream& out)
        {
            out << "NTH\tMOB\tTT\tParamText\tBlockSts\n";
            // Column positions are looked up by name once, before the loop, in the same order as
            // the header line.
            int columns[5];
            int i = 0;
            for (const char* column : {"NTH", "MOB", "TT", "ParamText", "BlockSts"}) {
                columns[i++] = cursor.columnIndex(QString::fromLatin1(column));
            }
            while (cursor.next()) {
                QStringList fields;
                for (int column : columns) {
                    fields << field(cursor.value(column));
                }
                out << fields.join(u'\t') << '\n';
                // Flushes after the first row so output appears at once, then every 4096 rows
                // (after rows 1, 4096, 8192 and so on); the rest leaves with the stream's own
                // flushing.
                if (cursor.rowsRead() == 1 || cursor.rowsRead() % 4096 == 0) {
                    out.flush();
                }
            }
        }

        // Order: criterion word, option parsing, missing-option report, per-criterion checks,
        // window check, and only then the database. Any bad input throws UsageError.
        int run(const QStringList& args, QTextStream& out)
        {
            if (args.isEmpty()) {
                throw UsageError(QStringLiteral("list needs a criterion (try --help)"));
            }
            const QString criterion = args.first();
            const CliArguments a(args.mid(1), listValueOptions(), listFlags());
            const QStringList positional = a.positional();
            // Only range with --generate takes positional words (FROM and TO); any other
            // positional word is refused.
            if (!positional.isEmpty() && !(criterion == QLatin1String("range") && a.has(QStringLiteral("generate")))) {
                throw UsageError(QStringLiteral("unexpected word %1").arg(positional.first()));
            }

            // --today fixes the clock's date before JalaliToday::current() reads it below, so
            // every window is measured from that date.
            if (a.has(QStringLiteral("today"))) {
                Clock::setFixedToday(todayArgument(a.value(QStringLiteral("today"))));
            }
            // --structure must lie within 0..2 and defaults to 0.
            const MessageSpec message{static_cast<MessageStructure>(a.integer(QStringLiteral("structure"), 0, 0, 2)),
                                      a.value(QStringLiteral("text"))};
            const JalaliToday today = JalaliToday::current();
            const QStringList modes{"exactly", "less"};
            const QStringList units{"day", "week", "month"};

            // Every missing option told at once, not one per run.
            static const QHash<QString, QStringList> kRequired{
                {QStringLiteral("birthday"), {"direction", "mode", "count", "unit"}},
                {QStringLiteral("policy-expiry"), {"mode", "count", "unit"}},
                {QStringLiteral("policy-issue"), {"count", "unit"}},
                {QStringLiteral("instalments"), {"mode", "count", "unit"}},
            };
            // For example, birthday given only --mode reports "--direction, --count, --unit are
            // required" in one message. A criterion missing from the table requires only the
            // database option.
            QStringList missing;
            for (const QString& name : kRequired.value(criterion)) {
                if (!a.has(name)) {
                    missing << QStringLiteral("--") + name;
                }
            }
            if (!a.has(QStringLiteral("db")) && !a.has(QStringLiteral("config"))) {
                missing << QStringLiteral("--db PATH or --config DIR");
            }
            if (!missing.isEmpty()) {
                throw UsageError(QStringLiteral("%1 %2 required")
                                     .arg(missing.join(QStringLiteral(", ")),
                                          missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
            }

            // Check every option before the database is touched.
            SelectionValues v;
            // Each branch sets the criterion and takes only its own options. Direction, mode and
            // unit are stored as indexes into their word lists.
            if (criterion == QLatin1String("birthday")) {
                v.criterion = Criterion::Birthday;
                v.direction = requiredChoice(a, "direction", {"ahead", "past"});
                v.mode = requiredChoice(a, "mode", modes);
                v.unitIndex = requiredChoice(a, "unit", units);
                v.count = count(a);
            } else if (criterion == QLatin1String("group")) {
                v.criterion = Criterion::PartyGroup;
                v.insured = a.has("insured");
                v.marketers = a.has("marketers");
                v.both = a.has("both");
            } else if (criterion == QLatin1String("other-group")) {
                v.criterion = Criterion::OtherGroup;
                v.otherGroup = a.value("group", occasion::allGroupsItem());
            } else if (criterion == QLatin1String("policy-expiry")) {
                v.criterion = Criterion::PolicyExpiry;
                v.mode = requiredChoice(a, "mode", modes);
                v.unitIndex = requiredChoice(a, "unit", units);
                v.count = count(a);
                v.lineCode = a.value("line");
                v.withoutLife = a.has("without-life");
            } else if (criterion == QLatin1String("policy-issue")) {
                v.criterion = Criterion::PolicyIssue;
                v.unitIndex = requiredChoice(a, "unit", units);
                v.count = count(a);
            } else if (criterion == QLatin1String("instalments")) {
                v.criterion = Criterion::Instalments;
                v.mode = requiredChoice(a, "mode", modes);
                // Instalments accept none as unit index 0, so here day is 1, whereas in the other
                // criteria day is 0.
                v.unitIndex = requiredChoice(a, "unit", {"none", "day", "week", "month"});
                v.count = count(a);
                windowInput([&] { return windowDays(v); });
                v.instalmentKind = a.choice("kind", {"all", "receivable", "payable", "life"}, 0);
                v.instalmentState = a.choice("state", {"all", "overdue", "current", "settled", "void"}, 0);
                // --start is optional. normalDate returns an empty string for a date it cannot
                // read, and that is refused with the typed value.
                if (a.has("start")) {
                    v.startDate = normalDate(a.value("start"));
                    if (v.startDate.isEmpty()) {
                        throw UsageError(QStringLiteral("--start must be a Jalali date: %1").arg(a.value("start")));
                    }
                }
            } else if (criterion == QLatin1String("advanced")) {
                v.criterion = Criterion::Advanced;
                v.mainGroup = a.choice("main-group", {"all", "insurer", "insured", "marketer"}, 0);
                v.subGroup = a.value("sub-group");
                const int gender = a.choice("gender", {"both", "female", "male"}, 0);
                // Index 0 (both) leaves the gender empty; 1 and 2 pick the two stored literals.
                v.gender = gender == 1 ? QStringLiteral("زن") : gender == 2 ? QStringLiteral("مرد") : QString();
                v.region = a.value("region");
                v.lineCode = a.value("line");
            } else if (criterion == QLatin1String("range")) {
                v.criterion = Criterion::NumberRange;
                // --generate needs exactly FROM and TO and cannot be combined with --delete.
                // --delete alone, or neither flag, just shows the current range.
                if (a.has("generate") && (a.has("delete") || positional.size() != 2)) {
                    throw UsageError(QStringLiteral("range takes --generate FROM TO, or --delete"));
                }
            } else {
                throw UsageError(QStringLiteral("unknown criterion %1").arg(criterion));
            }
            // A window too wide is refused input.
            windowInput([&] { return windowDays(v); });
            const ListKind kind = listKindOf(v.criterion);

            // The database is opened only after every input check has passed.
            Database db = openDatabase(a, kConnection);
            DataModule data(db);
            RecipientLists lists(data);
            Dataset& list = *lists.dataset(kind);
            QString sql;
            QVariantMap binds;
            if (criterion == QLatin1String("range")) {
                // Delete and generate change the stored range before it is shown. The shown
                // statement binds the range's group name as :p1.
                if (a.has("delete")) {
                    range::remove(db);
                } else if (a.has("generate")) {
                    range::Result r;
                    try {
                        r = range::generate(db, positional.at(0), positional.at(1));
                    } catch (const ConversionError& e) {
                        throw UsageError(e.message());
                    }
                    // A conversion error in the typed numbers and a refused generate both end as
                    // UsageError.
                    if (!r.generated) {
                        throw UsageError(r.message); // the typed range is refused
                    }
                }
                sql = range::showSql();
                binds = {{QStringLiteral(":p1"), range::groupName()}};
            } else {
                // The same selection statement the program builds, made from the database dialect,
                // the message, today and the collected values.
                const RecipientQuery q = selectionStatement(db.dialect(), message, today, v)->query;
                sql = q.sql();
                binds = q.binds();
            }

            // --stats prints the three counts tab-separated on one line instead of the rows.
            if (a.has("stats")) {
                const ListStatistic sts = countStatement(db, sql, binds); // one pass; the list is not opened
                out << sts[0] << '\t' << sts[1] << '\t' << sts[2] << '\n';
            } else {
                // The cursor is given the list dataset's maximum column lengths.
                ForwardCursor cursor(db, sql, binds, list.maxLengths());
                printList(cursor, out);
            }
            return 0;
        }

    } // namespace

    // Options that take a value. send reads this set too, so adding a name here changes what both
    // commands accept.
    const QSet<QString>& listValueOptions()
    {
        static const QSet<QString> options{"db",
                                           "config",
                                           "today",
                                           "text",
                                           "structure",
                                           "direction",
                                           "mode",
                                           "count",
                                           "unit",
                                           "line",
                                           "group",
                                           "kind",
                                           "state",
                                           "start",
                                           "main-group",
                                           "sub-group",
                                           "gender",
                                           "region"};
        return options;
    }

    const QSet<QString>& listFlags()
    {
        static const QSet<QString> flags{"stats", "insured", "marketers", "both", "without-life", "generate", "delete"};
        return flags;
    }

    QString listUsage()
    {
        return QStringLiteral(
            "  list CRITERION (--db PATH | --config DIR) [--today YYYY/MM/DD] [--text TEXT] [--structure 0|1|2] "
            "[--stats] [options]\n"
            "    birthday      --direction ahead|past --mode exactly|less --count N --unit day|week|month\n"
            "    group         [--insured] [--marketers] [--both]\n"
            "    other-group   [--group NAME]\n"
            "    policy-expiry --mode exactly|less --count N --unit day|week|month [--line CODE] [--without-life]\n"
            "    policy-issue  --count N --unit day|week|month\n"
            "    instalments   --mode exactly|less --count N --unit none|day|week|month\n"
            "                  [--kind all|receivable|payable|life] [--state all|overdue|current|settled|void] "
            "[--start DATE]\n"
            "    advanced      [--main-group all|insurer|insured|marketer] [--sub-group NAME] [--gender "
            "both|female|male]\n"
            "                  [--region NAME] [--line CODE]\n"
            "    range         [--generate FROM TO | --delete]\n");
    }

    // Wraps run() in runOnConnection with this command's connection name.
    int listCommand(const QStringList& args, QTextStream& out)
    {
        return runOnConnection(kConnection, [&] { return run(args, out); });
    }

} // namespace venor::cli
