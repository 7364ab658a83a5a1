// Generates a number range of --count numbers (default 1,000,000) into a fresh database and prints
// the time and the peak memory of the process.
#include "Database.h"
#include "NumberRange.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace venor;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf("--count");
    // The value after --count is used only if there is one; otherwise, and when the flag is
    // absent, range::kMaxNumbers is used.
    const qint64 count = i >= 0 && i + 1 < args.size() ? args.at(i + 1).toLongLong() : range::kMaxNumbers;
    QTemporaryDir tmp;
    Database db = Database::openSqlite(tmp.filePath("range.sqlite"), "range");
    schema::createSqlite(db);
    const qint64 start = 9120000000LL;
    QElapsedTimer t;
    t.start();
    // With the leading zero, a count of 1,000,000 asks for 09120000000 through 09120999999.
    const range::Result r = range::generate(db, "0" + QString::number(start), "0" + QString::number(start + count - 1));
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!r.generated) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    rusage usage{};
    // On Linux ru_maxrss is in KiB, hence the division by 1024 to print MiB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("number range: %lld numbers in %.2f s (%.0f numbers/s), peak memory %.1f MiB\n",
                r.count,
                seconds,
                r.count / seconds,
                usage.ru_maxrss / 1024.0);
    return 0;
}
