// bench_import [ROWS]  (default 100000)
//
// Writes a sheet of ROWS rows (name, mobile as a number, birth date) to an .xlsx file, then in
// child processes of their own, so that each peak memory (maximum resident set) is its own:
//   bare    the sheet's XML unzipped with minizip a chunk at a time and walked with
//           QXmlStreamReader, every cell's value read, nothing kept: the floor for the same libraries;
//   reader  the program's sheet reader (shared strings, cell references, numbers as shown);
//   import  the group import: the reader plus the rows stored in SQLite in one transaction.
// The figures that matter are the ratios to bare.
#include "BenchSupport.h"
#include "Database.h"
#include "OtherGroups.h"
#include "Schema.h"
#include "SpreadsheetImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <unzip.h>
#include <xlsxwriter.h>

#include <cstdio>

using namespace venor;

namespace
{

    void writeSheet(const QString& path, int rows)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray file = QFile::encodeName(path);
        lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        worksheet_write_string(ws, 0, 0, "نام طرف حساب", nullptr);
        worksheet_write_string(ws, 0, 1, "موبایل", nullptr);
        worksheet_write_string(ws, 0, 2, "تاریخ تولد", nullptr);
        for (int i = 1; i <= rows; ++i) {
            worksheet_write_string(
                ws, lxw_row_t(i), 0, QStringLiteral("مشتری گرامی شماره %1").arg(i).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, lxw_row_t(i), 1, 9120000000.0 + i, nullptr);
            worksheet_write_string(ws,
                                   lxw_row_t(i),
                                   2,
                                   QStringLiteral("13%1/%2/%3")
                                       .arg(40 + i % 50)
                                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                       .toUtf8()
                                       .constData(),
                                   nullptr);
        }
        workbook_close(wb);
    }

    // Cells read; the floor: the sheet member unzipped a chunk at a time into the XML reader, every
    // <v> and <t> text counted, nothing kept.
    qint64 runBare(const QString& path, qint64* cells)
    {
        QElapsedTimer timer;
        timer.start();
        unzFile zip = unzOpen64(QFile::encodeName(path).constData());
        if (!zip || unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
            std::fprintf(stderr, "cannot open the sheet\n");
            std::exit(1);
        }
        QXmlStreamReader reader;
        *cells = 0;
        bool inText = false;
        char buffer[1 << 16];
        for (int n = unzReadCurrentFile(zip, buffer, sizeof buffer); n > 0;
             n = unzReadCurrentFile(zip, buffer, sizeof buffer)) {
            reader.addData(QByteArray(buffer, n));
            while (reader.readNext() != QXmlStreamReader::Invalid) {
                if (reader.isStartElement()
                    && (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t"))) {
                    inText = true;
                } else if (reader.isCharacters() && inText && !reader.text().isEmpty()) {
                    ++*cells;
                    inText = false;
                } else if (reader.isEndElement()) {
                    inText = false;
                }
            }
        }
        unzCloseCurrentFile(zip);
        unzClose(zip);
        return timer.elapsed();
    }

    qint64 runReader(const QString& path, qint64* cells)
    {
        QElapsedTimer timer;
        timer.start();
        *cells = 0;
        spreadsheet::readRows(path, 3, [cells](const spreadsheet::SheetRow& row) {
            for (const QString& c : row.cells) {
                *cells += c.isEmpty() ? 0 : 1;
            }
        });
        return timer.elapsed();
    }

    qint64 runImport(const QString& path, const QString& dbPath, qint64* rows)
    {
        Database db = Database::openSqlite(dbPath);
        schema::createSqlite(db);
        QElapsedTimer timer;
        timer.start();
        *rows = othergroups::importFile(db, path, QStringLiteral("bench"));
        return timer.elapsed();
    }

    struct Figures
    {
        double ms = 0;
        double peakMib = 0;
        qint64 count = 0;
    };

    Figures child(const QString& variant, const QString& path, const QString& dbPath)
    {
        const QStringList parts = bench::runChild({QStringLiteral("--variant"), variant, path, dbPath}, 3, variant);
        return {parts.at(0).toDouble(), parts.at(1).toDouble() / 1024.0, parts.at(2).toLongLong()};
    }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--variant")) {
        qint64 count = 0;
        const QString variant = args.at(2);
        const qint64 ms = variant == QLatin1String("bare")     ? runBare(args.at(3), &count)
                          : variant == QLatin1String("reader") ? runReader(args.at(3), &count)
                                                               : runImport(args.at(3), args.at(4), &count);
        std::printf("%lld %ld %lld\n", static_cast<long long>(ms), bench::peakKib(), static_cast<long long>(count));
        return 0;
    }

    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("group.xlsx"));
    writeSheet(path, rows);

    const Figures bare = child(QStringLiteral("bare"), path, QString());
    const Figures reader = child(QStringLiteral("reader"), path, QString());
    const Figures imported = child(QStringLiteral("import"), path, dir.filePath(QStringLiteral("import.sqlite")));
    std::printf("rows: %d, file %.2f MiB\n", rows, QFileInfo(path).size() / 1048576.0);
    std::printf("%-34s %10s %12s %12s\n", "variant", "time ms", "peak MiB", "cells/rows");
    std::printf("%-34s %10.0f %12.1f %12lld\n", "bare minizip + QXmlStreamReader", bare.ms, bare.peakMib, bare.count);
    std::printf("%-34s %10.0f %12.1f %12lld\n", "sheet reader", reader.ms, reader.peakMib, reader.count);
    std::printf(
        "%-34s %10.0f %12.1f %12lld\n", "group import (rows stored)", imported.ms, imported.peakMib, imported.count);
    std::printf("ratio reader/bare: time %.2f, peak memory %.2f\n",
                reader.ms / std::max(1.0, bare.ms),
                reader.peakMib / std::max(0.1, bare.peakMib));
    std::printf("ratio import/bare: time %.2f, peak memory %.2f\n",
                imported.ms / std::max(1.0, bare.ms),
                imported.peakMib / std::max(0.1, bare.peakMib));
    return 0;
}
