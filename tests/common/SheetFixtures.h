#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <xlsxwriter.h>

// Small spreadsheet files that tests write themselves.
namespace sheetfixture
{

    // One sheet: its name and its rows; a QString cell is written as text, a number as a number, an
    // invalid QVariant leaves the cell empty, and an empty row leaves the whole row out.
    struct Sheet
    {
        QString name;
        QList<QVariantList> rows;
    };

    // Writes an .xlsx workbook; constantMemory writes inline strings instead of shared ones.
    inline bool writeXlsx(const QString& path, const QList<Sheet>& sheets, bool constantMemory = false)
    {
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        const QByteArray file = QFile::encodeName(path);
        lxw_workbook* book = workbook_new_opt(file.constData(), &options);
        if (!book) {
            return false;
        }
        for (const Sheet& sheet : sheets) {
            lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
            for (int r = 0; r < sheet.rows.size(); ++r) {
                const QVariantList& row = sheet.rows.at(r);
                for (int c = 0; c < row.size(); ++c) {
                    const QVariant& v = row.at(c);
                    if (!v.isValid()) {
                        continue;
                    }
                    if (v.typeId() == QMetaType::QString) {
                        worksheet_write_string(
                            ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                    } else {
                        worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                    }
                }
            }
        }
        return workbook_close(book) == LXW_NO_ERROR;
    }

    inline bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // The committed .xls fixture (written by tests/recipients/fixtures/make-other-group-xls.py).
    inline QString xlsFixture()
    {
        return qEnvironmentVariable("VENOR_SOURCE_DIR") + QStringLiteral("/tests/recipients/fixtures/other-group.xls");
    }

} // namespace sheetfixture
