/*
 * Builds the campaign report from two queries, both optionally limited to campaigns created within
 * a number of days before today. report() first reads the campaign headers and indexes them by ID
 * in read order, then adds up the per-campaign claim and delivery counts from the grouped counts
 * query. headerLine() and line() turn the figures into tab-separated text, with the six known
 * delivery statuses in the order statusColumns() gives, a NO_STATUS remainder and the delivery
 * rate.
 */
#include "CampaignReport.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QSqlQuery>

namespace venor::campaigns
{

    namespace
    {

        // Adds the period's condition on CREATED_DT: on SQLite the time is text "yyyy-MM-dd HH:mm:ss",
        // compared as text with the day; on SQL Server a datetime, compared with the day's midnight.
        void narrow(const SqlDialect& d, std::optional<int> days, const QDate& today, SqlStatement& s)
        {
            // Without a day count every campaign is reported and no where clause is added.
            if (!days) {
                return;
            }
            // With days 7 the start is today minus 7 days at midnight. The SQLite text
            // "yyyy-MM-dd" is a prefix of that day's stored times and so sorts no later than any
            // of them, which keeps campaigns created on that day in the result.
            const QDate from = today.addDays(-*days);
            s.sql += QStringLiteral(" where C.CREATED_DT >= :from");
            s.binds.insert(QStringLiteral(":from"),
                           d.isSqlServer() ? QVariant(QDateTime(from, QTime(0, 0)))
                                           : QVariant(from.toString(QStringLiteral("yyyy-MM-dd"))));
        }

        QString escaped(QString text)
        {
            // Tabs and line breaks would split a field or a line of the tab-separated output, so
            // they are written as \t and \n. CRLF is replaced first so it becomes a single \n
            // rather than two.
            return text.replace(u'\t', QStringLiteral("\\t"))
                .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
                .replace(u'\n', QStringLiteral("\\n"))
                .replace(u'\r', QStringLiteral("\\n"));
        }

    } // namespace

    std::optional<double> CampaignFigures::deliveryRate() const
    {
        // With no logged messages there is no rate; line() prints "-" for it.
        if (logged <= 0) {
            return std::nullopt;
        }
        // The rate is the share of logged messages whose status is SentToMobile, as a percentage:
        // 45 of 60 gives 75.0.
        return 100.0 * byStatus.value(QStringLiteral("SentToMobile")) / logged;
    }

    QStringList statusColumns()
    {
        // This order fixes the status columns of both headerLine() and line(); any other status
        // text only counts towards NO_STATUS.
        return {QStringLiteral("SentToMobile"),
                QStringLiteral("FailedToMobile"),
                QStringLiteral("SentToComunicationCenter"),
                QStringLiteral("FailedToComunicationCenter"),
                QStringLiteral("Pending"),
                QStringLiteral("Indeterminate")};
    }

    SqlStatement headerStatement(const SqlDialect& d, std::optional<int> days, const QDate& today)
    {
        SqlStatement s{
            QStringLiteral(
                "select C.ID, C.KIND, C.CREATED_DT, C.MACHINE, C.DESCRIPTION, C.ROW_COUNT from T_Send_Campaign C"),
            {}};
        narrow(d, days, today, s);
        s.sql += QStringLiteral(" order by C.ID");
        return s;
    }

    SqlStatement countsStatement(const SqlDialect& d, std::optional<int> days, const QDate& today)
    {
        // Counts are grouped per campaign, claim status and delivery status. The left join keeps
        // claims that have no sendbox row, which count in CLAIMS but not in LOGGED, since
        // count(S.ID) skips nulls.
        SqlStatement s{
            QStringLiteral(
                "select C.ID, L.STS as CLAIM_STS, S.STS as DELIVERY, count(L.ID) as CLAIMS, count(S.ID) as LOGGED "
                "from T_Send_Campaign C inner join T_Send_Ledger L on L.CAMPAIGN_ID = C.ID "
                "left join t_sms_sendbox S on S.ID = L.SENDBOX_ID"),
            {}};
        narrow(d, days, today, s);
        s.sql += QStringLiteral(" group by C.ID, L.STS, S.STS");
        return s;
    }

    SqlStatement messagesStatement(qint64 campaignId)
    {
        // Superseded ledger entries are left out, and messages come in ledger ID order.
        return {QStringLiteral("select L.MOB, S.SMS_TEXT, S.SEND_DT, S.STS, L.RESPONSE_ID from T_Send_Ledger L "
                               "left join t_sms_sendbox S on S.ID = L.SENDBOX_ID "
                               "where L.CAMPAIGN_ID = :id and L.SUPERSEDED = 0 order by L.ID"),
                {{QStringLiteral(":id"), campaignId}}};
    }

    QList<CampaignFigures> report(Database& db, std::optional<int> days, const QDate& today)
    {
        QList<CampaignFigures> rows;
        // Maps each campaign ID to its position in rows, so the counts rows can find their header.
        QHash<qint64, qsizetype> index;
        {
            const SqlStatement s = headerStatement(db.dialect(), days, today);
            QSqlQuery q = db.exec(s.sql, s.binds);
            while (q.next()) {
                CampaignFigures c;
                c.id = q.value(0).toLongLong();
                c.kind = q.value(1).toString();
                const QVariant created = q.value(2);
                // SQL Server returns a datetime and SQLite returns text; both end up as
                // "yyyy-MM-dd HH:mm:ss", the text cut to its first 19 characters.
                c.created = created.typeId() == QMetaType::QDateTime
                                ? created.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : created.toString().left(19);
                c.machine = q.value(3).toString();
                c.description = q.value(4).toString();
                c.numbers = q.value(5).toInt();
                index.insert(c.id, rows.size());
                rows.append(c);
            }
        }
        const SqlStatement s = countsStatement(db.dialect(), days, today);
        QSqlQuery q = db.exec(s.sql, s.binds);
        while (q.next()) {
            // The counts query runs separately from the header query and can see campaigns the
            // header did not.
            const auto it = index.constFind(q.value(0).toLongLong());
            if (it == index.constEnd()) {
                continue; // made after the header was read
            }
            CampaignFigures& c = rows[*it];
            const QString claim = q.value(1).toString();
            const int claims = q.value(3).toInt();
            const int logged = q.value(4).toInt();
            // Every claim counts towards claimed. Sent claims also count as handed over, and
            // uncertain or pending claims as uncertain; any other claim status counts only towards
            // claimed.
            c.claimed += claims;
            if (claim == QLatin1String("sent")) {
                c.handedOver += claims;
            } else if (claim == QLatin1String("uncertain") || claim == QLatin1String("pending")) {
                c.uncertain += claims;
            }
            // Only groups with a sendbox row add to logged. A null delivery status reads as empty
            // text, is kept under that key, and ends up in NO_STATUS.
            if (logged > 0) {
                c.logged += logged;
                c.byStatus[q.value(2).toString()] += logged;
            }
        }
        return rows;
    }

    QString headerLine()
    {
        return QStringList{QStringLiteral("ID"),
                           QStringLiteral("CREATED"),
                           QStringLiteral("KIND"),
                           QStringLiteral("MACHINE"),
                           QStringLiteral("DESCRIPTION"),
                           QStringLiteral("NUMBERS"),
                           QStringLiteral("HANDED_OVER"),
                           QStringLiteral("UNCERTAIN")}
                   .join(u'\t')
               + u'\t' + statusColumns().join(u'\t') + QStringLiteral("\tNO_STATUS\tDELIVERY_RATE");
    }

    QString line(const CampaignFigures& c)
    {
        QStringList fields{QString::number(c.id),
                           c.created,
                           escaped(c.kind),
                           escaped(c.machine),
                           escaped(c.description),
                           QString::number(c.numbers),
                           QString::number(c.handedOver),
                           QString::number(c.uncertain)};
        int known = 0;
        for (const QString& word : statusColumns()) {
            const int n = c.byStatus.value(word);
            known += n;
            fields << QString::number(n);
        }
        // NO_STATUS is logged minus the six known statuses: logged 60 with 55 known gives 5.
        fields << QString::number(c.logged - known);
        const std::optional<double> rate = c.deliveryRate();
        // The rate is printed with one decimal and a percent sign, as in "75.0%".
        fields << (rate ? QString::number(*rate, 'f', 1) + u'%' : QStringLiteral("-"));
        return fields.join(u'\t');
    }

} // namespace venor::campaigns
