#pragma once

#include <QString>

namespace venor
{

    // What differs between the agency's SQL Server and the embedded SQLite stand-in. Every statement
    // of a feature is written once, in the SQL Server form, and asks the dialect for these pieces;
    // on SQL Server the rendered text is exactly the statement as the office's database expects it.
    class SqlDialect
    {
    public:
        enum class Kind
        {
            SqlServer,
            Sqlite
        };

        explicit SqlDialect(Kind kind = Kind::Sqlite, QString catalog = QStringLiteral("Insurance"))
            : m_kind(kind)
            , m_catalog(std::move(catalog))
        {
        }

        Kind kind() const
        {
            return m_kind;
        }
        // The catalog the connection opened ("Insurance", or the hosted catalog in mode web).
        const QString& catalog() const
        {
            return m_catalog;
        }
        bool isSqlServer() const
        {
            return m_kind == Kind::SqlServer;
        }

        // A server function written as the caller writes it, e.g. "dbo.Fn_Daydiff". SQLite functions
        // live in no schema, so there the "dbo." prefix is dropped (names compare without letter case).
        QString function(const QString& qualifiedName) const;
        // dbo.Fn_Miladi2shamsi(getdate()) in the caller's letter case: today's Jalali date on the server.
        QString serverToday(const QString& functionName = QStringLiteral("dbo.Fn_Miladi2shamsi"),
                            const QString& getdate = QStringLiteral("getdate()")) const;
        // isnull(a, b); SQLite reads "isnull" as an operator, so there it is ifnull.
        QString isNull(const QString& a, const QString& b) const;
        // An amount with comma thousands separators and the characters ".00" removed.
        QString money(const QString& expression) const;
        // "top n " after SELECT [DISTINCT] on SQL Server; nothing on SQLite.
        QString top(int n) const;
        // " LIMIT n" at the end of the statement on SQLite; nothing on SQL Server.
        QString limit(int n) const;
        // A bound text that may be long. Qt's ODBC driver sends a string of more than 127 characters
        // as ntext, which REPLACE, DISTINCT and = refuse; so on SQL Server it is cast to nvarchar(max).
        QString longText(const QString& placeholder) const;
        // [Insurance].[dbo].[name] on SQL Server; the bare table on SQLite.
        QString catalogTable(const QString& catalog, const QString& table) const;
        // The same in the connection's own catalog.
        QString catalogTable(const QString& table) const
        {
            return catalogTable(m_catalog, table);
        }

    private:
        Kind m_kind;
        QString m_catalog;
    };

} // namespace venor
