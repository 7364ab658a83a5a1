#pragma once

#include "AutoResponder.h"
#include "InboxPull.h"

#include <QObject>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

namespace venor
{

    class Database;
    struct RuntimeSettings;

    // What a cycle or a pull needs from the settings, copied on the window's thread when it starts.
    struct CycleInputs
    {
        PullAccount pull;
        ReplyAccount reply;
        bool hasClient = false; // the zerev client exists this run
        QUrl endpoint; // its ServiceSoap endpoint
        bool givesStatuses = false; // the account's gateway answers delivery statuses

        static CycleInputs fromSettings(const RuntimeSettings& settings);
    };

    // The delivery-status step of each cycle, after the replies, on the cycle's thread with its
    // connection and zerev client (null without one). Throws venor::Error on a failure. The
    // statuses' own logic lives above this folder; the program hands the step in.
    using StatusStep = std::function<StatusRound(Database& db, ServiceSoapClient* client, const CycleInputs& inputs)>;

    // Runs the periodic cycle and the window's inbox pull off the window's thread, one job at a
    // time, on a worker thread with its own database connection (a clone of the program's) and
    // its own gateway client, so the window keeps answering however slow the gateway is. A job
    // asked for while another one runs is refused, never queued.
    //
    // The worker's connection writes beside the program's own: every row it writes is its own
    // statement and the reply's log id is read back from its own insert, so a send from the main
    // window at the same moment loses nothing and is never linked to a reply.
    class CycleRunner : public QObject
    {
        Q_OBJECT

    public:
        // connectionName: the program's connection, cloned on the worker thread at the first job.
        explicit CycleRunner(const QString& connectionName, QObject* parent = nullptr);
        ~CycleRunner() override;

        void setDailyLimit(int limit);
        // The opt-out words and the confirmation text (empty: none is sent).
        void setOptOut(const QStringList& words, const QString& confirmation);
        // The delivery-status step; none: cycles ask no statuses.
        void setStatusStep(StatusStep step);
        bool isBusy() const
        {
            return m_busy.load();
        }

        // False (and nothing starts) while a job runs.
        bool startCycle(const CycleInputs& inputs);
        bool startPull(const CycleInputs& inputs);

        // Asks the running job to end after its current step.
        void requestStop()
        {
            m_stop = true;
        }

    Q_SIGNALS:
        void cycleFinished(const venor::CycleReport& report);
        void pullFinished(const venor::PullResult& result);
        void pullProgress(int position, int maximum);

    private:
        class Worker;
        bool start(const CycleInputs& inputs, bool pullOnly);

        QThread m_thread;
        QObject* m_context = nullptr; // lives on the worker thread
        std::shared_ptr<Worker> m_worker;
        std::atomic<bool> m_busy{false};
        std::atomic<bool> m_stop{false};
    };

} // namespace venor
