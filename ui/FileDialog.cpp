#include "FileDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <optional>

namespace venor
{

    namespace
    {
        std::optional<QString> g_next;

        // The type column in Persian: Qt names a folder "Folder" and a file "xlsx File" in every language.
        class PersianFileTypes : public QFileIconProvider
        {
        public:
            QString type(const QFileInfo& info) const override
            {
                if (info.isRoot()) {
                    return QStringLiteral("درایو");
                }
                if (info.isDir()) {
                    return QStringLiteral("پوشه");
                }
                const QString suffix = info.suffix();
                return suffix.isEmpty() ? QStringLiteral("فایل") : QStringLiteral("فایل ") + suffix;
            }
        };

        // Qt's own dialog (where the desktop offers none): wide enough for a 1366x768 screen's file
        // names, and the size, type and date columns as wide as their contents, the name taking the rest.
        QString run(QFileDialog& dialog)
        {
            // Outlives every dialog and the model threads that ask it, never freed.
            static auto* types = new PersianFileTypes;
            dialog.setIconProvider(types);
            if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
                QHeaderView* header = tree->header();
                header->setStretchLastSection(false);
                header->setSectionResizeMode(QHeaderView::ResizeToContents);
                header->setSectionResizeMode(0, QHeaderView::Stretch);
                dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 480));
            }
            if (dialog.exec() != QDialog::Accepted) {
                return {};
            }
            return dialog.selectedFiles().value(0);
        }
    } // namespace

    QString FileDialog::getSaveFileName(QWidget* parent,
                                        const QString& caption,
                                        const QString& suggested,
                                        const QString& filter)
    {
        QString next;
        if (takeNext(&next)) {
            return next;
        }
        QFileDialog dialog(parent, caption, suggested, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        return run(dialog);
    }

    QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
    {
        QString next;
        if (takeNext(&next)) {
            return next;
        }
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog);
    }

    void FileDialog::setNextFileName(const QString& fileName)
    {
        g_next = fileName;
    }

    bool FileDialog::takeNext(QString* fileName)
    {
        if (!g_next) {
            return false;
        }
        *fileName = *g_next;
        g_next.reset();
        return true;
    }

} // namespace venor
