#pragma once

#include <QSqlQuery>
#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlError;

namespace venor
{

    class Database;
    class SqlDialect;

    // One message to claim: a number and the exact text it gets; replyTo is the received message's
    // id for an automatic reply and empty for every other send.
    struct LedgerEntry
    {
        QString number;
        QString text;
        QString replyTo;
    };

    // What claim() did, entry by entry in the order given.
    struct ClaimResult
    {
        QList<qint64> claimIds; // the new claim's id, or 0: already pending, uncertain or sent
        int claimed = 0; // entries claimed now
        int resent = 0; // claimed again over an earlier live claim (resend only)

        bool isClaimed(qsizetype i) const
        {
            return claimIds.value(i) > 0;
        }
    };

    // A claim that may have reached the gateway without an answer, listed for the operator.
    struct UncertainClaim
    {
        qint64 id = 0;
        QString number;
        QString text;
        QString day;
        QString replyTo; // the answered message, for an automatic reply
        QString machine;
        QString claimedAt;
        bool stillPending = false; // pending whose owner is gone or too old, rather than marked uncertain
    };

    // The send ledger (T_Send_Ledger): every message is claimed in a committed transaction of its
    // own before it goes to a gateway, under the key (number, SHA-256 of its UTF-8 text, the
    // server's day as SEND_DT takes it, the answered message or empty). The key is unique in the
    // database, so two processes or two workstations can never both claim one message: the second
    // one learns it is taken and does not send. After the gateway's answer the claim becomes sent,
    // is released (a clear refusal) or stays uncertain (the answer was lost); an uncertain claim is
    // never sent again unless the operator resends on purpose.
    //
    // Every method throws venor::Error with the database's text on failure; nothing is half-done.
    class SendLedger
    {
    public:
        enum class CampaignKind
        {
            Send,
            Reminder,
            Schedule,
            Reply,
            Charge
        };

        static const QString kPending; // "pending"
        static const QString kSent; // "sent"
        static const QString kUncertain; // "uncertain"
        static const QString kReleased; // "released": refused by the gateway, blocks nothing
        // How long a claim may stay pending before it counts as uncertain.
        static constexpr int kPendingMinutes = 5;
        // How long a claim waits for another writer's lock on SQLite.
        static constexpr int kBusyTimeoutMs = 15000;

        // Makes the tables on SQLite when missing (the SQL Server script makes them there).
        SendLedger(Database& db, QString workstation);

        // A campaign row: one send action, reminder run, schedule, reply round or charge request.
        qint64 openCampaign(CampaignKind kind, const QString& description, const QString& text, int count);

        // Claims the entries not yet claimed under their key today, in one committed transaction.
        // resend sets earlier live claims of the same keys aside in that transaction and claims anew.
        // reminderId > 0 is written beside each claim.
        ClaimResult claim(qint64 campaign,
                          const QList<LedgerEntry>& entries,
                          bool resend = false,
                          int reminderId = 0,
                          const std::function<void()>& first = {});
        // The gateway took these: responseIds[i] and sendboxIds[i] (when given) belong to claimIds[i].
        void markSent(const QList<qint64>& claimIds,
                      const QStringList& responseIds = {},
                      const QList<qint64>& sendboxIds = {});
        // The same inside the caller's transaction (the send marks its claims and logs its rows in one).
        void markSentInTransaction(const QList<qint64>& claimIds,
                                   const QStringList& responseIds,
                                   const QList<qint64>& sendboxIds);
        // The gateway clearly refused: the claims no longer block their keys.
        void release(const QList<qint64>& claimIds);
        // The answer was lost: the claims stay and are never sent again automatically.
        void markUncertain(const QList<qint64>& claimIds);

        // The (number, text) pairs that count as sent today, as SentLog::pairKey texts: the live
        // ledger claims (pending, uncertain and sent) and today's t_sms_sendbox rows, which a
        // workstation of the previous version writes alone. Throws on any read error.
        QSet<QString> sentToday() const;
        // The uncertain claims of a server day (today when empty): marked uncertain, or pending
        // while their owner process is gone or for longer than kPendingMinutes.
        QList<UncertainClaim> uncertain(const QString& day = {}) const;
        // Automatic replies claimed today (live claims with an answered message), by number.
        QHash<QString, int> repliesToday() const;

        // The key's text digest: SHA-256 of the UTF-8 text, in lower-case hex.
        static QString textDigest(const QString& text);
        static QString kindText(CampaignKind kind);

        // The statements, in their SQL Server text when the dialect is SQL Server.
        static QString claimSql(const SqlDialect& d);
        // The server's day and time a claim is stamped with.
        static QString claimMomentSql(const SqlDialect& d);
        static QString supersedeSql();
        static QString campaignSql(const SqlDialect& d);
        static QString sentTodaySql(const SqlDialect& d);
        static QString uncertainSql(const SqlDialect& d);
        static QString repliesTodaySql(const SqlDialect& d);
        // The condition, for a statement over T_sms_Inbox, that a message has a live reply claim:
        // it is answered, being answered or uncertain, and never answered again by itself.
        static QString replyClaimedCondition(const SqlDialect& d, const QString& inboxIdColumn);
        // The server's day, as a claim's SEND_DAY takes it.
        static QString serverDaySql(const SqlDialect& d);
        static QString markSentSql();
        // Sets STS (and, when setAside, SUPERSEDED to the row's own ID) of one live claim.
        static QString setStateSql(bool setAside);
        // True when the error is the unique key refusing a second row: "already claimed".
        static bool isDuplicateKey(const QSqlError& error);

    private:
        void setState(const QList<qint64>& claimIds, const QString& state, bool setAside);

        Database& m_db;
        QString m_workstation;
        std::optional<QSqlQuery> m_claimInsert; // prepared on the first claim
        std::optional<QSqlQuery> m_supersede;
        std::optional<QSqlQuery> m_markSent;
        qint64 m_processId = 0;
    };

} // namespace venor
