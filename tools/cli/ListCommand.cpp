#include "ListCommand.h"

#include "AdvancedQuery.h"
#include "CliArguments.h"
#include "Clock.h"
#include "Database.h"
#include "DateWindow.h"
#include "ForwardCursor.h"
#include "DataModule.h"
#include "InstalmentQuery.h"
#include "Jalali.h"
#include "ListCounter.h"
#include "NumberRange.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"
#include "RecipientLists.h"

#include <QSqlDatabase>
#include <QHash>
#include <optional>

namespace venor::cli {

namespace {

const QString kConnection = QStringLiteral("venor-cli-list");

QString required(const CliArguments& a, const QString& name)
{
    if (!a.has(name)) {
        throw UsageError(QStringLiteral("--%1 is required").arg(name));
    }
    return a.value(name);
}

int requiredChoice(const CliArguments& a, const QString& name, const QStringList& words)
{
    required(a, name);
    return a.choice(name, words, 0);
}

// A window's width or start date: a window too wide is refused input.
template <typename Fn> auto windowInput(Fn&& fn)
{
    try {
        return fn();
    } catch (const UsageError&) {
        throw;
    } catch (const Error& e) {
        throw UsageError(e.message());
    }
}

int count(const CliArguments& a)
{
    required(a, QStringLiteral("count"));
    return static_cast<int>(a.integer(QStringLiteral("count"), 0, 0, 100000));
}

// A value as one field of a tab-separated line.
QString field(const QVariant& value)
{
    if (value.isNull()) {
        return {};
    }
    QString text = value.toString();
    text.replace(u'\t', QStringLiteral("\\t")).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    return text;
}

// Walks the list with a forward cursor, so the first row is out at once and memory stays flat
// whatever the list's size; a read error partway through fails the command.
void printList(ForwardCursor& cursor, QTextStream& out)
{
    out << "NTH\tMOB\tTT\tParamText\tBlockSts\n";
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
        if (cursor.rowsRead() == 1 || cursor.rowsRead() % 4096 == 0) {
            out.flush();
        }
    }
}

int run(const QStringList& args, QTextStream& out)
{
    if (args.isEmpty()) {
        throw UsageError(QStringLiteral("list needs a criterion (try --help)"));
    }
    const QString criterion = args.first();
    const CliArguments a(args.mid(1),
                         {"db", "config", "today", "text", "structure", "direction", "mode", "count", "unit", "line", "group", "kind",
                          "state", "start", "main-group", "sub-group", "gender", "region"},
                         {"stats", "insured", "marketers", "both", "without-life", "generate", "delete"});
    const QStringList positional = a.positional();
    if (!positional.isEmpty() && !(criterion == QLatin1String("range") && a.has(QStringLiteral("generate")))) {
        throw UsageError(QStringLiteral("unexpected word %1").arg(positional.first()));
    }

    if (a.has(QStringLiteral("today"))) {
        Clock::setFixedToday(todayArgument(a.value(QStringLiteral("today"))));
    }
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
        throw UsageError(QStringLiteral("%1 %2 required").arg(missing.join(QStringLiteral(", ")),
                                                              missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    }

    // Check every option before the database is touched.
    ListKind kind = ListKind::THesab;
    std::function<RecipientQuery(const SqlDialect&)> build;
    if (criterion == QLatin1String("birthday")) {
        const int direction = requiredChoice(a, "direction", {"ahead", "past"});
        const int mode = requiredChoice(a, "mode", modes);
        const int zarib = windowInput([&] { return window::widthInDays(window::unitDays(requiredChoice(a, "unit", units)), count(a)); });
        build = [=](const SqlDialect& d) {
            return occasion::birthday(d, message, today, static_cast<occasion::Direction>(direction), static_cast<occasion::Mode>(mode), zarib);
        };
    } else if (criterion == QLatin1String("group")) {
        const bool insured = a.has("insured"), marketers = a.has("marketers"), both = a.has("both");
        build = [=](const SqlDialect& d) { return occasion::partyGroup(d, message, insured, marketers, both); };
    } else if (criterion == QLatin1String("other-group")) {
        kind = ListKind::THesab_Other;
        const QString group = a.value("group", occasion::allGroupsItem());
        build = [=](const SqlDialect& d) { return occasion::otherGroup(d, message, group); };
    } else if (criterion == QLatin1String("policy-expiry")) {
        const int mode = requiredChoice(a, "mode", modes);
        const int zarib = windowInput([&] { return window::widthInDays(window::unitDays(requiredChoice(a, "unit", units)), count(a)); });
        const QString line = a.value("line");
        const bool withoutLife = a.has("without-life");
        build = [=](const SqlDialect& d) {
            return policy::expiry(d, message, today, static_cast<policy::Mode>(mode), zarib, line, withoutLife);
        };
    } else if (criterion == QLatin1String("policy-issue")) {
        const int zarib = windowInput([&] { return window::widthInDays(window::unitDays(requiredChoice(a, "unit", units)), count(a)); });
        build = [=](const SqlDialect& d) { return policy::issue(d, message, today, zarib); };
    } else if (criterion == QLatin1String("instalments")) {
        kind = ListKind::Aqsat;
        instalment::Criterion c;
        c.mode = static_cast<instalment::Mode>(requiredChoice(a, "mode", modes));
        c.unitIndex = requiredChoice(a, "unit", {"none", "day", "week", "month"});
        c.zarib = windowInput([&] { return window::widthInDays(window::instalmentUnitDays(c.unitIndex), count(a)); });
        c.kind = a.choice("kind", {"all", "receivable", "payable", "life"}, 0);
        c.state = a.choice("state", {"all", "overdue", "current", "settled", "void"}, 0);
        if (a.has("start")) {
            try {
                c.startDate = AddZeroToDate(a.value("start"));
            } catch (const ConversionError&) {
                c.startDate.clear();
            }
            if (c.startDate.isEmpty()) {
                throw UsageError(QStringLiteral("--start must be a Jalali date: %1").arg(a.value("start")));
            }
        }
        build = [=](const SqlDialect& d) { return instalment::query(d, message, c); };
    } else if (criterion == QLatin1String("advanced")) {
        kind = ListKind::THesab_Adv;
        advanced::Criterion c;
        c.mainGroup = a.choice("main-group", {"all", "insurer", "insured", "marketer"}, 0);
        c.subGroup = a.value("sub-group");
        const int gender = a.choice("gender", {"both", "female", "male"}, 0);
        c.gender = gender == 1 ? QStringLiteral("زن") : gender == 2 ? QStringLiteral("مرد") : QString();
        c.region = a.value("region");
        c.lineCode = a.value("line");
        build = [=](const SqlDialect& d) { return advanced::query(d, message, c); };
    } else if (criterion == QLatin1String("range")) {
        kind = ListKind::THesab_Other;
        if (a.has("generate") && (a.has("delete") || positional.size() != 2)) {
            throw UsageError(QStringLiteral("range takes --generate FROM TO, or --delete"));
        }
    } else {
        throw UsageError(QStringLiteral("unknown criterion %1").arg(criterion));
    }

    Database db = openDatabase(a, kConnection);
    DataModule data(db);
    RecipientLists lists(data);
    Dataset& list = *lists.dataset(kind);
    QString sql;
    QVariantMap binds;
    if (criterion == QLatin1String("range")) {
        if (a.has("delete")) {
            range::remove(db);
        } else if (a.has("generate")) {
            range::Result r;
            try {
                r = range::generate(db, positional.at(0), positional.at(1));
            } catch (const ConversionError& e) {
                throw UsageError(e.message());
            }
            if (!r.generated) {
                throw UsageError(r.message); // the typed range is refused
            }
        }
        sql = range::showSql();
        binds = {{QStringLiteral(":p1"), range::groupName()}};
    } else {
        const RecipientQuery q = build(db.dialect());
        sql = q.sql();
        binds = q.binds();
    }

    if (a.has("stats")) {
        const ListStatistic sts = countStatement(db, sql, binds); // one pass; the list is not opened
        out << sts[0] << '\t' << sts[1] << '\t' << sts[2] << '\n';
    } else {
        ForwardCursor cursor(db, sql, binds, list.maxLengths());
        printList(cursor, out);
    }
    return 0;
}

} // namespace

QString listUsage()
{
    return QStringLiteral(
        "  list CRITERION (--db PATH | --config DIR) [--today YYYY/MM/DD] [--text TEXT] [--structure 0|1|2] [--stats] [options]\n"
        "    birthday      --direction ahead|past --mode exactly|less --count N --unit day|week|month\n"
        "    group         [--insured] [--marketers] [--both]\n"
        "    other-group   [--group NAME]\n"
        "    policy-expiry --mode exactly|less --count N --unit day|week|month [--line CODE] [--without-life]\n"
        "    policy-issue  --count N --unit day|week|month\n"
        "    instalments   --mode exactly|less --count N --unit none|day|week|month\n"
        "                  [--kind all|receivable|payable|life] [--state all|overdue|current|settled|void] [--start DATE]\n"
        "    advanced      [--main-group all|insurer|insured|marketer] [--sub-group NAME] [--gender both|female|male]\n"
        "                  [--region NAME] [--line CODE]\n"
        "    range         [--generate FROM TO | --delete]\n");
}

int listCommand(const QStringList& args, QTextStream& out)
{
    return runOnConnection(kConnection, [&] { return run(args, out); });
}

} // namespace venor::cli
