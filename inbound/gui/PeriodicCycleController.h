#pragma once

#include "CycleErrorGate.h"
#include "CycleRunner.h"

#include <QStringList>

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QStatusBar;
class QWidget;

namespace venor
{

    class CycleRunner;
    class DataModule;
    struct CycleReport;
    struct RuntimeSettings;

    // The periodic cycle's place in the main window: each tick starts a cycle on the runner unless
    // one is still running or its error box is open; the outcome shows in a status-bar label, and
    // an error reaches the default error box by the rules of CycleErrorGate. Nothing it does can
    // end the program: every failure becomes a text.
    class PeriodicCycleController : public QObject
    {
        Q_OBJECT

    public:
        PeriodicCycleController(QWidget* window, RuntimeSettings& settings, QStatusBar* statusBar);
        ~PeriodicCycleController() override;

        // The database the cycle works on (a clone of its connection on the runner's thread);
        // null stops the cycle.
        void setDataModule(DataModule* data);
        // Automatic replies one number may get per day; -1 for no limit.
        void setDailyLimit(int limit);
        // The opt-out words and confirmation (see OptOut).
        void setOptOut(const QStringList& words, const QString& confirmation);
        // The delivery-status step of each cycle.
        void setStatusStep(StatusStep step);

        // The timer's tick (Timer1Timer).
        void tick();

        // Null until a data module is set.
        CycleRunner* runner() const
        {
            return m_runner.get();
        }
        const CycleErrorGate& gate() const
        {
            return m_gate;
        }
        QLabel* statusLabel() const
        {
            return m_status;
        }

    Q_SIGNALS:
        // After each finished cycle, once its error box (if any) is closed.
        void cycleDone();

    private:
        void onCycleFinished(const CycleReport& report);

        QPointer<QWidget> m_window;
        RuntimeSettings& m_settings;
        QLabel* m_status;
        std::unique_ptr<CycleRunner> m_runner;
        CycleErrorGate m_gate;
        int m_dailyLimit = 5;
        bool m_optOutSet = false;
        QStringList m_optOutWords;
        QString m_optOutConfirmation;
        StatusStep m_statusStep;
    };

} // namespace venor
