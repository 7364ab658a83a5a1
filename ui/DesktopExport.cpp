#include "DesktopExport.h"

#include "Error.h"
#include "FileDialog.h"
#include "MessageBox.h"

#include <QDesktopServices>

namespace venor {

namespace {
DesktopExport::Opener g_opener;
}

DesktopExport::DesktopExport(QWidget* parent)
    : m_parent(parent)
{
}

QString DesktopExport::chooseFile(const QString& suggestedPath)
{
    return FileDialog::getSaveFileName(m_parent, QStringLiteral("ذخیره فایل اکسل"), suggestedPath,
                                       QStringLiteral("Excel (*.xlsx)"));
}

bool DesktopExport::openFile(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

void DesktopExport::run(QWidget* parent, QAbstractItemModel* model, const QString& sheetName)
{
    if (!model) {
        return;
    }
    DesktopExport destination(parent);
    try {
        exportToSpreadsheet(*model, sheetName, destination);
    } catch (const Error& e) {
        MessageBox::critical(parent, e.message());
    }
}

void DesktopExport::setOpener(Opener opener)
{
    g_opener = std::move(opener);
}

} // namespace venor
