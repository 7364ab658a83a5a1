/*
 * Builds and runs the SQL behind the secretary's rules (T_Auto_Response), their links to answered
 * messages (T_Auto_Response_Dt) and the reply's row in the sendbox, all through the one shared
 * Database. The static *Sql and *Statement builders only produce text, shaped by the SqlDialect so
 * the same queries run on SQL Server and on SQLite. The instance methods bind the parameters,
 * execute, and map rows into AutoResponseRule or UnansweredMessage. The query for unanswered
 * messages combines three exclusions: messages already linked, messages whose reply is claimed in
 * SendLedger, and messages caught by OptOut.
 */
#include "AutoResponseRepository.h"

#include "Database.h"
#include "OptOut.h"
#include "SendLedger.h"
#include "SentLog.h"

namespace venor
{

    const QString AutoResponseRepository::kActive = QStringLiteral("فعال");
    const QString AutoResponseRepository::kInactive = QStringLiteral("غیرفعال");
    const QString AutoResponseRepository::kAnyText = QStringLiteral("*");

    namespace
    {
        // Reads the columns by name, so the "select *" queries work whatever the column order. An
        // unknown name gives an invalid QVariant, which reads as 0 or an empty text.
        AutoResponseRule ruleOf(const QSqlQuery& q)
        {
            AutoResponseRule r;
            r.id = q.value(QStringLiteral("ID")).toLongLong();
            r.receiveText = q.value(QStringLiteral("Receive_Text")).toString();
            r.responseText = q.value(QStringLiteral("Response_Text")).toString();
            r.beginDate = q.value(QStringLiteral("BEGIN_DT")).toString();
            r.endDate = q.value(QStringLiteral("END_DT")).toString();
            r.status = q.value(QStringLiteral("Sts")).toString();
            return r;
        }

        // These names match the placeholders of both insertRuleSql and updateRuleSql, which share
        // this map. A new column must be added here and in both statements.
        QVariantMap ruleBinds(const AutoResponseRule& rule)
        {
            return {{QStringLiteral(":ID"), rule.id},
                    {QStringLiteral(":Receive_Text"), rule.receiveText},
                    {QStringLiteral(":Response_Text"), rule.responseText},
                    {QStringLiteral(":BEGIN_DT"), rule.beginDate},
                    {QStringLiteral(":END_DT"), rule.endDate},
                    {QStringLiteral(":Sts"), rule.status}};
        }
    } // namespace

    AutoResponseRepository::AutoResponseRepository(Database& db)
        : m_db(db)
    {
    }

    QString AutoResponseRepository::activeRulesSql(const SqlDialect& d)
    {
        // The server's today comes from the dialect, not from this machine's clock. "between"
        // includes both ends, so a rule is valid on its begin day and on its end day.
        return QStringLiteral("select * from t_auto_response where 1=1 and sts=:p1 \r\nand ")
               + d.serverToday(QStringLiteral("dbo.Fn_Miladi2shamsi")) + QStringLiteral(" between begin_dt and end_dt");
    }

    QString AutoResponseRepository::unansweredSql(bool exactText, const SqlDialect& d)
    {
        // A message drops out once any of three things holds: a link row exists for its Msg_ID,
        // the ledger holds a claim on its inbox ID, or it opted out. So a claimed but unlinked
        // reply is still never answered again.
        QString sql = QStringLiteral("select * from T_sms_Inbox where 1=1 \r\n"
                                     "and Msg_ID not in (select Receive_Msg_id from T_Auto_Response_Dt)\r\n"
                                     "and not ")
                      + SendLedger::replyClaimedCondition(d, QStringLiteral("T_sms_Inbox.ID"))
                      + QStringLiteral("\r\nand not ") + OptOut::optedOutCondition(QStringLiteral("T_sms_Inbox.ID"));
        // Only an exact rule adds the text condition and its :p1. The "*" rule adds neither, so it
        // matches every remaining message.
        if (exactText) {
            sql += QStringLiteral("\r\n and SMS_TEXT =") + d.longText(QStringLiteral(":p1"));
        }
        return sql;
    }

    QString AutoResponseRepository::logReplySql(const SqlDialect& d)
    {
        QString sql = SentLog::insertSendedMsgSql(d);
        // On SQL Server, "output inserted.ID" is inserted before " values(" so the insert itself
        // returns the new ID as a row. This relies on the SentLog statement containing that exact
        // spacing.
        if (d.isSqlServer()) {
            return sql.replace(QStringLiteral(" values("), QStringLiteral(" output inserted.ID values("));
        }
        // Other dialects append "returning ID", which gives the same single-row result that
        // logReply reads.
        return sql + QStringLiteral(" returning ID");
    }

    QString AutoResponseRepository::repliesTodaySql(const SqlDialect& d)
    {
        // Only linked replies count, because the query starts from the link table and joins each
        // link to its sendbox row. The rows are filtered to the server's today and grouped by
        // TO_NUM. Two spellings of one number are counted apart.
        return QStringLiteral("select s.TO_NUM as num, count(*) as cnt from T_Auto_Response_Dt d "
                              "inner join t_sms_sendbox s on s.ID = d.Send_Msg_id where s.SEND_DT = ")
               + d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"))
               + QStringLiteral(" group by s.TO_NUM");
    }

    QList<AutoResponseRule> AutoResponseRepository::activeRules() const
    {
        QSqlQuery q = m_db.exec(activeRulesSql(m_db.dialect()), {{QStringLiteral(":p1"), kActive}});
        QList<AutoResponseRule> rules;
        while (q.next()) {
            rules.append(ruleOf(q));
        }
        return rules;
    }

    QList<UnansweredMessage> AutoResponseRepository::unanswered(const AutoResponseRule& rule) const
    {
        // kAnyText turns the text test off, and no :p1 is bound for it.
        const bool exact = rule.receiveText != kAnyText;
        QVariantMap binds;
        if (exact) {
            binds.insert(QStringLiteral(":p1"), rule.receiveText);
        }
        QSqlQuery q = m_db.exec(unansweredSql(exact, m_db.dialect()), binds);
        QList<UnansweredMessage> messages;
        while (q.next()) {
            // The brace order follows UnansweredMessage: msgId, from, inboxId, text.
            messages.append({q.value(QStringLiteral("Msg_ID")).toLongLong(),
                             q.value(QStringLiteral("FROM_NUM")).toString(),
                             q.value(QStringLiteral("ID")).toLongLong(),
                             q.value(QStringLiteral("SMS_TEXT")).toString()});
        }
        return messages;
    }

    qint64 AutoResponseRepository::logReply(const QString& line,
                                            const QString& number,
                                            const QString& text,
                                            const QString& user,
                                            const QString& responseId) const
    {
        QSqlQuery q = m_db.exec(logReplySql(m_db.dialect()),
                                {{QStringLiteral(":FROM_NUM"), line},
                                 {QStringLiteral(":TO_NUM"), number},
                                 {QStringLiteral(":SMS_TEXT"), text},
                                 {QStringLiteral(":USER_ZEREV"), user},
                                 {QStringLiteral(":RESPONSE_ID"), responseId}});
        // The first column of the row returned by the insert is the new ID. When no row came back
        // the result is 0.
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    void AutoResponseRepository::link(qint64 ruleId, qint64 receiveMsgId, qint64 sendMsgId) const
    {
        m_db.exec(linkSql(m_db.dialect()),
                  {{QStringLiteral(":Secretary_id"), ruleId},
                   {QStringLiteral(":Receive_Msg_id"), receiveMsgId},
                   {QStringLiteral(":Send_Msg_id"), sendMsgId}});
    }

    QString AutoResponseRepository::linkSql(const SqlDialect& d)
    {
        // The new id is computed inside the same statement. isNull turns an empty table's null max
        // into 0, so the first link gets 1; when max(id) is 7 the next link gets 8.
        return QStringLiteral("insert into T_Auto_Response_Dt(id,Secretary_id ,Receive_Msg_id ,Send_Msg_id) select ")
               + d.isNull(QStringLiteral("max(id) "), QStringLiteral(" 0"))
               + QStringLiteral("+1  ,:Secretary_id,:Receive_Msg_id,:Send_Msg_id from T_Auto_Response_Dt");
    }

    QHash<QString, int> AutoResponseRepository::repliesToday() const
    {
        QSqlQuery q = m_db.exec(repliesTodaySql(m_db.dialect()));
        QHash<QString, int> counts;
        while (q.next()) {
            // Read by position: column 0 is the number, column 1 is its count.
            counts.insert(q.value(0).toString(), q.value(1).toInt());
        }
        return counts;
    }

    BoundStatement AutoResponseRepository::rulesStatement(const QString& status, const QString& search)
    {
        BoundStatement s;
        s.sql = QStringLiteral("select * from T_Auto_Response where 1=1 ");
        // Each filter is optional; an empty status or search adds no condition and no bind.
        if (!status.isEmpty()) {
            s.sql += QStringLiteral(" and sts=:p1");
            s.binds.insert(QStringLiteral(":p1"), status);
        }
        if (!search.isEmpty()) {
            s.sql += QStringLiteral(" and (Receive_Text like :p2 or Response_Text like :p2)");
            // The search is wrapped in % on both sides, so it matches anywhere in either text. The
            // one :p2 serves both LIKEs, and any % or _ the user types acts as a wildcard.
            s.binds.insert(QStringLiteral(":p2"), QString(u'%' + search + u'%'));
        }
        return s;
    }

    BoundStatement AutoResponseRepository::repliesStatement(qint64 ruleId)
    {
        // The sendbox rows of the replies this rule produced, found through its link rows.
        return {
            QStringLiteral("select * from T_sms_Sendbox where id in (select Send_Msg_id from T_Auto_Response_Dt where "
                           "Secretary_id=:p1) "),
            {{QStringLiteral(":p1"), ruleId}}};
    }

    QList<AutoResponseRule> AutoResponseRepository::rules(const QString& status, const QString& search) const
    {
        const BoundStatement s = rulesStatement(status, search);
        QSqlQuery q = m_db.exec(s.sql, s.binds);
        QList<AutoResponseRule> rules;
        while (q.next()) {
            rules.append(ruleOf(q));
        }
        return rules;
    }

    QString AutoResponseRepository::lastRuleIdSql()
    {
        return QStringLiteral("select max(id) as my_id from T_Auto_Response where 1=1");
    }

    QString AutoResponseRepository::insertRuleSql()
    {
        return QStringLiteral("insert into T_Auto_Response(ID,Receive_Text,Response_Text,BEGIN_DT,END_DT,Sts) "
                              "values(:ID,:Receive_Text,:Response_Text,:BEGIN_DT,:END_DT,:Sts)");
    }

    QString AutoResponseRepository::updateRuleSql()
    {
        return QStringLiteral("update T_Auto_Response set Receive_Text=:Receive_Text,Response_Text=:Response_Text,"
                              "BEGIN_DT=:BEGIN_DT,END_DT=:END_DT,Sts=:Sts where ID=:ID");
    }

    QString AutoResponseRepository::deleteRuleSql()
    {
        return QStringLiteral("delete from T_Auto_Response where ID=:p1");
    }

    qint64 AutoResponseRepository::newRuleId() const
    {
        // One past the largest rule id that lastRuleIdSql reads through Database::maxId.
        return m_db.maxId(lastRuleIdSql()) + 1;
    }

    void AutoResponseRepository::insertRule(const AutoResponseRule& rule) const
    {
        m_db.exec(insertRuleSql(), ruleBinds(rule));
    }

    void AutoResponseRepository::updateRule(const AutoResponseRule& rule) const
    {
        m_db.exec(updateRuleSql(), ruleBinds(rule));
    }

    void AutoResponseRepository::deleteRule(qint64 id) const
    {
        m_db.exec(deleteRuleSql(), {{QStringLiteral(":p1"), id}});
    }

} // namespace venor
