/*
 * Builds the SQL, with its named binds, for two things: listing the rows of t_sms_sendbox, and
 * selecting the rows a delivery-status update asks about. It also holds the fixed lists that the
 * status and period filters offer. Both statements start from a where clause of 1=1, so narrow can
 * append every condition with " and". Each statement passes narrow its own parameter names, so
 * those names never clash with the names the statement binds itself.
 */
#include "SentHistory.h"

#include "SqlDialect.h"

namespace venor::sent
{

    namespace
    {

        // Appends the status, period and date conditions with their own parameter names.
        void narrow(const SqlDialect& d,
                    const Filter& filter,
                    SqlStatement& s,
                    const QString& statusName,
                    const QString& daysName,
                    const QString& fromName,
                    const QString& toName)
        {
            // An empty status, which is the word of the last status item, adds no condition, so
            // every status is listed.
            if (!filter.status.isEmpty()) {
                s.sql += QStringLiteral(" and sts=") + statusName;
                s.binds.insert(statusName, filter.status);
            }
            // This tests whether the optional holds a value, not the number itself. The period
            // item with 0 days still adds the condition and keeps rows sent today. The item
            // without days adds none.
            if (filter.dayLimit) {
                s.sql += QStringLiteral(" and ") + d.function(QStringLiteral("dbo.fn_daydiff"))
                         + QStringLiteral("(send_dt , ")
                         + d.serverToday(QStringLiteral("dbo.fn_miladi2shamsi"), QStringLiteral("getdate()"))
                         + QStringLiteral(" ) <=") + daysName;
                s.binds.insert(daysName, *filter.dayLimit);
            }
            // Either date may be given alone. With byDates false, both dates are ignored even when
            // they are filled.
            if (filter.byDates && !filter.from.isEmpty()) {
                s.sql += QStringLiteral(" and send_dt>=") + fromName;
                s.binds.insert(fromName, filter.from);
            }
            if (filter.byDates && !filter.to.isEmpty()) {
                s.sql += QStringLiteral(" and send_dt <=") + toName;
                s.binds.insert(toName, filter.to);
            }
        }

    } // namespace

    const QList<StatusItem>& statusItems()
    {
        static const QList<StatusItem> items{
            {QStringLiteral("نامشخص"), QStringLiteral("Indeterminate")},
            {QStringLiteral("رسیده به گوشی"), QStringLiteral("SentToMobile")},
            {QStringLiteral("نرسیده به گوشی"), QStringLiteral("FailedToMobile")},
            {QStringLiteral("رسیده به مخابرات"), QStringLiteral("SentToComunicationCenter")},
            {QStringLiteral("نرسیده به مخابرات"), QStringLiteral("FailedToComunicationCenter")},
            {QStringLiteral("رسیده به مخابرات(نامعلوم)"), QStringLiteral("Pending")},
            {QStringLiteral("همه پیامها"), QString()},
        };
        return items;
    }

    QString statusCaption(const QString& word)
    {
        for (const StatusItem& item : statusItems()) {
            // The empty word of the last item is skipped, so an empty word comes back as itself
            // and not as that item's caption.
            if (!item.word.isEmpty() && item.word == word) {
                return item.caption;
            }
        }
        // A word the list lacks comes back unchanged, so a status the table holds but the list
        // does not is still shown as its raw word.
        return word;
    }

    const QList<PeriodItem>& periodItems()
    {
        static const QList<PeriodItem> items{
            {QStringLiteral("امروز"), 0},
            {QStringLiteral("هفته اخیر"), 7},
            {QStringLiteral("ماه اخیر"), 30},
            {QStringLiteral("سه ماه اخیر"), 90},
            {QStringLiteral("سال اخیر"), 365},
            {QStringLiteral("همه پیامها"), std::nullopt},
        };
        return items;
    }

    SqlStatement search(const SqlDialect& d, const Filter& filter)
    {
        // With an empty filter, the statement is the whole table ordered by id.
        SqlStatement s{QStringLiteral(" select * from t_sms_sendbox where 1=1 "), {}};
        // Uses :p1 to :p4 because this statement binds nothing else. For example, a status with a
        // 7-day limit gives " and sts=:p1 and …(send_dt , …) <=:p2".
        narrow(
            d, filter, s, QStringLiteral(":p1"), QStringLiteral(":p2"), QStringLiteral(":p3"), QStringLiteral(":p4"));
        s.sql += QStringLiteral(" order by id");
        return s;
    }

    SqlStatement updateSelection(const SqlDialect& d, const Filter& filter)
    {
        // Rows whose sts is null are kept on purpose: "sts not in" alone would drop them, because
        // a comparison with null is never true.
        SqlStatement s{
            QStringLiteral(
                "select * from t_sms_sendbox where 1=1 and FROM_NUM <> :p1 and (sts is null or sts not in (:p2)  ) "),
            {{QStringLiteral(":p1"), QStringLiteral("PrivateSimCard")},
             {QStringLiteral(":p2"), QStringLiteral("SentToMobile")}}};
        // :p1 and :p2 are already bound above, so the filter's conditions take :p3 to :p6.
        narrow(
            d, filter, s, QStringLiteral(":p3"), QStringLiteral(":p4"), QStringLiteral(":p5"), QStringLiteral(":p6"));
        return s;
    }

    QString doneMessage()
    {
        return QStringLiteral(".عملیات به روز رسانی با موفقیت به اتمام رسید");
    }

    QString exportTitle()
    {
        return QStringLiteral("Venor_SendSmsList");
    }

} // namespace venor::sent
