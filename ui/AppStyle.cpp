#include "AppStyle.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace venor::appStyle {

const char* const kApplicationTitle = "سیستم هوشمند پیام کوتاه ونور";

void apply(QApplication& app)
{
    // The application name, not the display name: Linux desktops append the display name to
    // every window title, and the windows carry their own captions.
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    // Noto Sans Arabic (fonts-noto-core) on Linux, Tahoma where Windows has it.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(9);
    QApplication::setFont(font);

    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, QColor(223, 223, 223));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    palette.setColor(QPalette::Button, QColor(235, 235, 235));
    // The colours above are set for every state: a disabled control must still read as one.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    QApplication::setPalette(palette);
}

} // namespace venor::appStyle
