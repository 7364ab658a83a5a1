/*
 * Builds the instalment selection over V_AQSAT_STS and shows the due date TA_QEST as TT. An
 * optional window compares the server's day difference with zarib. The kind, state and start-date
 * conditions come next, and rows are ordered by due date.
 */
#include "InstalmentQuery.h"

namespace venor::instalment
{

    RecipientQuery query(const SqlDialect& d, const MessageSpec& message, const Criterion& c)
    {
        RecipientQuery q(d);
        q.add(QStringLiteral("SELECT DISTINCT  CG,CTH,V.NTH,V.MOB,TA_QEST AS "
                             "TT,Jensiat,Secondry_grp,location,NOE_AQSAT,MAN_QEST,MAB_QEST,VAZ,SH_B "))
            .addBlockSts()
            .addParamText(ParamForm::Instalment, message)
            .add(QStringLiteral(" FROM V_AQSAT_STS V"))
            .addBlackListJoin(QStringLiteral("V"))
            .add(QStringLiteral("WHERE 1=1 "));
        if (c.unitIndex > 0) {
            // Blank due dates are excluded before the day difference is taken. That difference
            // runs from the server's today, converted to Jalali, to the due date. d.function gives
            // each helper's name in the dialect's form.
            q.add(QStringLiteral("AND TA_QEST IS NOT NULL AND TA_QEST <> ' ' and ")
                  + d.function(QStringLiteral("dbo.Fn_Daydiff")) + QStringLiteral(" (")
                  + d.function(QStringLiteral("dbo.fn_miladi2shamsi")) + QStringLiteral("(getdate()) ,ta_qest) "));
            // Only the operator differs between the modes; both bind the same zarib to :P1.
            q.add(c.mode == Mode::Exactly ? QStringLiteral(" = :P1 ") : QStringLiteral(" < :P1 "));
            q.bind(QStringLiteral(":P1"), c.zarib);
        }
        addKindAndState(q, c.kind, c.state);
        if (!c.startDate.isEmpty()) {
            // The start date bounds the due date from below and is inclusive.
            q.add(QStringLiteral(" and TA_QEST >=:p_date")).bind(QStringLiteral(":p_date"), c.startDate);
        }
        q.add(QStringLiteral(" ORDER BY TA_QEST"));
        return q;
    }

    void addKindAndState(RecipientQuery& q, int kind, int state)
    {
        // Index 0 is null because 0 means no condition. Only 1 to 3 are read, so any other kind
        // adds nothing, just as 0 does. The Persian patterns are UTF-8 narrow literals, hence
        // fromUtf8.
        static const char* const kinds[] = {
            nullptr, " AND NOE_AQSAT like '%در%' ", " AND NOE_AQSAT like '%پر%' ", " AND NOE_AQSAT like '%عمر%' "};
        if (kind > 0 && kind < 4) {
            q.add(QString::fromUtf8(kinds[kind]));
        }
        static const char* const states[] = {nullptr,
                                             " AND VAZ like '%معوق%' ",
                                             " AND VAZ like '%جار%' ",
                                             " AND VAZ like '%تسو%' ",
                                             " AND VAZ like '%باطل%' "};
        // The same holds for the states: only 1 to 4 add a condition.
        if (state > 0 && state < 5) {
            q.add(QString::fromUtf8(states[state]));
        }
    }

} // namespace venor::instalment
