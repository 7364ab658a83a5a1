#pragma once

#include "SpreadsheetExport.h"

#include <QUrl>
#include <functional>

class QWidget;

namespace venor
{

    // Exports through the save dialog (preset to the Documents folder, or the home folder without one) and opens the
    // file with the desktop's default program. Tests replace the opener so nothing is launched.
    class DesktopExport : public ExportDestination
    {
    public:
        using Opener = std::function<bool(const QUrl&)>;

        explicit DesktopExport(QWidget* parent);

        QString chooseFile(const QString& suggestedPath) override;
        bool openFile(const QString& path) override;

        // Runs the spreadsheet export, then tells where the file went, or shows the failure (in
        // Persian, with the file's place, when no program opens .xlsx files).
        static void run(QWidget* parent, QAbstractItemModel* model, const QString& sheetName);
        static QString savedMessage(const QString& path);

        // nullptr restores QDesktopServices::openUrl.
        static void setOpener(Opener opener);

    private:
        QWidget* m_parent;
    };

} // namespace venor
