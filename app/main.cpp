#include "AppStyle.h"
#include "Error.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "StartupSequence.h"
#include "TFMain.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    venor::appStyle::apply(app);

    QString folder;
    try {
        folder = venor::StartupSequence::configFolder(QApplication::arguments(), QApplication::applicationDirPath());
    } catch (const venor::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 2;
    }

    venor::RuntimeSettings& settings = venor::RuntimeSettings::instance();
    venor::TFMain main(settings);  // the main window first,
    main.openDataModule(folder);   // then the data module; no other windows exist yet
    main.showMaximized();          // its first showing runs the rest of the start-up
    return app.exec();
}
