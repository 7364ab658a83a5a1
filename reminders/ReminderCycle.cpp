/*
 * Runs one round of due reminders on a RoundWorker. The date, the time, the quiet hours, the
 * machine name and a copy of the settings are captured on the calling thread. The worker builds
 * its own DataModule and ReminderRunner on its connection and keeps only the results worth
 * reporting. These are shared with the completion callback, which emits finished.
 */
#include "ReminderCycle.h"

#include "Clock.h"
#include "DataModule.h"

#include <memory>

namespace venor
{

    ReminderCycle::ReminderCycle(const Database& source, const QString& machine, QObject* parent)
        : QObject(parent)
        , m_worker(source, QStringLiteral("venor-reminders"))
        , m_machine(machine)
    {
        // Registered so the result list can travel in a queued signal between the worker and the
        // window's thread.
        qRegisterMetaType<QList<venor::ReminderResult>>();
    }

    bool ReminderCycle::start(const RuntimeSettings& settings)
    {
        RuntimeSettings copy = settings.withoutClients();
        // Shared so the worker's lambda fills the same list the completion lambda later emits.
        auto results = std::make_shared<QList<ReminderResult>>();
        // Taken once, here, so every reminder in the round is judged against the same moment.
        const QDate today = Clock::today();
        const QTime now = Clock::now().time();
        return m_worker.start(
            [results, copy, machine = m_machine, quiet = m_quiet, today, now](Database& db) mutable {
                DataModule data(db);
                ReminderRunner runner(data, copy, machine);
                runner.setQuietHours(quiet);
                for (const ReminderResult& r : runner.runDue(today, now)) {
                    // Disabled, NotDue, AlreadyRan and Claimed results are dropped, so a round in
                    // which nothing ran emits an empty list.
                    if (r.outcome == ReminderResult::Outcome::Done || r.outcome == ReminderResult::Outcome::Failed
                        || r.outcome == ReminderResult::Outcome::Unsupported) {
                        results->append(r);
                    }
                }
                copy.dropClients(); // made on the worker, gone with it
            },
            [this, results](const QString& error) { Q_EMIT finished(*results, error); });
    }

} // namespace venor
