#pragma once

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

namespace venor
{

    class DataModule;
    class Database;
    class SqlDialect;

    // The sent-message log of the send action (t_sms_sendbox): one row per number handed to a
    // gateway, with the text it received and the gateway's reference. Values are bound, so any text
    // (apostrophes, Persian, emoji, line breaks) is stored as it was sent.
    class SentLog
    {
    public:
        // The widths of the columns that hold a sent message.
        static constexpr int kTextLength = 400; // SMS_TEXT
        static constexpr int kNumberLength = 20; // TO_NUM
        static constexpr int kResponseIdLength = 50; // RESPONSE_ID
        // FROM_NUM of the AtlasSoft rows; the delivery-status update leaves them out.
        static const QString kAtlasSoftSender;
        // USER_ZEREV of the ParsGreen rows.
        static const QString kParsGreenUser;

        explicit SentLog(Database& db);
        explicit SentLog(DataModule& data);

        Database& database()
        {
            return m_db;
        }

        // One row per number, all with the same text; then the newest id into now_sended_msg_id.
        // Number i gets response id i; where the gateway gave fewer ids the rest are logged with an
        // empty reference (the gateway took the whole list). A reference longer than its column is
        // cut to fit.
        void insert_sended_msg0(const QString& from,
                                const QStringList& toList,
                                const QString& smsText,
                                const QString& user,
                                const QStringList& responseIds)
        {
            log_sended_msg(from, toList, smsText, user, responseIds);
        }
        void log_sended_msg(const QString& from,
                            const QStringList& toList,
                            const QString& smsText,
                            const QString& user,
                            const QStringList& responseIds);
        // The same with one text per number: row i holds texts[i].
        QList<qint64> log_sended_msg2(const QString& from,
                                      const QStringList& toList,
                                      const QStringList& texts,
                                      const QString& user,
                                      const QStringList& responseIds);

        // The same with the text of row i given by textAt(i). Returns the new rows' ids, row i's at i.
        QList<qint64> logSent(const QString& from,
                              const QStringList& toList,
                              const std::function<QString(qsizetype)>& textAt,
                              const QString& user,
                              const QStringList& responseIds);

        // The highest t_sms_sendbox id, read after the last rows were logged.
        qint64 now_sended_msg_id = 0;

        // One row's insert, in the dialect's form (SQL Server: the office database's own text).
        static QString insertSendedMsgSql(const SqlDialect& d);
        static QString lastIdSql();
        static QString sentTodaySql(const SqlDialect& d);

        // The (number, text) pairs logged today, by the database server's date, as pairKey() texts.
        // Throws venor::Error when the table cannot be read to its end, never a partial set.
        QSet<QString> sentToday() const;
        static QString pairKey(const QString& number, const QString& text);

        // The reference as it fits the column.
        static QString fittedResponseId(const QString& id);

        // A multi-row insert of `rows` log rows, every value bound in order (from, to, text, day,
        // user, reference per row); the server's day for them.
        static QString logRowsSql(const SqlDialect& d, qsizetype rows);
        static QString todaySql(const SqlDialect& d);

    private:
        Database& m_db;
        QHash<qsizetype, QSqlQuery> m_logStatements; // prepared multi-row inserts, by rows
    };

} // namespace venor
