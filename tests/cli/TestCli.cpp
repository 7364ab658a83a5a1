#include "CliCommands.h"
#include "Clock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;

namespace {
struct Result
{
    int code;
    QString out;
    QString err;
};

Result runCli(const QStringList& args)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = cli::run(args, o, e);
    o.flush();
    e.flush();
    return {code, out, err};
}
} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::setFixedToday({}); }
    void jalali_data();
    void jalali();
    void jalaliTodayFollowsTheClock();
    void dbInitCreatesTheSchemaAndTheAgency();
    void dbInitRefusesAnExistingFile();
};

void TestCli::jalali_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::newRow("a Gregorian date") << QStringList{"jalali", "2023-12-25"} << 0 << "1402/10/04\n";
    QTest::newRow("1 January 2025") << QStringList{"jalali", "2025-01-01"} << 0 << "1403/10/12\n";
    QTest::newRow("not a date") << QStringList{"jalali", "2023-13-01"} << 2 << "";
    QTest::newRow("normalize") << QStringList{"jalali", "--normalize", "1402/1/5"} << 0 << "1402/01/05\n";
    QTest::newRow("normalize two-digit year") << QStringList{"jalali", "--normalize", "2/1/1"} << 0 << "1302/01/01\n";
    QTest::newRow("normalize invalid gives an empty line") << QStringList{"jalali", "--normalize", "1402/13/01"} << 0 << "\n";
    QTest::newRow("normalize letters gives an empty line") << QStringList{"jalali", "--normalize", "1402/1a/05"} << 0 << "\n";
    QTest::newRow("check valid") << QStringList{"jalali", "--check", "1402/10/05"} << 0 << "0\n";
    QTest::newRow("check third slash") << QStringList{"jalali", "--check", "1402/10/05/1"} << 0 << "1\n";
    QTest::newRow("check trailing slash") << QStringList{"jalali", "--check", "1402/10/"} << 0 << "4\n";
    QTest::newRow("check letters is an error") << QStringList{"jalali", "--check", "1402/1a/05"} << 1 << "";
    QTest::newRow("two modes at once") << QStringList{"jalali", "--check", "1", "--normalize", "2"} << 2 << "";
    QTest::newRow("unknown option") << QStringList{"jalali", "--frobnicate"} << 2 << "";
    QTest::newRow("missing value") << QStringList{"jalali", "--check"} << 2 << "";
    QTest::newRow("unknown command") << QStringList{"send-everything"} << 2 << "";
    QTest::newRow("no command") << QStringList{} << 2 << "";
}

void TestCli::jalali()
{
    QFETCH(QStringList, args);
    const Result r = runCli(args);
    QTEST(r.code, "code");
    QTEST(r.out, "out");
    if (r.code != 0) {
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(r.err.count(u'\n'), 1); // one line
    }
}

void TestCli::jalaliTodayFollowsTheClock()
{
    Clock::setFixedToday(QDate(2024, 3, 20));
    QCOMPARE(runCli({QStringLiteral("jalali")}).out, QStringLiteral("1403/01/01\n"));
}

void TestCli::dbInitCreatesTheSchemaAndTheAgency()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    const QString demo = dir.filePath(QStringLiteral("demo.sqlite"));
    QCOMPARE(runCli({"db", "init", empty}).code, 0);
    const Result r = runCli({"db", "init", demo, "--demo", "--parties", "300", "--seed", "7"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(empty);
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("SELECT count(*) FROM P_TTHESAB"), db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        db.close();
        db.setDatabaseName(demo);
        QVERIFY(db.open());
        QSqlQuery d(QStringLiteral("SELECT count(*) FROM P_TTHESAB"), db);
        QVERIFY(d.next());
        QVERIFY(d.value(0).toInt() >= 300);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void TestCli::dbInitRefusesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sqlite"));
    QCOMPARE(runCli({"db", "init", path}).code, 0);
    const Result again = runCli({"db", "init", path, "--demo"});
    QCOMPARE(again.code, 2);
    QVERIFY(again.err.contains(QStringLiteral("exists")));
    QCOMPARE(runCli({"db", "init", dir.filePath("b.sqlite"), "--parties", "5"}).code, 2);
    QCOMPARE(runCli({"db", "init", dir.filePath("c.sqlite"), "--demo", "--parties", "many"}).code, 2);
}

QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
