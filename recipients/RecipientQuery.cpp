#include "RecipientQuery.h"

namespace venor {

RecipientQuery& RecipientQuery::addBlockSts()
{
    return add(QStringLiteral(" ,(case when B.MOB IS NULL then 0 when B.MOB IS not NULL AND B.Sts=1 then 1 else 1 end) BlockSts "));
}

RecipientQuery& RecipientQuery::addBlackListJoin(const QString& alias)
{
    return add(QStringLiteral(" left outer join T_SMS_BlackList B on ") + alias + QStringLiteral(".mob=B.mob "));
}

RecipientQuery& RecipientQuery::addParamText(ParamForm form, const MessageSpec& message)
{
    switch (message.structure) {
    case MessageStructure::Unspecified:
        return add(QStringLiteral(", '-' as ParamText "));
    case MessageStructure::Fixed:
        bind(QStringLiteral(":MSG_TEXT"), message.text);
        return add(u", " + m_dialect.longText(QStringLiteral(":MSG_TEXT")) + QStringLiteral(" as ParamText "));
    case MessageStructure::Parametric:
        break;
    }
    bind(QStringLiteral(":MSG_TEXT"), message.text);
    const SqlDialect& d = m_dialect;
    const QString text = d.longText(QStringLiteral(":MSG_TEXT"));
    switch (form) {
    case ParamForm::Party:
        return add(QStringLiteral(", REPLACE(REPLACE(") + text + QStringLiteral(" , '{NTH2}' , T.NTH) ,'{TT}',") + d.isNull(QStringLiteral("tt"), QStringLiteral("'**'"))
                   + QStringLiteral(" ) as ParamText  "));
    case ParamForm::OtherGroup:
        return add(QStringLiteral(", REPLACE(REPLACE(") + text + QStringLiteral(" , '{NTH2}' , O.NTH) ,'{TT}',") + d.isNull(QStringLiteral("tt"), QStringLiteral("'**'"))
                   + QStringLiteral(" ) as ParamText  "));
    case ParamForm::Policy:
        return add(QStringLiteral(", REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(") + text + QStringLiteral(" , '{NTH2}' , T.NTH) ,'{SH_B}',S.SH_B ),"
                                  "'{INS_DT}',S.TA_SUDUR ),'{INS_END_DT}',S.QURTULUSH ),'{NB}',S.NB ) as ParamText  "));
    case ParamForm::Instalment:
        add(QStringLiteral(", REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(") + text + QStringLiteral(" , '{NTH2}' , V.NTH) ,'{SH_B}',SH_B ) "));
        return add(QStringLiteral(",'{QEST_DT}',TA_QEST ) ,'{QEST_REM}',") + d.money(QStringLiteral("MAN_QEST"))
                   + QStringLiteral(" ),'{QEST_AMT}',") + d.money(QStringLiteral("MAB_QEST"))
                   + QStringLiteral(" ),'{QEST_STS}',VAZ ),'{NB}',NB ) as ParamText  "));
    }
    return *this;
}

} // namespace venor
