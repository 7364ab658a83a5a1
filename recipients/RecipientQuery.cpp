/*
 * Adds the select-list pieces that the selections share: the BlockSts flag, the black-list outer
 * join, and the ParamText column. Each returns *this so that callers can chain them after add. The
 * ParamText item begins with a comma, so it must follow the selected columns and come before FROM.
 */
#include "RecipientQuery.h"

namespace venor
{

    RecipientQuery& RecipientQuery::addBlockSts()
    {
        // B.MOB is NULL only when the outer join found no black-list row, which gives 0. Any
        // matched row gives 1 whatever its Sts holds, because both remaining branches give 1.
        return add(QStringLiteral(
            " ,(case when B.MOB IS NULL then 0 when B.MOB IS not NULL AND B.Sts=1 then 1 else 1 end) BlockSts "));
    }

    RecipientQuery& RecipientQuery::addBlackListJoin(const QString& alias)
    {
        // The outer join keeps rows that have no black-list entry, leaving B's columns NULL for
        // addBlockSts to read.
        return add(QStringLiteral(" left outer join T_SMS_BlackList B on ") + alias + QStringLiteral(".mob=B.mob "));
    }

    RecipientQuery& RecipientQuery::addParamText(ParamForm form, const MessageSpec& message)
    {
        switch (message.structure) {
        case MessageStructure::Unspecified:
            // Unspecified binds nothing and puts a literal dash on every row.
            return add(QStringLiteral(", '-' as ParamText "));
        case MessageStructure::Fixed:
            // Fixed binds the text and passes it through longText, so every row carries the same
            // text.
            bind(QStringLiteral(":MSG_TEXT"), message.text);
            return add(u", " + m_dialect.longText(QStringLiteral(":MSG_TEXT")) + QStringLiteral(" as ParamText "));
        case MessageStructure::Parametric:
            break;
        }
        // Only Parametric reaches this point, since the first switch returns for the other two
        // structures.
        bind(QStringLiteral(":MSG_TEXT"), message.text);
        const SqlDialect& d = m_dialect;
        const QString text = d.longText(QStringLiteral(":MSG_TEXT"));
        // An empty column empties only its own placeholder, never the whole text ({TT} shows "**").
        const auto v = [&d](const QString& column) { return d.isNull(column, QStringLiteral("''")); };
        switch (form) {
        case ParamForm::Party:
            // Party and OtherGroup differ only in the alias of the name (T or O). For example, "Hi
            // {NTH2} {TT}" with NTH "A" and tt NULL becomes "Hi A **".
            return add(QStringLiteral(", REPLACE(REPLACE(") + text + QStringLiteral(" , '{NTH2}' , ")
                       + v(QStringLiteral("T.NTH")) + QStringLiteral(") ,'{TT}',")
                       + d.isNull(QStringLiteral("tt"), QStringLiteral("'**'")) + QStringLiteral(" ) as ParamText  "));
        case ParamForm::OtherGroup:
            return add(QStringLiteral(", REPLACE(REPLACE(") + text + QStringLiteral(" , '{NTH2}' , ")
                       + v(QStringLiteral("O.NTH")) + QStringLiteral(") ,'{TT}',")
                       + d.isNull(QStringLiteral("tt"), QStringLiteral("'**'")) + QStringLiteral(" ) as ParamText  "));
        case ParamForm::Policy:
            // There are five nested REPLACEs, one per placeholder; {NTH2} is replaced innermost,
            // then {SH_B}, {INS_DT}, {INS_END_DT} and {NB}.
            return add(QStringLiteral(", REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(") + text
                       + QStringLiteral(" , '{NTH2}' , ") + v(QStringLiteral("T.NTH")) + QStringLiteral(") ,'{SH_B}',")
                       + v(QStringLiteral("S.SH_B")) + QStringLiteral(" ),'{INS_DT}',")
                       + v(QStringLiteral("S.TA_SUDUR")) + QStringLiteral(" ),'{INS_END_DT}',")
                       + v(QStringLiteral("S.QURTULUSH")) + QStringLiteral(" ),'{NB}',") + v(QStringLiteral("S.NB"))
                       + QStringLiteral(" ) as ParamText  "));
        case ParamForm::Instalment:
            // The instalment item is split across two lines. This line opens seven REPLACEs and
            // closes two; the next line closes the other five. sql() joins the two lines with CR
            // LF.
            add(QStringLiteral(", REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(") + text
                + QStringLiteral(" , '{NTH2}' , ") + v(QStringLiteral("V.NTH")) + QStringLiteral(") ,'{SH_B}',")
                + v(QStringLiteral("SH_B")) + QStringLiteral(" ) "));
            // The two amounts are formatted by d.money before the NULL guard.
            return add(QStringLiteral(",'{QEST_DT}',") + v(QStringLiteral("TA_QEST"))
                       + QStringLiteral(" ) ,'{QEST_REM}',") + v(d.money(QStringLiteral("MAN_QEST")))
                       + QStringLiteral(" ),'{QEST_AMT}',") + v(d.money(QStringLiteral("MAB_QEST")))
                       + QStringLiteral(" ),'{QEST_STS}',") + v(QStringLiteral("VAZ")) + QStringLiteral(" ),'{NB}',")
                       + v(QStringLiteral("NB")) + QStringLiteral(" ) as ParamText  "));
        }
        // This is reached only for a form outside the enumerators; :MSG_TEXT is then bound but no
        // ParamText item is added.
        return *this;
    }

} // namespace venor
