#pragma once

#include "InboxPull.h"
#include "OptOut.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace venor
{

    class Database;
    class ServiceSoapClient;

    // The account the replies go out from, as the settings hold it at the start of a cycle.
    struct ReplyAccount
    {
        QString user;
        QString password;
        QString lineNumber;
        int userSts = 0; // 1: signed in; anything else sends nothing
    };

    // Sends one reply text to one number; returns the gateway's ids (possibly fewer than one) and
    // its error text. Throws venor::Error when the call itself failed.
    using ReplySender = std::function<
        QStringList(const ReplyAccount& account, const QString& number, const QString& text, QString& error)>;

    // What one run of the rules did.
    struct ReplyRound
    {
        int rules = 0; // active, currently valid rules
        int answered = 0; // replies sent and linked
        int capped = 0; // messages left unanswered by the daily limit per number
        int waiting = 0; // messages left for after a sign-in (user_sts is not 1)
        int skipped = 0; // messages without a sender: nobody to answer
        int uncertain = 0; // replies of this round whose send ended without a clear answer
        int claimedElsewhere = 0; // replies another cycle or workstation claimed first
        QStringList uncertainReplies; // today's uncertain replies: "number (message id)", never sent again
        QStringList gatewayErrors; // the gateway's own refusals (logged and linked all the same)
        QString error; // the database or service error that ended the round
        bool stopped = false;
    };

    // What the follow-up of delivery statuses did in one cycle.
    struct StatusRound
    {
        bool ran = false; // false: not due yet, or the gateway gives no statuses
        int asked = 0; // messages asked about
        int requests = 0; // GetSMSStatus calls
        int changed = 0; // rows whose status changed
        int givenUp = 0; // messages given up by this round
        QString error; // the failure that ended it
    };

    // The whole of one tick: the pull, the opt-outs, the replies, then the delivery statuses.
    struct CycleReport
    {
        PullResult pull;
        OptOutRound optOut;
        ReplyRound replies;
        StatusRound statuses;
        bool ran = false; // false: skipped (no client, or another cycle was running)

        // The error that ended the cycle (the pull's raised error, the opt-outs', the replies' or the
        // statuses'), empty when none.
        QString error() const;
        bool failed() const
        {
            return !error().isEmpty();
        }
        // One line for a status bar or a log: pulled n, answered n, limits and errors.
        QString summary() const;
    };

    // The message secretary: answers each unanswered received message that an active, currently
    // valid rule matches, the first matching rule in the server's order and only that one, logs
    // the reply and links it to the message and the rule.
    //
    // Beyond the rules themselves:
    // - each reply is claimed in the send ledger (number, reply text, day, the message's row) in a
    //   committed transaction before it is sent, so a second cycle, another workstation, a restart
    //   or a lost answer never answers the same message twice; a reply whose send ended without a
    //   clear answer stays uncertain there and is listed, never sent again by itself;
    // - a message without a sender is never answered (counted as skipped);
    // - at most dailyLimit automatic replies go to one number per day across all rules (two
    //   auto-responders could otherwise answer each other forever).
    class AutoResponder
    {
    public:
        static constexpr int kDefaultDailyLimit = 5;

        explicit AutoResponder(ReplySender sender = {});

        // The workstation written beside each claim; the computer's name unless set.
        void setWorkstation(const QString& name)
        {
            m_workstation = name;
        }

        // SendBulkSMS of the ServiceSoap contract for one number, reading the answer as it comes
        // (an answer without ids is not an error here: the reply is logged with an empty id).
        static ReplySender soapSender(ServiceSoapClient& client);

        void setSender(ReplySender sender)
        {
            m_sender = std::move(sender);
        }
        bool hasSender() const
        {
            return bool(m_sender);
        }
        void setDailyLimit(int limit)
        {
            m_dailyLimit = limit;
        }
        int dailyLimit() const
        {
            return m_dailyLimit;
        }
        // The opt-out words and confirmation; the secretary never answers a message they match.
        OptOut& optOut()
        {
            return m_optOut;
        }

        // One round over the rules. Never throws: an error ends the round and is reported.
        ReplyRound run(Database& db, const ReplyAccount& account, const std::atomic<bool>* stop = nullptr);

        // Messages remembered as answered without a link row, for the rest of the run.
        const QSet<qint64>& remembered() const
        {
            return m_remembered;
        }

        // The pull (dropping its text), the opt-outs and the round, as a tick does. Without a sender
        // (no zerev client) nothing is asked and nothing is sent.
        CycleReport cycle(Database& db,
                          ServiceSoapClient* client,
                          const PullAccount& pullAccount,
                          const ReplyAccount& replyAccount,
                          const std::atomic<bool>* stop = nullptr);

    private:
        ReplySender m_sender;
        int m_dailyLimit = kDefaultDailyLimit;
        QString m_workstation;
        QSet<qint64> m_remembered;
        OptOut m_optOut;
    };

} // namespace venor
