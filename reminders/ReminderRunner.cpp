/*
 * Runs the stored reminders for one day. runDue walks every reminder and skips those that are
 * disabled, not yet due or already done today. The rest go to run(), which claims the reminder for
 * the day in ReminderStore and builds the list with listFor(). It then sends the rows that may go,
 * grouped by text, through SendCore and records the run's counts with finish(). listFor() decides
 * each row's fate from the black list, the number, the text, the send ledger and this reminder's
 * own claims. preview() and dry runs use the same list without claiming or sending.
 */
#include "ReminderRunner.h"

#include "Clock.h"
#include "DataModule.h"
#include "DigitFolding.h"
#include "Error.h"
#include "ForwardCursor.h"
#include "GatewaySession.h"
#include "Jalali.h"
#include "ReminderQueries.h"
#include "RuntimeSettings.h"
#include "SendCore.h"
#include "SendRows.h"
#include "SentLog.h"

#include <QHash>

namespace venor
{

    namespace
    {

        // The date comes from the argument and the time from the clock, for example "1403/01/05
        // 14:30:00".
        QString stamp(const QDate& today)
        {
            return ReminderRunner::jalaliToday(today) + u' ' + Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
        }

        // A reminder never asks: numbers that got the text today are left out. The send core claims
        // each batch in the send ledger (with the reminder's id) before it goes out and marks it after.
        class ReminderObserver : public SendObserver
        {
        public:
            // Unattended sends always skip numbers that already got the text, and never ask.
            DuplicateChoice askDuplicates(const DuplicateCount&) override
            {
                return DuplicateChoice::SkipSent;
            }
        };

    } // namespace

    QString rowFateCaption(RowFate fate)
    {
        switch (fate) {
        case RowFate::Send:
            return QStringLiteral("ارسال");
        case RowFate::BlackListed:
            return QStringLiteral("لیست سیاه");
        case RowFate::Invalid:
            return QStringLiteral("شماره نامعتبر");
        case RowFate::BadText:
            return QStringLiteral("متن خالی یا بیش از 400 حرف");
        case RowFate::SentToday:
            return QStringLiteral("امروز همین متن را گرفته");
        case RowFate::SentByRun:
            return QStringLiteral("ارسال شده در اجرای قبلی");
        case RowFate::Uncertain:
            return QStringLiteral("نامعلوم (دوباره ارسال نمی شود)");
        }
        return {};
    }

    QString ReminderResult::summary() const
    {
        // Every summary starts with the name and id, as in "Birthdays (7): ".
        const QString head = QStringLiteral("%1 (%2): ").arg(name).arg(reminderId);
        switch (outcome) {
        case Outcome::Disabled:
            return head + QStringLiteral("disabled");
        case Outcome::NotDue:
            return head + QStringLiteral("not due");
        case Outcome::AlreadyRan:
            // A run still marked running belongs to a claim still held, so the summary names the
            // machine that holds it.
            return head
                   + (run.status == ReminderStore::kRunning
                          ? QStringLiteral("claimed by another workstation (%1), running").arg(run.machine)
                          : QStringLiteral("already ran today"));
        case Outcome::Claimed:
            return head + QStringLiteral("claimed by another workstation");
        case Outcome::Unsupported:
            return head + QStringLiteral("not sent: ") + error;
        case Outcome::DryRun: {
            // Counts only the rows that would go out; the other fates are still included in the
            // row total.
            int send = 0;
            for (const ReminderRow& r : rows) {
                send += r.fate == RowFate::Send ? 1 : 0;
            }
            return head + QStringLiteral("dry run, %1 rows, %2 would be sent").arg(rows.size()).arg(send);
        }
        case Outcome::Done:
        case Outcome::Failed:
            // Newlines in the error become spaces, so the summary stays on one line even when
            // run() has joined two errors with a newline.
            return head
                   + QStringLiteral(
                         "%1, rows %2, sent %3, black-listed %4, invalid %5, already sent today %6, uncertain %7")
                         .arg(outcome == Outcome::Done ? QStringLiteral("done") : QStringLiteral("failed"))
                         .arg(run.listRows)
                         .arg(run.sent)
                         .arg(run.skippedBlack)
                         .arg(run.skippedInvalid)
                         .arg(run.skippedSent)
                         .arg(run.uncertain)
                   + (error.isEmpty() ? QString() : QStringLiteral("; error: ") + QString(error).replace(u'\n', u' '));
        }
        return head;
    }

    ReminderRunner::ReminderRunner(DataModule& data, RuntimeSettings& settings, QString machine)
        : m_data(data)
        , m_settings(settings)
        , m_machine(std::move(machine))
    {
        // The tables are made in the constructor, so listFor() and run() can assume they exist.
        ReminderStore(m_data.database()).ensureTables(); // once, not for every list and run
    }

    bool ReminderRunner::canSend(const QString& key)
    {
        // A gateway is made for the key only to ask whether it can send reminders.
        return makeGateway(key)->sendsReminders();
    }

    QString ReminderRunner::jalaliToday(const QDate& today)
    {
        return reminder::targetDay(today, 0);
    }

    QString ReminderRunner::mobileNumber(const QString& stored)
    {
        // Digits are folded before the check, so any character other than 0 to 9 rejects the
        // number. "09123456789" passes, while "9123456789" (10 digits) and "0912 3456789" (inner
        // space) give an empty result.
        const QString mob = foldDigits(stored.trimmed());
        for (const QChar c : mob) {
            if (c < u'0' || c > u'9') {
                return {};
            }
        }
        if (mob.size() != 11 || !mob.startsWith(QLatin1String("09"))) {
            return {};
        }
        return mob;
    }

    QList<ReminderRow> ReminderRunner::listFor(const Reminder& r, const QDate& today)
    {
        ReminderStore store(m_data.database());
        // The ledger's claims (also those of other workstations and of a send still uncertain) and
        // today's log count as sent; this reminder's own claims tell what its earlier runs did.
        const QSet<QString> sentToday = SendLedger(m_data.database(), m_machine).sentToday();
        // A reminder with id 0 has never been stored, so it has no claims of its own.
        const QHash<QString, QString> ownClaims = r.id ? store.claimsToday(r.id) : QHash<QString, QString>();

        const RecipientQuery q = reminder::listQuery(m_data.database().dialect(), r, today);
        ForwardCursor cursor(m_data.database(), q.sql(), q.binds());
        // Columns are found by name, so the different column orders of the four criteria read the
        // same way.
        const int cName = cursor.columnIndex(QStringLiteral("NTH"));
        const int cMob = cursor.columnIndex(QStringLiteral("MOB"));
        const int cText = cursor.columnIndex(QStringLiteral("ParamText"));
        const int cBlock = cursor.columnIndex(QStringLiteral("BlockSts"));
        QList<ReminderRow> rows;
        QSet<QString> inList;
        while (cursor.next()) {
            ReminderRow row;
            row.name = cursor.value(cName).toString();
            const QString stored = cursor.value(cMob).toString();
            row.text = cursor.value(cText).toString();
            row.mob = mobileNumber(stored);
            // The order decides the fate: black list first, then an invalid number, then bad text,
            // then duplicates. The first two keep the stored number so the list shows what the
            // database holds.
            if (cursor.value(cBlock).toInt() == 1) {
                row.fate = RowFate::BlackListed;
                row.mob = stored;
            } else if (row.mob.isEmpty()) {
                row.fate = RowFate::Invalid;
                row.mob = stored;
            } else if (row.text.trimmed().isEmpty() || row.text.size() > SentLog::kTextLength) {
                row.fate = RowFate::BadText;
            } else {
                // The key pairs the number with the text, so the same number with a different text
                // counts as a different send.
                const QString k = SentLog::pairKey(row.mob, row.text);
                const auto own = ownClaims.constFind(k);
                if (own != ownClaims.cend()) {
                    // Pending here is a claim of an earlier run that ended before its answer.
                    row.fate = *own == SendLedger::kSent ? RowFate::SentByRun : RowFate::Uncertain;
                } else if (sentToday.contains(k) || inList.contains(k)) {
                    row.fate = RowFate::SentToday;
                }
                // Every row with a valid number and text adds its pair, including those with own
                // claims, so a later copy counts as a duplicate.
                inList.insert(k);
            }
            // Skipped rows are kept too, for the preview and for the run's counts.
            rows.append(row);
        }
        return rows;
    }

    QList<ReminderRow> ReminderRunner::preview(const Reminder& r, const QDate& today)
    {
        return listFor(r, today);
    }

    QList<ReminderResult> ReminderRunner::runDue(const QDate& today, const QTime& now, bool dryRun)
    {
        ReminderStore store(m_data.database());
        const QString day = jalaliToday(today);
        QList<ReminderResult> results;
        for (const Reminder& r : store.all()) {
            ReminderResult result;
            result.reminderId = r.id;
            result.name = r.name;
            if (!r.enabled) {
                result.outcome = ReminderResult::Outcome::Disabled;
            } else if (!m_quiet.isDue(r.sendTime, now)) {
                result.outcome = ReminderResult::Outcome::NotDue;
            } else if (const auto done = store.run(r.id, day); done && done->status != ReminderStore::kFailed) {
                result.outcome = ReminderResult::Outcome::AlreadyRan;
                result.run = *done;
            } else {
                result = run(r, today, dryRun);
            }
            results.append(result);
        }
        return results;
    }

    ReminderResult ReminderRunner::run(const Reminder& r, const QDate& today, bool dryRun)
    {
        ReminderResult result;
        result.reminderId = r.id;
        result.name = r.name;
        const QString day = jalaliToday(today);
        const QString& key = m_settings.sms_company;
        // A dry run only lists. It returns before the gateway check and the claim, so it leaves no
        // trace in the store.
        if (dryRun) {
            result.outcome = ReminderResult::Outcome::DryRun;
            result.rows = listFor(r, today);
            return result;
        }
        // Checked before claiming, so an unsupported gateway leaves no claim for the day.
        if (!canSend(key)) {
            result.outcome = ReminderResult::Outcome::Unsupported;
            result.error =
                QStringLiteral(".یادآوری ها فقط از درگاه هایی ارسال می شوند که ارسال لیستی دارند؛ درگاه «%1» ندارد")
                    .arg(key);
            return result;
        }

        ReminderStore store(m_data.database());
        // A refused claim means the day is already held for this reminder, so nothing is sent.
        if (!store.claim(r.id, day, m_machine, stamp(today))) {
            result.outcome = ReminderResult::Outcome::Claimed;
            return result;
        }

        ReminderRun run;
        run.reminderId = r.id;
        run.day = day;
        run.machine = m_machine;
        QString error;
        try {
            const QList<ReminderRow> rows = listFor(r, today);
            // listRows counts every row, skipped ones included.
            run.listRows = int(rows.size());
            // One send per distinct text, so a gateway that takes one text per batch gets each
            // row's own text; the order of the list is kept within each text.
            QStringList texts;
            QHash<QString, QList<SendRow>> byText;
            for (const ReminderRow& row : rows) {
                switch (row.fate) {
                case RowFate::BlackListed:
                    ++run.skippedBlack;
                    break;
                case RowFate::Invalid:
                case RowFate::BadText:
                    ++run.skippedInvalid;
                    break;
                case RowFate::SentToday:
                    ++run.skippedSent;
                    break;
                // These rows are not counted here; they reach the sent and uncertain figures
                // through countClaimsToday() below.
                case RowFate::SentByRun:
                case RowFate::Uncertain:
                    break;
                case RowFate::Send:
                    // texts keeps the order in which each text first appears, which the QHash
                    // alone would not keep.
                    if (!byText.contains(row.text)) {
                        texts << row.text;
                    }
                    byText[row.text].append(SendRow{row.mob, row.text, 0});
                    break;
                }
            }
            // The session makes its gateway clients from the settings; publish() below hands them
            // back to the settings.
            GatewaySession session = GatewaySession::fromSettings(m_settings);
            SendCore core(m_data, session, m_machine);
            for (const QString& text : std::as_const(texts)) {
                ListRowSource source(byText.value(text));
                SendRequest request;
                request.mode = SendMode::Parties;
                request.text = text;
                request.rows = &source;
                request.duplicates = DuplicateChoice::SkipSent;
                request.campaign = SendLedger::CampaignKind::Reminder;
                request.description = r.name;
                request.reminderId = r.id;
                ReminderObserver observer;
                // A batch the gateway clearly refused has its claims released by the send core;
                // one without a clear answer stays claimed, uncertain.
                const SendSummary s = core.send(request, observer);
                // Any of these outcomes stops the remaining texts, while texts already sent stand.
                // Other outcomes go on to the next text.
                if (s.outcome == SendSummary::Outcome::Failed || s.outcome == SendSummary::Outcome::Refused
                    || s.outcome == SendSummary::Outcome::NothingSent) {
                    error = s.error;
                    break;
                }
            }
            session.publish(m_settings); // the clients it made serve the next round
        } catch (const Error& e) {
            error = e.message();
        }

        run.status = error.isEmpty() ? ReminderStore::kDone : ReminderStore::kFailed;
        run.error = error;
        result.error = error;
        try {
            // The counts come from this reminder's claims today, so they cover earlier runs of the
            // day as well as this one.
            const ReminderStore::ClaimCounts claims = store.countClaimsToday(r.id);
            run.sent = claims.sent;
            run.uncertain = claims.uncertain;
            store.finish(run, stamp(today));
        } catch (const Error& e) {
            // A failure while finishing is added after a newline to any send error, and the result
            // is reported as failed.
            result.error = error.isEmpty() ? e.message() : error + u'\n' + e.message();
            run.status = ReminderStore::kFailed;
        }
        result.run = run;
        // The outcome follows the final status, so an error while finishing turns a clean send
        // into Failed.
        result.outcome =
            run.status == ReminderStore::kDone ? ReminderResult::Outcome::Done : ReminderResult::Outcome::Failed;
        return result;
    }

} // namespace venor
