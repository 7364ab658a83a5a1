#pragma once

#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

namespace venor
{

    struct ConnectionConfig;

    // The one database connection with its dialect. Every statement runs through exec(): values are
    // bound by name (":P1" keys), never pasted into the text, and a failure throws venor::Error with
    // the database's own text.
    class Database
    {
    public:
        Database() = default;
        Database(QSqlDatabase db, SqlDialect dialect);

        // Opens the connection that the configuration decides: SQLite for mode "sqlite", SQL Server
        // through ODBC otherwise. Throws Error (Persian, then the driver's text) when it cannot be
        // opened; a missing SQLite file is refused, never created.
        static Database open(const ConnectionConfig& config,
                             const QString& connectionName = QLatin1String(QSqlDatabase::defaultConnection));
        // The dialect of the connection the configuration decides, with its catalog.
        static SqlDialect dialectFor(const ConnectionConfig& config);
        // Opens (creating when missing) an SQLite file with the server functions registered. A file
        // this user may not write (a read-only share) is opened for reading only: see readOnly().
        static Database openSqlite(const QString& path,
                                   const QString& connectionName = QLatin1String(QSqlDatabase::defaultConnection));

        // A second connection to the same database under connectionName, for work on another thread:
        // call it on the thread that will use it (a connection belongs to the thread that opens it).
        // Throws Error with the driver's text when it cannot be opened.
        static Database
        openCopy(const QString& sourceConnection, const SqlDialect& dialect, const QString& connectionName);
        // Stops the statement running on this connection, from any thread; the statement then fails.
        // Only SQLite can be stopped; elsewhere this does nothing.
        void interrupt() const;

        bool isOpen() const
        {
            return m_db.isOpen();
        }
        // True for a file opened for reading only: nothing is created or written, lists and reports
        // work, and a statement that writes fails with kReadOnlyMessage.
        bool readOnly() const
        {
            return m_readOnly;
        }
        QSqlDatabase& db()
        {
            return m_db;
        }
        const QSqlDatabase& db() const
        {
            return m_db;
        }
        const SqlDialect& dialect() const
        {
            return m_dialect;
        }

        // Prepares, binds and executes; the query is positioned before the first row. A query that a
        // model will scroll back and forth is run with forwardOnly false.
        QSqlQuery exec(const QString& sql, const QVariantMap& binds = {}, bool forwardOnly = true) const;
        // Runs a statement that selects one value under the alias my_id (a max of a key); NULL reads as 0.
        qint64 maxId(const QString& sql) const;
        // Runs fn inside one transaction (committed on return, rolled back when it throws).
        template <typename Fn> void transaction(Fn&& fn);

        // The text to show for a failed statement or connection: the database's own message, after
        // kReadOnlyMessage when the database refused a write because it is read-only.
        static QString errorText(const QSqlError& error);
        static const QString kReadOnlyMessage;

    private:
        void begin();
        void commit();
        void rollback();

        QSqlDatabase m_db;
        SqlDialect m_dialect;
        bool m_readOnly = false;
    };

    template <typename Fn> void Database::transaction(Fn&& fn)
    {
        begin();
        try {
            fn();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

} // namespace venor
