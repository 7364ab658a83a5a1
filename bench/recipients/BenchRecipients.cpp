// Times every criterion's list on a large demo agency: the program's own path (statement built,
// bound, opened into the list dataset with its first screen of rows while the database counts it
// on a connection of its own, as the window does; --count-after counts only once the list is open) beside the same
// statement with the same values run by the sqlite3 shell with the same functions loaded, in the same run. The figure
// is the ratio. Each list is opened in a process of its own, so the peak memory printed is the program's with that list
// open; --scroll then reads every row into the grid's store, as a grid scrolled to the end does, and prints the peak
// memory after that too.
//
//   bench_recipients [--parties N] [--db PATH] [--shell PATH] [--runs R] [--scroll] [--count-after]
//   bench_recipients --db PATH --script I   (prints the shell's script for criterion I)
#include "AdvancedQuery.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataModule.h"
#include "Database.h"
#include "DateWindow.h"
#include "DemoAgency.h"
#include "InstalmentQuery.h"
#include "ListCounter.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"
#include "RecipientLists.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace venor;

namespace
{

    struct Case
    {
        const char* name;
        ListKind kind;
        RecipientQuery query;
    };

    // The value as the shell's ".parameter set" argument. The shell evaluates that argument as an SQL
    // expression, so a text goes in as a quoted literal inside double quotes: a bare '1405/08/22' would
    // be read as 1405/8/22 = 7 and the shell would run a different statement from ours.
    QString parameterArgument(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            return v.toString();
        }
        QString text = v.toString();
        text.replace(u'\'', QStringLiteral("''"));
        text = u'\'' + text + u'\'';
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'"', QStringLiteral("\\\""));
        return u'"' + text + u'"';
    }

    // The shell's preamble for a statement: the functions loaded and the values bound.
    QString shellScript(const QString& extension, const RecipientQuery& query)
    {
        QString script = ".load " + extension + "\n.parameter init\n";
        for (auto it = query.binds().cbegin(); it != query.binds().cend(); ++it) {
            script += ".parameter set " + it.key() + u' ' + parameterArgument(it.value()) + u'\n';
        }
        return script;
    }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) { return bench::option(args, name, fallback); };
    const int parties = option("--parties", "200000").toInt();
    const int runs = option("--runs", "3").toInt();
    const QString shell = option("--shell", "/usr/bin/sqlite3");
    const QString extension = QCoreApplication::applicationDirPath() + QStringLiteral("/libvenor_sqlite_ext");
    QTemporaryDir tmp;
    QString path = option("--db", QString());
    if (path.isEmpty()) {
        path = tmp.filePath("agency.sqlite");
        QElapsedTimer t;
        t.start();
        Database db = Database::openSqlite(path, "gen");
        schema::createSqlite(db);
        DemoAgencyOptions o;
        o.parties = parties;
        const DemoAgencySummary s = generateDemoAgency(db, o);
        std::printf("demo agency: %lld parties, %d policies, %lld instalments in %.1f s\n",
                    s.parties(),
                    s.policies,
                    s.instalments,
                    t.nsecsElapsed() / 1e9);
    }

    Database db = Database::openSqlite(path, "bench");
    DataModule data(db);
    RecipientLists lists(data);
    const SqlDialect& d = db.dialect();
    const JalaliToday today = JalaliToday::current();
    const MessageSpec param{MessageStructure::Parametric, QStringLiteral("مشتری گرامی {NTH2} {TT} {SH_B} {QEST_AMT}")};
    instalment::Criterion weekLess;
    weekLess.mode = instalment::Mode::LessThan;
    weekLess.unitIndex = 2;
    weekLess.zarib = 7;
    instalment::Criterion all;
    all.unitIndex = 0;
    const QList<Case> cases{
        {"birthday ahead < 1 week",
         ListKind::THesab,
         occasion::birthday(d, param, today, occasion::Direction::Ahead, occasion::Mode::LessThan, 7)},
        {"birthday past = 2 days",
         ListKind::THesab,
         occasion::birthday(d, param, today, occasion::Direction::Past, occasion::Mode::Exactly, 2)},
        {"party group both", ListKind::THesab, occasion::partyGroup(d, param, false, false, true)},
        {"other groups", ListKind::THesab_Other, occasion::otherGroup(d, param, occasion::allGroupsItem())},
        {"policy expiry < 1 month",
         ListKind::THesab,
         policy::expiry(d, param, today, policy::Mode::LessThan, 30, {}, true)},
        {"policy issue 1 month", ListKind::THesab, policy::issue(d, param, today, 30)},
        {"instalments < 1 week", ListKind::Aqsat, instalment::query(d, param, weekLess)},
        {"instalments, all", ListKind::Aqsat, instalment::query(d, param, all)},
        {"advanced insured women",
         ListKind::THesab_Adv,
         advanced::query(d, param, advanced::Criterion{2, {}, QStringLiteral("زن"), {}, {}})},
        {"advanced by line",
         ListKind::THesab_Adv,
         advanced::query(d, param, advanced::Criterion{0, {}, {}, {}, QStringLiteral("1")})},
    };

    const int shown = option("--script", "-1").toInt();
    if (shown >= 0) {
        // What the shell is given for a criterion, to rerun it by hand: sqlite3 FILE < script.
        QTextStream(stdout) << shellScript(extension, cases.at(shown).query) << cases.at(shown).query.sql() << ";\n";
        return 0;
    }
    const int only = option("--case", "-1").toInt();
    if (only >= 0) {
        // One list in this process: "rows first-screen-s total-s peak-KiB".
        const Case& c = cases.at(only);
        Dataset& list = *lists.dataset(c.kind);
        ListCounter counter;
        ListStatistic sts{};
        QString error;
        QObject::connect(&counter, &ListCounter::counted, [&](const ListStatistic& s) { sts = s; });
        QObject::connect(&counter, &ListCounter::failed, [&](const QString& text) { error = text; });
        QElapsedTimer t;
        t.start();
        const bool countedAtOpening =
            !args.contains("--count-after") && counter.start(db, c.query.sql(), c.query.binds());
        lists.open(c.kind, c.query);
        const double first = t.nsecsElapsed() / 1e9;
        if (!countedAtOpening) {
            counter.start(list);
        }
        counter.wait(-1);
        const double total = t.nsecsElapsed() / 1e9;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const long peakOpen = bench::peakKib();
        long peakEnd = 0;
        if (args.contains("--scroll")) {
            list.fetchAll();
            peakEnd = bench::peakKib();
        }
        std::printf("%d %.6f %.6f %ld %ld\n", sts[0], first, total, peakOpen, peakEnd);
        return 0;
    }

    const double shellStart = bench::shellSeconds(shell, path, ".load " + extension + "\nSELECT 1;\n", runs);
    std::printf("sqlite3 shell start-up (subtracted): %.3f s\n\n", shellStart);
    std::printf("| %-24s | %9s | %7s | %7s | %5s | %12s | %13s | %15s |\n",
                "criterion",
                "rows",
                "ours s",
                "shell s",
                "ratio",
                "first rows s",
                "peak MiB open",
                "peak MiB at end");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        double best = 1e9, first = 1e9;
        long peak = 0, peakEnd = 0;
        int rows = 0;
        for (int r = 0; r < runs; ++r) {
            QStringList childArgs{"--db", path, "--case", QString::number(i)};
            for (const char* passed : {"--scroll", "--count-after"}) {
                if (args.contains(passed)) {
                    childArgs << passed;
                }
            }
            const QStringList answer = bench::runChild(childArgs, 5, QString::fromUtf8(c.name));
            rows = answer.at(0).toInt();
            first = std::min(first, answer.at(1).toDouble());
            best = std::min(best, answer.at(2).toDouble());
            peak = std::max(peak, answer.at(3).toLong());
            peakEnd = std::max(peakEnd, answer.at(4).toLong());
        }
        const QString script = shellScript(extension, c.query);
        const double sh = bench::shellSeconds(shell, path, script + c.query.sql() + ";\n", runs) - shellStart;
        // The shell must have run the same statement: the same number of rows, counted once outside the timing.
        QProcess counted;
        counted.start(shell, {QStringLiteral("-batch"), path});
        counted.write((script + "SELECT COUNT(*) FROM (" + c.query.sql() + ");\n").toUtf8());
        counted.closeWriteChannel();
        counted.waitForFinished(-1);
        const int shellRows = QString::fromUtf8(counted.readAllStandardOutput()).trimmed().toInt();
        if (shellRows != rows) {
            std::fprintf(stderr, "%s: the shell listed %d rows, ours %d\n", c.name, shellRows, rows);
            return 1;
        }
        const QString atEnd = peakEnd > 0 ? QString::number(peakEnd / 1024.0, 'f', 1) : QStringLiteral("-");
        // Under 10 ms both figures are start-up costs (ours: a thread and a second connection for
        // the count; the shell's: what the subtraction misses), and their ratio means nothing.
        const QString ratio = sh >= 0.01 ? QString::number(best / sh, 'f', 2) : QStringLiteral("-");
        std::printf("| %-24s | %9d | %7.3f | %7.3f | %5s | %12.3f | %13.1f | %15s |\n",
                    c.name,
                    rows,
                    best,
                    std::max(sh, 0.0),
                    qPrintable(ratio),
                    first,
                    peak / 1024.0,
                    qPrintable(atEnd));
        std::fflush(stdout);
    }
    return 0;
}
