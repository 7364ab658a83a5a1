/*
 * Checks that selectionStatement, windowDays and listKindOf map a SelectionValues to its recipient
 * query and the list it fills. Each criterion's statement must equal, in SQL text and binds, the
 * query built directly by the occasion, policy, instalment or advanced builders from the same
 * inputs. Window lengths come from a unit index and a count, with day, week and month as 1, 7 and
 * 30 days. A criterion without a statement gives an empty optional.
 */
#include "AdvancedQuery.h"
#include "Error.h"
#include "InstalmentQuery.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"
#include "SelectionStatement.h"

#include <QTest>

using namespace venor;

// Needed so SelectionValues can be a QTest data column.
Q_DECLARE_METATYPE(venor::SelectionValues)

// The one mapping from a selection's values to its statement, which the main window and the
// command line's list both use.
class TestSelectionStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowDaysOfEachUnit_data();
    void windowDaysOfEachUnit();
    void windowsTooWideAreRefused();
    void statementOfEachCriterion_data();
    void statementOfEachCriterion();
    void noStatementWithoutACriterionOrForTheRange();
};

namespace
{
    // Dialect, date and message are fixed, so the expected and the tested queries are built from
    // identical inputs.
    const SqlDialect kServer(SqlDialect::Kind::SqlServer);
    const JalaliToday kToday = JalaliToday::fromText(QStringLiteral("1402/05/10"));
    const MessageSpec kMessage{MessageStructure::Parametric, QStringLiteral("سلام %NAME%")};

    // Builds values with only the criterion, unit and count set; each case sets any other fields
    // itself.
    SelectionValues values(Criterion criterion, int unitIndex = 0, int count = 0)
    {
        SelectionValues v;
        v.criterion = criterion;
        v.unitIndex = unitIndex;
        v.count = count;
        return v;
    }
} // namespace

// Days are count times the unit's length: 2 weeks are 14 and 3 months are 90.
void TestSelectionStatement::windowDaysOfEachUnit_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<int>("unitIndex");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("days");
    QTest::newRow("birthday, 3 days") << int(Criterion::Birthday) << 0 << 3 << 3;
    QTest::newRow("expiry, 2 weeks") << int(Criterion::PolicyExpiry) << 1 << 2 << 14;
    QTest::newRow("issue, 3 months") << int(Criterion::PolicyIssue) << 2 << 3 << 90;
    // The instalment units start with "---": their day, week and month are one place later.
    QTest::newRow("instalments, ---") << int(Criterion::Instalments) << 0 << 5 << 0;
    QTest::newRow("instalments, 5 days") << int(Criterion::Instalments) << 1 << 5 << 5;
    QTest::newRow("instalments, 2 weeks") << int(Criterion::Instalments) << 2 << 2 << 14;
    QTest::newRow("instalments, a month") << int(Criterion::Instalments) << 3 << 1 << 30;
    // For criteria without a window the unit and count give 0 days.
    QTest::newRow("party group has no window") << int(Criterion::PartyGroup) << 2 << 9 << 0;
    QTest::newRow("advanced has no window") << int(Criterion::Advanced) << 2 << 9 << 0;
}

void TestSelectionStatement::windowDaysOfEachUnit()
{
    QFETCH(int, criterion);
    QFETCH(int, unitIndex);
    QFETCH(int, count);
    QFETCH(int, days);
    QCOMPARE(windowDays(values(Criterion(criterion), unitIndex, count)), days);
}

void TestSelectionStatement::windowsTooWideAreRefused()
{
    // A Birthday window of 1217 months is refused, and so is a negative count for policy expiry.
    QVERIFY_THROWS_EXCEPTION(Error, windowDays(values(Criterion::Birthday, 2, 1217)));
    QVERIFY_THROWS_EXCEPTION(Error,
                             selectionStatement(kServer, kMessage, kToday, values(Criterion::PolicyExpiry, 0, -1)));
    // Counts of criteria without a window are never read.
    QVERIFY(selectionStatement(kServer, kMessage, kToday, values(Criterion::PartyGroup, 2, 1217)));
}

void TestSelectionStatement::statementOfEachCriterion_data()
{
    QTest::addColumn<SelectionValues>("values");
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("binds");
    // Each row records the expected SQL and binds taken from the builder that the criterion should
    // map to.
    auto row = [](const char* name, const SelectionValues& v, ListKind list, const RecipientQuery& q) {
        QTest::newRow(name) << v << int(list) << q.sql() << q.binds();
    };

    // Unit 1 with count 2 gives 14 days. Direction 1 and mode 0 must map to Past and Exactly.
    SelectionValues v = values(Criterion::Birthday, 1, 2);
    v.direction = 1;
    v.mode = 0;
    row("birthday, 2 weeks past",
        v,
        ListKind::THesab,
        occasion::birthday(kServer, kMessage, kToday, occasion::Direction::Past, occasion::Mode::Exactly, 14));

    v = values(Criterion::PartyGroup);
    v.insured = true;
    v.both = true;
    row("party group", v, ListKind::THesab, occasion::partyGroup(kServer, kMessage, true, false, true));

    v = values(Criterion::OtherGroup);
    v.otherGroup = QStringLiteral("همکاران");
    row("other group", v, ListKind::THesab_Other, occasion::otherGroup(kServer, kMessage, QStringLiteral("همکاران")));

    row("single number", values(Criterion::SingleNumber), ListKind::THesab, occasion::singleNumber(kServer, kMessage));

    // One month gives 30 days, and mode 1 maps to LessThan.
    v = values(Criterion::PolicyExpiry, 2, 1);
    v.mode = 1;
    v.lineCode = QStringLiteral("12");
    v.withoutLife = true;
    row("policy expiry",
        v,
        ListKind::THesab,
        policy::expiry(kServer, kMessage, kToday, policy::Mode::LessThan, 30, QStringLiteral("12"), true));

    row("policy issue",
        values(Criterion::PolicyIssue, 0, 4),
        ListKind::THesab,
        policy::issue(kServer, kMessage, kToday, 4));

    // Unit 2 is weeks for instalments, so count 3 gives 21 as zarib, while unitIndex passes
    // through unchanged as 2.
    v = values(Criterion::Instalments, 2, 3);
    v.mode = 1;
    v.instalmentKind = 2;
    v.instalmentState = 1;
    v.startDate = QStringLiteral("1402/01/01");
    instalment::Criterion c;
    c.mode = instalment::Mode::LessThan;
    c.unitIndex = 2;
    c.zarib = 21;
    c.kind = 2;
    c.state = 1;
    c.startDate = QStringLiteral("1402/01/01");
    row("instalments", v, ListKind::Aqsat, instalment::query(kServer, kMessage, c));

    v = values(Criterion::Advanced);
    v.mainGroup = 2;
    v.subGroup = QStringLiteral("الف");
    v.gender = QStringLiteral("زن");
    v.region = QStringLiteral("شمال");
    v.lineCode = QStringLiteral("7");
    advanced::Criterion a;
    a.mainGroup = 2;
    a.subGroup = v.subGroup;
    a.gender = v.gender;
    a.region = v.region;
    a.lineCode = v.lineCode;
    row("advanced", v, ListKind::THesab_Adv, advanced::query(kServer, kMessage, a));
}

void TestSelectionStatement::statementOfEachCriterion()
{
    QFETCH(SelectionValues, values);
    QFETCH(int, list);
    QFETCH(QString, sql);
    QFETCH(QVariantMap, binds);
    const std::optional<SelectionStatement> statement = selectionStatement(kServer, kMessage, kToday, values);
    QVERIFY(statement);
    QCOMPARE(int(statement->list), list);
    // listKindOf must agree with the list that the statement carries.
    QCOMPARE(int(listKindOf(values.criterion)), list);
    QCOMPARE(statement->query.sql(), sql);
    QCOMPARE(statement->query.binds(), binds);
}

void TestSelectionStatement::noStatementWithoutACriterionOrForTheRange()
{
    // None and NumberRange give no statement, yet NumberRange still has THesab_Other as its list
    // kind.
    QVERIFY(!selectionStatement(kServer, kMessage, kToday, values(Criterion::None)));
    QVERIFY(!selectionStatement(kServer, kMessage, kToday, values(Criterion::NumberRange)));
    QCOMPARE(listKindOf(Criterion::NumberRange), ListKind::THesab_Other);
}

QTEST_GUILESS_MAIN(TestSelectionStatement)
#include "TestSelectionStatement.moc"
