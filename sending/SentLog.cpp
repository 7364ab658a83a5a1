#include "SentLog.h"

#include "Database.h"
#include "Error.h"
#include "DataModule.h"

#include <QSqlError>
#include <QSqlQuery>

namespace venor {

const QString SentLog::kAtlasSoftSender = QStringLiteral("PrivateSimCard");
const QString SentLog::kParsGreenUser = QStringLiteral("Venor_PGreen");

namespace {
QString insertSql(const SqlDialect& d)
{
    return QStringLiteral("insert into t_sms_sendbox(FROM_NUM,TO_NUM,SMS_TEXT,SEND_DT,USER_ZEREV,RESPONSE_ID) "
                          "values(:FROM_NUM,:TO_NUM,:SMS_TEXT,")
        + d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"))
        + QStringLiteral(",:USER_ZEREV,:RESPONSE_ID )");
}

void write(DataModule& data, const QString& from, const QStringList& toList,
           const std::function<QString(qsizetype)>& textAt, const QString& user, const QStringList& responseIds)
{
    Database& db = data.database();
    if (!toList.isEmpty()) {
        // One prepared statement for the whole list.
        QSqlQuery query(db.db());
        if (!query.prepare(insertSql(db.dialect()))) {
            throw Error(Database::errorText(query.lastError()));
        }
        for (qsizetype i = 0; i < toList.size(); ++i) {
            query.bindValue(QStringLiteral(":FROM_NUM"), from);
            query.bindValue(QStringLiteral(":TO_NUM"), toList.at(i));
            query.bindValue(QStringLiteral(":SMS_TEXT"), textAt(i));
            query.bindValue(QStringLiteral(":USER_ZEREV"), user);
            query.bindValue(QStringLiteral(":RESPONSE_ID"),
                            SentLog::fittedResponseId(i < responseIds.size() ? responseIds.at(i) : QString()));
            if (!query.exec()) {
                throw Error(Database::errorText(query.lastError()));
            }
        }
    }
    data.now_sended_msg_id = data.QID(QStringLiteral("select max(id) as my_id from t_sms_sendbox where 1=1"));
}
} // namespace

SentLog::SentLog(DataModule& data)
    : m_data(data)
{
}

QString SentLog::fittedResponseId(const QString& id)
{
    return id.left(kResponseIdLength);
}

QString SentLog::pairKey(const QString& number, const QString& text)
{
    return number + QChar(0x1F) + text;
}

void SentLog::log_sended_msg(const QString& from, const QStringList& toList, const QString& smsText,
                             const QString& user, const QStringList& responseIds)
{
    write(m_data, from, toList, [&smsText](qsizetype) { return smsText; }, user, responseIds);
}

void SentLog::log_sended_msg2(const QString& from, const QStringList& toList, const QStringList& texts,
                              const QString& user, const QStringList& responseIds)
{
    write(m_data, from, toList, [&texts](qsizetype i) { return i < texts.size() ? texts.at(i) : QString(); }, user,
          responseIds);
}

QSet<QString> SentLog::sentToday() const
{
    const Database& db = m_data.database();
    QSqlQuery query = db.exec(QStringLiteral("select TO_NUM, SMS_TEXT from t_sms_sendbox where SEND_DT=")
                              + db.dialect().serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()")));
    QSet<QString> pairs;
    while (query.next()) {
        pairs.insert(pairKey(query.value(0).toString(), query.value(1).toString()));
    }
    return pairs;
}

} // namespace venor
