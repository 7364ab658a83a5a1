// Times every criterion's list on a large demo agency: the program's own path (statement built,
// bound, opened into the list dataset and counted) beside the same statement with the same values
// run by the sqlite3 shell with the same functions loaded, in the same run. The figure is the ratio.
//
//   bench_recipients [--parties N] [--db PATH] [--shell PATH] [--runs R]
#include "AdvancedQuery.h"
#include "Clock.h"
#include "Database.h"
#include "DateWindow.h"
#include "DemoAgency.h"
#include "DataModule.h"
#include "InstalmentQuery.h"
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
#include <sys/resource.h>

using namespace venor;

namespace {

struct Case
{
    const char* name;
    ListKind kind;
    RecipientQuery query;
};

QString literal(const QVariant& v)
{
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        return v.toString();
    }
    QString text = v.toString();
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// Seconds for the shell to run the script; the best of `runs`.
double shellSeconds(const QString& shell, const QString& db, const QString& script, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(shell, {QStringLiteral("-batch"), db});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const double s = t.nsecsElapsed() / 1e9;
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
            return -1;
        }
        best = std::min(best, s);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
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
        std::printf("demo agency: %lld parties, %d policies, %lld instalments in %.1f s\n", s.parties(), s.policies, s.instalments,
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
        {"birthday ahead < 1 week", ListKind::THesab, occasion::birthday(d, param, today, occasion::Direction::Ahead, occasion::Mode::LessThan, 7)},
        {"birthday past = 2 days", ListKind::THesab, occasion::birthday(d, param, today, occasion::Direction::Past, occasion::Mode::Exactly, 2)},
        {"party group both", ListKind::THesab, occasion::partyGroup(d, param, false, false, true)},
        {"other groups", ListKind::THesab_Other, occasion::otherGroup(d, param, occasion::allGroupsItem())},
        {"policy expiry < 1 month", ListKind::THesab, policy::expiry(d, param, today, policy::Mode::LessThan, 30, {}, true)},
        {"policy issue 1 month", ListKind::THesab, policy::issue(d, param, window::baseDate(today, 30))},
        {"instalments < 1 week", ListKind::Aqsat, instalment::query(d, param, weekLess)},
        {"instalments, all", ListKind::Aqsat, instalment::query(d, param, all)},
        {"advanced insured women", ListKind::THesab_Adv, advanced::query(d, param, advanced::Criterion{2, {}, QStringLiteral("زن"), {}, {}})},
        {"advanced by line", ListKind::THesab_Adv, advanced::query(d, param, advanced::Criterion{0, {}, {}, {}, QStringLiteral("1")})},
    };

    const double shellStart = shellSeconds(shell, path, ".load " + extension + "\nSELECT 1;\n", runs);
    std::printf("sqlite3 shell start-up (subtracted): %.3f s\n\n", shellStart);
    std::printf("%-26s %9s %10s %10s %7s\n", "criterion", "rows", "ours s", "shell s", "ratio");
    for (const Case& c : cases) {
        double best = 1e9;
        ListStatistic sts{};
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            lists.open(c.kind, c.query);
            sts = RecipientLists::count(*lists.dataset(c.kind));
            best = std::min(best, t.nsecsElapsed() / 1e9);
            lists.dataset(c.kind)->close();
        }
        QString script = ".load " + extension + "\n.parameter init\n";
        for (auto it = c.query.binds().cbegin(); it != c.query.binds().cend(); ++it) {
            script += ".parameter set " + it.key() + u' ' + literal(it.value()) + u'\n';
        }
        script += c.query.sql() + ";\n";
        const double sh = shellSeconds(shell, path, script, runs) - shellStart;
        std::printf("%-26s %9d %10.3f %10.3f %7.2f\n", c.name, sts[0], best, sh, sh > 0 ? best / sh : 0.0);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory of this process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
