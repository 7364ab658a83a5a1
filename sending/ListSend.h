#pragma once

#include <optional>

#include "Gateway.h"
#include "SendCore.h"
#include "SendRows.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace venor
{

    class GatewaySession;
    class SendLedger;
    class SentLog;

    // One list send of SendCore, step by step: read and check the list, choose what to skip, cut it
    // into batches, hand each batch to the gateway, log what it took, and sum up.
    //
    // Rows are batched by the text they get: with one text per batch (a fixed text, or a gateway
    // that takes one text for the whole batch) the rows of each text go out in batches of at most 80,
    // so every number receives exactly its own text; a gateway that takes a text per number gets
    // the rows in list order. A batch leaves as soon as it is full or its text has no rows left.
    class ListSend
    {
    public:
        ListSend(GatewaySession& session,
                 SentLog& log,
                 SendLedger& ledger,
                 const SendRequest& request,
                 SendObserver& observer);

        SendSummary run();

        // Adds one number's answer to the counts.
        static void count(IdKind kind, SendSummary& s);

    private:
        // One row as it goes into a batch.
        struct Slot
        {
            QString number; // masked for a black-listed row, empty for a short number
            QString text;
            bool masked = false;
            bool real() const
            {
                return !masked && !number.isEmpty();
            }
        };
        // The rows of one text: how many there are and, of them, how many went out already today.
        struct Group
        {
            int rows = 0;
            int realRows = 0; // rows with a number to reach (a group of masked numbers only is not sent)
            int sentToday = 0;
            QList<Slot> pending;
        };
        enum class Fate
        {
            Send,
            EmptyText,
            SentToday,
            Repeated
        };

        bool readAndCheck();
        bool checkRow(int rowNumber, const Slot& slot);
        bool chooseSkips();
        void sendRows();
        bool deliver(Group& group);
        QList<qint64> claim(QList<Slot>& slots);
        void handOver(SendBatch& batch, const QList<Slot>& slots, const QList<qint64>& claims);
        void settlePartial(const SendBatch& batch,
                           const QList<Slot>& slots,
                           const QList<qint64>& claims,
                           const QStringList& ids);
        void markUncertain(const QList<Slot>& slots, const QList<qint64>& claims, qsizetype from);
        void countIds(const QList<Slot>& slots, const QStringList& ids, qsizetype numbers);
        void record(const SendBatch& batch,
                    const QList<Slot>& slots,
                    const QList<qint64>& claims,
                    const QStringList& ids,
                    qsizetype numbers);
        void writeRecord();
        bool flushRecord();
        QString recordFailed(const QString& why) const;
        void sumUp();

        Slot slotOf(const SendRow& row) const;
        // The pairs (number, text) met so far in one walk, as two independent 64-bit hashes.
        using Seen = QSet<std::pair<quint64, quint64>>;
        Fate fateOf(const Slot& slot, Seen& seen) const;
        bool textPerRow() const;
        QString groupOf(const Slot& slot) const;
        bool fail(SendSummary::Outcome outcome, const QString& why);

        GatewaySession& m_session;
        Gateway& m_gateway;
        SentLog& m_log;
        SendLedger& m_ledger;
        const SendRequest& m_request;
        SendObserver& m_observer;
        SendSummary m_s;
        QSet<QString> m_sentToday;
        QHash<QString, Group> m_groups;
        QStringList m_groupOrder;
        DuplicateCount m_duplicates;
        bool m_skipSent = false;
        bool m_resend = false;
        qint64 m_campaign = 0;
        int m_rowsDone = 0;
        // The last batch's answer, written with the next batch's claims in one transaction (or alone
        // when no batch follows), always before another request leaves.
        struct Unrecorded
        {
            int batch = 0;
            QStringList to;
            QStringList texts;
            QStringList refs;
            QList<qint64> claims;
        };
        std::optional<Unrecorded> m_unrecorded;
    };

} // namespace venor
