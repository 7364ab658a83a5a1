#pragma once

#include "Reminder.h"
#include "ReminderRunner.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace venor
{

    class DataModule;
    class ReminderCycle;
    struct RuntimeSettings;

    // The reminders' place in the main window's periodic cycle: each tick starts a round on the
    // reminders' own worker thread unless one still runs or an error box is open; a failure reaches
    // the error box once (the same text is not boxed again until a round succeeds). A Reminders.ini
    // that cannot be read is boxed at the first tick; the default quiet hours apply meanwhile.
    // Nothing here ends the program.
    class ReminderCycleController : public QObject
    {
        Q_OBJECT

    public:
        ReminderCycleController(QWidget* window, RuntimeSettings& settings);
        ~ReminderCycleController() override;

        // The database the rounds work on (a copy of its connection on the worker); null stops them.
        void setDataModule(DataModule* data, const QString& configFolder);
        void tick();

    private:
        void onFinished(const QList<ReminderResult>& results, const QString& error);
        // Boxes text unless it was the last one boxed; no second box while one is open.
        void showError(const QString& text);

        QPointer<QWidget> m_window;
        RuntimeSettings& m_settings;
        std::unique_ptr<ReminderCycle> m_cycle;
        QString m_settingsError; // Reminders.ini's, until the first tick boxes it
        QString m_lastBoxed;
        bool m_boxOpen = false;
    };

} // namespace venor
