#pragma once

#include "Database.h"
#include "Schema.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

// A fresh SQLite database with the whole schema in a temporary folder, on its own connection.
class TempDatabase
{
public:
    TempDatabase()
        : m_name(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_db = venor::Database::openSqlite(m_dir.filePath(QStringLiteral("test.sqlite")), m_name);
        venor::schema::createSqlite(m_db);
    }
    ~TempDatabase()
    {
        m_db.db().close();
        m_db = venor::Database();
        QSqlDatabase::removeDatabase(m_name);
    }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    venor::Database& db()
    {
        return m_db;
    }
    QString path() const
    {
        return m_dir.filePath(QStringLiteral("test.sqlite"));
    }
    QString folder() const
    {
        return m_dir.path();
    }

    // The first column of the first row of sql.
    QVariant scalar(const QString& sql, const QVariantMap& binds = {})
    {
        QSqlQuery q = m_db.exec(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    venor::Database m_db;
};
