#pragma once

#include "Database.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>

namespace venor
{

    // A worker thread for a periodic round (the reminders', the scheduled sends'): one round at a
    // time, on a connection of its own, a copy of the program's, opened by the first round and kept
    // for the next (a round comes every 30 seconds, and a new connection is a new login on SQL
    // Server). A round that throws drops it, so the next one starts on a fresh connection. A round
    // asked for while another runs is refused, never queued.
    class RoundWorker : public QObject
    {
    public:
        // name: the thread's and the connections' name.
        RoundWorker(const Database& source, const QString& name, QObject* parent = nullptr);
        // A round under way finishes first: a batch is never cut in half.
        ~RoundWorker() override;

        bool isBusy() const
        {
            return m_busy.load();
        }

        // Runs round on the worker's connection, then done on this object's thread with the error
        // text of a venor::Error the round threw (empty when it ran through). False while a round runs.
        bool start(std::function<void(Database&)> round, std::function<void(const QString& error)> done);

    private:
        QThread m_thread;
        QObject* m_context = nullptr; // lives on the worker thread
        QString m_source;
        SqlDialect m_dialect;
        std::atomic<bool> m_busy{false};
    };

} // namespace venor
