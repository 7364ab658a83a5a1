#pragma once

#include "SqlStatement.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace venor
{

    class Database;
    class SqlDialect;

    // The report per campaign: every send of the ledger (T_Send_Campaign) with what became of its
    // messages, counted by the delivery status of the t_sms_sendbox row each ledger row links to.
    namespace campaigns
    {

        struct CampaignFigures
        {
            qint64 id = 0;
            QString kind; // send, reminder, schedule, reply, charge
            QString created; // the server's time of the campaign row
            QString machine;
            QString description;
            int numbers = 0; // ROW_COUNT: how many numbers the send was given
            int claimed = 0; // ledger rows
            int handedOver = 0; // ledger rows the gateway took
            int uncertain = 0; // ledger rows whose answer was lost (or still pending)
            int logged = 0; // ledger rows linked to a t_sms_sendbox row
            QMap<QString, int> byStatus; // STS word -> linked rows; "" for no status yet
            // Delivered (SentToMobile) over the linked rows; none without linked rows.
            std::optional<double> deliveryRate() const;
        };

        // The six status words in the report's column order.
        QStringList statusColumns();

        // The campaigns created on or after today minus days (all of them without days), oldest first.
        SqlStatement headerStatement(const SqlDialect& d, std::optional<int> days, const QDate& today);
        // Their ledger rows counted by claim state and delivery status.
        SqlStatement countsStatement(const SqlDialect& d, std::optional<int> days, const QDate& today);

        // One campaign's live ledger rows in claim order: number, text, send day, delivery status and
        // the gateway's id (the log's columns empty for a row not logged).
        SqlStatement messagesStatement(qint64 campaignId);

        // Throws venor::Error with the database's text.
        QList<CampaignFigures> report(Database& db, std::optional<int> days, const QDate& today);

        // The tab-separated header and one line per campaign (tabs and line breaks inside a value as
        // \t and \n); the rate with one decimal and "%", "-" without linked rows.
        QString headerLine();
        QString line(const CampaignFigures& c);

    } // namespace campaigns
} // namespace venor
