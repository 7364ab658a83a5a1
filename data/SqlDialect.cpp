/*
 * Renders the SQL pieces that differ between SQL Server and SQLite. On SQL Server each method
 * returns the server's own syntax; on SQLite it returns a form that SQLite and the functions
 * registered on the connection accept.
 */
#include "SqlDialect.h"

namespace venor
{

    QString SqlDialect::function(const QString& qualifiedName) const
    {
        if (isSqlServer()) {
            return qualifiedName;
        }
        // Only a leading "dbo." is cut, with letter case ignored: "DBO.Fn_Daydiff" gives
        // "Fn_Daydiff".
        if (qualifiedName.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) {
            return qualifiedName.mid(4);
        }
        return qualifiedName;
    }

    QString SqlDialect::serverToday(const QString& functionName, const QString& getdate) const
    {
        return function(functionName) + u'(' + getdate + u')';
    }

    QString SqlDialect::isNull(const QString& a, const QString& b) const
    {
        return (isSqlServer() ? QStringLiteral("isnull(") : QStringLiteral("ifnull(")) + a + u',' + b + u')';
    }

    QString SqlDialect::money(const QString& expression) const
    {
        if (isSqlServer()) {
            // CONVERT style 1 turns 1234567 into "1,234,567.00", and the REPLACE leaves
            // "1,234,567"; "12.50" keeps its decimals.
            return QStringLiteral("REPLACE(CONVERT(VARCHAR, CONVERT(MONEY, ") + expression
                   + QStringLiteral("), 1), '.00', '')");
        }
        // money_text is the SQLite function that writes the same two-decimal text with commas.
        return QStringLiteral("REPLACE(money_text(") + expression + QStringLiteral("), '.00', '')");
    }

    QString SqlDialect::top(int n) const
    {
        // The trailing blank lets it sit between SELECT and the columns: "SELECT " + top(5) +
        // "ID".
        return isSqlServer() ? QStringLiteral("top %1 ").arg(n) : QString();
    }

    QString SqlDialect::limit(int n) const
    {
        return isSqlServer() ? QString() : QStringLiteral(" LIMIT %1").arg(n);
    }

    QString SqlDialect::longText(const QString& placeholder) const
    {
        return isSqlServer() ? QStringLiteral("CAST(") + placeholder + QStringLiteral(" AS nvarchar(max))")
                             : placeholder;
    }

    QString SqlDialect::catalogTable(const QString& catalog, const QString& table) const
    {
        if (isSqlServer()) {
            // For catalog Insurance and table SUDUR, the result is [Insurance].[dbo].[SUDUR].
            return u'[' + catalog + QStringLiteral("].[dbo].[") + table + u']';
        }
        return table;
    }

} // namespace venor
