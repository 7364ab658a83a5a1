#include "AppStyle.h"
#include "Application.h"
#include "Error.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "StartupSequence.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    // The command line is checked before the GUI starts, so a wrong one is told even without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    if (const QString text = venor::StartupSequence::informationRequested(arguments); !text.isEmpty()) {
        std::printf("%s\n", text.toLocal8Bit().constData());
        return 0;
    }
    try {
        venor::StartupSequence::configFolder(arguments, QStringLiteral("."));
    } catch (const venor::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 2;
    }

    venor::Application app(argc, argv); // no exception from an event handler ends the program
    venor::appStyle::apply(app);
    const QString folder = venor::StartupSequence::configFolder(arguments, QApplication::applicationDirPath());

    venor::RuntimeSettings& settings = venor::RuntimeSettings::instance();
    venor::MainWindow main(settings); // the main window first,
    main.openDataModule(folder); // then the data module; no other windows exist yet
    main.showMaximized(); // its first showing runs the rest of the start-up
    return app.exec();
}
