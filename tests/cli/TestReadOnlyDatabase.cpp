#include "ChildRun.h"
#include "Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;

// A reporting workstation reads the agency's SQLite file from a read-only share: the program
// creates no table and writes no default, the lists and their counts work, and a write fails
// with a message that says the database is read-only. The file and its folder lose their write
// permission; the program runs as a child, as an unprivileged user when the test runs as root.
class TestReadOnlyDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWorkAndWritesAreRefused();
};

namespace
{

    QByteArray digestOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

} // namespace

void TestReadOnlyDatabase::readsWorkAndWritesAreRefused()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("agency.sqlite"));
    const QString child = dir.filePath(QStringLiteral("child"));
    const ChildRun init = runChild(VENOR_CLI, {"db", "init", db, "--demo", "--parties", "60"}, child);
    QVERIFY2(init.code == 0, qPrintable(init.err));
    const QStringList stats{"list", "group", "--db", db, "--insured", "--stats"};
    const ChildRun writable = runChild(VENOR_CLI, stats, child);
    QVERIFY2(writable.code == 0, qPrintable(writable.err));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("h,h,h\nعلی,09121234567,\n");
    }

    // The share: nothing in the folder may be written, not even SQLite's side files.
    QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(csv, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::ExeOther));
    const QByteArray before = digestOf(db);
    const QString outside =
        QDir::temp().filePath(QStringLiteral("venor-readonly-%1").arg(QCoreApplication::applicationPid()));

    const ChildRun readOnly = runChild(VENOR_CLI, stats, outside, true);
    QVERIFY2(readOnly.code == 0, qPrintable(readOnly.err));
    QCOMPARE(readOnly.out, writable.out);

    // The settings row of this file has no account: the defaults hold for the run, unwritten.
    const ChildRun reminders =
        runChild(VENOR_CLI, {"reminders", "run", "--db", db, "--dry-run", "--today", "1403/01/01"}, outside, true);
    QVERIFY2(reminders.code == 0, qPrintable(reminders.err));

    const ChildRun import = runChild(VENOR_CLI, {"group", "import", csv, "--new", "X", "--db", db}, outside, true);
    QVERIFY(import.code != 0);
    QVERIFY2(import.err.contains(Database::kReadOnlyMessage), qPrintable(import.err));

    QCOMPARE(digestOf(db), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"agency.sqlite", "list.csv"}));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QTEST_GUILESS_MAIN(TestReadOnlyDatabase)
#include "TestReadOnlyDatabase.moc"
