#pragma once

#include "Database.h"

#include <QFile>
#include <QSqlQuery>
#include <QString>

// Damages one leaf page in the middle of a table of an SQLite file, as a failing disk does: the
// database then fails partway through reading the table. Run it while no connection reads the
// table; connections opened afterwards meet the damage. The database leaves write-ahead mode
// first, so every page is in the file itself and no later checkpoint writes over the damage.
inline bool corruptMiddleOfTable(venor::Database& db, const QString& path, const QString& table)
{
    QList<qint64> leaves;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = :t AND pagetype = 'leaf' ORDER BY pageno"),
                {{QStringLiteral(":t"), table}});
    while (q.next()) {
        leaves << q.value(0).toLongLong();
    }
    QSqlQuery size = db.exec(QStringLiteral("PRAGMA page_size"));
    if (leaves.size() < 3 || !size.next()) {
        return false;
    }
    const qint64 pageSize = size.value(0).toLongLong();
    q = QSqlQuery();
    size = QSqlQuery();
    QSqlQuery journal = db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    if (!journal.next() || journal.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    journal = QSqlQuery();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((leaves.at(leaves.size() / 2) - 1) * pageSize)) {
        return false;
    }
    return file.write(QByteArray(pageSize, '\x5a')) == pageSize;
}
