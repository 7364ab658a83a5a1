#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace venor
{

    // Reading a sheet of a spreadsheet file on this machine, for imports: .xls (BIFF, through
    // freexl), .xlsx (through minizip and an XML stream) and .csv (UTF-8, with or without a byte
    // order mark; comma, semicolon or tab between the cells, quotes as spreadsheets write them).
    //
    // The sheet named "Sheet1" (letter case ignored) when the workbook has one, otherwise the first.
    // Cells come as the operator sees them: text as typed, a whole number without a decimal point or
    // exponent (9121234567, not 9.12123e+09), other numbers in their shortest form.
    namespace spreadsheet
    {

        // A file that cannot be opened or read as a spreadsheet.
        class Unreadable : public Error
        {
        public:
            using Error::Error;
        };

        struct SheetRow
        {
            int number = 0; // 1-based row number in the sheet (the line in a .csv)
            QStringList cells; // from column A, as many as asked for; missing cells are empty
        };

        // What is read is bounded far above any agency's file, so that a damaged or hostile file (a few
        // MB that inflate to gigabytes) is refused quickly with memory staying flat: nothing of an .xlsx
        // is inflated wholly into memory.
        constexpr qint64 kMaxPartBytes = qint64(256) << 20; // one part of an .xlsx, inflated
        constexpr qint64 kMaxTokenBytes = qint64(1) << 20; // one tag, text or comment of that XML
        constexpr qint64 kMaxCsvBytes = qint64(256) << 20; // a .csv file
        constexpr int kMaxRows = 1048576; // rows read, blank ones too (Excel's own limit)
        constexpr int kMaxCellsInRow = 16384; // cells of one row (Excel's own limit)
        constexpr int kMaxCellLength = 32767; // characters of one cell (Excel's own limit)
        constexpr int kMaxSharedStrings = 2000000; // entries of the shared-strings table
        constexpr qint64 kMaxSharedStringBytes = qint64(64) << 20; // their text, as UTF-8

        // Calls row for every row of the chosen sheet, in order, with the first `columns` cells; rows of
        // the sheet that hold nothing are skipped. progress, when given, receives a percentage now and
        // then. Throws Unreadable with a Persian message followed by the technical detail when the file
        // cannot be opened or read, is damaged or cut off, goes past a bound above, or declares entities
        // (a DTD); and, naming the row and the column, for a cell among the first `columns` that holds an
        // error (#REF! and the like) or a formula whose value was never computed. A date cell comes as
        // its Jalali date yyyy/mm/dd. Rows already passed to row were read before the failure.
        void readRows(const QString& path,
                      int columns,
                      const std::function<void(const SheetRow&)>& row,
                      const std::function<void(int)>& progress = {});

        // The text of a number as a spreadsheet shows it in a general cell.
        QString numberText(double value);

    } // namespace spreadsheet
} // namespace venor
