/*
 * Reads and writes the received-message table for one phone line through the shared Database.
 * position and count run fixed single-value queries bound to the line. store first moves the
 * message time into the agency zone with agencyTime, then binds it into the insert that insertSql
 * builds with the dialect's function names, and returns false instead of throwing on a duplicate
 * key. listStatement only builds the text and binds for the list window, which runs them
 * elsewhere.
 */
#include "InboxRepository.h"

#include "Database.h"
#include "Error.h"
#include "SendLedger.h"
#include "TextCut.h"

#include <QSqlError>

namespace venor
{

    InboxRepository::InboxRepository(Database& db)
        : m_db(db)
    {
    }

    QString InboxRepository::positionSql()
    {
        return QStringLiteral("select max(msg_id) as my_id from t_sms_inbox where to_num=:p1  ");
    }

    QString InboxRepository::countSql()
    {
        return QStringLiteral("select count(*) as my_id from t_sms_inbox where to_num=:p1");
    }

    qint64 InboxRepository::position(const QString& line) const
    {
        QSqlQuery q = m_db.exec(positionSql(), {{QStringLiteral(":p1"), line}});
        // max() over no matching rows still returns one row holding NULL, so the null check maps a
        // line with nothing stored to position 0.
        return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    }

    qint64 InboxRepository::count(const QString& line) const
    {
        QSqlQuery q = m_db.exec(countSql(), {{QStringLiteral(":p1"), line}});
        // count(*) always returns one row; the fallback 0 covers only a query that produced none.
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    QString InboxRepository::gregorianDateText(const QDateTime& date)
    {
        // An invalid date is replaced by the current local time before formatting, so the column
        // never receives an empty string.
        return (date.isValid() ? date : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy/MM/dd"));
    }

    QString InboxRepository::timeText(const QDateTime& date)
    {
        return (date.isValid() ? date : QDateTime::currentDateTime()).toString(QStringLiteral("HH:mm:ss"));
    }

    QTimeZone InboxRepository::agencyZone(const QString& name)
    {
        // An empty name selects the default zone; any other name is trimmed and passed as UTF-8
        // bytes, the form QTimeZone takes an IANA id in.
        const QTimeZone zone(name.isEmpty() ? QByteArrayLiteral("Asia/Tehran") : name.trimmed().toUtf8());
        // When the system's zone data does not know the id, a fixed offset of 3*3600+30*60 = 12600
        // seconds is used instead.
        if (zone.isValid()) {
            return zone;
        }
        // Iran keeps +03:30 all year since 2022.
        return QTimeZone(3 * 3600 + 30 * 60);
    }

    QDateTime InboxRepository::agencyTime(const QDateTime& date, const QTimeZone& zone)
    {
        if (!date.isValid()) {
            return QDateTime::currentDateTime().toTimeZone(zone);
        }
        // A local-time value carries no zone, so it is taken to be on the agency clock already and
        // returned unchanged; a UTC or offset time is converted, e.g. 10:00Z becomes 13:30 in a
        // +03:30 zone.
        if (date.timeSpec() == Qt::LocalTime) {
            return date;
        }
        return date.toTimeZone(zone);
    }

    bool InboxRepository::store(const RecSMSType& rec, const QString& line, const QString& user, const QTimeZone& zone)
    {
        const QDateTime at = agencyTime(rec.Date, zone);
        QSqlQuery query(m_db.db());
        // The statement is prepared on each call; a prepare failure is raised as Error carrying
        // the driver's text.
        if (!query.prepare(insertSql(m_db.dialect()))) {
            throw Error(Database::errorText(query.lastError()));
        }
        // Sender and body are cut to the column sizes declared in the header before binding, so an
        // oversized value does not make the insert fail.
        query.bindValue(QStringLiteral(":FROM_NUM"), cutToLength(rec.From, kFromLength));
        query.bindValue(QStringLiteral(":TO_NUM"), line);
        query.bindValue(QStringLiteral(":SMS_TEXT"), cutToLength(rec.Body, kTextLength));
        query.bindValue(QStringLiteral(":USER_ZEREV"), user);
        query.bindValue(QStringLiteral(":Receive_DT"), gregorianDateText(at));
        query.bindValue(QStringLiteral(":Receive_SA"), timeText(at));
        query.bindValue(QStringLiteral(":Msg_ID"), rec.ID);
        if (!query.exec()) {
            // A duplicate key means this line already holds the gateway id, so the stored row
            // stays as it is and false tells the caller nothing was added; any other failure
            // throws.
            if (SendLedger::isDuplicateKey(query.lastError())) {
                return false;
            }
            throw Error(Database::errorText(query.lastError()));
        }
        return true;
    }

    QString InboxRepository::insertSql(const SqlDialect& d)
    {
        return QStringLiteral(
                   "insert into t_sms_inbox(FROM_NUM,TO_NUM,SMS_TEXT,USER_ZEREV,Receive_DT,Receive_SA,Msg_ID) "
                   "values(:FROM_NUM,:TO_NUM,:SMS_TEXT,:USER_ZEREV,")
               + d.function(QStringLiteral("dbo.fn_miladi2shamsi"))
               + QStringLiteral("(:Receive_DT),:Receive_SA,:Msg_ID )");
    }

    BoundStatement InboxRepository::listStatement(const InboxFilter& filter, const SqlDialect& d, bool withOptOut)
    {
        BoundStatement s;
        // The opt-out variant uses a left join, so messages with no opt-out row still appear, with
        // OPT_OUT null.
        s.sql = withOptOut ? QStringLiteral(
                    " select t_sms_inbox.*, O.WORD as OPT_OUT from t_sms_inbox left join T_Sms_Opt_Out O "
                    "on O.INBOX_ID = t_sms_inbox.ID where 1=1 ")
                           : QStringLiteral(" select * from t_sms_inbox where 1=1 ");
        // "where 1=1" lets every optional condition start with "and". Each placeholder is bound
        // only when its condition is added, so days 0 with byDate false binds nothing, while days
        // 3 adds the day-difference test and binds :p2 = 3.
        if (filter.days > 0) {
            s.sql += QStringLiteral("\r\n and ") + d.function(QStringLiteral("dbo.fn_daydiff"))
                     + QStringLiteral("(receive_dt , ") + d.serverToday(QStringLiteral("dbo.fn_miladi2shamsi"))
                     + QStringLiteral(" ) <=:p2");
            s.binds.insert(QStringLiteral(":p2"), filter.days);
        }
        // Either end of the date range may be empty; each non-empty end adds its own bound on
        // receive_dt.
        if (filter.byDate && !filter.from.isEmpty()) {
            s.sql += QStringLiteral("\r\n and receive_dt>=:p3");
            s.binds.insert(QStringLiteral(":p3"), filter.from);
        }
        if (filter.byDate && !filter.to.isEmpty()) {
            s.sql += QStringLiteral("\r\n and receive_dt <=:p4");
            s.binds.insert(QStringLiteral(":p4"), filter.to);
        }
        s.sql += QStringLiteral("\r\n order by id");
        return s;
    }

} // namespace venor
