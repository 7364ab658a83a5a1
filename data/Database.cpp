#include "Database.h"

#include "Error.h"
#include "SqliteFunctions.h"
#include "StartupConfig.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace venor {

Database::Database(QSqlDatabase db, SqlDialect dialect)
    : m_db(std::move(db))
    , m_dialect(dialect)
{
}

QString Database::errorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    if (!text.isEmpty()) {
        return text;
    }
    return error.text().trimmed();
}

Database Database::open(const ConnectionConfig& config, const QString& connectionName)
{
    if (config.mode == ConnectionConfig::Mode::Sqlite) {
        return openSqlite(config.sqlitePath, connectionName);
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                            : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    if (!db.isValid()) {
        throw Error(QStringLiteral("The ODBC driver of Qt is not installed (package libqt6sql6-odbc)."));
    }
    db.close();
    db.setDatabaseName(config.odbcConnectionString(ConnectionConfig::defaultOdbcDriver()));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15"));
    if (!db.open()) {
        throw Error(errorText(db.lastError()));
    }
    return Database(db, SqlDialect(SqlDialect::Kind::SqlServer));
}

Database Database::openSqlite(const QString& path, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (!db.isValid()) {
        throw Error(QStringLiteral("The SQLite driver of Qt is not installed (package libqt6sql6-sqlite)."));
    }
    db.close();
    db.setDatabaseName(path);
    if (!db.open()) {
        throw Error(errorText(db.lastError()));
    }
    registerSqliteFunctions(db);
    Database database(db, SqlDialect(SqlDialect::Kind::Sqlite));
    database.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // A write-ahead log, synced at checkpoints: a commit (one per batch of a send) no longer
    // waits for the disk twice. The file stays whole after a crash of the program; a power cut
    // may lose the last commits, which the embedded database (demo, tests) can afford.
    database.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    database.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return database;
}

Database Database::openCopy(const QString& sourceConnection, const SqlDialect& dialect, const QString& connectionName)
{
    QSqlDatabase copy = QSqlDatabase::cloneDatabase(sourceConnection, connectionName);
    if (!copy.open()) {
        throw Error(errorText(copy.lastError()));
    }
    if (dialect.kind() == SqlDialect::Kind::Sqlite) {
        registerSqliteFunctions(copy);
    }
    return Database(copy, dialect);
}

void Database::interrupt() const
{
    if (m_dialect.kind() == SqlDialect::Kind::Sqlite && m_db.isValid()) {
        interruptSqlite(m_db);
    }
}

QSqlQuery Database::exec(const QString& sql, const QVariantMap& binds, bool forwardOnly) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql)) {
        throw Error(errorText(query.lastError()));
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
        query.bindValue(it.key(), it.value());
    }
    if (!query.exec()) {
        throw Error(errorText(query.lastError()));
    }
    return query;
}

qint64 Database::maxId(const QString& sql) const
{
    QSqlQuery query = exec(sql);
    if (!query.next()) {
        return 0;
    }
    const QVariant value = query.value(0);
    return value.isNull() ? 0 : value.toLongLong();
}

void Database::begin()
{
    if (!m_db.transaction()) {
        throw Error(errorText(m_db.lastError()));
    }
}

void Database::commit()
{
    if (!m_db.commit()) {
        const QString text = errorText(m_db.lastError());
        m_db.rollback();
        throw Error(text);
    }
}

void Database::rollback()
{
    m_db.rollback();
}

} // namespace venor
