/*
 * Counts three things in one aggregate query that wraps a list statement: its rows, the numbers
 * whose length is not 11 and the black-listed ones. ListCounter runs that query on a worker thread
 * over a copy of the list's connection, so the window stays responsive. A shared Job holds the
 * inputs, the result and the open connection that cancel interrupts. Each start cancels the
 * previous job, and finish delivers a job's result at most once, and only while it is still
 * wanted. An in-memory SQLite database cannot be reopened, so its count runs at once on the
 * caller's connection.
 */
#include "ListCounter.h"

#include "ConnectionRemoval.h"
#include "Database.h"
#include "Dataset.h"
#include "Error.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace venor
{

    namespace
    {

        QString column(const SqlDialect& d, const QString& name)
        {
            Q_UNUSED(d);
            // Each column is quoted in brackets under the derived table's alias L, and SQL Server
            // and SQLite both accept that quoting.
            return QStringLiteral("L.[") + name + u']';
        }

        // The listSql without a closing ORDER BY, which a derived table may not carry on SQL Server and
        // which only costs a sort here.
        QString withoutOrder(const QString& listSql)
        {
            // Blank lines and lines starting with ORDER BY are dropped from the end only, so an
            // ORDER BY inside the statement stays. The split expects CRLF line ends.
            QStringList lines = listSql.split(QStringLiteral("\r\n"));
            while (!lines.isEmpty()
                   && (lines.last().trimmed().isEmpty()
                       || lines.last().trimmed().startsWith(QLatin1String("ORDER BY"), Qt::CaseInsensitive))) {
                lines.removeLast();
            }
            return lines.join(QStringLiteral("\r\n"));
        }

        // An in-memory SQLite database is another, empty one on a second connection.
        bool opensTwice(const Database& db)
        {
            // Any non-SQLite connection can be opened twice; a SQLite one can only when it names a
            // file other than ":memory:".
            const QString file = db.db().databaseName();
            return db.dialect().kind() != SqlDialect::Kind::Sqlite
                   || !(file.isEmpty() || file == QLatin1String(":memory:"));
        }

    } // namespace

    QString statisticsSql(const SqlDialect& d, const QString& listSql, const QSqlRecord& columns)
    {
        QString mob, block;
        // Names are matched without regard to case but used as written, so the outer query names
        // each column exactly as the list does. When names repeat, the last match wins.
        for (int i = 0; i < columns.count(); ++i) {
            if (columns.fieldName(i).compare(QLatin1String("MOB"), Qt::CaseInsensitive) == 0) {
                mob = columns.fieldName(i);
            } else if (columns.fieldName(i).compare(QLatin1String("BlockSts"), Qt::CaseInsensitive) == 0) {
                block = columns.fieldName(i);
            }
        }
        // The number's length as the list shows it: every character, trailing blanks included.
        QString invalid = QStringLiteral("COUNT(*)");
        if (!mob.isEmpty()) {
            // On SQL Server, DATALENGTH of an nvarchar counts two bytes per UTF-16 unit and is
            // halved; unlike LEN it keeps trailing blanks. SQLite's length counts characters.
            // Without a MOB column, every row counts as invalid.
            const QString length = d.isSqlServer() ? QStringLiteral("DATALENGTH(CAST(") + column(d, mob)
                                                         + QStringLiteral(" AS nvarchar(4000)))/2")
                                                   : QStringLiteral("length(") + column(d, mob) + QStringLiteral(")");
            invalid = QStringLiteral("SUM(CASE WHEN ") + length + QStringLiteral(" = 11 THEN 0 ELSE 1 END)");
        }
        // Without a BlockSts column, no row counts as black-listed.
        const QString blocked = block.isEmpty() ? QStringLiteral("0")
                                                : QStringLiteral("SUM(CASE WHEN ") + column(d, block)
                                                      + QStringLiteral(" = 1 THEN 1 ELSE 0 END)");
        QString sql = QStringLiteral("SELECT COUNT(*) AS list_rows, ") + invalid
                      + QStringLiteral(" AS invalid_mobiles, ") + blocked + QStringLiteral(" AS black_listed");
        // On SQLite a fourth column sums the non-null values of every column; countInDatabase
        // reads only the first three values.
        if (!d.isSqlServer()) {
            QStringList every;
            for (int i = 0; i < columns.count(); ++i) {
                every << QStringLiteral("COUNT(") + column(d, columns.fieldName(i)) + u')';
            }
            if (!every.isEmpty()) {
                sql += QStringLiteral(", ") + every.join(QStringLiteral(" + ")) + QStringLiteral(" AS values_read");
            }
        }
        return sql + QStringLiteral("\r\nFROM (\r\n") + withoutOrder(listSql) + QStringLiteral("\r\n) L");
    }

    // countStatement uses only the column record of this statement's result.
    QString columnsSql(const QString& listSql)
    {
        // A constant false condition: both engines stop before reading a row.
        return QStringLiteral("SELECT * FROM (\r\n") + withoutOrder(listSql) + QStringLiteral("\r\n) L WHERE 1=0");
    }

    ListStatistic
    countInDatabase(const Database& db, const QString& listSql, const QVariantMap& binds, const QSqlRecord& columns)
    {
        // The wrapped statement keeps every placeholder of the list, so the list's binds apply
        // unchanged.
        QSqlQuery q = db.exec(statisticsSql(db.dialect(), listSql, columns), binds);
        // A missing row with no error counts as an empty list.
        if (!q.next()) {
            if (q.lastError().isValid()) {
                throw Error(Database::errorText(q.lastError()));
            }
            return {0, 0, 0};
        }
        // SUM over no rows is NULL, which toInt reads as 0.
        return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    }

    ListStatistic countStatement(const Database& db, const QString& listSql, const QVariantMap& binds)
    {
        // The statement runs twice: first under WHERE 1=0 only to learn its columns, then counted.
        return countInDatabase(db, listSql, binds, db.exec(columnsSql(listSql), binds).record());
    }

    // One count: what the worker reads, and what it leaves for the window's thread.
    struct ListCounter::Job
    {
        // The name of the list's connection, which openCopy copies on the worker thread.
        QString sourceConnection;
        SqlDialect dialect;
        QString sql;
        QVariantMap binds;
        QSqlRecord columns;

        // The mutex guards connection, cancelled and delivered, which the worker, the window's
        // thread and cancel all touch.
        QMutex mutex;
        Database connection; // while the statement runs, under mutex
        bool cancelled = false;
        bool delivered = false;
        bool ok = false;
        ListStatistic statistic{0, 0, 0};
        QString error;

        void run()
        {
            // A process-wide serial gives each copy its own connection name, since Qt requires
            // connection names to be unique.
            static QAtomicInteger<quint64> serial;
            const QString name = QStringLiteral("venor-list-count-%1").arg(serial.fetchAndAddRelaxed(1));
            {
                try {
                    Database db = Database::openCopy(sourceConnection, dialect, name);
                    {
                        QMutexLocker lock(&mutex);
                        connection = db;
                    }
                    // A cancel that came while the copy was opening skips the count, and finish
                    // never delivers the result.
                    if (!isCancelled()) {
                        // A count started before its list opened reads the columns from the statement.
                        statistic = columns.isEmpty() ? countStatement(db, sql, binds)
                                                      : countInDatabase(db, sql, binds, columns);
                        ok = true;
                    }
                } catch (const Error& e) {
                    // Only venor::Error is caught; its message is kept for the failed signal.
                    error = e.message();
                }
                // db has already gone out of scope by here. Closing and removing under the mutex
                // means cancel never interrupts a connection that is gone.
                QMutexLocker lock(&mutex);
                closeAndRemoveConnection(name, &connection);
            }
        }

        bool isCancelled()
        {
            QMutexLocker lock(&mutex);
            return cancelled;
        }

        void cancel()
        {
            QMutexLocker lock(&mutex);
            cancelled = true;
            // interrupt stops the running statement from the caller's thread. Before the copy is
            // open there is nothing to stop, and run checks the cancelled flag itself.
            if (connection.isOpen()) {
                connection.interrupt();
            }
        }
    };

    ListCounter::ListCounter(QObject* parent)
        : QObject(parent)
    {
    }

    ListCounter::~ListCounter()
    {
        // The finished connection has this object as its context, so it is dropped on destruction;
        // the cancelled thread ends and deletes itself.
        cancel();
    }

    void ListCounter::start(const Dataset& list)
    {
        cancel();
        auto job = std::make_shared<Job>();
        const Database& db = list.database();
        job->sourceConnection = db.db().connectionName();
        job->dialect = db.dialect();
        job->sql = list.statement();
        job->binds = list.binds();
        // The open list's record supplies the columns, so the worker need not query them.
        job->columns = list.record();
        // For in-memory SQLite the count runs here, synchronously, and the signal is emitted
        // before start returns.
        if (!opensTwice(db)) {
            try {
                const ListStatistic sts = countInDatabase(db, job->sql, job->binds, job->columns);
                Q_EMIT counted(sts);
            } catch (const Error& e) {
                Q_EMIT failed(e.message());
            }
            return;
        }
        run(job);
    }

    // Returns false without counting when the connection cannot be copied. No columns are passed,
    // so the worker runs columnsSql first.
    bool ListCounter::start(const Database& db, const QString& sql, const QVariantMap& binds)
    {
        cancel();
        if (!opensTwice(db)) {
            return false;
        }
        auto job = std::make_shared<Job>();
        job->sourceConnection = db.db().connectionName();
        job->dialect = db.dialect();
        job->sql = sql;
        job->binds = binds;
        run(job);
        return true;
    }

    void ListCounter::run(const std::shared_ptr<Job>& job)
    {
        m_job = job;
        // The lambda holds its own shared_ptr, so the job outlives a cancel that resets m_job.
        m_thread = QThread::create([job] { job->run(); });
        // finished is emitted on the worker thread, so finish is queued to this object's thread.
        // The thread deletes itself afterwards.
        connect(m_thread, &QThread::finished, this, [this, job] { finish(job); });
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread->start();
    }

    void ListCounter::finish(const std::shared_ptr<Job>& job)
    {
        // Only the current job clears the running state; a stale job's finish leaves a newer job
        // alone.
        if (m_job == job) {
            m_job.reset();
            m_thread = nullptr;
        }
        {
            QMutexLocker lock(&job->mutex);
            // delivered lets both wait and the finished signal call finish while only the first
            // call emits.
            if (job->cancelled || job->delivered) {
                return;
            }
            job->delivered = true;
        }
        if (job->ok) {
            Q_EMIT counted(job->statistic);
        } else {
            Q_EMIT failed(job->error);
        }
    }

    void ListCounter::cancel()
    {
        if (!m_job) {
            return;
        }
        m_job->cancel();
        m_job.reset();
        m_thread = nullptr; // it deletes itself when its count has stopped
    }

    bool ListCounter::isRunning() const
    {
        return m_job != nullptr;
    }

    // Returns true at once when nothing runs. On a timeout it returns false and leaves the job
    // running. On success it delivers the result immediately, so the later queued finish finds the
    // job already delivered.
    bool ListCounter::wait(int msecs)
    {
        if (!m_job || !m_thread) {
            return true;
        }
        if (!m_thread->wait(QDeadlineTimer(msecs))) {
            return false;
        }
        const std::shared_ptr<Job> job = m_job;
        finish(job);
        return true;
    }

} // namespace venor
