#pragma once

#include <QString>

class QAbstractItemModel;

namespace venor
{

    // Export of any dataset to a new spreadsheet (module MSF).
    //
    // There is no office automation here: the sheet is written as an .xlsx file and handed to the
    // desktop's default program for spreadsheets. Where the file goes: the window offers a save
    // dialog preset to the operator's Documents folder with the name "<sheet name>_<Jalali date>_
    // <time>.xlsx" (defaultExportPath), so the operator sees and may change the place; cancelling
    // the dialog exports nothing. The file is written in the library's constant-memory mode, row by
    // row, so long lists need little memory.
    //
    // The sheet, whatever program opens it:
    // - exported columns are those whose caption (the model's horizontal header; a QSqlQueryModel
    //   without a caption gives the field name) begins with one of the 45 characters of
    //   kExportedInitials, side by side from column A in model order;
    // - row 1 holds the captions, rows 2.. every row's values as text (a mobile keeps its leading
    //   zero);
    // - A1:BZ1 bold, blue; A1:K1 bordered (slant dash-dot); A1:K11 centred;
    // - columns A..J 10, 10, 15, 6, 18, 9, 23, 23, 23, 10 characters wide;
    // - the worksheet carries the given name and reads right to left.

    // Where an export goes and how it is opened. The window implements it with the file dialog and
    // the desktop services; tests answer it themselves.
    class ExportDestination
    {
    public:
        virtual ~ExportDestination() = default;
        // The file to write, starting from suggestedPath; empty when the operator cancels.
        virtual QString chooseFile(const QString& suggestedPath) = 0;
        // Opens the written file with the desktop's default program; false when nothing could.
        virtual bool openFile(const QString& path) = 0;
    };

    extern const QString kExportedInitials;
    // Shown when the written file cannot be opened (the design's text for a missing office program).
    extern const QString kNoSpreadsheetProgram;
    // The window title of the design's spreadsheet application, kept as the workbook's title.
    extern const QString kExportTitle;

    // True when a column with this caption is exported.
    bool isExportedCaption(const QString& caption);

    // Documents folder / "<sheetName>_<yyyy-mm-dd Jalali>_<hhmmss>.xlsx".
    QString defaultExportPath(const QString& sheetName);

    // Writes the sheet of model to path: an open Dataset through a forward cursor over its statement
    // (the memory stays flat; a read error partway removes the file and throws), any other model row by
    // row, fetching every row it can still fetch. Throws venor::Error
    // with a Persian text naming the file or the sheet name when it cannot.
    void writeExportWorkbook(QAbstractItemModel& model, const QString& sheetName, const QString& path);

    // The design's operation: asks destination for the file, writes it and opens it. Returns the
    // path written, or empty text when the operator cancelled. Throws venor::Error with the text to
    // show: the file could not be written, or it was written but nothing could open it (the path is
    // then part of the text, so the operator can find the file).
    QString exportToSpreadsheet(QAbstractItemModel& model, const QString& sheetName, ExportDestination& destination);

} // namespace venor
