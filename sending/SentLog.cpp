#include "SentLog.h"

#include "Database.h"
#include "Error.h"
#include "DataModule.h"

#include <QSqlError>
#include <QSqlQuery>

namespace venor {

const QString SentLog::kAtlasSoftSender = QStringLiteral("PrivateSimCard");
const QString SentLog::kParsGreenUser = QStringLiteral("Venor_PGreen");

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
    m_data.logSent(from, toList, [&smsText](qsizetype) { return smsText; }, user, responseIds);
}

void SentLog::log_sended_msg2(const QString& from, const QStringList& toList, const QStringList& texts,
                              const QString& user, const QStringList& responseIds)
{
    m_data.logSent(from, toList, [&texts](qsizetype i) { return i < texts.size() ? texts.at(i) : QString(); }, user,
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
    // next() also ends on a read error (a damaged page): a partial set would pass numbers
    // already sent today for unsent ones.
    if (query.lastError().type() != QSqlError::NoError) {
        throw Error(Database::errorText(query.lastError()));
    }
    return pairs;
}

} // namespace venor
