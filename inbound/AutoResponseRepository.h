#pragma once

#include "InboxRepository.h"

#include <QHash>
#include <QList>
#include <QString>

namespace venor
{

    class Database;
    class SqlDialect;

    // One auto-responder rule (a row of T_Auto_Response).
    struct AutoResponseRule
    {
        qint64 id = 0;
        QString receiveText; // "*" answers any text; otherwise the whole received text
        QString responseText;
        QString beginDate; // Jalali yyyy/mm/dd, first day of validity
        QString endDate; // last day of validity, included
        QString status; // "فعال" or "غیرفعال"
    };

    // A received message that no reply has been linked to yet.
    struct UnansweredMessage
    {
        qint64 msgId = 0; // the gateway's id (Msg_ID), which the link row holds
        QString from;
        qint64 inboxId = 0; // the row's own ID, which keys its reply in the send ledger
        QString text;
    };

    // Every statement over T_Auto_Response and T_Auto_Response_Dt, and the reply's log row.
    class AutoResponseRepository
    {
    public:
        static const QString kActive; // "فعال"
        static const QString kInactive; // "غیرفعال"
        static const QString kAnyText; // "*"

        explicit AutoResponseRepository(Database& db);

        // The active rules whose period holds the server's today, in the server's order.
        QList<AutoResponseRule> activeRules() const;
        // The messages no reply is linked to, that the rule matches: any text for "*", otherwise
        // the database's equality on the whole text. Of every line and date. A message whose reply
        // is claimed in the send ledger (sent, under way or uncertain) is not among them, nor one
        // that opted out (T_Sms_Opt_Out).
        QList<UnansweredMessage> unanswered(const AutoResponseRule& rule) const;
        // Logs a reply sent to one number and returns its t_sms_sendbox ID, read back from this
        // very insert (never the table's maximum, which another workstation or the operator's own
        // send may have moved meanwhile).
        qint64 logReply(const QString& line,
                        const QString& number,
                        const QString& text,
                        const QString& user,
                        const QString& responseId) const;
        // Links an automatic reply to the rule and the received message (InsertT_Auto_Response_Dt);
        // the link's id is the largest plus 1.
        void link(qint64 ruleId, qint64 receiveMsgId, qint64 sendMsgId) const;
        static QString linkSql(const SqlDialect& d);
        // Automatic replies logged today, by recipient number.
        QHash<QString, int> repliesToday() const;

        // The rules window.
        QList<AutoResponseRule> rules(const QString& status, const QString& search) const;
        static BoundStatement rulesStatement(const QString& status, const QString& search);
        static BoundStatement repliesStatement(qint64 ruleId);
        qint64 newRuleId() const;
        void insertRule(const AutoResponseRule& rule) const;
        void updateRule(const AutoResponseRule& rule) const;
        // The rule only: its link rows stay, so the messages it answered stay answered.
        void deleteRule(qint64 id) const;

        static QString activeRulesSql(const SqlDialect& d);
        static QString unansweredSql(bool exactText, const SqlDialect& d);
        static QString logReplySql(const SqlDialect& d);
        static QString repliesTodaySql(const SqlDialect& d);
        // A rule's key, insert, update and delete (:p1 the ID).
        static QString lastRuleIdSql();
        static QString insertRuleSql();
        static QString updateRuleSql();
        static QString deleteRuleSql();

    private:
        Database& m_db;
    };

} // namespace venor
