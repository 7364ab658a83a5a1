/*
 * Builds the report tab's aggregate statements, and load runs them in turn to fill one Figures
 * value: sent counts per status bucket and day, received counts per day, the top auto-responder
 * rules, and the newest poll's title and votes. Day columns are keyed by their Jalali date text,
 * so a row counts only when its stored date text equals one of the thirty generated strings. The
 * poll part reuses the poll window's results statement, with a subquery in place of a bound id.
 */
#include "ReportQueries.h"

#include "Database.h"
#include "Jalali.h"
#include "PollStore.h"
#include "SentHistory.h"
#include "SqlDialect.h"

namespace venor::reports
{

    namespace
    {
        // The largest VOTE_ID among polls only (IS_COMPETITION = 0), as subquery text to paste
        // into other statements. It yields null when no poll exists.
        const QString kNewestPoll = QStringLiteral("(select max(VOTE_ID) from T_Sms_Vote where IS_COMPETITION = 0)");
        constexpr int kDays = 30;
    } // namespace

    SqlStatement sentPerDay(const QString& from, const QString& to)
    {
        return {QStringLiteral("select SEND_DT, STS, count(*) as CNT from t_sms_sendbox\r\n"
                               "where SEND_DT >= :p1 and SEND_DT <= :p2\r\n"
                               "group by SEND_DT, STS"),
                {{QStringLiteral(":p1"), from}, {QStringLiteral(":p2"), to}}};
    }

    SqlStatement receivedPerDay(const QString& from, const QString& to)
    {
        return {QStringLiteral("select Receive_DT, count(*) as CNT from T_sms_Inbox\r\n"
                               "where Receive_DT >= :p1 and Receive_DT <= :p2\r\n"
                               "group by Receive_DT"),
                {{QStringLiteral(":p1"), from}, {QStringLiteral(":p2"), to}}};
    }

    SqlStatement topRules(const SqlDialect& d)
    {
        // d.top(5) and d.limit(5) let the dialect place the five-row cap where its SQL expects it.
        // Ties in count fall back to the lower rule id. The rule text is a correlated max over
        // T_Auto_Response, so a rule with no row there gives null text.
        return {
            QStringLiteral("select ") + d.top(5)
                + QStringLiteral(
                    "d.Secretary_id as RULE_ID, count(*) as CNT,\r\n"
                    " (select max(r.Receive_Text) from T_Auto_Response r where r.ID = d.Secretary_id) as RULE_TEXT\r\n"
                    "from T_Auto_Response_Dt d\r\n"
                    "group by d.Secretary_id\r\n"
                    "order by count(*) desc, d.Secretary_id")
                + d.limit(5),
            {}};
    }

    SqlStatement latestPollResults(const SqlDialect& d)
    {
        return polls::resultsOf(d, kNewestPoll);
    }

    SqlStatement latestPollTitle(const SqlDialect&)
    {
        // With no poll the subquery is null, no row matches, and load then skips the results.
        return {QStringLiteral("select VOTE_TITLE from T_Sms_Vote where VOTE_ID = ") + kNewestPoll, {}};
    }

    QStringList statusBuckets()
    {
        // Only status items with a non-empty word get a bucket, in statusItems order. The two
        // fixed captions are appended last.
        QStringList buckets;
        for (const sent::StatusItem& item : sent::statusItems()) {
            if (!item.word.isEmpty()) {
                buckets << item.caption;
            }
        }
        buckets << QStringLiteral("بدون وضعیت") << QStringLiteral("سایر");
        return buckets;
    }

    int bucketOf(const QString& word)
    {
        const QList<sent::StatusItem>& items = sent::statusItems();
        // A blank word gives items.size() - 1, a matching word gives the position of its item in
        // sent::statusItems(), and any other word gives items.size().
        if (word.trimmed().isEmpty()) {
            return int(items.size()) - 1;
        }
        for (int i = 0; i < items.size(); ++i) {
            if (!items.at(i).word.isEmpty() && items.at(i).word == word) {
                return i;
            }
        }
        return int(items.size());
    }

    Figures load(Database& db, const QDate& today)
    {
        Figures f;
        QHash<QString, int> dayIndex;
        // Counting i down from 29 to 0 lists the dates oldest first and ends with today. dayIndex
        // maps each date text to its column.
        for (int i = kDays - 1; i >= 0; --i) {
            const QString day = AddZeroToDate(MiladiToShamsi(today.addDays(-i)));
            dayIndex.insert(day, int(f.days.size()));
            f.days << day;
        }
        // One row of 30 zeros per bucket, so the bucket is the outer index.
        const int buckets = int(statusBuckets().size());
        for (int b = 0; b < buckets; ++b) {
            f.sent.append(QList<int>(kDays, 0));
        }
        f.received = QList<int>(kDays, 0);

        SqlStatement s = sentPerDay(f.days.first(), f.days.last());
        QSqlQuery q = db.exec(s.sql, s.binds);
        while (q.next()) {
            // Rows whose date text matches none of the 30 strings are skipped.
            const auto day = dayIndex.constFind(q.value(0).toString());
            if (day == dayIndex.cend()) {
                continue;
            }
            const int count = q.value(2).toInt();
            // Column 1 is STS, placed by bucketOf; column 2 is CNT.
            f.sent[bucketOf(q.value(1).toString())][*day] += count;
            f.sentTotal += count;
        }

        s = receivedPerDay(f.days.first(), f.days.last());
        q = db.exec(s.sql, s.binds);
        while (q.next()) {
            const auto day = dayIndex.constFind(q.value(0).toString());
            if (day != dayIndex.cend()) {
                f.received[*day] += q.value(1).toInt();
                f.receivedTotal += q.value(1).toInt();
            }
        }

        s = topRules(db.dialect());
        q = db.exec(s.sql, s.binds);
        while (q.next()) {
            QString text = q.value(2).toString();
            // A rule with no text is shown by its id in the formatted caption.
            if (text.isEmpty()) {
                text = QStringLiteral("قانون %1").arg(q.value(0).toLongLong());
            }
            f.topRules.append({text, q.value(1).toInt()});
        }

        s = latestPollTitle(db.dialect());
        q = db.exec(s.sql, s.binds);
        // No title row means there is no poll: pollTitle stays empty and no results are read.
        if (q.next()) {
            f.pollTitle = q.value(0).toString();
            s = latestPollResults(db.dialect());
            q = db.exec(s.sql, s.binds);
            while (q.next()) {
                // Column 1 is SMS_OPTION and column 4 is VOTES.
                f.pollResults.append({q.value(1).toString(), q.value(4).toInt()});
            }
        }
        return f;
    }

} // namespace venor::reports
