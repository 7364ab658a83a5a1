// bench_demo_data [--parties N] [--seed S] [--keep PATH]
// Creates the schema and the demo agency in a fresh SQLite file and reports the time taken, the
// rows per table and the peak resident memory of the process.
#include "Database.h"
#include "DemoAgency.h"
#include "Error.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

using namespace venor;

namespace
{

    // ru_maxrss is the highest resident size reached so far, so it only grows.
    long peakKilobytes()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss; // kilobytes on Linux
    }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    DemoAgencyOptions options;
    // By default 200,000 parties are generated; the seed keeps the default of DemoAgencyOptions
    // unless --seed is given.
    options.parties = 200000;
    QString keepPath;
    const QStringList args = app.arguments();
    // Every option needs a following value. An unknown argument, a missing value, a number that
    // does not parse, or parties of 0 or below prints the usage line and exits with 2.
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (arg == QLatin1String("--parties") && hasValue) {
            options.parties = args.at(++i).toInt(&ok);
        } else if (arg == QLatin1String("--seed") && hasValue) {
            options.seed = args.at(++i).toUInt(&ok);
        } else if (arg == QLatin1String("--keep") && hasValue) {
            keepPath = args.at(++i);
        } else {
            ok = false;
        }
        if (!ok || options.parties <= 0) {
            err << "usage: bench_demo_data [--parties N] [--seed S] [--keep PATH]\n";
            return 2;
        }
    }

    QTemporaryDir dir;
    // Without --keep, the file lives in the temporary directory and goes with it; with --keep, it
    // is written at PATH and left there.
    const QString path = keepPath.isEmpty() ? dir.filePath(QStringLiteral("demo.sqlite")) : keepPath;
    // An old file at the path is removed first, so the schema is always created in an empty file.
    QFile::remove(path);

    try {
        Database db = Database::openSqlite(path, QStringLiteral("bench"));
        schema::createSqlite(db);
        // The peak before generating covers opening the file and creating the schema. Because the
        // peak never falls, the two printed figures bound the generator's share.
        const long before = peakKilobytes();

        QElapsedTimer timer;
        timer.start();
        const DemoAgencySummary s = generateDemoAgency(db, options);
        // Only generateDemoAgency is timed; opening the file and creating the schema are not.
        const double seconds = timer.nsecsElapsed() / 1e9;

        out << "parties            " << options.parties << "  (seed " << options.seed << ")\n";
        out << "seconds            " << QString::number(seconds, 'f', 2) << "\n";
        out << "rows per second    " << QString::number(s.totalRows() / seconds, 'f', 0) << "\n";
        out << "peak memory MiB    " << QString::number(peakKilobytes() / 1024.0, 'f', 1) << "  (before generating "
            << QString::number(before / 1024.0, 'f', 1) << ")\n";
        out << "file MiB           " << QString::number(QFileInfo(path).size() / 1048576.0, 'f', 1) << "\n";
        // The counts are read back from the file with COUNT(*), independently of the summary's
        // totalRows.
        for (const char* table : {"P_TTHESAB",
                                  "P_TBIMEH",
                                  "COMPANY",
                                  "SUDUR",
                                  "P_AQSAT",
                                  "T_SMS_BlackList",
                                  "P_SMS_TEXT",
                                  "P_Others_sms"}) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
            q.next();
            out << QString::fromLatin1(table).leftJustified(19) << q.value(0).toLongLong() << "\n";
        }
        out << "total rows         " << s.totalRows() << "\n";
    } catch (const Error& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
