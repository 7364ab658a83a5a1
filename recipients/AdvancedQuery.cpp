/*
 * Builds the advanced party selection over P_TTHESAB. It starts from a fixed column list, the
 * block state, the parameter text and the black-list join. One bound condition is then added per
 * filter that is set. Also supplies the statements and the "all" items of the sub-group and region
 * lists.
 */
#include "AdvancedQuery.h"

namespace venor::advanced
{

    RecipientQuery query(const SqlDialect& d, const MessageSpec& message, const Criterion& c)
    {
        RecipientQuery q(d);
        // Only mobiles of at least ten characters are listed. The constant 1=1 lets every filter
        // that follows begin with AND.
        q.add(QStringLiteral("SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT , Jensiat , Secondry_grp , Location "))
            .addBlockSts()
            .addParamText(ParamForm::Party, message)
            .add(QStringLiteral(" FROM P_TTHESAB T "))
            .addBlackListJoin(QStringLiteral("T"))
            .add(QStringLiteral("WHERE  1=1 and len(T.mob)>= 10 "));
        // A main group of 0, or any value below 1, adds no group condition, so every group is
        // listed.
        if (c.mainGroup > 0) {
            q.add(QStringLiteral(" AND CG=:P1")).bind(QStringLiteral(":P1"), c.mainGroup);
        }
        if (!c.subGroup.isEmpty()) {
            q.add(QStringLiteral(" AND Secondry_grp =:P2")).bind(QStringLiteral(":P2"), c.subGroup);
        }
        if (!c.gender.isEmpty()) {
            q.add(QStringLiteral(" AND jensiat =:P3")).bind(QStringLiteral(":P3"), c.gender);
        }
        if (!c.region.isEmpty()) {
            q.add(QStringLiteral(" AND  Location =:P4")).bind(QStringLiteral(":P4"), c.region);
        }
        if (!c.lineCode.isEmpty()) {
            // Each party group is matched through its own SUDUR column for the same line code CB:
            // CTH for group 2, Pursant_Codu for group 3 and INS_COM_CD for group 1. The one value
            // is bound three times under the separate names :P5 to :P7.
            q.add(QStringLiteral(" AND ((CG=2 AND CTH  IN (SELECT CTH  FROM SUDUR WHERE CB=:P5 ) )"))
                .add(QStringLiteral(" OR (CG=3 AND CTH IN (SELECT Pursant_Codu  FROM SUDUR WHERE CB=:P6) )"))
                .add(QStringLiteral(" OR (CG=1 AND CTH IN (SELECT INS_COM_CD  FROM SUDUR WHERE CB=:P7) )) "));
            q.bind(QStringLiteral(":P5"), c.lineCode)
                .bind(QStringLiteral(":P6"), c.lineCode)
                .bind(QStringLiteral(":P7"), c.lineCode);
        }
        return q;
    }

    QString subGroupsSql()
    {
        // COL1 carries the value and COL2 is a constant '0'; null sub-groups are left out, so no
        // empty item appears.
        return QStringLiteral(
            "select distinct Secondry_grp  AS COL1 ,'0' AS COL2  from p_tthesab where Secondry_grp is not null");
    }

    QString regionsSql()
    {
        return QStringLiteral(
            "select distinct Location  AS COL1,'0' AS COL2   from p_tthesab where Location is not null");
    }

    QString allSubGroupsItem()
    {
        return QStringLiteral("همه گروهها");
    }

    QString allRegionsItem()
    {
        return QStringLiteral("همه مناطق");
    }

} // namespace venor::advanced
