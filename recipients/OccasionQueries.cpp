/*
 * Builds the recipient statements of the occasions panel as RecipientQuery chains. The party
 * criteria read P_TTHESAB through partyHead, which fixes the selected columns, BlockSts, the party
 * ParamText and the black-list join; each criterion then appends its own WHERE text and binds. The
 * other-recipient groups read p_others_sms under alias O and always leave out the range group
 * "Domain".
 */
#include "OccasionQueries.h"

#include <algorithm>

namespace venor::occasion
{

    namespace
    {

        RecipientQuery
        partyHead(const SqlDialect& d, const MessageSpec& message, const QString& select, const QString& from)
        {
            // The chain's order is the SQL's order: the black-list join has to follow the FROM
            // text and come before the WHERE the caller adds. The alias "T" has to match the alias
            // in that FROM text.
            RecipientQuery q(d);
            q.add(select)
                .addBlockSts()
                .addParamText(ParamForm::Party, message)
                .add(from)
                .addBlackListJoin(QStringLiteral("T"));
            return q;
        }

    } // namespace

    RecipientQuery birthday(const SqlDialect& d,
                            const MessageSpec& message,
                            const JalaliToday& today,
                            Direction direction,
                            Mode mode,
                            int zarib)
    {
        RecipientQuery q = partyHead(d,
                                     message,
                                     QStringLiteral(" SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "),
                                     QStringLiteral(" FROM P_TTHESAB T "));
        // With TT exactly ten characters long, the five characters from position 6 are its last
        // five, the part compared with the window's day texts below.
        q.add(QStringLiteral(" WHERE   LEN(tt)=10 and len(T.mob)>= 10 "));
        // The days of the window from today: ahead 0..zarib (or zarib alone), past -zarib..0.
        const int sign = direction == Direction::Ahead ? 1 : -1;
        // Exactly uses the single day at the signed offset, and LessThan spans from today to that
        // offset. For example, Past with LessThan and zarib 3 gives sign -1, first -3 and last 0,
        // so four day texts.
        const int first = mode == Mode::Exactly ? sign * zarib : std::min(0, sign * zarib);
        const int last = mode == Mode::Exactly ? sign * zarib : std::max(0, sign * zarib);
        QStringList names;
        const QStringList days = window::monthDays(today, first, last);
        for (qsizetype i = 0; i < days.size(); ++i) {
            // Each day gets its own placeholder, :D1, :D2 and so on, so the texts are bound and
            // never spliced into the SQL.
            const QString name = QStringLiteral(":D%1").arg(i + 1);
            names << name;
            q.bind(name, days.at(i));
        }
        q.add(QStringLiteral("AND TT IS NOT NULL AND SUBSTRING(TT , 6 , 5) IN (") + names.join(QStringLiteral(" , "))
              + QStringLiteral(") "));
        return q;
    }

    RecipientQuery partyGroup(const SqlDialect& d, const MessageSpec& message, bool insured, bool marketers, bool both)
    {
        RecipientQuery q = partyHead(d,
                                     message,
                                     QStringLiteral("SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "),
                                     QStringLiteral(" FROM P_TTHESAB T"));
        q.add(QStringLiteral("WHERE  1=1 and len(T.mob)>= 10 "));
        // both wins over the separate flags. With no group chosen, 1=0 keeps the statement and its
        // columns but matches no row.
        if (both || (insured && marketers)) {
            q.add(QStringLiteral(" AND (CG=2 OR CG=3)"));
        } else if (insured) {
            q.add(QStringLiteral(" AND CG=2 "));
        } else if (marketers) {
            q.add(QStringLiteral(" AND CG=3 "));
        } else {
            q.add(QStringLiteral(" AND 1=0 "));
        }
        return q;
    }

    RecipientQuery singleNumber(const SqlDialect& d, const MessageSpec& message)
    {
        RecipientQuery q = partyHead(d,
                                     message,
                                     QStringLiteral("SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "),
                                     QStringLiteral(" FROM P_TTHESAB T "));
        // 1=0 gives the same columns as the other party criteria with no rows.
        q.add(QStringLiteral(" WHERE  1=1 and len(T.mob)>= 10 ")).add(QStringLiteral(" AND 1=0"));
        return q;
    }

    QString allGroupsItem()
    {
        return QStringLiteral("همه گروهها");
    }

    RecipientQuery otherGroup(const SqlDialect& d, const MessageSpec& message, const QString& group)
    {
        RecipientQuery q(d);
        q.add(QStringLiteral("select O.NTH,O.MOB,Group_Name,O.TT "))
            .addBlockSts()
            .addParamText(ParamForm::OtherGroup, message)
            .add(QStringLiteral(" from p_others_sms O "))
            .addBlackListJoin(QStringLiteral("O"))
            .add(QStringLiteral(" where Group_Name <> 'Domain' "));
        // Only the exact text of allGroupsItem() skips the filter. Any other text, the empty one
        // included, is bound as :p1.
        if (group != allGroupsItem()) {
            q.add(QStringLiteral("and Group_Name=:p1")).bind(QStringLiteral(":p1"), group);
        }
        return q;
    }

    QString groupNamesSql()
    {
        return QStringLiteral("select distinct group_name  from p_others_sms where group_name <> 'Domain' ");
    }

} // namespace venor::occasion
