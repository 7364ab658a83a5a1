/*
 * Builds the policy-holder selections as RecipientQuery objects. Both criteria share one head: the
 * selected columns, the BlockSts item, the Policy form of ParamText, the SUDUR and P_TTHESAB
 * sources, and the black-list join on the party's mobile. Each criterion then adds its WHERE lines
 * and binds, and the database's Fn_Daydiff does the day counting. The file also supplies the
 * statement and first item of the insurance-line choice list.
 */
#include "PolicyQueries.h"

namespace venor::policy
{

    namespace
    {

        // The order matters: BlockSts and ParamText continue the select list and so must come
        // before FROM, and the join uses alias T so that B.mob is matched against the party's
        // mobile.
        RecipientQuery policyHead(const SqlDialect& d, const MessageSpec& message, const QString& select)
        {
            RecipientQuery q(d);
            q.add(select)
                .addBlockSts()
                .addParamText(ParamForm::Policy, message)
                .add(QStringLiteral(" FROM SUDUR S , P_TTHESAB T "))
                .addBlackListJoin(QStringLiteral("T"));
            return q;
        }

        // The window's days, counted by the database's Fn_Daydiff from `from` to `to` in calendar days;
        // a date it cannot read (blank, malformed, a day the calendar does not have) gives NULL and no row.
        QString dayDiff(const SqlDialect& d, const QString& from, const QString& to)
        {
            // For example, dayDiff(d, ":P_TODAY", "QURTULUSH") gives the dialect's function name
            // followed by " (:P_TODAY ,QURTULUSH) ", ready for a comparison to follow.
            return d.function(QStringLiteral("dbo.Fn_Daydiff")) + QStringLiteral(" (") + from + QStringLiteral(" ,")
                   + to + QStringLiteral(") ");
        }

    } // namespace

    RecipientQuery expiry(const SqlDialect& d,
                          const MessageSpec& message,
                          const JalaliToday& today,
                          Mode mode,
                          int zarib,
                          const QString& lineCode,
                          bool withoutLife)
    {
        // The two select texts differ only by a trailing blank; the mode changes only the
        // comparison added below.
        const bool less = mode == Mode::LessThan;
        RecipientQuery q =
            policyHead(d,
                       message,
                       less ? QStringLiteral("SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB ,QURTULUSH AS  TT  ")
                            : QStringLiteral("SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB ,QURTULUSH AS  TT "));
        // SUDUR.CTH is the holder's code; an insurer or a marketer may have the same code in its own group.
        q.add(less ? QStringLiteral(" WHERE S.CTH=T.CTH and T.CG=2 and  len(T.mob)>= 10 ")
                   : QStringLiteral("WHERE S.CTH=T.CTH and T.CG=2 and len(T.mob)>= 10 "));
        // The count runs from today to the end date. With zarib 7, LessThan lists end dates from
        // today up to 7 days ahead, while Exactly lists only the date 7 days ahead. An end date
        // already past gives a negative count and is not listed.
        q.add(QStringLiteral("AND QURTULUSH IS NOT NULL AND QURTULUSH <> ' ' and ")
              + dayDiff(d, QStringLiteral(":P_TODAY"), QStringLiteral("QURTULUSH"))
              + (less ? QStringLiteral("BETWEEN 0 AND :P1 ") : QStringLiteral("= :P1 ")));
        // :P_TODAY takes the text form of today and :P1 takes the window's width in days.
        q.bind(QStringLiteral(":P_TODAY"), today.text).bind(QStringLiteral(":P1"), zarib);
        if (!lineCode.isEmpty()) {
            q.add(QStringLiteral(" AND S.CB=:P2")).bind(QStringLiteral(":P2"), lineCode);
        }
        // The subquery excludes every line whose CGB equals COMPANY.CGB_OMR.
        if (withoutLife) {
            q.add(QStringLiteral(" and S.CB not in (select CB from P_TBIMEH where CGB=(select CGB_OMR from COMPANY))"));
        }
        return q;
    }

    RecipientQuery issue(const SqlDialect& d, const MessageSpec& message, const JalaliToday& today, int zarib)
    {
        RecipientQuery q =
            policyHead(d, message, QStringLiteral("SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB ,TA_SUDUR AS  TT  "));
        q.add(QStringLiteral("WHERE S.CTH=T.CTH and T.CG=2 and len(T.mob)>= 10 "));
        // The arguments are the other way round from expiry, from the issue date to today, so the
        // count grows with the policy's age.
        q.add(QStringLiteral("AND TA_SUDUR IS NOT NULL AND TA_SUDUR <> ' ' and ")
              + dayDiff(d, QStringLiteral("TA_SUDUR"), QStringLiteral(":P_TODAY")) + QStringLiteral("<= :P1 "));
        q.bind(QStringLiteral(":P_TODAY"), today.text).bind(QStringLiteral(":P1"), zarib);
        return q;
    }

    QString linesSql(const SqlDialect& d)
    {
        // catalogTable lets the dialect write the table's name; the columns are renamed COL1 and
        // COL2 for the choice lists.
        return QStringLiteral("SELECT [CB_STR] AS COL1,[NB] AS COL2 FROM ")
               + d.catalogTable(QStringLiteral("P_TBIMEH"));
    }

    QString allLinesItem()
    {
        return QStringLiteral("همه رشته های بیمه");
    }

} // namespace venor::policy
