#include "InboxRepository.h"

#include "DataModule.h"
#include "Database.h"
#include "TextCut.h"

namespace venor {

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
    return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
}

qint64 InboxRepository::count(const QString& line) const
{
    QSqlQuery q = m_db.exec(countSql(), {{QStringLiteral(":p1"), line}});
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString InboxRepository::gregorianDateText(const QDateTime& date)
{
    return (date.isValid() ? date : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy/MM/dd"));
}

QString InboxRepository::timeText(const QDateTime& date)
{
    return (date.isValid() ? date : QDateTime::currentDateTime()).toString(QStringLiteral("HH:mm:ss"));
}

void InboxRepository::store(const RecSMSType& rec, const QString& line, const QString& user)
{
    m_db.exec(DataModule::insertReceiveMsgSql(m_db.dialect()),
              {{QStringLiteral(":FROM_NUM"), cutToLength(rec.From, kFromLength)},
               {QStringLiteral(":TO_NUM"), line},
               {QStringLiteral(":SMS_TEXT"), cutToLength(rec.Body, kTextLength)},
               {QStringLiteral(":USER_ZEREV"), user},
               {QStringLiteral(":Receive_DT"), gregorianDateText(rec.Date)},
               {QStringLiteral(":Receive_SA"), timeText(rec.Date)},
               {QStringLiteral(":Msg_ID"), rec.ID}});
}

BoundStatement InboxRepository::listStatement(const InboxFilter& filter, const SqlDialect& d)
{
    BoundStatement s;
    s.sql = QStringLiteral(" select * from t_sms_inbox where 1=1 ");
    if (filter.days > 0) {
        s.sql += QStringLiteral("\r\n and ") + d.function(QStringLiteral("dbo.fn_daydiff")) + QStringLiteral("(receive_dt , ")
            + d.serverToday(QStringLiteral("dbo.fn_miladi2shamsi")) + QStringLiteral(" ) <=:p2");
        s.binds.insert(QStringLiteral(":p2"), filter.days);
    }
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
