#pragma once

#include "Clock.h"
#include "DataModule.h"
#include "FakePlatform.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "TempDatabase.h"

#include <QTest>
#include <memory>

namespace venor::test
{

    // The main window over a fresh database, with boxes recorded instead of shown, a fixed today
    // (2024-03-25 = 1403/01/06) and a platform that the test answers (no internet unless told).
    class MainWindowFixture
    {
    public:
        FakePlatform platform;
        std::unique_ptr<TempDatabase> db;
        std::unique_ptr<MainWindow> window;

        void start(bool withDatabase = true)
        {
            MessageBox::setRecording(true);
            MessageBox::clearShown();
            Clock::setFixedToday(QDate(2024, 3, 25));
            platform.internet = false;
            platform.layouts.clear();
            Platform::setInstance(&platform);
            RuntimeSettings::reset();
            window = std::make_unique<MainWindow>(RuntimeSettings::instance());
            if (withDatabase) {
                db = std::make_unique<TempDatabase>();
                window->setDataModule(std::make_unique<DataModule>(db->db()));
            }
        }

        // Shows the window and waits for the start-up steps of its first showing.
        void show()
        {
            window->show();
            QTRY_VERIFY(window->startupDone());
        }

        void stop()
        {
            window.reset();
            db.reset();
            Platform::setInstance(nullptr);
            Clock::setFixedToday({});
            MessageBox::clearShown();
            RuntimeSettings::reset();
        }

        static QStringList shownTexts()
        {
            QStringList texts;
            for (const auto& shown : MessageBox::shown()) {
                texts.append(shown.text);
            }
            return texts;
        }
    };

} // namespace venor::test
