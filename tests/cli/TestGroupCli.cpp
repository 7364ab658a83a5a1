/*
 * Runs the "group import" command in process through runCli against a temporary database, which
 * each case first seeds with two rows: one in group "Domain" and one in " OLD ". Each data row
 * gives the csv content, the group flags and what to expect: exit code, standard output, a
 * fragment of standard error and the rows stored. The test writes the csv into a temporary folder
 * (unless the content is "-"), runs the command with --db and counts the rows afterwards. A second
 * case finds the database through a config folder instead, and expects exit code 1 when the file
 * it names cannot be opened.
 */
#include "CliCommands.h"
#include "CliRun.h"
#include "TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;

// venor-sms-cli group import: rows stored and printed, or the reason, an exit code and nothing stored.
class TestGroupCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importsAndReportsFailures_data();
    void importsAndReportsFailures();
    void configFolderNamesTheDatabase();
};

void TestGroupCli::importsAndReportsFailures_data()
{
    QTest::addColumn<QString>("file"); // the csv file's content; "-" for a missing file
    QTest::addColumn<QStringList>("group"); // --new NAME or --into NAME
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errHas");
    QTest::addColumn<QString>("storedGroup");
    QTest::addColumn<int>("stored");
    // A header line and two data rows. The first mobile has no leading zero and the second row's
    // third field is empty, yet the expected output "2" counts both.
    const QString good = QStringLiteral("h,h,h\nعلی,9121234567,1360/01/01\nمریم,09120000002,\n");
    // "--new ABC" is expected to be stored as " ABC ", with one blank on each side, the same form
    // as the seeded " OLD ".
    QTest::newRow("new") << good << QStringList{"--new", "ABC"} << 0 << "2\n" << QString() << " ABC " << 2;
    // --into stores the rows in the group named, under its stored name (they went to "  OLD  ", a
    // group of their own, before).
    QTest::newRow("into by its plain name") << good << QStringList{"--into", "OLD"} << 0 << "2\n"
                                            << QString() << " OLD " << 2;
    // Both the plain name and the padded name reach the seeded " OLD " group, so with its one
    // seeded row it ends with 3 rows.
    QTest::newRow("into its stored name") << good << QStringList{"--into", " OLD "} << 0 << "2\n"
                                          << QString() << " OLD " << 2;
    // --new with a name a group has (without its blanks) appended to it: refused, nothing stored.
    QTest::newRow("new with an existing name") << good << QStringList{"--new", "OLD"} << 2 << ""
                                               << "OLD"
                                               << "" << 0;
    // " OLD  " with two trailing blanks still matches " OLD " once blanks are ignored, so it is
    // refused just like "OLD".
    QTest::newRow("new with the stored name") << good << QStringList{"--new", " OLD  "} << 2 << ""
                                              << "OLD"
                                              << "" << 0;
    // "Domain" holds a seeded row, yet --new refuses the name, and "into Domain" below reports no
    // group for it.
    QTest::newRow("new named Domain") << good << QStringList{"--new", "Domain"} << 2 << ""
                                      << "Domain"
                                      << "" << 0;
    QTest::newRow("into a missing group") << good << QStringList{"--into", "NONE"} << 2 << ""
                                          << "no group"
                                          << "" << 0;
    QTest::newRow("into Domain") << good << QStringList{"--into", "Domain"} << 2 << ""
                                 << "no group"
                                 << "" << 0;
    // An empty errHas is contained in any standard error, so only the exit code and the unchanged
    // row count are checked here.
    QTest::newRow("empty name") << good << QStringList{"--new", ""} << 2 << ""
                                << ""
                                << "" << 0;
    QTest::newRow("both") << good << QStringList{"--new", "A", "--into", "OLD"} << 2 << ""
                          << "--new NAME or --into"
                          << "" << 0;
    // "-" means no file is written, so the path given to the command does not exist.
    QTest::newRow("missing file") << QStringLiteral("-") << QStringList{"--new", "A"} << 2 << ""
                                  << "not found"
                                  << "" << 0;
    // The quote opened on the third line never closes, and the error is expected to name that
    // line.
    QTest::newRow("broken file") << QStringLiteral("h,h,h\na,1,\n\"b,2\n") << QStringList{"--new", "A"} << 2 << ""
                                 << "line 3"
                                 << "" << 0;
}

void TestGroupCli::importsAndReportsFailures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, group);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, errHas);
    QFETCH(QString, storedGroup);
    QFETCH(int, stored);
    TempDatabase t;
    // Two seeded rows, which is why every count below adds 2.
    t.db().exec(QStringLiteral(
        "INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES ('r', '1', 'Domain'), ('o', '2', ' OLD ')"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    if (file != QLatin1String("-")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.toUtf8());
    }
    // The csv path follows "group import", then the group flags, then --db.
    const CliResult r = runCli(QStringList{"group", "import", path} + group + QStringList{"--db", t.path()});
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    // On failure the whole standard error is printed.
    QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
    // Every refused case expects exactly the 2 seeded rows, so a refusal must leave no partial
    // import behind.
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms")).toInt(), 2 + stored);
    if (stored) {
        // Into " OLD " the seeded row counts too: "into OLD" expects 2 + 1 = 3 rows under that
        // name.
        QCOMPARE(
            t.scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = :g"), {{":g", storedGroup}})
                .toInt(),
            stored + (storedGroup == QLatin1String(" OLD ") ? 1 : 0));
    }
}

void TestGroupCli::configFolderNamesTheDatabase()
{
    TempDatabase t;
    QTemporaryDir dir;
    QFile server(dir.filePath(QStringLiteral("ServerName.txt")));
    QVERIFY(server.open(QIODevice::WriteOnly));
    // ServerName.txt holds the database path relative to the config folder on its first line and
    // "sqlite" on the second.
    server.write((QDir(dir.path()).relativeFilePath(t.path()) + QStringLiteral("\nsqlite\n")).toUtf8());
    server.close();
    QFile csv(dir.filePath(QStringLiteral("l.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("h,h,h\na,09120000001,\n");
    csv.close();
    // No --db here: the database comes only from --config.
    const CliResult r = runCli({"group", "import", csv.fileName(), "--new", "X", "--config", dir.path()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("1\n"));
    // A database that cannot be opened is the database's failure.
    QFile::remove(server.fileName());
    QVERIFY(server.open(QIODevice::WriteOnly));
    server.write("missing/folder/x.sqlite\nsqlite\n");
    server.close();
    // A database that cannot be opened gives 1, not the 2 that the first test expects for bad
    // input.
    QCOMPARE(runCli({"group", "import", csv.fileName(), "--new", "X", "--config", dir.path()}).code, 1);
}

QTEST_GUILESS_MAIN(TestGroupCli)
#include "TestGroupCli.moc"
