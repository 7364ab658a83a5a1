#pragma once

#include "RuntimeSettings.h"
#include "ScheduleRunner.h"
#include "SqlDialect.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace venor {

class Database;

// Sends the due scheduled sends off the window's thread, on a worker thread with its own
// connection (a copy of the program's) and its own gateway clients, so the window keeps answering
// while a schedule goes out. A round asked for while another runs is refused, never queued.
class ScheduleCycle : public QObject
{
    Q_OBJECT

public:
    ScheduleCycle(const Database& source, const QString& machine, QObject* parent = nullptr);
    ~ScheduleCycle() override;

    void setQuietHours(const ScheduleQuietHours& quiet) { m_quiet = quiet; }
    bool isBusy() const { return m_busy.load(); }

    // One round for today at the clock's time, with a copy of the settings. False while a round runs.
    bool start(const RuntimeSettings& settings);

Q_SIGNALS:
    // The schedules that went out or failed this round (nothing for a quiet round); error when
    // the round could not run at all.
    void finished(const QList<venor::ScheduleResult>& results, const QString& error);

private:
    QThread m_thread;
    QObject* m_context = nullptr; // lives on the worker thread
    QString m_connection;
    SqlDialect m_dialect;
    QString m_machine;
    ScheduleQuietHours m_quiet;
    std::atomic<bool> m_busy{false};
};

} // namespace venor
