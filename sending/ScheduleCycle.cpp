/*
 * Runs one round of due schedules on a RoundWorker, so the window's thread never waits on a send.
 * start takes a copy of the settings without clients, fixes today, the time and the quiet hours on
 * the calling thread, and hands the worker a job that builds a DataModule and a ScheduleRunner on
 * the worker's connection. The completion callback emits finished with the Sent and Failed
 * results.
 */
#include "ScheduleCycle.h"

#include "Clock.h"
#include "DataModule.h"

#include <memory>

namespace venor
{

    ScheduleCycle::ScheduleCycle(const Database& source, const QString& machine, QObject* parent)
        : QObject(parent)
        , m_worker(source, QStringLiteral("venor-schedules"))
        , m_machine(machine)
    {
        qRegisterMetaType<QList<venor::ScheduleResult>>();
    }

    bool ScheduleCycle::start(const RuntimeSettings& settings)
    {
        RuntimeSettings copy = settings.withoutClients();
        // Shared so that the job can fill it on the worker and the completion callback can read it
        // after the job ends.
        auto results = std::make_shared<QList<ScheduleResult>>();
        const QDate today = Clock::today();
        const QTime now = Clock::now().time();
        return m_worker.start(
            [results, copy, machine = m_machine, quiet = m_quiet, today, now](Database& db) mutable {
                DataModule data(db);
                ScheduleRunner runner(data, copy, machine);
                runner.setQuietHours(quiet);
                for (const ScheduleResult& r : runner.runDue(today, now)) {
                    // Quiet, Claimed and DryRun results are dropped, so a round that only held or
                    // lost schedules emits an empty list.
                    if (r.outcome == ScheduleResult::Outcome::Sent || r.outcome == ScheduleResult::Outcome::Failed) {
                        results->append(r);
                    }
                }
                copy.dropClients(); // made on the worker, gone with it
            },
            [this, results](const QString& error) { Q_EMIT finished(*results, error); });
    }

} // namespace venor
