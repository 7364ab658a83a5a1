/*
 * Checks which criterion a panel state yields for a refresh and which for a party dispatch. Each
 * data row sets the expanded panel and the numbered radios that are checked, and rules() compares
 * refreshCriterion and partyDispatchCriterion with the expected values. The rows require that only
 * radios in the expanded panel count, and that one radio can be refreshed but not dispatched, or
 * the other way round. For panel 5, every checked radio yields None.
 */
#include "ActiveCriterion.h"

#include <QTest>

using namespace venor;
// Registers Criterion so QTest can carry it in data columns and compare it in QTEST.
Q_DECLARE_METATYPE(venor::Criterion)

class TestActiveCriterion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
};

void TestActiveCriterion::rules_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<Criterion>("refresh");
    QTest::addColumn<Criterion>("dispatch");
    QTest::newRow("nothing expanded") << 0 << QList<int>{1, 4} << Criterion::None << Criterion::None;
    QTest::newRow("birthday") << 1 << QList<int>{1} << Criterion::Birthday << Criterion::Birthday;
    QTest::newRow("birthday wins in its panel")
        << 1 << QList<int>{1, 2, 6} << Criterion::Birthday << Criterion::Birthday;
    QTest::newRow("other group is refreshed, not dispatched")
        << 1 << QList<int>{3} << Criterion::OtherGroup << Criterion::None;
    QTest::newRow("single number is never refreshed")
        << 1 << QList<int>{6} << Criterion::None << Criterion::SingleNumber;
    QTest::newRow("checked radio of a collapsed panel") << 2 << QList<int>{1} << Criterion::None << Criterion::None;
    QTest::newRow("policy expiry") << 2 << QList<int>{4, 1} << Criterion::PolicyExpiry << Criterion::PolicyExpiry;
    QTest::newRow("policy issue") << 2 << QList<int>{5} << Criterion::PolicyIssue << Criterion::PolicyIssue;
    QTest::newRow("instalments") << 3 << QList<int>{9} << Criterion::Instalments << Criterion::None;
    QTest::newRow("advanced") << 4 << QList<int>{7} << Criterion::Advanced << Criterion::None;
    QTest::newRow("number range is never refreshed") << 4 << QList<int>{8} << Criterion::None << Criterion::None;
    QTest::newRow("today's panel holds no criterion")
        << 5 << QList<int>{1, 4, 7, 9} << Criterion::None << Criterion::None;
}

void TestActiveCriterion::rules()
{
    QFETCH(int, panel);
    QFETCH(QList<int>, checked);
    PanelState s;
    s.expandedPanel = panel;
    // Radios that are not listed keep whatever value PanelState gives them.
    for (int n : checked) {
        s.radio[n] = true;
    }
    // Both functions read the same state s, so each row checks the two choices against one
    // configuration.
    QTEST(refreshCriterion(s), "refresh");
    QTEST(partyDispatchCriterion(s), "dispatch");
}

QTEST_GUILESS_MAIN(TestActiveCriterion)
#include "TestActiveCriterion.moc"
