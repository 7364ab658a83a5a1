// bench_export [ROWS]  (default 100000)
//
// Exports a parties list of ROWS rows (QP_TTHesab over an SQLite file) with the spreadsheet export,
// and writes the same rows with a bare libxlsxwriter loop reading a forward-only query. Each
// variant runs in its own child process so that its peak memory (maximum resident set) is its
// own; the figures that matter are the ratios export / bare.
#include "BenchSupport.h"
#include "DataModule.h"
#include "Database.h"
#include "Schema.h"
#include "SpreadsheetExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

using namespace venor;

namespace
{

    // Fills P_TTHESAB with rows parties in group 2, in one transaction. For i = 1, the mobile is
    // 09120000001 and the date is 1341/02/02: 40 + 1 for the year, then 1 + 1 for month and day.
    void fill(const QString& path, int rows)
    {
        Database db = Database::openSqlite(path, QStringLiteral("fill"));
        schema::createSqlite(db);
        db.transaction([&] {
            for (int i = 1; i <= rows; ++i) {
                db.exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, :c, :n, :m, :t)"),
                        {{QStringLiteral(":c"), i},
                         {QStringLiteral(":n"), QStringLiteral("مشتری گرامی شماره %1").arg(i)},
                         {QStringLiteral(":m"), QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))},
                         {QStringLiteral(":t"),
                          QStringLiteral("13%1/%2/%3")
                              .arg(40 + i % 50)
                              .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + i % 28, 2, 10, QLatin1Char('0'))}});
            }
        });
    }

    // The program's export: the data module's dataset, read through its model.
    qint64 runExport(const QString& dbPath, const QString& out)
    {
        // The timer starts after the data module is built, so only opening the dataset and writing
        // the workbook are timed.
        DataModule data(Database::openSqlite(dbPath));
        QElapsedTimer timer;
        timer.start();
        data.QP_TTHesab->open(data.database());
        writeExportWorkbook(*data.QP_TTHesab, QStringLiteral("venor_sms_list"), out);
        return timer.elapsed();
    }

    // The floor: the same five columns straight from a forward-only query into a constant-memory sheet.
    qint64 runBare(const QString& dbPath, const QString& out)
    {
        // The bare variant reads the same five columns; ParamText and BlockSts are constants in
        // the query.
        Database db = Database::openSqlite(dbPath);
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db.db());
        // A forward-only query lets rows be dropped once read instead of kept for going back.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT NTH, MOB, TT, ' - ' AS ParamText, 0 AS BlockSts FROM P_TTHESAB"));
        lxw_workbook_options options{};
        // In constant-memory mode, libxlsxwriter flushes each finished row to disk, so cells must
        // be written row by row in order, as the loop below does.
        options.constant_memory = LXW_TRUE;
        const QByteArray file = out.toLocal8Bit();
        lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "venor_sms_list");
        const char* header[] = {"نام طرف حساب", "موبایل", "تاریخ تولد", "متن پارامتریک", "لیست سیاه"};
        for (int c = 0; c < 5; ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
        }
        // Row 0 holds the headers, so data starts at row 1.
        lxw_row_t row = 1;
        while (q.next()) {
            for (int c = 0; c < 5; ++c) {
                const QByteArray text = q.value(c).toString().toUtf8();
                worksheet_write_string(ws, row, lxw_col_t(c), text.constData(), nullptr);
            }
            ++row;
        }
        // Closing writes the file and frees the workbook. Its return value is not checked, so a
        // failed write shows only as a missing or small file.
        workbook_close(wb);
        return timer.elapsed();
    }

    struct Figures
    {
        double ms = 0;
        double peakMib = 0;
        double fileMib = 0;
    };

    // The child prints its milliseconds and its peak in KiB; the KiB figure is turned into MiB
    // here. The file size is read after the child has exited.
    Figures child(const QString& variant, const QString& dbPath, const QString& out)
    {
        const QStringList parts = bench::runChild({QStringLiteral("--variant"), variant, dbPath, out}, 2, variant);
        return {parts.at(0).toDouble(), parts.at(1).toDouble() / 1024.0, QFileInfo(out).size() / 1048576.0};
    }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode takes exactly four arguments after the program name. Any variant other than
    // "export" runs the bare loop.
    if (args.size() == 5 && args.at(1) == QLatin1String("--variant")) {
        const qint64 ms =
            args.at(2) == QLatin1String("export") ? runExport(args.at(3), args.at(4)) : runBare(args.at(3), args.at(4));
        std::printf("%lld %ld\n", static_cast<long long>(ms), bench::peakKib());
        return 0;
    }

    // ROWS defaults to 100,000; a value that does not parse gives 0 rows.
    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.sqlite"));
    fill(dbPath, rows);

    // Each variant runs in a fresh process on the same database file, bare first and then export.
    const Figures bare = child(QStringLiteral("bare"), dbPath, dir.filePath(QStringLiteral("bare.xlsx")));
    const Figures exported = child(QStringLiteral("export"), dbPath, dir.filePath(QStringLiteral("export.xlsx")));
    std::printf("rows: %d\n", rows);
    std::printf("%-22s %10s %12s %10s\n", "variant", "time ms", "peak MiB", "file MiB");
    std::printf("%-22s %10.0f %12.1f %10.2f\n", "bare libxlsxwriter", bare.ms, bare.peakMib, bare.fileMib);
    std::printf("%-22s %10.0f %12.1f %10.2f\n", "export", exported.ms, exported.peakMib, exported.fileMib);
    // The denominators are floored at 1 ms and 0.1 MiB, so a very fast or very small bare run
    // cannot cause a division by zero.
    std::printf("ratio export/bare: time %.2f, peak memory %.2f\n",
                exported.ms / std::max(1.0, bare.ms),
                exported.peakMib / std::max(0.1, bare.peakMib));
    return 0;
}
