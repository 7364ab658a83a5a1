#include "ListSend.h"

#include "Error.h"
#include "GatewaySession.h"
#include "ProviderAdapters.h"
#include "SentLog.h"

namespace venor {

namespace {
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
}
} // namespace

ListSend::ListSend(GatewaySession& session, SentLog& log, const SendRequest& request, SendObserver& observer)
    : m_session(session)
    , m_gateway(session.gateway())
    , m_log(log)
    , m_request(request)
    , m_observer(observer)
{
}

void ListSend::count(IdKind kind, SendSummary& s)
{
    switch (kind) {
    case IdKind::Confirmed: ++s.handedOver; break;
    case IdKind::Missing: ++s.withoutId; break;
    case IdKind::NotConfirmed: ++s.notConfirmed; break;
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
    sendRows();
    sumUp();
    return m_s;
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
    if (!slot.number.isEmpty()) {
        slot.text = row.paramText;
    }
    if (!m_gateway.textPerNumber()) {
        slot.text = m_request.text;
    }
    return slot;
}

bool ListSend::sentToday(const Slot& slot) const
{
    return !slot.number.isEmpty() && m_sentToday.contains(SentLog::pairKey(slot.number, slot.text));
}

// The list is counted, and walked once before anything is sent: what the log cannot hold is
// refused, and the numbers that already got the same text today are counted.
bool ListSend::readAndCheck()
{
    if (!m_request.rows) {
        return fail(SendSummary::Outcome::Refused, QStringLiteral(".لیستی برای ارسال باز نیست"));
    }
    RowSource& rows = *m_request.rows;
    try {
        m_s.rows = rows.count();
        if (m_s.rows == 0) {
            if (m_request.mode != SendMode::Advanced) {
                m_s.messages << SendCore::kListSent;
            }
            return false;
        }
        if (!m_gateway.sendsLists()) {
            return fail(SendSummary::Outcome::NothingSent, m_gateway.noListSend());
        }
        const bool logged = m_gateway.logsSends();
        if (logged && m_request.duplicates != DuplicateChoice::SendAll) {
            m_sentToday = m_log.sentToday();
        }
        m_duplicates.rows = m_s.rows;
        if (logged && !m_gateway.textPerNumber() && m_request.text.size() > SentLog::kTextLength) {
            return fail(SendSummary::Outcome::Refused, SendCore::tooLongText(int(m_request.text.size()), SentLog::kTextLength));
        }
        rows.rewind();
        SendRow row;
        while (rows.next(row)) {
            const Slot slot = slotOf(row);
            if (logged && slot.text.size() > SentLog::kTextLength) {
                return fail(SendSummary::Outcome::Refused, SendCore::tooLongText(int(slot.text.size()), SentLog::kTextLength));
            }
            if (logged && slot.number.size() > SentLog::kNumberLength) {
                return fail(SendSummary::Outcome::Refused, SendCore::tooLongNumberText(slot.number, SentLog::kNumberLength));
            }
            if (sentToday(slot)) {
                ++m_duplicates.alreadySent;
            }
        }
    } catch (const Error& e) {
        return fail(SendSummary::Outcome::Failed, e.message());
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
    }
    const int toSend = m_s.rows - (m_skipSent ? m_duplicates.alreadySent : 0);
    m_s.batches = (toSend + SendCore::kBatchSize - 1) / SendCore::kBatchSize;
    return true;
}

// The second walk: the rows gathered into batches, each delivered as soon as it is full.
void ListSend::sendRows()
{
    try {
        RowSource& rows = *m_request.rows;
        rows.rewind();
        SendRow row;
        bool going = true;
        while (going && rows.next(row)) {
            const Slot slot = slotOf(row);
            if (m_skipSent && sentToday(slot)) {
                ++m_s.skipped;
                ++m_rowsDone;
                continue;
            }
            m_slots.append(slot);
            if (m_slots.size() == SendCore::kBatchSize) {
                going = deliver();
            }
        }
        if (going && !m_slots.isEmpty()) {
            deliver();
        }
    } catch (const Error& e) { // the list itself could not be read further
        fail(SendSummary::Outcome::Failed, e.message());
    }
}

// Sends the slots gathered as one batch; false when the send has to end.
bool ListSend::deliver()
{
    SendBatch batch;
    batch.index = m_s.batchesSent + 1;
    batch.count = m_s.batches;
    for (const Slot& slot : std::as_const(m_slots)) {
        batch.numbers << slot.number;
        if (m_gateway.textPerNumber()) {
            batch.texts << slot.text;
        }
        if (slot.masked) {
            ++m_s.masked;
        } else if (slot.number.isEmpty()) {
            ++m_s.emptySlots;
        }
    }
    if (!m_gateway.textPerNumber()) {
        batch.texts << m_request.text;
    }
    m_slots.clear();
    m_observer.batchStarting(batch);
    if (m_request.dryRun) {
        ++m_s.batchesSent;
    } else {
        try {
            handOver(batch);
        } catch (const Error& e) {
            return fail(SendSummary::Outcome::Failed, e.message());
        }
    }
    m_rowsDone += int(batch.numbers.size());
    const bool go = m_observer.batchDone(batch, m_rowsDone, m_s);
    if (m_request.mode == SendMode::Advanced) {
        m_observer.notice(SendCore::kListSent);
    }
    if (!go && m_s.batchesSent < m_s.batches) {
        m_s.outcome = SendSummary::Outcome::Stopped;
        return false;
    }
    return true;
}

// The gateway takes the batch; what it took is counted and logged. A batch it took nothing of
// ends the send; so does a failure part-way, after what went out before it is logged.
void ListSend::handOver(SendBatch& batch)
{
    const qsizetype n = batch.numbers.size();
    GatewayAnswer answer;
    try {
        answer = m_gateway.send(m_session, {batch.numbers, batch.texts, m_request.scheduledDate});
    } catch (const PartialSendError& e) {
        // The numbers posted before the failure were sent: they are counted and logged.
        if (!e.ids().isEmpty()) {
            countIds(batch, e.ids(), e.ids().size());
            logBatch(batch, e.ids(), e.ids().size());
        }
        throw;
    }
    for (const QString& notice : std::as_const(answer.notices)) {
        m_observer.notice(notice);
    }
    if (answer.ids.isEmpty()) {
        m_s.refused += int(n);
        throw Error(QStringLiteral(".درگاه پیامک دسته %1 را نپذیرفت و شناسه ای برنگرداند").arg(batch.index)
                    + (answer.reason.isEmpty() ? QString() : u'\n' + answer.reason));
    }
    ++m_s.batchesSent;
    countIds(batch, answer.ids, n);
    logBatch(batch, answer.ids, n);
}

// Counts the answers of the first `numbers` numbers of the batch; empty slots are not counted.
void ListSend::countIds(const SendBatch& batch, const QStringList& ids, qsizetype numbers)
{
    for (qsizetype i = 0; i < numbers; ++i) {
        if (!batch.numbers.at(i).isEmpty()) {
            count(m_gateway.idKind(ids.value(i)), m_s);
        }
    }
}

// Logs the first `numbers` numbers of the batch in one transaction.
void ListSend::logBatch(const SendBatch& batch, const QStringList& ids, qsizetype numbers)
{
    if (!m_gateway.logsSends()) {
        return;
    }
    const SentBy by = m_gateway.sentBy(m_session);
    const bool perNumber = m_gateway.textPerNumber();
    const QStringList& texts = batch.texts;
    try {
        m_log.database().transaction([&] {
            m_log.logSent(by.from, batch.numbers.mid(0, numbers),
                          [&](qsizetype i) { return perNumber ? texts.value(i) : texts.value(0); }, by.user, ids);
        });
    } catch (const Error& e) {
        throw Error(QStringLiteral(".دسته %1 به درگاه تحویل شد ولی ثبت آن در دفتر پیام های ارسالی ناموفق بود\n%2")
                        .arg(batch.index)
                        .arg(e.message()));
    }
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
        QStringList lines{QStringLiteral(".ارسال پس از دسته %1 از %2 به خواست شما متوقف شد؛ %3 شماره به درگاه تحویل شد")
                              .arg(m_s.batchesSent)
                              .arg(m_s.batches)
                              .arg(m_s.reached())};
        addCounts(m_s, lines);
        m_s.messages << lines.join(u'\n');
    }
}

} // namespace venor
