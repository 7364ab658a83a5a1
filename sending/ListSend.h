#pragma once

#include "Gateway.h"
#include "SendCore.h"
#include "SendRows.h"

#include <QList>
#include <QSet>

namespace venor {

class GatewaySession;
class SentLog;

// One list send of SendCore, step by step: read and check the list, choose what to skip, cut it
// into batches, hand each batch to the gateway, log what it took, and sum up.
class ListSend
{
public:
    ListSend(GatewaySession& session, SentLog& log, const SendRequest& request, SendObserver& observer);

    SendSummary run();

    // Adds one number's answer to the counts.
    static void count(IdKind kind, SendSummary& s);

private:
    // One row as it goes into a batch.
    struct Slot
    {
        QString number;
        QString text;
        bool masked = false;
    };

    bool readAndCheck();
    bool chooseSkips();
    void sendRows();
    bool deliver();
    void handOver(SendBatch& batch);
    void countIds(const SendBatch& batch, const QStringList& ids, qsizetype numbers);
    void logBatch(const SendBatch& batch, const QStringList& ids, qsizetype numbers);
    void sumUp();

    Slot slotOf(const SendRow& row) const;
    bool sentToday(const Slot& slot) const;
    bool fail(SendSummary::Outcome outcome, const QString& why);

    GatewaySession& m_session;
    Gateway& m_gateway;
    SentLog& m_log;
    const SendRequest& m_request;
    SendObserver& m_observer;
    SendSummary m_s;
    QSet<QString> m_sentToday;
    DuplicateCount m_duplicates;
    bool m_skipSent = false;
    int m_rowsDone = 0;
    QList<Slot> m_slots;
};

} // namespace venor
