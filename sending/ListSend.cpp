#include "ListSend.h"

#include "Error.h"
#include "GatewaySession.h"
#include "ProviderAdapters.h"
#include "SendLedger.h"
#include "SentLog.h"

namespace venor
{

    namespace
    {
        void addCounts(const SendSummary& s, QStringList& lines)
        {
            if (s.notConfirmed > 0) {
                lines << QStringLiteral(".درگاه پیامک ارسال %1 پیام را تأیید نکرد").arg(s.notConfirmed);
            }
            if (s.withoutId > 0) {
                lines << QStringLiteral(".برای %1 شماره شناسه ای از درگاه نیامد").arg(s.withoutId);
            }
            if (s.skipped > 0) {
                lines << QStringLiteral(".%1 شماره که امروز همین متن را گرفته بودند کنار گذاشته شدند").arg(s.skipped);
            }
            if (s.masked > 0) {
                lines << QStringLiteral(".%1 شماره در لیست سیاه بود و پوشیده (بدون ارسال پیام) در دسته ماند")
                             .arg(s.masked);
            }
            if (s.emptySlots > 0) {
                lines << QStringLiteral(".%1 شماره کوتاه تر از 10 نویسه بود و پیامی نگرفت").arg(s.emptySlots);
            }
            if (s.emptyTexts > 0) {
                lines << QStringLiteral(".متن %1 ردیف پس از پر شدن جاهای خالی تهی ماند و ارسال نشد").arg(s.emptyTexts);
            }
            if (s.claimedElsewhere > 0) {
                lines << QStringLiteral(
                             ".%1 شماره را ارسالی دیگر (در این یا رایانه ای دیگر) زودتر برداشته بود و دوباره ارسال نشد")
                             .arg(s.claimedElsewhere);
            }
            if (s.resent > 0) {
                lines << QStringLiteral(".%1 شماره که امروز همین متن را گرفته بودند به خواست شما دوباره ارسال شد")
                             .arg(s.resent);
            }
            if (s.repeated > 0) {
                lines << QStringLiteral(".%1 ردیف همان شماره و همان متن ردیفی دیگر از لیست را داشت و یک بار ارسال شد")
                             .arg(s.repeated);
            }
        }
    } // namespace

    ListSend::ListSend(GatewaySession& session,
                       SentLog& log,
                       SendLedger& ledger,
                       const SendRequest& request,
                       SendObserver& observer)
        : m_session(session)
        , m_gateway(session.gateway())
        , m_log(log)
        , m_ledger(ledger)
        , m_request(request)
        , m_observer(observer)
    {
    }

    void ListSend::count(IdKind kind, SendSummary& s)
    {
        switch (kind) {
        case IdKind::Confirmed:
            ++s.handedOver;
            break;
        case IdKind::Missing:
            ++s.withoutId;
            break;
        case IdKind::NotConfirmed:
            ++s.notConfirmed;
            break;
        }
    }

    bool ListSend::fail(SendSummary::Outcome outcome, const QString& why)
    {
        m_s.outcome = outcome;
        m_s.error = why;
        return false;
    }

    SendSummary ListSend::run()
    {
        if (!readAndCheck() || !chooseSkips()) {
            return m_s;
        }
        if (!m_request.dryRun) {
            try {
                m_campaign = m_ledger.openCampaign(m_request.campaign, m_request.description, m_request.text, m_s.rows);
            } catch (const Error& e) {
                fail(SendSummary::Outcome::Failed, e.message());
                return m_s;
            }
        }
        sendRows();
        flushRecord();
        sumUp();
        return m_s;
    }

    bool ListSend::textPerRow() const
    {
        return m_request.parametric || m_gateway.textPerNumber();
    }

    // A gateway that takes a text per number gets one stream of batches; otherwise each text has its own.
    QString ListSend::groupOf(const Slot& slot) const
    {
        return m_gateway.textPerNumber() ? QString() : slot.text;
    }

    ListSend::Slot ListSend::slotOf(const SendRow& row) const
    {
        Slot slot;
        if (row.blockSts == 1) {
            slot.number = SendCore::masked(row.mob);
            slot.masked = true;
        } else if (row.mob.size() >= 10) {
            slot.number = row.mob;
        }
        slot.text = textPerRow() ? row.paramText : m_request.text;
        return slot;
    }

    ListSend::Fate ListSend::fateOf(const Slot& slot, Seen& seen) const
    {
        if (slot.text.isEmpty()) {
            return Fate::EmptyText;
        }
        if (!slot.real()) {
            return Fate::Send; // a masked or empty slot keeps its place in the batch
        }
        const QString key = SentLog::pairKey(slot.number, slot.text);
        if (m_skipSent && m_sentToday.contains(key)) {
            return Fate::SentToday;
        }
        const std::pair<quint64, quint64> pair{qHash(key, 0x9E3779B97F4A7C15ULL), qHash(key, 0xC2B2AE3D27D4EB4FULL)};
        if (seen.contains(pair)) {
            return Fate::Repeated;
        }
        seen.insert(pair);
        return Fate::Send;
    }

    // The list is counted, and walked once before anything is sent: what cannot go out as it is
    // refuses the whole send, the numbers that already got the same text today are counted, and the
    // rows of each text are counted for the batches.
    bool ListSend::readAndCheck()
    {
        if (!m_request.rows) {
            return fail(SendSummary::Outcome::Refused, QStringLiteral(".لیستی برای ارسال باز نیست"));
        }
        RowSource& rows = *m_request.rows;
        try {
            m_s.rows = rows.count();
            if (m_s.rows == 0) {
                m_s.messages << QStringLiteral(".لیست گیرندگان خالی است؛ پیامی ارسال نشد");
                return false;
            }
            if (!m_gateway.sendsLists()) {
                return fail(SendSummary::Outcome::NothingSent, m_gateway.noListSend());
            }
            if (m_request.duplicates != DuplicateChoice::SendAll) {
                m_sentToday = m_ledger.sentToday(); // a read error fails the send: never "nothing was sent"
            }
            m_duplicates.rows = m_s.rows;
            rows.rewind();
            SendRow row;
            Seen seen;
            int rowNumber = 0;
            while (rows.next(row)) {
                const Slot slot = slotOf(row);
                if (!checkRow(++rowNumber, slot)) {
                    return false;
                }
                const bool sentToday = slot.real() && m_sentToday.contains(SentLog::pairKey(slot.number, slot.text));
                if (sentToday) {
                    ++m_duplicates.alreadySent;
                }
                if (fateOf(slot, seen) != Fate::Send) {
                    continue; // empty texts and repeats never go out
                }
                const QString key = groupOf(slot);
                auto group = m_groups.find(key);
                if (group == m_groups.end()) {
                    group = m_groups.insert(key, {});
                    m_groupOrder << key;
                }
                ++group->rows;
                group->realRows += slot.real() ? 1 : 0;
                group->sentToday += sentToday ? 1 : 0;
            }
        } catch (const Error& e) {
            return fail(SendSummary::Outcome::Failed, e.message());
        }
        return true;
    }

    // A row that cannot go out exactly as the operator sees it refuses the send before anything goes.
    bool ListSend::checkRow(int rowNumber, const Slot& slot)
    {
        if (slot.text.isEmpty()) {
            return true; // counted and left out
        }
        const bool logged = m_gateway.logsSends();
        if (logged && slot.text.size() > SentLog::kTextLength) {
            return fail(SendSummary::Outcome::Refused,
                        SendCore::tooLongText(int(slot.text.size()), SentLog::kTextLength)
                            + QStringLiteral("\n(ردیف %1، شماره %2)").arg(rowNumber).arg(slot.number));
        }
        if (logged && slot.number.size() > SentLog::kNumberLength) {
            return fail(SendSummary::Outcome::Refused,
                        SendCore::tooLongNumberText(slot.number, SentLog::kNumberLength));
        }
        if (textPerRow()) {
            if (const QString placeholder = SendCore::unfilledPlaceholder(slot.text); !placeholder.isEmpty()) {
                return fail(SendSummary::Outcome::Refused,
                            QStringLiteral(".متن ردیف %1 (شماره %2) جای خالی «%3» را پر نشده دارد؛ این لیست آن را پر "
                                           "نمی کند. هیچ پیامی ارسال نشد")
                                .arg(rowNumber)
                                .arg(slot.number, placeholder));
            }
        } else if (rowNumber == 1) {
            if (const QString placeholder = SendCore::unfilledPlaceholder(slot.text); !placeholder.isEmpty()) {
                return fail(
                    SendSummary::Outcome::Refused,
                    QStringLiteral(".متن پیام جای خالی «%1» را پر نشده دارد؛ هیچ پیامی ارسال نشد").arg(placeholder));
            }
        }
        return true;
    }

    bool ListSend::chooseSkips()
    {
        if (m_duplicates.alreadySent > 0) {
            DuplicateChoice choice = m_request.duplicates;
            if (choice == DuplicateChoice::Ask) {
                choice = m_observer.askDuplicates(m_duplicates);
            }
            if (choice == DuplicateChoice::Cancel || choice == DuplicateChoice::Ask) {
                m_s.outcome = SendSummary::Outcome::Cancelled;
                return false;
            }
            m_skipSent = choice == DuplicateChoice::SkipSent;
            m_resend = choice == DuplicateChoice::SendAll;
        }
        m_resend = m_resend || m_request.duplicates == DuplicateChoice::SendAll;
        for (Group& group : m_groups) {
            if (m_skipSent) {
                group.rows -= group.sentToday;
            }
            if (group.realRows > (m_skipSent ? group.sentToday : 0)) {
                m_s.batches += (group.rows + SendCore::kBatchSize - 1) / SendCore::kBatchSize;
            }
        }
        return true;
    }

    // The second walk: each row joins the batch of its text, which leaves as soon as it is full or
    // holds the last row of its text.
    void ListSend::sendRows()
    {
        try {
            RowSource& rows = *m_request.rows;
            rows.rewind();
            SendRow row;
            Seen seen;
            bool going = true;
            while (going && rows.next(row)) {
                const Slot slot = slotOf(row);
                switch (fateOf(slot, seen)) {
                case Fate::EmptyText:
                    ++m_s.emptyTexts;
                    ++m_rowsDone;
                    continue;
                case Fate::SentToday:
                    ++m_s.skipped;
                    ++m_rowsDone;
                    continue;
                case Fate::Repeated:
                    ++m_s.repeated;
                    ++m_rowsDone;
                    continue;
                case Fate::Send:
                    break;
                }
                Group& group = m_groups[groupOf(slot)];
                group.pending.append(slot);
                --group.rows;
                if (group.pending.size() == SendCore::kBatchSize || group.rows <= 0) {
                    going = deliver(group);
                }
            }
            // Rows the first walk did not count (the list changed in between) still go out.
            for (const QString& key : std::as_const(m_groupOrder)) {
                while (going && !m_groups[key].pending.isEmpty()) {
                    going = deliver(m_groups[key]);
                }
            }
        } catch (const Error& e) { // the list itself could not be read further
            fail(SendSummary::Outcome::Failed, e.message());
        }
    }

    // Sends up to one batch of the group's pending rows; false when the send has to end.
    bool ListSend::deliver(Group& group)
    {
        QList<Slot> slots = group.pending.mid(0, SendCore::kBatchSize);
        group.pending.remove(0, slots.size());
        const int rows = int(slots.size());
        QList<qint64> claims;
        if (!m_request.dryRun) {
            try {
                claims = claim(slots);
            } catch (const Error& e) {
                return fail(SendSummary::Outcome::Failed, e.message());
            }
        }
        SendBatch batch;
        batch.index = m_s.batchesSent + 1;
        batch.count = qMax(m_s.batches, batch.index);
        bool anyReal = false;
        for (const Slot& slot : std::as_const(slots)) {
            batch.numbers << slot.number;
            if (m_gateway.textPerNumber()) {
                batch.texts << slot.text;
            }
            if (slot.masked) {
                ++m_s.masked;
            } else if (slot.number.isEmpty()) {
                ++m_s.emptySlots;
            }
            anyReal = anyReal || slot.real();
        }
        if (!m_gateway.textPerNumber() && !slots.isEmpty()) {
            batch.texts << slots.first().text;
        }
        // A batch left without a number to reach (all claimed elsewhere, or only masked and empty
        // slots) is not sent: nobody would receive anything.
        if (anyReal) {
            m_observer.batchStarting(batch);
            if (m_request.dryRun) {
                ++m_s.batchesSent;
            } else {
                try {
                    handOver(batch, slots, claims);
                } catch (const Error& e) {
                    return fail(SendSummary::Outcome::Failed, e.message());
                }
            }
        }
        m_rowsDone += rows;
        const bool go = !anyReal || m_observer.batchDone(batch, m_rowsDone, m_s);
        if (anyReal && m_request.mode == SendMode::Advanced) {
            m_observer.notice(SendCore::kListSent);
        }
        if (!go && m_s.batchesSent < m_s.batches) {
            m_s.outcome = SendSummary::Outcome::Stopped;
            return false;
        }
        return true;
    }

    // Claims the real numbers of the batch in the ledger, in a committed transaction, before the
    // batch goes out; the numbers another send claimed first leave the batch. Returns the claim of
    // each remaining slot (0 for a masked or empty slot).
    QList<qint64> ListSend::claim(QList<Slot>& slots)
    {
        QList<LedgerEntry> entries;
        for (const Slot& slot : std::as_const(slots)) {
            if (slot.real()) {
                entries.append({slot.number, slot.text, {}});
            }
        }
        // The previous batch's answer is written in the same transaction: one commit per batch.
        ClaimResult result;
        if (m_unrecorded) {
            try {
                result = m_ledger.claim(m_campaign, entries, m_resend, m_request.reminderId, [this] { writeRecord(); });
            } catch (const Error& e) {
                m_s.uncertain << m_unrecorded->to; // still pending: uncertain once this process is gone
                const QString why = recordFailed(e.message());
                m_unrecorded.reset();
                throw Error(why);
            }
            m_s.logged += m_gateway.logsSends() ? int(m_unrecorded->to.size()) : 0;
            m_unrecorded.reset();
        } else {
            result = m_ledger.claim(m_campaign, entries, m_resend, m_request.reminderId);
        }
        m_s.resent += result.resent;
        QList<Slot> kept;
        QList<qint64> claims;
        qsizetype e = 0;
        for (const Slot& slot : std::as_const(slots)) {
            if (!slot.real()) {
                kept << slot;
                claims << 0;
                continue;
            }
            const qint64 id = result.claimIds.value(e++);
            if (id <= 0) {
                ++m_s.claimedElsewhere;
                continue;
            }
            kept << slot;
            claims << id;
        }
        slots = kept;
        return claims;
    }

    // The gateway takes the batch; what it took is counted, marked sent in the ledger and logged. A
    // batch it clearly took nothing of releases its claims and ends the send. A failure without an
    // answer leaves the claims uncertain; part-way, what went out before it is settled first.
    void ListSend::handOver(SendBatch& batch, const QList<Slot>& slots, const QList<qint64>& claims)
    {
        const qsizetype n = batch.numbers.size();
        GatewayAnswer answer;
        try {
            answer = m_gateway.send(m_session, {batch.numbers, batch.texts, m_request.scheduledDate});
        } catch (const PartialSendError& e) {
            settlePartial(batch, slots, claims, e.ids());
            throw;
        } catch (const Error&) {
            markUncertain(slots, claims, 0);
            throw;
        }
        for (const QString& notice : std::as_const(answer.notices)) {
            m_observer.notice(notice);
        }
        if (answer.ids.isEmpty()) {
            m_s.refused += int(n);
            m_ledger.release(claims);
            throw Error(QStringLiteral(".درگاه پیامک دسته %1 را نپذیرفت و شناسه ای برنگرداند").arg(batch.index)
                        + (answer.reason.isEmpty() ? QString() : u'\n' + answer.reason));
        }
        ++m_s.batchesSent;
        countIds(slots, answer.ids, n);
        record(batch, slots, claims, answer.ids, n);
    }

    // Per-number posts failed part-way: the numbers posted before the failure were sent, the one
    // that failed may have been, and the rest never left.
    void ListSend::settlePartial(const SendBatch& batch,
                                 const QList<Slot>& slots,
                                 const QList<qint64>& claims,
                                 const QStringList& ids)
    {
        const qsizetype posted = ids.size();
        if (posted > 0) {
            countIds(slots, ids, posted);
            record(batch, slots, claims, ids, posted);
        }
        if (posted < slots.size()) {
            markUncertain(slots.mid(posted, 1), claims.mid(posted, 1), 0);
            try {
                m_ledger.release(claims.mid(posted + 1));
            } catch (const Error&) {
                // left pending: counted as uncertain once this process is gone, never sent twice
            }
        }
    }

    // The answer was lost: the claims stay, as uncertain, and the numbers are reported.
    void ListSend::markUncertain(const QList<Slot>& slots, const QList<qint64>& claims, qsizetype from)
    {
        for (qsizetype i = from; i < slots.size(); ++i) {
            if (slots.at(i).real()) {
                m_s.uncertain << slots.at(i).number;
            }
        }
        try {
            m_ledger.markUncertain(claims.mid(from));
        } catch (const Error&) {
            // left pending: counted as uncertain once this process is gone, never sent twice
        }
    }

    // Counts the answers of the first `numbers` slots; masked and empty slots received nothing.
    void ListSend::countIds(const QList<Slot>& slots, const QStringList& ids, qsizetype numbers)
    {
        for (qsizetype i = 0; i < numbers; ++i) {
            if (slots.at(i).real()) {
                count(m_gateway.idKind(ids.value(i)), m_s);
            }
        }
    }

    // Marks the real numbers among the first `numbers` slots sent in the ledger and logs them with
    // their ids, in one transaction, together with the next batch's claims (or alone at the end).
    // When that cannot be written they stay claimed (pending, so uncertain once this process is
    // gone): never sent again by themselves; the send ends saying so.
    void ListSend::record(const SendBatch& batch,
                          const QList<Slot>& slots,
                          const QList<qint64>& claims,
                          const QStringList& ids,
                          qsizetype numbers)
    {
        flushRecord(); // only one answer waits to be written
        Unrecorded u;
        u.batch = batch.index;
        for (qsizetype i = 0; i < numbers; ++i) {
            if (slots.at(i).real()) {
                u.to << slots.at(i).number;
                u.texts << slots.at(i).text;
                u.refs << ids.value(i);
                u.claims << claims.value(i);
            }
        }
        m_unrecorded = std::move(u);
    }

    // The claims become sent and the log rows are written, linked, inside the caller's transaction.
    void ListSend::writeRecord()
    {
        const Unrecorded& u = *m_unrecorded;
        if (!m_gateway.logsSends()) {
            m_ledger.markSentInTransaction(u.claims, u.refs, {});
            return;
        }
        const SentBy by = m_gateway.sentBy(m_session);
        const QList<qint64> rows = m_log.log_sended_msg2(by.from, u.to, u.texts, by.user, u.refs);
        m_ledger.markSentInTransaction(u.claims, u.refs, rows);
    }

    // Writes the waiting answer in a transaction of its own; false (and the send failed) when it
    // cannot be written.
    bool ListSend::flushRecord()
    {
        if (!m_unrecorded) {
            return true;
        }
        try {
            m_log.database().transaction([this] { writeRecord(); });
            m_s.logged += m_gateway.logsSends() ? int(m_unrecorded->to.size()) : 0;
            m_unrecorded.reset();
            return true;
        } catch (const Error& e) {
            m_s.uncertain << m_unrecorded->to; // still pending: uncertain once this process is gone
            const QString why = recordFailed(e.message());
            m_unrecorded.reset();
            if (m_s.outcome == SendSummary::Outcome::Failed && !m_s.error.isEmpty()) {
                m_s.error += u'\n' + why; // the failure that ended the send stays first
                return false;
            }
            return fail(SendSummary::Outcome::Failed, why);
        }
    }

    QString ListSend::recordFailed(const QString& why) const
    {
        if (!m_gateway.logsSends()) {
            return QStringLiteral(".دسته %1 به درگاه تحویل شد ولی ثبت آن در دفتر ارسال ناموفق بود؛ "
                                  "این شماره ها نامعلوم ماندند و دوباره خودبه خود ارسال نمی شوند\n%2")
                .arg(m_unrecorded->batch)
                .arg(why);
        }
        return QStringLiteral(".دسته %1 به درگاه تحویل شد ولی ثبت آن در دفتر پیام های ارسالی ناموفق بود؛ "
                              "این شماره ها نامعلوم ماندند و دوباره خودبه خود ارسال نمی شوند\n%2")
            .arg(m_unrecorded->batch)
            .arg(why);
    }

    void ListSend::sumUp()
    {
        if (m_s.outcome == SendSummary::Outcome::Completed) {
            if (m_request.mode != SendMode::Advanced) {
                m_s.messages << SendCore::kListSent;
            }
            QStringList counts;
            addCounts(m_s, counts);
            if (!counts.isEmpty()) {
                m_s.messages << counts.join(u'\n');
            }
        } else if (m_s.outcome == SendSummary::Outcome::Stopped) {
            QStringList lines{
                QStringLiteral(".ارسال پس از دسته %1 از %2 به خواست شما متوقف شد؛ %3 شماره به درگاه تحویل شد")
                    .arg(m_s.batchesSent)
                    .arg(m_s.batches)
                    .arg(m_s.reached())};
            addCounts(m_s, lines);
            m_s.messages << lines.join(u'\n');
        }
    }

} // namespace venor
