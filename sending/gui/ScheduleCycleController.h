#pragma once

#include "ScheduleRunner.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace venor
{

    class DataModule;
    class ScheduleCycle;
    struct RuntimeSettings;

    // The scheduled sends' place in the main window's periodic cycle: each tick starts a round on
    // their own worker thread unless one still runs or an error box is open; a failure reaches the
    // error box once (the same text is not boxed again until a round succeeds). Nothing here ends
    // the program.
    class ScheduleCycleController : public QObject
    {
        Q_OBJECT

    public:
        ScheduleCycleController(QWidget* window, RuntimeSettings& settings);
        ~ScheduleCycleController() override;

        // The database the rounds work on (a copy of its connection on the worker); null stops them.
        void setDataModule(DataModule* data, const QuietHours& quiet = {});
        void tick();
        ScheduleCycle* cycle() const
        {
            return m_cycle.get();
        }

    Q_SIGNALS:
        // A round sent or failed schedules (the schedule window, when open, reads its list again).
        void schedulesChanged();

    private:
        void onFinished(const QList<ScheduleResult>& results, const QString& error);
        void showError(const QString& text);

        QPointer<QWidget> m_window;
        RuntimeSettings& m_settings;
        std::unique_ptr<ScheduleCycle> m_cycle;
        QString m_lastBoxed;
        bool m_boxOpen = false;
    };

} // namespace venor
