#pragma once

#include "RecSMSType.h"

#include <QString>
#include <QTimeZone>
#include <QVariantMap>

namespace venor
{

    class Database;
    class SqlDialect;

    // What the received-messages list is narrowed by: the last days (0: no day limit) and, when
    // byDate is set, a receive-date range whose empty ends are open.
    struct InboxFilter
    {
        int days = 0;
        bool byDate = false;
        QString from;
        QString to;
    };

    // A statement with the values to bind by name.
    struct BoundStatement
    {
        QString sql;
        QVariantMap binds;
    };

    // Every statement over T_sms_Inbox, in the office database's own text on SQL Server.
    class InboxRepository
    {
    public:
        // Sizes of the stored columns; longer values are cut to them before they are stored.
        static constexpr int kTextLength = 250;
        static constexpr int kFromLength = 20;

        explicit InboxRepository(Database& db);

        // The pull's position: the largest Msg_ID stored for the line; 0 when there is none.
        qint64 position(const QString& line) const;
        // How many messages are stored for the line.
        qint64 count(const QString& line) const;
        // The zone received times are stored in: Asia/Tehran, or the one named (an IANA id);
        // an unknown name, or a system without zone data, gives Iran's fixed +03:30.
        static QTimeZone agencyZone(const QString& name = {});
        // A received time as the agency's clock shows it: a time the gateway gave with a zone
        // (+03:30, Z) is converted; one without a zone is the agency's already; none is now.
        static QDateTime agencyTime(const QDateTime& date, const QTimeZone& zone);

        // Stores one received message for the line and account (insert_receive_msg), its time in
        // the agency's zone. A text longer than SMS_TEXT holds, or a sender longer than FROM_NUM, is
        // cut to the column's size, so a long multi-part message never stops the inbox from
        // advancing. Returns false, storing nothing, when the line already holds the gateway's id
        // (another cycle or workstation stored it first): the table's key decides.
        bool
        store(const RecSMSType& rec, const QString& line, const QString& user, const QTimeZone& zone = agencyZone());

        // The Gregorian date handed to Fn_Miladi2shamsi: always yyyy/MM/dd, whatever the regional
        // settings; and the time of day hh:mm:ss. An absent date counts as now.
        static QString gregorianDateText(const QDateTime& date);
        static QString timeText(const QDateTime& date);

        // The insert store() runs (insert_receive_msg): Receive_DT goes through Fn_Miladi2shamsi.
        static QString insertSql(const SqlDialect& d);
        static QString positionSql();
        static QString countSql();
        // The received-messages window's list (every line, oldest row first). withOptOut adds the
        // column OPT_OUT: the word of a message that opted out (T_Sms_Opt_Out), else NULL.
        static BoundStatement listStatement(const InboxFilter& filter, const SqlDialect& d, bool withOptOut = false);

    private:
        Database& m_db;
    };

} // namespace venor
