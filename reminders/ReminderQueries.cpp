/*
 * Builds the SQL that lists the recipients of a reminder for a given day. The target day is today
 * plus daysAhead, converted to a Jalali date. Birthdays are matched on their "mm/dd" part, while
 * policy ends and instalment dates are matched on the full "yyyy/mm/dd" text. Each query gets its
 * columns, its parameter text and the black-list join from RecipientQuery, then its own date and
 * filter binds.
 */
#include "ReminderQueries.h"

#include "InstalmentQuery.h"
#include "Jalali.h"

namespace venor::reminder
{

    namespace
    {

        // Pads to two digits with zeros, so 3 becomes "03" and 12 stays "12".
        QString two(int n)
        {
            return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        }

        // The month/day texts a birthday may have to fall on the target day.
        void birthdayDays(const QDate& today, int daysAhead, QString& first, QString& second)
        {
            // The days are added in the Gregorian calendar before converting, so daysAhead counts
            // real days across Jalali month and year ends.
            const JalaliDate t = jalali::fromGregorian(today.addDays(daysAhead));
            first = two(t.month) + u'/' + two(t.day);
            second = first;
            // In a year without Esfand 30, target 12/29 binds D1 "12/29" and D2 "12/30", so people
            // born on Esfand 30 are reminded on the 29th. On any other day D1 and D2 are the same
            // text.
            if (t.month == 12 && t.day == 29 && !jalali::isLeapYear(t.year)) {
                second = QStringLiteral("12/30");
            }
        }

    } // namespace

    QString targetDay(const QDate& today, int daysAhead)
    {
        const JalaliDate t = jalali::fromGregorian(today.addDays(daysAhead));
        // The year is padded to four digits; year 1403, month 1, day 5 gives "1403/01/05", the
        // same form as the stored dates.
        return QStringLiteral("%1/%2/%3").arg(t.year, 4, 10, QLatin1Char('0')).arg(two(t.month), two(t.day));
    }

    RecipientQuery listQuery(const SqlDialect& d, const Reminder& r, const QDate& today)
    {
        // The structure number is cast straight to the enum; check() only lets 1 or 2 be stored.
        const MessageSpec message{static_cast<MessageStructure>(r.structure), r.text};
        RecipientQuery q(d);
        switch (r.criterion) {
        case ReminderCriterion::Birthday: {
            QString first, second;
            birthdayDays(today, r.daysAhead, first, second);
            // TT must be a 10-character "yyyy/mm/dd", so SUBSTRING(TT, 6, 5) is its "mm/dd". Rows
            // with a date of any other length are left out.
            q.add(QStringLiteral("SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "))
                .addBlockSts()
                .addParamText(ParamForm::Party, message)
                .add(QStringLiteral(" FROM P_TTHESAB T "))
                .addBlackListJoin(QStringLiteral("T"))
                .add(QStringLiteral(" WHERE LEN(TT)=10 AND SUBSTRING(TT , 6 , 5) IN (:D1 , :D2) "))
                .add(QStringLiteral(" ORDER BY T.MOB"));
            q.bind(QStringLiteral(":D1"), first).bind(QStringLiteral(":D2"), second);
            return q;
        }
        case ReminderCriterion::OtherGroupBirthday: {
            QString first, second;
            birthdayDays(today, r.daysAhead, first, second);
            // Rows whose group is 'Domain' are excluded below, even when no group is chosen.
            q.add(QStringLiteral("SELECT O.NTH , O.MOB , Group_Name , O.TT "))
                .addBlockSts()
                .addParamText(ParamForm::OtherGroup, message)
                .add(QStringLiteral(" FROM P_Others_sms O "))
                .addBlackListJoin(QStringLiteral("O"))
                .add(QStringLiteral(
                    " WHERE Group_Name <> 'Domain' AND LEN(O.TT)=10 AND SUBSTRING(O.TT , 6 , 5) IN (:D1 , :D2) "));
            q.bind(QStringLiteral(":D1"), first).bind(QStringLiteral(":D2"), second);
            // An empty group means all groups. The condition is added before ORDER BY so that it
            // joins the WHERE clause.
            if (!r.group.isEmpty()) {
                q.add(QStringLiteral(" AND Group_Name=:G1 ")).bind(QStringLiteral(":G1"), r.group);
            }
            q.add(QStringLiteral(" ORDER BY O.MOB"));
            return q;
        }
        case ReminderCriterion::PolicyExpiry:
            // QURTULUSH is renamed TT so the result has the same date column as the other lists.
            // Only parties with CG 2 are joined to the policies.
            q.add(QStringLiteral("SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB , QURTULUSH AS TT , S.SH_B "))
                .addBlockSts()
                .addParamText(ParamForm::Policy, message)
                .add(QStringLiteral(" FROM SUDUR S , P_TTHESAB T "))
                .addBlackListJoin(QStringLiteral("T"))
                // SUDUR.CTH is the holder's code; an insurer or a marketer may share it.
                .add(QStringLiteral(" WHERE S.CTH=T.CTH AND T.CG=2 AND QURTULUSH = :D1 "));
            // The policy's end date must equal the target day's full text, year included.
            q.bind(QStringLiteral(":D1"), targetDay(today, r.daysAhead));
            if (!r.lineCode.isEmpty()) {
                q.add(QStringLiteral(" AND S.CB=:P2 ")).bind(QStringLiteral(":P2"), r.lineCode);
            }
            q.add(QStringLiteral(" ORDER BY T.MOB"));
            return q;
        case ReminderCriterion::Instalments: {
            // TA_QEST is renamed TT, like the date columns of the other criteria.
            q.add(QStringLiteral("SELECT DISTINCT CG , CTH , V.NTH , V.MOB , TA_QEST AS TT , NOE_AQSAT , MAN_QEST , "
                                 "MAB_QEST , VAZ , SH_B , NB "))
                .addBlockSts()
                .addParamText(ParamForm::Instalment, message)
                .add(QStringLiteral(" FROM V_AQSAT_STS V "))
                .addBlackListJoin(QStringLiteral("V"))
                .add(QStringLiteral(" WHERE TA_QEST = :D1 "));
            q.bind(QStringLiteral(":D1"), targetDay(today, r.daysAhead));
            // The kind and state conditions go in before ORDER BY, so they extend the WHERE
            // clause.
            instalment::addKindAndState(q, r.instalmentKind, r.instalmentState);
            q.add(QStringLiteral(" ORDER BY V.MOB"));
            return q;
        }
        }
        // Reached only for a criterion value outside the enum; the query then holds nothing.
        return q;
    }

} // namespace venor::reminder
