#pragma once

#include "Reminder.h"
#include "ReminderRunner.h"
#include "RoundWorker.h"
#include "RuntimeSettings.h"

#include <QObject>

namespace venor
{

    class Database;

    // Runs the due reminders off the window's thread, on a worker thread with its own connection
    // (a copy of the program's) and its own gateway clients, so the window keeps answering while a
    // reminder sends. A round asked for while another runs is refused, never queued.
    class ReminderCycle : public QObject
    {
        Q_OBJECT

    public:
        // source: the program's connection, copied with its dialect (and so its catalog) on the
        // worker thread by its first round and kept for the next ones.
        ReminderCycle(const Database& source, const QString& machine, QObject* parent = nullptr);

        void setQuietHours(const QuietHours& quiet)
        {
            m_quiet = quiet;
        }
        bool isBusy() const
        {
            return m_worker.isBusy();
        }

        // One round for today at the clock's time, with a copy of the settings (its gateway clients
        // are made anew on the worker). False while a round runs.
        bool start(const RuntimeSettings& settings);

    Q_SIGNALS:
        // The reminders that ran or failed this round (nothing for a quiet round); error when the
        // round could not run at all.
        void finished(const QList<venor::ReminderResult>& results, const QString& error);

    private:
        RoundWorker m_worker;
        QString m_machine;
        QuietHours m_quiet;
    };

} // namespace venor
