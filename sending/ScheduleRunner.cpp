/*
 * Decides which scheduled sends are due and sends them. runDue asks the store for the pending
 * schedules due by the Jalali day and the time. While the quiet hours hold, each is reported
 * Quiet; otherwise run claims it, rebuilds its rows with the black list as it is now, and sends
 * them through SendCore with a session made from the settings. It then writes the outcome with
 * finish. summary turns one result into a line of text, and the static helpers judge gateways and
 * stamp times.
 */
#include "ScheduleRunner.h"

#include "Clock.h"
#include "DataModule.h"
#include "Error.h"
#include "Gateway.h"
#include "GatewaySession.h"
#include "Jalali.h"
#include "RuntimeSettings.h"
#include "SendRows.h"

namespace venor
{

    namespace
    {
        // A schedule's send asks nothing: numbers that had the text already that day are left out.
        class ScheduleObserver : public SendObserver
        {
        public:
            // Every duplicate question gets SkipSent without a prompt, because no one is there to
            // answer during an unattended round.
            DuplicateChoice askDuplicates(const DuplicateCount&) override
            {
                return DuplicateChoice::SkipSent;
            }
        };
    } // namespace

    QString ScheduleResult::summary() const
    {
        const QString head = QStringLiteral("schedule %1 (%2 %3, %4 rows): ")
                                 .arg(schedule.id)
                                 .arg(schedule.dueDate, schedule.dueTime)
                                 .arg(schedule.rows);
        switch (outcome) {
        case Outcome::Quiet:
            return head + QStringLiteral("due, waits for the end of the quiet hours");
        case Outcome::Claimed:
            return head + QStringLiteral("claimed by another workstation");
        case Outcome::DryRun: {
            // blockSts is 1 for a black-listed row and 0 otherwise, so the sum counts masked rows.
            // For example, 5 rows with 2 on the black list read "5 rows, 2 black-listed".
            int masked = 0;
            for (const ScheduleStore::DueRow& r : rows) {
                masked += r.blockSts;
            }
            return head
                   + QStringLiteral("dry run, %1 rows, %2 black-listed (would go masked)").arg(rows.size()).arg(masked);
        }
        // These report the counts written by run. A multi-line error is flattened to spaces so the
        // summary stays on one line.
        case Outcome::Sent:
        case Outcome::Failed:
            return head
                   + QStringLiteral("%1, handed over %2, already sent today %3, masked (black list) %4")
                         .arg(outcome == Outcome::Sent ? QStringLiteral("sent") : QStringLiteral("failed"))
                         .arg(schedule.sent)
                         .arg(schedule.skipped)
                         .arg(schedule.masked)
                   + (error.isEmpty() ? QString() : QStringLiteral("; error: ") + QString(error).replace(u'\n', u' '));
        }
        // Reached only for a value outside the listed outcomes.
        return head;
    }

    ScheduleRunner::ScheduleRunner(DataModule& data, RuntimeSettings& settings, QString machine)
        : m_data(data)
        , m_settings(settings)
        , m_machine(std::move(machine))
    {
        ScheduleStore store(m_data.database()); // makes the tables on an older SQLite file
    }

    bool ScheduleRunner::heldByProgram(const Gateway& gateway)
    {
        // True only when the gateway does not keep dated sends itself and sendsReminders is true.
        return !gateway.holdsDatedSends() && gateway.sendsReminders();
    }

    QString ScheduleRunner::cannotSchedule(const Gateway& gateway)
    {
        // Empty means a dated send is allowed, either kept by the gateway or held by the program.
        if (gateway.holdsDatedSends() || heldByProgram(gateway)) {
            return {};
        }
        return QStringLiteral(
                   ".ارسال زمان دار فقط از درگاه هایی ممکن است که ارسال لیستی دارند؛ درگاه «%1» ندارد. پیامی ارسال نشد")
            .arg(gateway.key());
    }

    QString ScheduleRunner::jalali(const QDate& day)
    {
        // Goes through AddZeroToDate like the dates that add and move store, so the store's due
        // query can compare them as text.
        return AddZeroToDate(MiladiToShamsi(day));
    }

    QString ScheduleRunner::stamp()
    {
        return jalali(Clock::today()) + u' ' + Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
    }

    QList<Schedule> ScheduleRunner::due(const QDate& today, const QTime& now) const
    {
        return ScheduleStore(m_data.database()).due(jalali(today), now);
    }

    QList<ScheduleResult> ScheduleRunner::runDue(const QDate& today, const QTime& now, bool dryRun)
    {
        QList<ScheduleResult> results;
        for (const Schedule& s : due(today, now)) {
            // The same now is used for every schedule, so quiet hours hold all of them. Held
            // schedules stay pending and are found again on a later round.
            if (m_quiet.contains(now)) {
                ScheduleResult r;
                r.schedule = s;
                r.outcome = ScheduleResult::Outcome::Quiet;
                results.append(r);
                continue;
            }
            results.append(run(s, dryRun));
        }
        return results;
    }

    ScheduleResult ScheduleRunner::run(const Schedule& found, bool dryRun)
    {
        ScheduleStore store(m_data.database());
        ScheduleResult result;
        result.schedule = found;
        // A dry run neither claims nor writes. Its rows show the black list as it is at this call.
        if (dryRun) {
            result.outcome = ScheduleResult::Outcome::DryRun;
            result.rows = store.rows(found.id);
            return result;
        }
        // claim succeeds only while the row is still pending. Losing means another caller took it,
        // so nothing is sent here.
        if (!store.claim(found.id, m_machine, stamp())) {
            result.outcome = ScheduleResult::Outcome::Claimed;
            return result;
        }
        // A reference into the result, so the counts, state and error written below are what the
        // caller receives.
        Schedule& s = result.schedule;
        QString error;
        try {
            // If the gateway changed after scheduling, the schedule fails rather than going
            // through a different gateway. The throw lands in the catch below.
            if (s.key != m_settings.sms_company) {
                throw Error(
                    QStringLiteral(
                        ".این ارسال زمان دار برای درگاه «%1» ثبت شده بود و درگاه اکنون «%2» است؛ پیامی ارسال نشد")
                        .arg(s.key, m_settings.sms_company));
            }
            QList<SendRow> rows;
            for (const ScheduleStore::DueRow& r : store.rows(s.id)) {
                rows.append(SendRow{r.mob, r.text, r.blockSts});
            }
            ListRowSource source(rows);
            GatewaySession session = GatewaySession::fromSettings(m_settings);
            SendRequest request;
            request.mode = SendMode::Parties;
            request.text = s.text;
            request.rows = &source;
            request.parametric = true; // every row carries the text it was scheduled with
            request.duplicates = DuplicateChoice::SkipSent;
            request.campaign = SendLedger::CampaignKind::Schedule;
            request.description = QStringLiteral("schedule %1").arg(s.id);
            ScheduleObserver observer;
            const SendSummary summary = SendCore(m_data, session, m_machine).send(request, observer);
            session.publish(m_settings); // the clients it made serve the next round
            // Counts are copied whatever the outcome, so a failed round still records how many
            // were reached, skipped and masked.
            s.sent = summary.reached();
            s.skipped = summary.skipped;
            s.masked = summary.masked;
            switch (summary.outcome) {
            case SendSummary::Outcome::Failed:
                error = SendCore::failureMessage(summary);
                break;
            case SendSummary::Outcome::Refused:
            case SendSummary::Outcome::NothingSent:
                error = summary.error;
                break;
            default:
                // Otherwise there is an error only when rows were refused and none were reached,
                // for example 3 refused and 0 reached. The error is then the joined messages, or
                // kSendFailed when there are none.
                if (summary.refused > 0 && summary.reached() == 0) {
                    error = summary.messages.isEmpty() ? SendCore::kSendFailed : summary.messages.join(u'\n');
                }
                break;
            }
        } catch (const Error& e) {
            // Any Error thrown above, such as a gateway mismatch or a failure from the session or
            // the send, becomes the schedule's error.
            error = e.message();
        }
        // Only an empty error leads to kSent.
        s.state = error.isEmpty() ? ScheduleStore::kSent : ScheduleStore::kFailed;
        s.error = error;
        result.error = error;
        try {
            store.finish(s, stamp());
        } catch (const Error& e) {
            // If writing the outcome throws, the result is reported Failed with both texts joined
            // by a newline, even after a successful send.
            result.error = error.isEmpty() ? e.message() : error + u'\n' + e.message();
            s.state = ScheduleStore::kFailed;
        }
        result.outcome =
            s.state == ScheduleStore::kSent ? ScheduleResult::Outcome::Sent : ScheduleResult::Outcome::Failed;
        return result;
    }

} // namespace venor
