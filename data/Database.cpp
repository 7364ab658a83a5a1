#include "Database.h"

#include "Error.h"
#include "SqliteFunctions.h"
#include "StartupConfig.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace venor
{

    Database::Database(QSqlDatabase db, SqlDialect dialect)
        : m_db(std::move(db))
        , m_dialect(dialect)
    {
    }

    const QString Database::kReadOnlyMessage =
        QStringLiteral(".پایگاه داده فقط خواندنی است و تغییری در آن ذخیره نمی شود");

    // databaseText is tried first because text() also appends the driver's part; text() is the
    // fallback when the database gave nothing.
    QString Database::errorText(const QSqlError& error)
    {
        QString text = error.databaseText().trimmed();
        if (text.isEmpty()) {
            text = error.text().trimmed();
        }
        // SQLite's words, and SQL Server's for a database set READ_ONLY.
        if (text.contains(QLatin1String("attempt to write a readonly database"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("because the database is read-only"), Qt::CaseInsensitive)) {
            // The read-only notice comes first and the database's own words follow on the next
            // line, so the technical cause stays visible.
            return kReadOnlyMessage + u'\n' + text;
        }
        return text;
    }

    Database Database::open(const ConnectionConfig& config, const QString& connectionName)
    {
        if (config.mode == ConnectionConfig::Mode::Sqlite) {
            // A mistyped name would otherwise become a new, empty database: only the demo and
            // "db init" create database files.
            if (!QFileInfo(config.sqlitePath).isFile()) {
                throw Error(QStringLiteral("فایل پایگاه داده که در ServerName.txt آمده است پیدا نشد: ")
                            + config.sqlitePath);
            }
            return openSqlite(config.sqlitePath, connectionName);
        }
        // An empty result means the configuration holds everything needed to build the ODBC
        // connection string.
        if (const QString missing = config.missingCredentials(); !missing.isEmpty()) {
            throw Error(missing); // the passwords live in Database.ini, never in the program
        }
        // A name already registered is reused without opening it, so a second call reconfigures
        // the same connection rather than adding another under that name.
        QSqlDatabase db = QSqlDatabase::contains(connectionName)
                              ? QSqlDatabase::database(connectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        if (!db.isValid()) {
            throw Error(QStringLiteral(
                "درایور ODBC برنامه نصب نشده است.\nThe ODBC driver of Qt is not installed (package libqt6sql6-odbc)."));
        }
        // New settings only apply at the next open, so an already open registered connection is
        // closed first.
        db.close();
        db.setDatabaseName(config.odbcConnectionString(ConnectionConfig::defaultOdbcDriver()));
        // Both timeouts are 15 seconds, so an unreachable server fails after that instead of
        // waiting on the driver's defaults.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15"));
        if (!db.open()) {
            const QString technical = errorText(db.lastError());
            // The driver manager's words for a driver that is not installed.
            if (technical.contains(QLatin1String("Can't open lib"), Qt::CaseInsensitive)
                || technical.contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive)) {
                throw Error(
                    QStringLiteral(
                        "درایور ODBC «%1» روی این رایانه نصب نیست (نام دیگری را VENOR_ODBC_DRIVER تعیین می کند).\n")
                        .arg(ConnectionConfig::defaultOdbcDriver())
                    + technical);
            }
            // An empty server name is shown as a default label in the message, not as a blank.
            const QString server = config.server.isEmpty() ? QStringLiteral("(پیش فرض)") : config.server;
            throw Error(QStringLiteral("اتصال به پایگاه داده برقرار نشد (سرور %1، پایگاه داده %2).\n")
                            .arg(server, config.catalog())
                        + technical);
        }
        return Database(db, dialectFor(config));
    }

    SqlDialect Database::dialectFor(const ConnectionConfig& config)
    {
        if (config.mode == ConnectionConfig::Mode::Sqlite) {
            return SqlDialect(SqlDialect::Kind::Sqlite);
        }
        return SqlDialect(SqlDialect::Kind::SqlServer, config.catalog());
    }

    Database Database::openSqlite(const QString& path, const QString& connectionName)
    {
        prepareSqliteLibrary();
        QSqlDatabase db = QSqlDatabase::contains(connectionName)
                              ? QSqlDatabase::database(connectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        if (!db.isValid()) {
            throw Error(QStringLiteral("درایور SQLite برنامه نصب نشده است.\nThe SQLite driver of Qt is not installed "
                                       "(package libqt6sql6-sqlite)."));
        }
        db.close();
        const QFileInfo file(path);
        // A missing file is not read-only; it falls to the else branch, where SQLite creates it,
        // because this function does no existence check of its own.
        const bool readOnly = file.isFile() && !file.isWritable();
        if (readOnly) {
            // Read-only as SQLite understands it; a file in the write-ahead-log form whose folder is
            // read-only too (no room for its shared-memory file) is only readable as unchanging.
            const QString uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            // Plain read-only is tried first; immutable=1 is tried only when that fails to open or
            // cannot read sqlite_master, since opening alone can succeed before the file is
            // actually read.
            for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
                db.close();
                db.setDatabaseName(uri + QLatin1String(mode));
                if (db.open() && QSqlQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"), db).isActive()) {
                    break;
                }
            }
        } else {
            db.setConnectOptions();
            db.setDatabaseName(path);
            // The result is checked just below through isOpen, common to both branches.
            db.open();
        }
        if (!db.isOpen()) {
            throw Error(QStringLiteral("پایگاه داده باز نشد: ") + path + u'\n' + errorText(db.lastError()));
        }
        registerSqliteFunctions(db);
        Database database(db, SqlDialect(SqlDialect::Kind::Sqlite));
        // The constructor takes no read-only flag, so it is set here and is what readOnly()
        // reports.
        database.m_readOnly = readOnly;
        // Foreign keys are switched off on every SQLite connection, read-only ones included,
        // before the early return.
        database.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        if (readOnly) {
            return database;
        }
        // A write-ahead log, synced at checkpoints: a commit (one per batch of a send) no longer
        // waits for the disk twice. The file stays whole after a crash of the program; a power cut
        // may lose the last commits, which the embedded database (demo, tests) can afford.
        database.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        database.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        return database;
    }

    Database
    Database::openCopy(const QString& sourceConnection, const SqlDialect& dialect, const QString& connectionName)
    {
        // SQLite functions belong to a connection, so the clone gets them registered again.
        QSqlDatabase copy = QSqlDatabase::cloneDatabase(sourceConnection, connectionName);
        if (!copy.open()) {
            throw Error(errorText(copy.lastError()));
        }
        if (dialect.kind() == SqlDialect::Kind::Sqlite) {
            registerSqliteFunctions(copy);
        }
        Database database(copy, dialect);
        // Read-only is recovered from the cloned connect options, which openSqlite sets only for
        // an unwritable file; SQL Server copies stay writable.
        database.m_readOnly = copy.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY"));
        return database;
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
        // Forward-only is set before prepare and exec, where it takes effect.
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
        // No row and a NULL maximum (an empty table) both give 0, so a caller adding 1 starts at
        // 1; a maximum of 41 gives 41 and the next key 42.
        if (!query.next()) {
            return 0;
        }
        // Only column 0 is read, so the my_id alias is a convention, not a requirement.
        const QVariant value = query.value(0);
        return value.isNull() ? 0 : value.toLongLong();
    }

    void Database::begin()
    {
        // A failed start, for example when a transaction is already open, is thrown instead of
        // letting fn run outside a transaction.
        if (!m_db.transaction()) {
            throw Error(errorText(m_db.lastError()));
        }
    }

    void Database::commit()
    {
        if (!m_db.commit()) {
            // The text is taken before rolling back, since the rollback could replace lastError;
            // rolling back keeps the connection from staying inside a half-finished transaction.
            const QString text = errorText(m_db.lastError());
            m_db.rollback();
            throw Error(text);
        }
    }

    void Database::rollback()
    {
        // The result is ignored: this runs from the catch in transaction, which rethrows the
        // original exception.
        m_db.rollback();
    }

} // namespace venor
