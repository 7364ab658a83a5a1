#pragma once

#include "RoundWorker.h"
#include "RuntimeSettings.h"
#include "ScheduleRunner.h"

#include <QObject>

namespace venor
{

    class Database;

    // Sends the due scheduled sends off the window's thread, on a worker thread with its own
    // connection (a copy of the program's) and its own gateway clients, so the window keeps answering
    // while a schedule goes out. A round asked for while another runs is refused, never queued.
    class ScheduleCycle : public QObject
    {
        Q_OBJECT

    public:
        ScheduleCycle(const Database& source, const QString& machine, QObject* parent = nullptr);

        void setQuietHours(const QuietHours& quiet)
        {
            m_quiet = quiet;
        }
        bool isBusy() const
        {
            return m_worker.isBusy();
        }

        // One round for today at the clock's time, with a copy of the settings. False while a round runs.
        bool start(const RuntimeSettings& settings);

    Q_SIGNALS:
        // The schedules that went out or failed this round (nothing for a quiet round); error when
        // the round could not run at all.
        void finished(const QList<venor::ScheduleResult>& results, const QString& error);

    private:
        RoundWorker m_worker;
        QString m_machine;
        QuietHours m_quiet;
    };

} // namespace venor
