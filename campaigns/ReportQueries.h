#pragma once

#include "SqlStatement.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace venor
{

    class Database;
    class SqlDialect;

    // The figures of the reports tab, each read by one aggregate statement.
    namespace reports
    {

        // Sent messages per send date and status between two Jalali dates (both included).
        SqlStatement sentPerDay(const QString& from, const QString& to);
        // Received messages per receive date between two Jalali dates.
        SqlStatement receivedPerDay(const QString& from, const QString& to);
        // The five auto-responder rules with most replies: rule id, count, the rule's received text.
        SqlStatement topRules(const SqlDialect& d);
        // The options of the newest poll with their votes (as the poll window counts them).
        SqlStatement latestPollResults(const SqlDialect& d);
        // The newest poll's title.
        SqlStatement latestPollTitle(const SqlDialect& d);

        // The buckets messages are stacked in: the six status words in the status filter's order, then
        // messages without a status, then any other word.
        QStringList statusBuckets(); // Persian captions
        int bucketOf(const QString& word); // index into statusBuckets()

        struct Figures
        {
            QStringList days; // the last 30 Jalali dates, oldest first
            QList<QList<int>> sent; // [bucket][day]
            QList<int> received; // [day]
            QList<QPair<QString, int>> topRules; // rule text, replies; most first
            QString pollTitle; // empty: there is no poll
            QList<QPair<QString, int>> pollResults; // option, votes
            int sentTotal = 0;
            int receivedTotal = 0;
        };

        // Reads every figure for the 30 days that end on today.
        Figures load(Database& db, const QDate& today);

    } // namespace reports
} // namespace venor
