#include "DesktopExport.h"

#include "Error.h"
#include "FileDialog.h"
#include "Guarded.h"
#include "MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace venor
{

    namespace
    {
        DesktopExport::Opener g_opener;
        const char* const kXlsxMimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    } // namespace

    DesktopExport::DesktopExport(QWidget* parent)
        : m_parent(parent)
    {
    }

    QString DesktopExport::chooseFile(const QString& suggestedPath)
    {
        return FileDialog::getSaveFileName(
            m_parent, QStringLiteral("ذخیره فایل اکسل"), suggestedPath, QStringLiteral("Excel (*.xlsx)"));
    }

    bool DesktopExport::openFile(const QString& path)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        if (g_opener) {
            return g_opener(url);
        }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // The desktop's opener starts even when no program takes the file type, and then only writes
        // its complaint to the terminal: ask first whether any program takes .xlsx files.
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kXlsxMimeType)});
        if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit
            && QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty()) {
            return false;
        }
        // Started by us rather than by the platform plugin, which on some platforms opens nothing, and
        // with its output kept out of the terminal.
        QProcess opener;
        opener.setProgram(QStringLiteral("xdg-open"));
        opener.setArguments({path});
        opener.setStandardOutputFile(QProcess::nullDevice());
        opener.setStandardErrorFile(QProcess::nullDevice());
        if (opener.startDetached()) {
            return true;
        }
#endif
        return QDesktopServices::openUrl(url);
    }

    void DesktopExport::run(QWidget* parent, QAbstractItemModel* model, const QString& sheetName)
    {
        if (!model) {
            return;
        }
        DesktopExport destination(parent);
        ui::guarded(parent, [&] {
            const QString path = exportToSpreadsheet(*model, sheetName, destination);
            if (!path.isEmpty()) {
                MessageBox::information(parent, savedMessage(path));
            }
        });
    }

    QString DesktopExport::savedMessage(const QString& path)
    {
        return QStringLiteral("فایل اکسل در این محل ذخیره شد:") + u'\n' + QDir::toNativeSeparators(path);
    }

    void DesktopExport::setOpener(Opener opener)
    {
        g_opener = std::move(opener);
    }

} // namespace venor
