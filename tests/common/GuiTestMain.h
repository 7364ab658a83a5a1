#pragma once

#include "AppStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

// The main of a window test: the application with the program's own style and font, so the
// pictures and the sizes the tests see are the program's.
#define VENOR_GUI_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        venor::appStyle::apply(app);                                                                                   \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// Saves a picture of a window for a person to look at; VENOR_SCREENSHOT_DIR names the folder (the
// test's own by default).
inline bool saveWindowPicture(QWidget* window, const QString& fileName)
{
    QString dir = qEnvironmentVariable("VENOR_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath();
    }
    return window->grab().save(QDir(dir).filePath(fileName));
}
