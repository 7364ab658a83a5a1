#include "OccasionQueries.h"

namespace venor::occasion {

namespace {

RecipientQuery partyHead(const SqlDialect& d, const MessageSpec& message, const QString& select, const QString& from)
{
    RecipientQuery q(d);
    q.add(select).addBlockSts().addParamText(ParamForm::Party, message).add(from).addBlackListJoin(QStringLiteral("T"));
    return q;
}

} // namespace

RecipientQuery birthday(const SqlDialect& d, const MessageSpec& message, const JalaliToday& today, Direction direction,
                        Mode mode, int zarib)
{
    RecipientQuery q = partyHead(d, message, QStringLiteral(" SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "),
                                 QStringLiteral(" FROM P_TTHESAB T "));
    q.add(QStringLiteral(" WHERE   LEN(tt)=10 and len(T.mob)>= 10 "));
    const QString& mm = today.mm;
    const QString& dd = today.dd;
    if (direction == Direction::Ahead) {
        const QString k = today.monthLengthK();
        const QString first = mode == Mode::Exactly ? QStringLiteral(") = :P1 ") : QStringLiteral(") BETWEEN 0 AND :P1 ");
        const QString second = mode == Mode::Exactly ? QStringLiteral(") = :P2  )") : QStringLiteral(") BETWEEN 0 AND :P2  )");
        q.add(QStringLiteral("AND TT IS NOT NULL AND TT <> ' ' and ( ((cast(substring(tt,6,2) as int)-") + mm + QStringLiteral(" )*") + k
              + QStringLiteral(")+(cast(SUBSTRING(TT , 9 , 2) as int)-") + dd + first
              + QStringLiteral("or ((cast(substring(tt,6,2) as int)+12-") + mm + QStringLiteral(" )*") + k
              + QStringLiteral(")+(cast(SUBSTRING(TT , 9 , 2) as int)-") + dd + second);
        q.bind(QStringLiteral(":P1"), zarib).bind(QStringLiteral(":P2"), zarib);
    } else {
        q.add(QStringLiteral("AND TT IS NOT NULL AND TT <> ' '  and ((") + mm + QStringLiteral("-cast(substring(tt,6,2) as int) )*30)+(") + dd
              + QStringLiteral("-(cast(SUBSTRING(TT , 9 , 2) as int)) ) ")
              + (mode == Mode::Exactly ? QStringLiteral("= :P1  ") : QStringLiteral("BETWEEN 0 AND :P1  ")));
        q.bind(QStringLiteral(":P1"), zarib);
    }
    return q;
}

RecipientQuery partyGroup(const SqlDialect& d, const MessageSpec& message, bool insured, bool marketers, bool both)
{
    RecipientQuery q = partyHead(d, message, QStringLiteral("SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "),
                                 QStringLiteral(" FROM P_TTHESAB T"));
    q.add(QStringLiteral("WHERE  1=1 and len(T.mob)>= 10 "));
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
    RecipientQuery q = partyHead(d, message, QStringLiteral("SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT "),
                                 QStringLiteral(" FROM P_TTHESAB T "));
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
