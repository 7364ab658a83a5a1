#include "FileDialog.h"

#include <QFileDialog>
#include <optional>

namespace venor {

namespace {
std::optional<QString> g_next;
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                    const QString& filter)
{
    QString next;
    if (takeNext(&next)) {
        return next;
    }
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    QString next;
    if (takeNext(&next)) {
        return next;
    }
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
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
