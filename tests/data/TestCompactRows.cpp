#include "CompactRows.h"
#include "TempDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <random>

using namespace venor;

// The grid's store of fetched rows: every value comes back as the statement gave it, in any
// order, whether its page is in memory or was sent to the temporary file.
class TestCompactRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsReadBackWhereverTheyAre_data();
    void rowsReadBackWhereverTheyAre();
};

namespace
{

    constexpr int kRows = 12000;

    QString text(int i)
    {
        // About 500 bytes a row: 12,000 rows fill some six pages. Row 5000 is longer than a page.
        return QStringLiteral("ردیف %1 ").arg(i) + QString(i == 5000 ? 600000 : 240, QChar(u'ا' + i % 20));
    }

} // namespace

void TestCompactRows::rowsReadBackWhereverTheyAre_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("pages beyond two go to the temporary file") << true;
    QTest::newRow("no temporary file: the pages stay in memory") << false;
}

void TestCompactRows::rowsReadBackWhereverTheyAre()
{
    QFETCH(bool, fileWritable);
    TempDatabase t;
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // A plain file as the temporary folder: nothing can be created in it, not even by root.
    const QString notAFolder = tmp.filePath(QStringLiteral("plain-file"));
    QFile plain(notAFolder);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    qputenv("TMPDIR", (fileWritable ? tmp.path() : notAFolder).toUtf8());

    CompactRows rows(2);
    t.db().exec(QStringLiteral("CREATE TABLE R (i INTEGER, half REAL, t TEXT, maybe TEXT, b BLOB)"));
    t.db().transaction([&] {
        for (int i = 0; i < kRows; ++i) {
            t.db().exec(QStringLiteral("INSERT INTO R VALUES (:i, :h, :t, :m, x'00ff')"),
                        {{":i", i},
                         {":h", i * 0.5},
                         {":t", text(i)},
                         {":m", i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("x"))}});
        }
    });
    QSqlQuery all = t.db().exec(QStringLiteral("SELECT i, half, t, maybe, b FROM R ORDER BY i"));
    while (all.next()) {
        rows.append(all, 5, {-1, -1, -1, -1, -1});
    }
    qputenv("TMPDIR", oldTmp);
    QCOMPARE(rows.size(), kRows);
    if (fileWritable) {
        QVERIFY(rows.spilledBytes() > 0);
        QVERIFY(rows.bytes() < 5 * 1024 * 1024); // two pages and the row being filled, and the index
    } else {
        QCOMPARE(rows.spilledBytes(), 0);
        QVERIFY(rows.bytes() > 6 * 1024 * 1024);
    }

    // Scattered reads bring pages back from the file and send others to it.
    std::mt19937 random(7);
    QList<int> order;
    for (int i = 0; i < 3000; ++i) {
        order << int(random() % kRows);
    }
    order << 0 << kRows - 1 << 5000 << 0;
    for (int i : order) {
        QCOMPARE(rows.value(i, 0), QVariant(qlonglong(i)));
        QCOMPARE(rows.value(i, 1).toDouble(), i * 0.5);
        QCOMPARE(rows.value(i, 2).toString(), text(i));
        QCOMPARE(rows.value(i, 3).isNull(), i % 7 == 0);
        QCOMPARE(rows.value(i, 4).toByteArray(), QByteArray("\x00\xff", 2));
    }
    if (fileWritable) {
        QVERIFY(rows.bytes() < 5 * 1024 * 1024);
    }
    QCOMPARE(rows.value(kRows, 0), QVariant());
    QCOMPARE(rows.value(0, 5), QVariant());
}

QTEST_GUILESS_MAIN(TestCompactRows)
#include "TestCompactRows.moc"
