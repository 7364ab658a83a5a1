#pragma once

#include "RecipientLists.h"

#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <memory>

class QThread;

namespace venor
{

    class Dataset;
    class Database;

    // The statement that counts a list in the database: one aggregate pass over the list's own
    // statement (its ORDER BY left out) giving rows, rows whose MOB is not exactly 11 characters
    // long (an empty or missing number counts), and rows whose BlockSts is 1. On SQLite every column
    // of every row is also read, so a value the list cannot read fails the count as it would fail
    // the list. columns is the record of the list's statement.
    QString statisticsSql(const SqlDialect& dialect, const QString& listSql, const QSqlRecord& columns);

    // Runs statisticsSql and reads its answer. Throws venor::Error with the database's text.
    ListStatistic
    countInDatabase(const Database& db, const QString& listSql, const QVariantMap& binds, const QSqlRecord& columns);

    // A statement giving the list's columns and no row, without walking the list.
    QString columnsSql(const QString& listSql);
    // countInDatabase for a statement whose columns are not known yet: one pass, no list opened.
    ListStatistic countStatement(const Database& db, const QString& listSql, const QVariantMap& binds);

    // Counts an open list on a connection of its own in a worker thread, so the window stays
    // responsive while the database walks a long list. One count at a time: starting another, or
    // cancelling, stops the one running (on SQLite at once; elsewhere its answer is dropped).
    class ListCounter : public QObject
    {
        Q_OBJECT

    public:
        explicit ListCounter(QObject* parent = nullptr);
        ~ListCounter() override;

        // Starts counting the list's open statement. A list on a connection that cannot be opened
        // twice (an in-memory SQLite database) is counted here and now.
        void start(const Dataset& list);
        // Starts counting a list's statement before its dataset opens, so that the database counts
        // while the grid reads its first rows: the list is complete in the time of one pass. Returns
        // false, starting nothing, for a connection that cannot be opened twice; count the open
        // dataset then.
        bool start(const Database& db, const QString& sql, const QVariantMap& binds);
        // Drops the running count; neither counted nor failed follows.
        void cancel();
        bool isRunning() const;
        // Waits up to msecs for the running count; when it ends in time, counted or failed has been
        // emitted before this returns true.
        bool wait(int msecs);

    Q_SIGNALS:
        void counted(const venor::ListStatistic& statistic);
        void failed(const QString& text);

    private:
        struct Job;
        void finish(const std::shared_ptr<Job>& job);
        void run(const std::shared_ptr<Job>& job);

        std::shared_ptr<Job> m_job;
        QThread* m_thread = nullptr;
    };

} // namespace venor
