#include "SentLog.h"

#include "Database.h"
#include "Error.h"
#include "TextCut.h"
#include "DataModule.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace venor {

const QString SentLog::kAtlasSoftSender = QStringLiteral("PrivateSimCard");
const QString SentLog::kParsGreenUser = QStringLiteral("Venor_PGreen");

SentLog::SentLog(Database& db)
    : m_db(db)
{
}

SentLog::SentLog(DataModule& data)
    : m_db(data.database())
{
}

QString SentLog::insertSendedMsgSql(const SqlDialect& d)
{
    return QStringLiteral("insert into t_sms_sendbox([FROM_NUM],[TO_NUM],[SMS_TEXT],[SEND_DT],[USER_ZEREV],[RESPONSE_ID]) "
                          "values(:FROM_NUM,:TO_NUM,:SMS_TEXT,")
        + d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"))
        + QStringLiteral(",:USER_ZEREV,:RESPONSE_ID )");
}

QString SentLog::insertRowsSql(const SqlDialect& d, qsizetype rows)
{
    const QString today = d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"));
    // SQL Server names the new rows in no fixed order: each comes with its place in the list.
    QString sql = QStringLiteral("insert into t_sms_sendbox([FROM_NUM],[TO_NUM],[SMS_TEXT],[SEND_DT],[USER_ZEREV],[RESPONSE_ID])")
        + (d.isSqlServer() ? QStringLiteral(" output inserted.ID, inserted.TO_NUM") : QString()) + QStringLiteral(" values");
    for (qsizetype r = 0; r < rows; ++r) {
        sql += QStringLiteral("%1(:F%2,:T%2,:S%2,%3,:U%2,:R%2)").arg(r == 0 ? QString() : QStringLiteral(",")).arg(r).arg(today);
    }
    return sql;
}

QString SentLog::lastIdSql()
{
    return QStringLiteral("select max(id) as my_id from t_sms_sendbox where 1=1");
}

QString SentLog::sentTodaySql(const SqlDialect& d)
{
    return QStringLiteral("select TO_NUM, SMS_TEXT from t_sms_sendbox where SEND_DT=")
        + d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"));
}

QString SentLog::fittedResponseId(const QString& id)
{
    return cutToLength(id, kResponseIdLength);
}

QString SentLog::pairKey(const QString& number, const QString& text)
{
    return number + QChar(0x1F) + text;
}

void SentLog::log_sended_msg(const QString& from, const QStringList& toList, const QString& smsText,
                             const QString& user, const QStringList& responseIds)
{
    logSent(from, toList, [&smsText](qsizetype) { return smsText; }, user, responseIds);
}

QList<qint64> SentLog::log_sended_msg2(const QString& from, const QStringList& toList, const QStringList& texts,
                                       const QString& user, const QStringList& responseIds)
{
    return logSent(from, toList, [&texts](qsizetype i) { return i < texts.size() ? texts.at(i) : QString(); }, user,
            responseIds);
}

QList<qint64> SentLog::logSent(const QString& from, const QStringList& toList, const std::function<QString(qsizetype)>& textAt,
                               const QString& user, const QStringList& responseIds)
{
    QList<qint64> ids;
    ids.reserve(toList.size());
    const bool sqlServer = m_db.dialect().isSqlServer();
    // Many rows per statement (every value bound): a list of thousands is logged in a fraction
    // of the time that one statement per row takes.
    constexpr qsizetype kRowsPerStatement = 50;
    const SqlDialect& dialect = m_db.dialect();
    QSqlQuery query(m_db.db());
    qsizetype prepared = 0;
    for (qsizetype first = 0; first < toList.size(); first += kRowsPerStatement) {
        const qsizetype rows = qMin(kRowsPerStatement, toList.size() - first);
        if (rows != prepared) {
            if (!query.prepare(insertRowsSql(dialect, rows))) {
                throw Error(Database::errorText(query.lastError()));
            }
            prepared = rows;
        }
        for (qsizetype r = 0; r < rows; ++r) {
            const qsizetype i = first + r;
            const QString n = QString::number(r);
            query.bindValue(QStringLiteral(":F") + n, from);
            query.bindValue(QStringLiteral(":T") + n, toList.at(i));
            query.bindValue(QStringLiteral(":S") + n, textAt(i));
            query.bindValue(QStringLiteral(":U") + n, user);
            query.bindValue(QStringLiteral(":R") + n, fittedResponseId(i < responseIds.size() ? responseIds.at(i) : QString()));
        }
        if (!query.exec()) {
            throw Error(Database::errorText(query.lastError()));
        }
        if (sqlServer) {
            QHash<QString, qint64> byNumber;
            while (query.next()) {
                byNumber.insert(query.value(1).toString(), query.value(0).toLongLong());
            }
            for (qsizetype r = 0; r < rows; ++r) {
                ids << byNumber.value(toList.at(first + r));
            }
        } else {
            // One statement's rows get consecutive ids, the last one reported.
            const qint64 last = query.lastInsertId().toLongLong();
            for (qsizetype r = 0; r < rows; ++r) {
                ids << last - rows + 1 + r;
            }
        }
    }
    now_sended_msg_id = m_db.maxId(lastIdSql());
    return ids;
}

QSet<QString> SentLog::sentToday() const
{
    const Database& db = m_db;
    QSqlQuery query = db.exec(sentTodaySql(db.dialect()));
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
