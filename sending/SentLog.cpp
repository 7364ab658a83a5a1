/*
 * Records each number a message was handed to in t_sms_sendbox, and reads back the (number, text)
 * pairs sent today. log_sended_msg and log_sended_msg2 both pass through logSent. logSent reads
 * the server's day once, then writes the list in batches of up to 50 rows using multi-row inserts.
 * Each insert is prepared once per batch size and cached in m_logStatements, so a SentLog reused
 * across calls keeps its prepared statements. The new ids come back by position, from SQL Server's
 * output clause or from the last insert id on other databases. sentToday returns pairKey texts, so
 * a number and text are looked up in the same form.
 */
#include "SentLog.h"

#include "DataModule.h"
#include "Database.h"
#include "Error.h"
#include "TextCut.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace venor
{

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
        // The dialect builds the server's day expression from the two given SQL Server
        // expressions, so SEND_DT matches what sentTodaySql compares against.
        return QStringLiteral(
                   "insert into t_sms_sendbox([FROM_NUM],[TO_NUM],[SMS_TEXT],[SEND_DT],[USER_ZEREV],[RESPONSE_ID]) "
                   "values(:FROM_NUM,:TO_NUM,:SMS_TEXT,")
               + d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"))
               + QStringLiteral(",:USER_ZEREV,:RESPONSE_ID )");
    }

    QString SentLog::logRowsSql(const SqlDialect& d, qsizetype rows)
    {
        // SQL Server names the new rows in no fixed order: each comes with its place in the list.
        QString sql =
            QStringLiteral(
                "insert into t_sms_sendbox([FROM_NUM],[TO_NUM],[SMS_TEXT],[SEND_DT],[USER_ZEREV],[RESPONSE_ID])")
            + (d.isSqlServer() ? QStringLiteral(" output inserted.ID, inserted.TO_NUM") : QString())
            + QStringLiteral(" values");
        // Each row gets one six-value group, with a comma before every group after the first;
        // rows=3 gives "(?,?,?,?,?,?),(?,?,?,?,?,?),(?,?,?,?,?,?)". logSent only asks for 1 to 50
        // rows.
        for (qsizetype r = 0; r < rows; ++r) {
            sql += r == 0 ? QStringLiteral("(?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?)");
        }
        return sql;
    }

    QString SentLog::todaySql(const SqlDialect& d)
    {
        return QStringLiteral("select ")
               + d.serverToday(QStringLiteral("dbo.FN_Miladi2shamsi"), QStringLiteral("GETDATE()"));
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
        // U+001F keeps the number and the text apart in the key, so "0912" with "3 hi" and "09123"
        // with " hi" give different keys.
        return number + QChar(0x1F) + text;
    }

    void SentLog::log_sended_msg(const QString& from,
                                 const QStringList& toList,
                                 const QString& smsText,
                                 const QString& user,
                                 const QStringList& responseIds)
    {
        // Every row gets the same text, and the returned ids are dropped.
        logSent(
            from, toList, [&smsText](qsizetype) { return smsText; }, user, responseIds);
    }

    QList<qint64> SentLog::log_sended_msg2(const QString& from,
                                           const QStringList& toList,
                                           const QStringList& texts,
                                           const QString& user,
                                           const QStringList& responseIds)
    {
        // A number past the end of texts is logged with an empty text.
        return logSent(
            from,
            toList,
            [&texts](qsizetype i) { return i < texts.size() ? texts.at(i) : QString(); },
            user,
            responseIds);
    }

    QList<qint64> SentLog::logSent(const QString& from,
                                   const QStringList& toList,
                                   const std::function<QString(qsizetype)>& textAt,
                                   const QString& user,
                                   const QStringList& responseIds)
    {
        QList<qint64> ids;
        ids.reserve(toList.size());
        const bool sqlServer = m_db.dialect().isSqlServer();
        // Many rows per statement (every value bound): a list of thousands is logged in a fraction
        // of the time that one statement per row takes.
        constexpr qsizetype kRowsPerStatement = 50;
        // The server's day, read once: every row of the call carries the same day, also across
        // midnight, and the day function does not run once per row.
        QString today;
        {
            QSqlQuery q = m_db.exec(todaySql(m_db.dialect()));
            if (!q.next()) {
                // A day query that returns no row is an error rather than an empty day, so no row
                // is logged with a blank SEND_DT.
                throw Error(Database::errorText(q.lastError()));
            }
            today = q.value(0).toString();
        }
        // With an empty toList no insert runs, but the day is still read, now_sended_msg_id is
        // still refreshed and an empty list is returned.
        for (qsizetype first = 0; first < toList.size(); first += kRowsPerStatement) {
            // A list of 120 numbers runs as batches of 50, 50 and 20, so statements for 50 and 20
            // rows are prepared and cached.
            const qsizetype rows = qMin(kRowsPerStatement, toList.size() - first);
            // Prepared once per size and kept: batch after batch reuses its statements.
            auto cached = m_logStatements.find(rows);
            if (cached == m_logStatements.end()) {
                QSqlQuery fresh(m_db.db());
                if (!fresh.prepare(logRowsSql(m_db.dialect(), rows))) {
                    throw Error(Database::errorText(fresh.lastError()));
                }
                cached = m_logStatements.insert(rows, fresh);
            }
            QSqlQuery& query = *cached;
            for (qsizetype r = 0; r < rows; ++r) {
                const qsizetype i = first + r;
                // Row r's six values start at position 6*r, so row 2 binds positions 12 to 17 in
                // the column order of logRowsSql.
                const int p = int(r) * 6;
                query.bindValue(p, from);
                query.bindValue(p + 1, toList.at(i));
                query.bindValue(p + 2, textAt(i));
                query.bindValue(p + 3, today);
                query.bindValue(p + 4, user);
                query.bindValue(p + 5, fittedResponseId(i < responseIds.size() ? responseIds.at(i) : QString()));
            }
            if (!query.exec()) {
                throw Error(Database::errorText(query.lastError()));
            }
            if (sqlServer) {
                QHash<QString, qint64> byNumber;
                while (query.next()) {
                    // Each output row pairs a new id with its TO_NUM, so ids are matched to
                    // numbers by value, not by the order the server returns them.
                    byNumber.insert(query.value(1).toString(), query.value(0).toLongLong());
                }
                for (qsizetype r = 0; r < rows; ++r) {
                    ids << byNumber.value(toList.at(first + r));
                }
            } else {
                // One statement's rows get consecutive ids, the last one reported.
                const qint64 last = query.lastInsertId().toLongLong();
                for (qsizetype r = 0; r < rows; ++r) {
                    // With rows=50 and last=150 the batch's ids are 101 to 150, and row r gets
                    // 101+r.
                    ids << last - rows + 1 + r;
                }
            }
            // Releases the result so the cached statement can run again for a later batch of the
            // same size.
            query.finish();
        }
        // This is read after all batches as the table's highest id, which rows written by anyone
        // else also raise.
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
            // Throws instead of returning the pairs read so far.
            throw Error(Database::errorText(query.lastError()));
        }
        return pairs;
    }

} // namespace venor
