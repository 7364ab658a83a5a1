/*
 * Builds the party picker's search over P_TTHesab as one RecipientQuery, with a filter line and a
 * bound value for each criterion given, then a fixed tail that sorts the rows and caps them at
 * 100.
 */
#include "PartyPicker.h"

namespace venor::picker
{

    RecipientQuery search(const SqlDialect& d, const QString& group, const QString& name, const QString& code)
    {
        RecipientQuery q(d);
        q.add(QStringLiteral("select  ") + d.top(100)
              + QStringLiteral(" CG , CTH , NTH , ADR , TITLE  , MOB , TT from P_TTHesab where 1=1"));
        // Group text is trimmed and then converted with toInt, so " 2 " binds 2 and text that is
        // not a number binds 0.
        if (group != QLatin1String("0")) {
            q.add(QStringLiteral("and CG=:p1")).bind(QStringLiteral(":p1"), group.trimmed().toInt());
        }
        if (!code.isEmpty()) {
            // Both code and name are wrapped in "%", so they match anywhere in the column; an
            // empty name gives "%%", which matches every non-NULL name.
            q.add(QStringLiteral("and  CTH like :P_CODE "))
                .bind(QStringLiteral(":P_CODE"), QString(u'%' + code + u'%'));
        }
        q.add(QStringLiteral("and CTH > 0  and NTH like :P_NAME order by CG ,NTH, CTH ") + d.limit(100))
            .bind(QStringLiteral(":P_NAME"), QString(u'%' + name + u'%'));
        return q;
    }

} // namespace venor::picker
