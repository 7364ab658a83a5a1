// The SQLite indexes that make a list cheaper must never change what it lists: each statement runs
// over an index and again over a bare scan of the same rows, awkward values included, and the two
// answers must hold the same rows.
#include "AdvancedQuery.h"
#include "RecipientFixture.h"

using namespace venor;

class TestIndexedForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesOverTheIndexListTheSameRows_data();
    void linesOverTheIndexListTheSameRows();
};

namespace
{

    // Every column of every row, in a stable order.
    QStringList everyRow(RecipientFixture& f, const RecipientQuery& q)
    {
        QSqlQuery query = f.db().exec(q.sql(), q.binds());
        QStringList rows;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant v = query.value(i);
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            rows << values.join(u'|');
        }
        rows.sort();
        return rows;
    }

    QString plan(RecipientFixture& f, const RecipientQuery& q)
    {
        QSqlQuery query = f.db().exec(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql(), q.binds());
        QStringList steps;
        while (query.next()) {
            steps << query.value(3).toString();
        }
        return steps.join(u'\n');
    }

} // namespace

void TestIndexedForms::linesOverTheIndexListTheSameRows_data()
{
    QTest::addColumn<int>("mainGroup");
    QTest::addColumn<QString>("line");
    QTest::newRow("line 1, every group") << 0 << "1";
    QTest::newRow("line 1, holders") << 2 << "1";
    QTest::newRow("line 10 (a longer code that starts alike)") << 0 << "10";
    QTest::newRow("line with a leading zero") << 0 << "01";
    QTest::newRow("line with a trailing blank") << 0 << "1 ";
    QTest::newRow("line with a leading blank") << 0 << " 1";
    QTest::newRow("line no policy has") << 0 << "99";
    QTest::newRow("Persian digit") << 0 << "۱";
}

void TestIndexedForms::linesOverTheIndexListTheSameRows()
{
    QFETCH(int, mainGroup);
    QFETCH(QString, line);
    RecipientFixture f;
    for (int cth = 1; cth <= 12; ++cth) {
        f.party(2,
                cth,
                QStringLiteral("holder %1").arg(cth),
                QStringLiteral("0912000%1").arg(cth, 4, 10, QLatin1Char('0')),
                QStringLiteral("tt%1").arg(cth),
                cth % 2 ? QStringLiteral("زن") : QStringLiteral("مرد"));
    }
    f.party(3, 1, "marketer", "09130000001", QVariant());
    f.party(3, 2, "marketer short", "0913", QVariant());
    f.party(1, 5, "insurer", "02100000005", QVariant());
    f.party(1, 6, "insurer no number", QVariant(), QVariant());
    f.blackList("09120000003");
    // Line codes as the office software leaves them: plain, padded, zero-led, numbers stored as
    // numbers, empty, missing; holders, marketers and insurers missing or pointing nowhere.
    const QVariantList codes{"1", "1", " 1", "1 ", "01", 1, 10, "10", "", QVariant(), "۱", "x1", 1.0};
    for (int i = 0; i < codes.size(); ++i) {
        const QVariant holder = i % 5 == 4 ? QVariant() : QVariant(i % 13 + 1);
        f.t.db().exec(
            QStringLiteral("INSERT INTO SUDUR (CTH, Pursant_Codu, INS_COM_CD, CB, SH_B, NB, TA_SUDUR, QURTULUSH) "
                           "VALUES (:h, :p, :i, :cb, 'S', 'N', '1403/01/01', '1404/01/01')"),
            {{":h", holder},
             {":p", i % 3 ? QVariant(i % 3) : QVariant()},
             {":i", i % 4 == 0 ? 5 : 6},
             {":cb", codes.at(i)}});
    }
    const MessageSpec message{MessageStructure::Parametric, QStringLiteral("{NTH2} {TT}")};
    const RecipientQuery q = advanced::query(f.dialect(), message, advanced::Criterion{mainGroup, {}, {}, {}, line});

    QVERIFY2(plan(f, q).contains(QLatin1String("IX_SUDUR_CB")), qPrintable(plan(f, q)));
    const QStringList indexed = everyRow(f, q);
    f.db().exec(QStringLiteral("DROP INDEX IX_SUDUR_CB"));
    QVERIFY(!plan(f, q).contains(QLatin1String("IX_SUDUR_CB")));
    QCOMPARE(indexed, everyRow(f, q));
    if (line == QLatin1String("1")) {
        QVERIFY(!indexed.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestIndexedForms)
#include "TestIndexedForms.moc"
