#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace venor {

// Reading a sheet of a spreadsheet file on this machine, for imports: .xls (BIFF, through
// freexl), .xlsx (through minizip and an XML stream) and .csv (UTF-8, with or without a byte
// order mark; comma, semicolon or tab between the cells, quotes as spreadsheets write them).
//
// The sheet named "Sheet1" (letter case ignored) when the workbook has one, otherwise the first.
// Cells come as the operator sees them: text as typed, a whole number without a decimal point or
// exponent (9121234567, not 9.12123e+09), other numbers in their shortest form.
namespace spreadsheet {

// A file that cannot be opened or read as a spreadsheet.
class Unreadable : public Error
{
public:
    using Error::Error;
};

struct SheetRow
{
    int number = 0;    // 1-based row number in the sheet (the line in a .csv)
    QStringList cells; // from column A, as many as asked for; missing cells are empty
};

// Calls row for every row of the chosen sheet, in order, with the first `columns` cells; rows of
// the sheet that hold nothing are skipped. progress, when given, receives a percentage now and
// then. Throws Unreadable with a Persian message followed by the technical detail when the file
// cannot be opened or read; rows already passed to row were read before the failure.
void readRows(const QString& path, int columns, const std::function<void(const SheetRow&)>& row,
              const std::function<void(int)>& progress = {});

// The text of a number as a spreadsheet shows it in a general cell.
QString numberText(double value);

} // namespace spreadsheet
} // namespace venor
