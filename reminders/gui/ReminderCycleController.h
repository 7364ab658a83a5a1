#pragma once

#include "Reminder.h"
#include "ReminderRunner.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace venor {

class DataModule;
class ReminderCycle;
struct RuntimeSettings;

// The reminders' place in the main window's periodic cycle: each tick starts a round on the
// reminders' own worker thread unless one still runs; a failure reaches the error box once
// (the same text is not boxed again until a round succeeds). Nothing here ends the program.
class ReminderCycleController : public QObject
{
    Q_OBJECT

public:
    ReminderCycleController(QWidget* window, RuntimeSettings& settings);
    ~ReminderCycleController() override;

    // The database the rounds work on (a copy of its connection on the worker); null stops them.
    void setDataModule(DataModule* data, const QString& configFolder);
    void tick();

    ReminderCycle* cycle() const { return m_cycle.get(); }
    const QString& lastText() const { return m_lastText; }

Q_SIGNALS:
    void roundDone();

private:
    void onFinished(const QList<ReminderResult>& results, const QString& error);

    QPointer<QWidget> m_window;
    RuntimeSettings& m_settings;
    std::unique_ptr<ReminderCycle> m_cycle;
    QString m_lastText;
    QString m_lastBoxed;
};

} // namespace venor
