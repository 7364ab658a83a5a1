/*
 * Writes a model's rows into a right-to-left .xlsx worksheet with libxlsxwriter. It also backs the
 * window's export operation, which asks an ExportDestination for the path and then has it open the
 * result. exportToSpreadsheet suggests a path from defaultExportPath, lets the destination confirm
 * it, calls writeExportWorkbook, and then asks the destination to open the file.
 * writeExportWorkbook keeps only the columns whose caption passes isExportedCaption and writes
 * their captions first. It then writes the data rows, from a Dataset's forward cursor or from the
 * model with fetchMore, followed by padding blanks. The constant-memory mode needs strictly
 * ascending rows, and that fixes the order of these three writes.
 */
#include "SpreadsheetExport.h"

#include "Clock.h"
#include "Dataset.h"
#include "Error.h"
#include "ForwardCursor.h"
#include "Jalali.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <xlsxwriter.h>

#include <array>
#include <memory>
#include <optional>

namespace venor
{

    // A caption is exported when its first character appears anywhere in this text; only
    // membership counts, so order and repeats make no difference.
    const QString kExportedInitials = QStringLiteral("ک1234567890ضصثقفغعهخحجچگكمنتالبيسشظطزرذدئوژپک");
    const QString kNoSpreadsheetProgram =
        QStringLiteral(".عدم امکان ارتباط با برنامه اکسل.احتمالا نرم افزار آفيس در اين سيستم نصب نيست");
    // Stored as the workbook's title property; it never appears in a cell.
    const QString kExportTitle = QStringLiteral("Exported from Venor's Excel Pack ");

    namespace
    {

        // Widths in characters of columns A..J, applied by index; columns from K on keep the
        // program's default width.
        constexpr std::array<double, 10> kColumnWidths{10, 10, 15, 6, 18, 9, 23, 23, 23, 10};
        constexpr int kBoldBlueColumns = 78; // A..BZ
        constexpr int kFramedColumns = 11; // A..K
        // Counted in sheet rows as libxlsxwriter numbers them from 0, so "sheetRow < kCentredRows"
        // covers sheet rows 0..10, that is rows 1..11.
        constexpr int kCentredRows = 11; // rows 1..11

        // Deleter for the unique_ptr, so a throw anywhere below still closes and frees the
        // workbook; workbook_close also writes the file, which is why the success path releases
        // the pointer and closes it itself to get the result code.
        struct WorkbookCloser
        {
            void operator()(lxw_workbook* wb) const
            {
                if (wb) {
                    workbook_close(wb);
                }
            }
        };

        // The fixed message, then the native path, then libxlsxwriter's own text for err, each on
        // its own line.
        QString fileError(const QString& path, lxw_error err)
        {
            return QStringLiteral("فایل اکسل ذخیره نشد:\n") + QDir::toNativeSeparators(path) + u'\n'
                   + QString::fromUtf8(lxw_strerror(err));
        }

    } // namespace

    // An empty caption is never exported; only the first character is tested, whatever follows it.
    bool isExportedCaption(const QString& caption)
    {
        return !caption.isEmpty() && kExportedInitials.contains(caption.front());
    }

    QString defaultExportPath(const QString& sheetName)
    {
        // The dialog opens in the working folder when the suggested one does not exist: the home
        // folder then, never the working folder.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists()) {
            folder = QDir::homePath();
        }
        // The slashes of the Jalali date would split the file name into folders, so they become
        // dashes, giving "<sheet>_yyyy-mm-dd_hhmmss.xlsx".
        QString date = todayJalali();
        date.replace(u'/', u'-');
        return QDir(folder).filePath(sheetName + u'_' + date + u'_' + Clock::now().toString(QStringLiteral("HHmmss"))
                                     + QStringLiteral(".xlsx"));
    }

    void writeExportWorkbook(QAbstractItemModel& model, const QString& sheetName, const QString& path)
    {
        // The C library takes byte strings: the path in the local 8-bit encoding and the sheet
        // name in UTF-8, kept alive while the calls that use them run.
        const QByteArray file = QFile::encodeName(path);
        const QByteArray name = sheetName.toUtf8();

        lxw_workbook_options options{};
        // Constant-memory mode flushes each row once a later row starts, so memory stays flat but
        // no cell may be written to an earlier row afterwards.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE; // long lists pass 4 GB of sheet XML only in theory, but cheaply
        std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(file.constData(), &options));
        if (!wb) {
            throw Error(fileError(path, LXW_ERROR_MEMORY_MALLOC_FAILED));
        }
        // Checked before adding the worksheet, so a bad name gives a message naming the sheet
        // rather than a worksheet that was never made.
        if (workbook_validate_sheet_name(wb.get(), name.constData()) != LXW_NO_ERROR) {
            throw Error(QStringLiteral("نام برگه اکسل معتبر نیست: ") + sheetName);
        }

        // Zero-initialised, so only the title is set; the title bytes live in a local that
        // outlasts the call.
        lxw_doc_properties properties{};
        const QByteArray title = kExportTitle.toUtf8();
        properties.title = const_cast<char*>(title.constData());
        workbook_set_properties(wb.get(), &properties);

        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name.constData());
        worksheet_right_to_left(ws);
        for (int c = 0; c < int(kColumnWidths.size()); ++c) {
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), kColumnWidths[std::size_t(c)], nullptr);
        }

        lxw_format* boldBlue = workbook_add_format(wb.get());
        format_set_bold(boldBlue);
        format_set_font_color(boldBlue, LXW_COLOR_BLUE);
        lxw_format* headerFramed = workbook_add_format(wb.get());
        format_set_bold(headerFramed);
        format_set_font_color(headerFramed, LXW_COLOR_BLUE);
        format_set_border(headerFramed, LXW_BORDER_SLANT_DASH_DOT);
        format_set_align(headerFramed, LXW_ALIGN_CENTER);
        lxw_format* centred = workbook_add_format(wb.get());
        format_set_align(centred, LXW_ALIGN_CENTER);

        // The exported columns, in model order.
        QList<int> columns;
        // Kept as UTF-8 beside the model column numbers, so sheet column c holds model column
        // columns.at(c).
        QList<QByteArray> captions;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QString caption = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (isExportedCaption(caption)) {
                columns.append(c);
                captions.append(caption.toUtf8());
            }
        }

        // Constant-memory mode takes cells row by row, left to right; the formatted empty cells of
        // the design's ranges are written as blanks in their place.
        const int headerWidth = std::max<int>(int(columns.size()), kBoldBlueColumns);
        for (int c = 0; c < headerWidth; ++c) {
            lxw_format* format = c < kFramedColumns ? headerFramed : (c < kBoldBlueColumns ? boldBlue : nullptr);
            if (c < columns.size()) {
                worksheet_write_string(ws, 0, lxw_col_t(c), captions.at(c).constData(), format);
            } else {
                worksheet_write_blank(ws, 0, lxw_col_t(c), format);
            }
        }

        // A dataset is read through a forward cursor over its statement, one row at a time, so a long
        // list costs no more memory than a short one; any other model row by row as it fetches.
        std::optional<ForwardCursor> cursor;
        // Only an open Dataset goes through the cursor; a closed one is read like any other model.
        if (auto* dataset = qobject_cast<Dataset*>(&model); dataset && dataset->isOpen()) {
            cursor.emplace(dataset->cursor());
        }
        const QModelIndex root;
        int row = 0;
        try {
            // row counts data rows from 0; each goes to sheet row row + 1 because sheet row 0
            // holds the captions.
            for (;; ++row) {
                if (cursor) {
                    if (!cursor->next()) {
                        break;
                    }
                } else if (row >= model.rowCount(root)) {
                    if (!model.canFetchMore(root)) {
                        break;
                    }
                    model.fetchMore(root);
                    // Checked again after fetchMore, so a model that claims more rows but adds
                    // none ends the loop instead of looping forever.
                    if (row >= model.rowCount(root)) {
                        break;
                    }
                }
                const lxw_row_t sheetRow = lxw_row_t(row + 1);
                const bool centredRow = sheetRow < kCentredRows;
                // Sheet rows 1..10 are padded to at least column K with centred blanks. With 3
                // exported columns, sheet row 4 holds its values centred in A..C and centred
                // blanks in D..K. Later rows write only the exported columns, unformatted.
                const int width = centredRow ? std::max<int>(int(columns.size()), kFramedColumns) : int(columns.size());
                for (int c = 0; c < width; ++c) {
                    lxw_format* format = centredRow && c < kFramedColumns ? centred : nullptr;
                    if (c >= columns.size()) {
                        worksheet_write_blank(ws, sheetRow, lxw_col_t(c), format);
                        continue;
                    }
                    // The cursor takes the model's column number, as the model index does.
                    const QVariant value = cursor ? cursor->value(columns.at(c))
                                                  : model.data(model.index(row, columns.at(c), root), Qt::DisplayRole);
                    // Every value is written as text, so digits keep leading zeros and are not
                    // turned into numbers.
                    const QByteArray text = value.toString().toUtf8();
                    worksheet_write_string(ws, sheetRow, lxw_col_t(c), text.constData(), format);
                }
            }
        } catch (const Error&) {
            // A list that cannot be read to its end leaves no sheet that looks whole.
            wb.reset();
            QFile::remove(path);
            throw;
        }
        // When fewer than 10 data rows exist, the rest of rows 2..11 get centred blanks here,
        // after the data, keeping rows ascending; with 3 data rows this fills sheet rows 4..10.
        for (lxw_row_t sheetRow = lxw_row_t(row + 1); sheetRow < kCentredRows; ++sheetRow) {
            for (int c = 0; c < kFramedColumns; ++c) {
                worksheet_write_blank(ws, sheetRow, lxw_col_t(c), centred);
            }
        }

        // Released first so the deleter does not close the workbook twice; the close writes the
        // file, so its error is the write error.
        const lxw_error err = workbook_close(wb.release());
        if (err != LXW_NO_ERROR) {
            throw Error(fileError(path, err));
        }
    }

    // Cancelling returns empty before anything is written; a file that was written but cannot be
    // opened stays on disk, and the thrown text carries its path.
    QString exportToSpreadsheet(QAbstractItemModel& model, const QString& sheetName, ExportDestination& destination)
    {
        const QString path = destination.chooseFile(defaultExportPath(sheetName));
        if (path.isEmpty()) {
            return {};
        }
        writeExportWorkbook(model, sheetName, path);
        if (!destination.openFile(path)) {
            throw Error(kNoSpreadsheetProgram + u'\n' + QDir::toNativeSeparators(path));
        }
        return path;
    }

} // namespace venor
