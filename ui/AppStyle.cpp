#include "AppStyle.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

namespace venor::appStyle
{

    const char* const kApplicationTitle = "سیستم هوشمند پیام کوتاه ونور";
    const QColor kTextColour(0, 0, 128);
    const QColor kDisabledTextColour(128, 128, 128);

    bool installPersianTranslations(QApplication& app)
    {
        auto* translator = new QTranslator(&app);
        if (!translator->load(QLocale(QLocale::Persian),
                              QStringLiteral("qtbase"),
                              QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return false; // Qt's own texts stay English; ours are Persian anyway
        }
        return QApplication::installTranslator(translator);
    }

    void apply(QApplication& app)
    {
        // The application name, not the display name: Linux desktops append the display name to
        // every window title, and the windows carry their own captions.
        QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
        installPersianTranslations(app);
        QApplication::setLayoutDirection(Qt::RightToLeft);

        // Noto Sans Arabic (fonts-noto-core) on Linux, Tahoma where Windows has it.
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        font.setPointSize(9);
        QApplication::setFont(font);

        QPalette palette = app.palette();
        palette.setColor(QPalette::Window, QColor(223, 223, 223));
        palette.setColor(QPalette::Button, QColor(235, 235, 235));
        // Navy text on what the operator can use; what is disabled greys out, so it looks unusable.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::WindowText, kTextColour);
            palette.setColor(group, QPalette::ButtonText, kTextColour);
        }
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            palette.setColor(QPalette::Disabled, role, kDisabledTextColour);
        }
        QApplication::setPalette(palette);
    }

} // namespace venor::appStyle
