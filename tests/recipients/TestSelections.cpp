/*
 * Tests the SQL recipient lists built by the occasion, policy, instalment and advanced selection
 * functions: birthdays, party and other groups, policy expiry and issue windows, instalments, and
 * message text with placeholders. Each test builds a fresh RecipientFixture database, inserts
 * parties, policies and instalments, builds a RecipientQuery with the fixture's dialect and a
 * MessageSpec, and compares the names, rows or whole joined rows the fixture returns. Data-driven
 * tests pair a _data slot that declares columns and rows with a slot that QFETCHes them. Dates are
 * Jalali "yyyy/mm/dd" text. Windows are counted in calendar days, so month lengths, Esfand 29 or
 * 30 and Nowruz decide which rows appear.
 */
#include "AdvancedQuery.h"
#include "DateWindow.h"
#include "Error.h"
#include "InstalmentQuery.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"
#include "RecipientFixture.h"

#include <QSqlQuery>

using namespace venor;

// Qt Test case whose private slots are run in declaration order, each one once per row of its
// matching _data slot.
class TestSelections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls cleanup after every test function. Clearing Clock's fixed today stops a date
    // set by one test from reaching the next one.
    void cleanup()
    {
        Clock::setFixedToday({});
    }

    // Birthday and party-group lists. Rows named in these tests are compared sorted, as f.names
    // and f.table return them.
    void birthday_data();
    void birthday();
    void birthdayWindowsInCalendarDays_data();
    void birthdayWindowsInCalendarDays();
    void partyListsKeepNumbersOfTenCharactersOrMore();
    void blackListEntryBlocksWhateverItsState();
    void partyGroup_data();
    void partyGroup();
    void singleNumberListIsAlwaysEmpty();
    void otherGroups();

    // Policy expiry and issue windows, plus the date arithmetic behind them in window::baseDate
    // and window::widthInDays.
    void policyExpiry_data();
    void policyExpiry();
    void policyExpiryByLineAndWithoutLifeLines();
    void policyListsEveryPolicyOfAHolder();
    void policyListsReachOnlyTheHolder();
    void policyWindowsInCalendarDays_data();
    void policyWindowsInCalendarDays();
    void baseDate_data();
    void baseDate();
    void policyIssue();
    void windowsBeyondAHundredYearsAreRefused();

    void instalments_data();
    void instalments();
    void instalmentsAreOrderedByDueDate();

    void advanced_data();
    void advanced();

    void paramText_data();
    void paramText();
    void instalmentPlaceholders_data();
    void instalmentPlaceholders();
};

namespace
{
    // Builds a Fixed-structure message for tests that only count rows and never read the message
    // text.
    MessageSpec fixed(const QString& text)
    {
        return {MessageStructure::Fixed, text};
    }
    // Default-constructed spec, passed wherever a test checks only which parties are listed.
    const MessageSpec kNone{};
} // namespace

// ---------------------------------------------------------------- birthdays

void TestSelections::birthday_data()
{
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zarib");
    QTest::addColumn<bool>("listed");
    // These integers are cast to occasion::Direction and occasion::Mode in birthday(), so they
    // must equal those enums' values. ahead and exactly both being 0 is not a clash, because they
    // belong to different enums.
    const int ahead = 0, past = 1, exactly = 0, less = 1;
    // Birthday 05/12 against today 05/10 is 2 days ahead. So "exactly 2" lists it, "exactly 1"
    // does not, and "less than 7" does.
    QTest::newRow("2 days ahead, exactly 2") << "1402/05/10"
                                             << "1370/05/12" << ahead << exactly << 2 << true;
    QTest::newRow("2 days ahead, exactly 1") << "1402/05/10"
                                             << "1370/05/12" << ahead << exactly << 1 << false;
    QTest::newRow("2 days ahead, less than a week") << "1402/05/10"
                                                    << "1370/05/12" << ahead << less << 7 << true;
    // 05/08 is 2 days back. Asking in the ahead direction does not list it, even with a week's
    // window.
    QTest::newRow("2 days past, exactly 2") << "1402/05/10"
                                            << "1370/05/08" << past << exactly << 2 << true;
    QTest::newRow("2 days past is not ahead") << "1402/05/10"
                                              << "1370/05/08" << ahead << less << 7 << false;
    // Month 05 has 31 days, so from 05/30 the count runs 05/31 (1), 06/01 (2).
    QTest::newRow("across the 31st") << "1402/05/30"
                                     << "1360/06/01" << ahead << exactly << 2 << true;
    // Month 06 also has a 31st: 06/30 to 06/31 (1), 07/01 (2).
    QTest::newRow("month 06 has a 31st") << "1402/06/30"
                                         << "1360/07/01" << ahead << exactly << 2 << true;
    // Month 07 has 30 days, so 07/30 is followed at once by 08/01, one day away.
    QTest::newRow("month 07 has none") << "1402/07/30"
                                       << "1360/08/01" << ahead << exactly << 1 << true;
    // Calendar days: Esfand 1402 has 29 days, so 01/05 is 9 days after 12/25. (The old arithmetic
    // counted every month after the sixth as 30 days and gave 10.)
    QTest::newRow("wraps across the year end ahead") << "1402/12/25"
                                                     << "1365/01/05" << ahead << exactly << 9 << true;
    QTest::newRow("not 10 days across the year end") << "1402/12/25"
                                                     << "1365/01/05" << ahead << exactly << 10 << false;
    QTest::newRow("wrap, less than two weeks") << "1402/12/25"
                                               << "1365/01/05" << ahead << less << 14 << true;
    // Already past wraps across Nowruz too (it never did), and Esfand 30 has its day in 1401,
    // a year without it. Birthday lists are whole-row checked in birthdayWindowsInCalendarDays.
    QTest::newRow("past wraps across Nowruz") << "1402/01/03"
                                              << "1365/12/30" << past << less << 7 << true;
    // A count of 0 means today only, in either direction. The next row shows that tomorrow does
    // not count as 0.
    QTest::newRow("today with count 0 ahead") << "1402/05/10"
                                              << "1380/05/10" << ahead << exactly << 0 << true;
    QTest::newRow("today with count 0 past") << "1402/05/10"
                                             << "1380/05/10" << past << exactly << 0 << true;
    QTest::newRow("tomorrow is not count 0") << "1402/05/10"
                                             << "1380/05/11" << ahead << exactly << 0 << false;
    // The birth date "1370/5/12" has nine characters. It is never listed, even though 05/12 is
    // within the window.
    QTest::newRow("birth date of 9 characters") << "1402/05/10"
                                                << "1370/5/12" << ahead << less << 7 << false;
    // An empty birth date stays out even with a window of more than a year.
    QTest::newRow("empty birth date") << "1402/05/10"
                                      << "" << ahead << less << 400 << false;
}

// Two parties are inserted and the second has a null birth date. In every row the list is either
// the first party alone or empty, so a null date is never listed.
void TestSelections::birthday()
{
    QFETCH(QString, today);
    QFETCH(QString, birth);
    QFETCH(int, direction);
    QFETCH(int, mode);
    QFETCH(int, zarib);
    QFETCH(bool, listed);
    RecipientFixture f;
    // The party arguments are main group, code, name, mobile and birth date. Group 2 is the
    // insured holders.
    f.party(2, 1, QStringLiteral("علی"), QStringLiteral("09120000001"), birth);
    f.party(2, 2, QStringLiteral("بی تاریخ"), QStringLiteral("09120000002"), QVariant());
    const RecipientQuery q = occasion::birthday(f.dialect(),
                                                kNone,
                                                JalaliToday::fromText(today),
                                                static_cast<occasion::Direction>(direction),
                                                static_cast<occasion::Mode>(mode),
                                                zarib);
    QCOMPARE(f.names(q), listed ? QStringList{QStringLiteral("علی")} : QStringList{});
}

// Parties born around the year's end, Nowruz, the 31st and the start of the seventh month, a
// birth date in short form, and a marketer sharing a holder's code (the list is over every party).
static void birthdayAgency(RecipientFixture& f)
{
    f.party(2, 1, "b 12/28", "09120000001", "1360/12/28");
    f.party(2, 2, "b 12/29", "09120000002", "1361/12/29");
    f.party(2, 3, "b 12/30", "09120000003", "1363/12/30");
    f.party(2, 4, "b 01/01", "09120000004", "1370/01/01");
    f.party(2, 5, "b 01/03", "09120000005", "1371/01/03");
    f.party(3, 5, "marketer 5", "09120000050", "1380/01/03");
    f.party(2, 6, "b 01/31", "09120000006", "1372/01/31");
    f.party(2, 7, "b 02/01", "09120000007", "1373/02/01");
    f.party(2, 8, "b 06/31", "09120000008", "1374/06/31");
    f.party(2, 9, "b 07/01", "09120000009", "1375/07/01");
    f.party(2, 10, "b short", "09120000010", "1370/1/2"); // not ten characters: never in a birthday list
}

void TestSelections::birthdayWindowsInCalendarDays_data()
{
    QTest::addColumn<QString>("today");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zarib");
    QTest::addColumn<QStringList>("expected");
    const int ahead = 0, past = 1, exactly = 0, less = 1;
    // 1402 has no Esfand 30: its Esfand 29 is the day of those born on Esfand 30.
    QTest::newRow("a week across Nowruz")
        << "1402/12/28" << ahead << less << 7
        << QStringList{"b 01/01", "b 01/03", "b 12/28", "b 12/29", "b 12/30", "marketer 5"};
    QTest::newRow("tomorrow is Esfand 29, the last day")
        << "1402/12/28" << ahead << exactly << 1 << QStringList{"b 12/29", "b 12/30"};
    // 1403 does have Esfand 30, so 12/28 + 2 is exactly 12/30. Only that party matches, not the
    // one born on 12/29.
    QTest::newRow("a year with Esfand 30") << "1403/12/28" << ahead << exactly << 2 << QStringList{"b 12/30"};
    // In 1403, 12/29 (1), 12/30 (2), 01/01 (3).
    QTest::newRow("Nowruz after Esfand 30") << "1403/12/28" << ahead << exactly << 3 << QStringList{"b 01/01"};
    // From 1402/12/25: 12/29 is 4 days away, 01/01 is 5 and 01/03 is 7. The marketer shares 01/03
    // and so appears too.
    QTest::newRow("7 days across the year end")
        << "1402/12/25" << ahead << exactly << 7 << QStringList{"b 01/03", "marketer 5"};
    // Going back from 1402/01/03: 01/01 (2), 1401/12/29 (3, which also holds Esfand 30), 12/28
    // (4). All of these are within 7 days.
    QTest::newRow("a week back across Nowruz")
        << "1402/01/03" << past << less << 7
        << QStringList{"b 01/01", "b 01/03", "b 12/28", "b 12/29", "b 12/30", "marketer 5"};
    QTest::newRow("yesterday was the 31st") << "1402/02/01" << past << exactly << 1 << QStringList{"b 01/31"};
    QTest::newRow("yesterday was Shahrivar 31") << "1402/07/01" << past << exactly << 1 << QStringList{"b 06/31"};
    // A count of 0 in the past direction lists today's birthday, 07/01.
    QTest::newRow("today, exactly 0") << "1402/07/01" << past << exactly << 0 << QStringList{"b 07/01"};
    // A 400-day window covers every day of the year, so every ten-character birth date is listed.
    // b short still is not.
    QTest::newRow("a year and more: every birthday") << "1402/05/10" << ahead << less << 400
                                                     << QStringList{"b 01/01",
                                                                    "b 01/03",
                                                                    "b 01/31",
                                                                    "b 02/01",
                                                                    "b 06/31",
                                                                    "b 07/01",
                                                                    "b 12/28",
                                                                    "b 12/29",
                                                                    "b 12/30",
                                                                    "marketer 5"};
}

void TestSelections::birthdayWindowsInCalendarDays()
{
    QFETCH(QString, today);
    QFETCH(int, direction);
    QFETCH(int, mode);
    QFETCH(int, zarib);
    QFETCH(QStringList, expected);
    RecipientFixture f;
    birthdayAgency(f);
    // With this parametric text, each row's message is the party's name, a space and its birth
    // date. The loop below builds the same text.
    const MessageSpec param{MessageStructure::Parametric, "{NTH2} {TT}"};
    const RecipientQuery q = occasion::birthday(f.dialect(),
                                                param,
                                                JalaliToday::fromText(today),
                                                static_cast<occasion::Direction>(direction),
                                                static_cast<occasion::Mode>(mode),
                                                zarib);
    // Whole rows: each party once, with its own number, birth date and text.
    QStringList rows;
    for (const QString& name : expected) {
        // Reads each expected party's mobile and birth date back by name. Names are unique in
        // birthdayAgency, so next() finds exactly that party.
        QSqlQuery p = f.db().exec("SELECT MOB, TT FROM P_TTHESAB WHERE NTH = :n", {{":n", name}});
        QVERIFY(p.next());
        // A whole row is name|mobile|date|message, the form f.table returns. It checks that every
        // listed party carries its own number and date, not those of another party with the same
        // code.
        rows << QStringList{name, p.value(0).toString(), p.value(1).toString(), name + u' ' + p.value(1).toString()}
                    .join(u'|');
    }
    // The expected rows are sorted, so the comparison needs f.table to return its rows in this
    // sorted order.
    rows.sort();
    QCOMPARE(f.table(q), rows);
}

// The mobile numbers have 11, 10, 9 and 12 characters, plus one null. The three query kinds below
// all keep only numbers of ten characters or more.
void TestSelections::partyListsKeepNumbersOfTenCharactersOrMore()
{
    RecipientFixture f;
    f.party(2, 1, "m11", "09120000001", "1370/05/11");
    f.party(2, 2, "m10", "0912000002", "1370/05/11");
    f.party(2, 3, "m9", "091200003", "1370/05/11");
    f.party(2, 4, "m12", "091200000044", "1370/05/11");
    f.party(2, 5, "null", QVariant(), "1370/05/11");
    const JalaliToday today = JalaliToday::fromText("1402/05/10");
    const QStringList expected{"m10", "m11", "m12"};
    // In this call, birthday 05/11 is exactly 1 day ahead of 05/10, so only the mobile number
    // decides which parties are listed.
    QCOMPARE(
        f.names(occasion::birthday(f.dialect(), kNone, today, occasion::Direction::Ahead, occasion::Mode::Exactly, 1)),
        expected);
    QCOMPARE(f.names(occasion::partyGroup(f.dialect(), kNone, true, false, false)), expected);
    // mainGroup 0 with every filter empty puts no condition on group or attributes. Only the
    // number rule applies.
    QCOMPARE(f.names(advanced::query(f.dialect(), kNone, advanced::Criterion{0, {}, {}, {}, {}})), expected);
}

// The list keeps blacklisted parties and marks them with blockSts. Here the test checks which
// blacklist entries count as a match.
void TestSelections::blackListEntryBlocksWhateverItsState()
{
    RecipientFixture f;
    f.party(2, 1, "blocked", "09120000001", QVariant());
    // A marketer with the blocked holder's number is marked too. The match is on the number, not
    // on the party.
    f.party(3, 2, "sharing", "09120000001", QVariant());
    f.party(2, 3, "state zero", "09120000003", QVariant());
    f.party(2, 4, "free", "09120000004", QVariant());
    f.blackList("09120000001", 1);
    // A blacklist entry with state 0 still gives blockSts 1, as the expected map shows.
    f.blackList("09120000003", 0);
    f.blackList("9120000004", 1); // without its leading zero: another number
    QMap<QString, int> block;
    // The both flag lists insured and marketers together. Each row's name is mapped to its block
    // state.
    for (const auto& r : f.rows(occasion::partyGroup(f.dialect(), kNone, false, false, true))) {
        block.insert(r.name, r.blockSts);
    }
    QCOMPARE(block, (QMap<QString, int>{{"blocked", 1}, {"sharing", 1}, {"state zero", 1}, {"free", 0}}));
}

void TestSelections::partyGroup_data()
{
    QTest::addColumn<bool>("insured");
    QTest::addColumn<bool>("marketers");
    QTest::addColumn<bool>("both");
    QTest::addColumn<QStringList>("expected");
    // The insurer, group 1, never appears. The third flag alone gives the same list as both boxes
    // checked.
    QTest::newRow("nothing checked") << false << false << false << QStringList{};
    QTest::newRow("insured") << true << false << false << QStringList{"insured"};
    QTest::newRow("marketers") << false << true << false << QStringList{"marketer"};
    QTest::newRow("both boxes") << true << true << false << QStringList{"insured", "marketer"};
    QTest::newRow("both alone") << false << false << true << QStringList{"insured", "marketer"};
}

void TestSelections::partyGroup()
{
    QFETCH(bool, insured);
    QFETCH(bool, marketers);
    QFETCH(bool, both);
    RecipientFixture f;
    f.party(1, 1, "insurer", "02100000001", QVariant());
    f.party(2, 1, "insured", "09120000001", QVariant());
    f.party(3, 1, "marketer", "09120000002", QVariant());
    QTEST(f.names(occasion::partyGroup(f.dialect(), kNone, insured, marketers, both)), "expected");
}

void TestSelections::singleNumberListIsAlwaysEmpty()
{
    RecipientFixture f;
    f.party(2, 1, "someone", "09120000001", "1370/01/01");
    // The single-number list has no rows from the database, even with a party present and a fixed
    // text.
    QCOMPARE(f.rows(occasion::singleNumber(f.dialect(), fixed("x"))).size(), 0);
}

void TestSelections::otherGroups()
{
    RecipientFixture f;
    // Other-group contacts go straight into P_Others_sms with bound parameters and the same birth
    // date for each.
    const auto add = [&](const QString& name, const QVariant& mob, const QString& group) {
        f.db().exec("INSERT INTO P_Others_sms (NTH, MOB, TT, Group_Name) VALUES (:n, :m, '1370/01/01', :g)",
                    {{":n", name}, {":m", mob}, {":g", group}});
    };
    // a1's number has only four characters, yet a1 is expected in both lists below. The
    // ten-character rule is not checked for other groups.
    add("a1", "0912", "همکاران");
    add("a2", "09120000002", "همکاران");
    // A group name with apostrophes must still select its own row when passed as the group.
    add("b1", "09130000001", "O'Neil's");
    // Rows of the group "Domain" are expected neither in the all-groups list nor when that group
    // is asked for by name.
    add("range", "09140000000", "Domain");
    // b1 stays in the list but with blockSts 1, as the quoted-group check shows.
    f.blackList("09130000001");
    QCOMPARE(f.names(occasion::otherGroup(f.dialect(), kNone, occasion::allGroupsItem())),
             QStringList({"a1", "a2", "b1"}));
    QCOMPARE(f.names(occasion::otherGroup(f.dialect(), kNone, "همکاران")), QStringList({"a1", "a2"}));
    const auto quoted = f.rows(occasion::otherGroup(f.dialect(), kNone, "O'Neil's"));
    QCOMPARE(quoted.size(), 1);
    QCOMPARE(quoted.first().blockSts, 1);
    QCOMPARE(f.names(occasion::otherGroup(f.dialect(), kNone, "Domain")), QStringList{});
}

// ---------------------------------------------------------------- policies

void TestSelections::policyExpiry_data()
{
    // mode is cast to policy::Mode. The rows use 0 for exactly and 1 for less than.
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("ends");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zarib");
    QTest::addColumn<bool>("listed");
    // 1403/01/03 is 4 calendar days after 1402/12/28 (the old 365/30-day arithmetic gave 10, so
    // "less than a week" missed it and "exactly 10" listed it).
    QTest::newRow("year end, less than a week") << "1402/12/28"
                                                << "1403/01/03" << 1 << 7 << true;
    QTest::newRow("year end, less than two weeks") << "1402/12/28"
                                                   << "1403/01/03" << 1 << 14 << true;
    QTest::newRow("year end, exactly 4") << "1402/12/28"
                                         << "1403/01/03" << 0 << 4 << true;
    QTest::newRow("year end, not exactly 10") << "1402/12/28"
                                              << "1403/01/03" << 0 << 10 << false;
    // An end date equal to today is 0 days away and is listed by "exactly 0".
    QTest::newRow("ends today, exactly 0") << "1402/05/10"
                                           << "1402/05/10" << 0 << 0 << true;
    // A policy that ended yesterday is not listed by a forward window, however wide it is.
    QTest::newRow("ended yesterday") << "1402/05/10"
                                     << "1402/05/09" << 1 << 30 << false;
    // Mordad has 31 days: 1402/06/09 is 30 days away, 1402/06/10 is 31 (the old arithmetic counted
    // every month as 30 days and listed 06/10 as a month away).
    QTest::newRow("ends in 30 days, less than a month") << "1402/05/10"
                                                        << "1402/06/09" << 1 << 30 << true;
    QTest::newRow("ends in 31 days, not within a month") << "1402/05/10"
                                                         << "1402/06/10" << 1 << 30 << false;
    // A blank end date is never listed, even with a window of thousands of days.
    QTest::newRow("blank end date") << "1402/05/10"
                                    << " " << 1 << 3000 << false;
    // Short stored dates are read by Fn_Daydiff: 26 and 22 days, though "1402/06/5" sorts after
    // "1402/06/10" and "1402/6/01" after the whole of month 06, so no range on the text would do.
    QTest::newRow("short day, less than a month") << "1402/05/10"
                                                  << "1402/06/5" << 1 << 30 << true;
    // 1402/05/10 to 1402/06/05 is 26 days: 21 days to the end of month 05 (31 days), plus 5.
    QTest::newRow("short day, exactly 26") << "1402/05/10"
                                           << "1402/06/5" << 0 << 26 << true;
    QTest::newRow("short month, less than a month") << "1402/05/10"
                                                    << "1402/6/01" << 1 << 30 << true;
    // A date the function cannot read is not listed, and the list still opens.
    QTest::newRow("a day that does not exist") << "1402/12/28"
                                               << "1402/12/30" << 1 << 30 << false;
    // A dash-separated date cannot be read and is not listed.
    QTest::newRow("not a date") << "1402/05/10"
                                << "1402-06-01" << 1 << 300 << false;
}

void TestSelections::policyExpiry()
{
    QFETCH(QString, today);
    QFETCH(QString, ends);
    QFETCH(int, mode);
    QFETCH(int, zarib);
    QFETCH(bool, listed);
    RecipientFixture f;
    f.party(2, 7, "holder", "09120000007", "1360/01/01");
    // The policy arguments are holder code, line, policy number, issue date and end date. Holder
    // code 7 matches the party above.
    f.policy(7, "10", "P-1", "1401/05/10", ends);
    // The empty line filter and withoutLife=false put no restriction on the line.
    const auto rows = f.rows(policy::expiry(
        f.dialect(), kNone, JalaliToday::fromText(today), static_cast<policy::Mode>(mode), zarib, {}, false));
    QCOMPARE(rows.size(), listed ? 1 : 0);
    if (listed) {
        QCOMPARE(rows.first().tt, ends); // the list's date column holds the end date
    }
}

void TestSelections::policyExpiryByLineAndWithoutLifeLines()
{
    RecipientFixture f;
    f.db().exec("INSERT INTO COMPANY (CGB_OMR) VALUES (9)");
    f.db().exec("INSERT INTO P_TBIMEH (CB, CB_STR, NB, CGB) VALUES (10, '10', 'بدنه', 1), (20, '20', 'عمر', 9)");
    f.party(2, 1, "car", "09120000001", QVariant());
    f.party(2, 2, "life", "09120000002", QVariant());
    // Both policies end 2 days after today, inside the 7-day window, so only the filters decide
    // the list.
    f.policy(1, "10", "C-1", "1402/01/01", "1402/05/12");
    f.policy(2, "20", "L-1", "1402/01/01", "1402/05/12");
    const JalaliToday today = JalaliToday::fromText("1402/05/10");
    const auto run = [&](const QString& line, bool withoutLife) {
        return f.names(policy::expiry(f.dialect(), kNone, today, policy::Mode::LessThan, 7, line, withoutLife));
    };
    QCOMPARE(run({}, false), QStringList({"car", "life"}));
    QCOMPARE(run("10", false), QStringList({"car"}));
    QCOMPARE(run({}, true), QStringList({"car"}));
    // Asking for the life line while leaving life lines out gives an empty list.
    QCOMPARE(run("20", true), QStringList{});
    f.db().exec("UPDATE COMPANY SET CGB_OMR = NULL");
    QCOMPARE(run({}, true), QStringList({"car", "life"})); // no life group named: nothing left out
}

void TestSelections::policyListsEveryPolicyOfAHolder()
{
    RecipientFixture f;
    f.party(2, 1, "holder", "09120000001", QVariant());
    f.policy(1, "10", "A", "1402/01/01", "1402/05/12");
    f.policy(1, "10", "B", "1402/01/01", "1402/05/13");
    f.policy(1, "10", "C", "1402/01/01", "1402/05/13");
    const JalaliToday today = JalaliToday::fromText("1402/05/10");
    // Identical rows appear once; another end date, or another policy in a parametric text, is another row.
    QCOMPARE(f.rows(policy::expiry(f.dialect(), kNone, today, policy::Mode::LessThan, 7, {}, false)).size(), 2);
    const MessageSpec param{MessageStructure::Parametric, "بیمه نامه {SH_B}"};
    // The message now includes SH_B, so B and C differ and give 3 rows.
    QCOMPARE(f.rows(policy::expiry(f.dialect(), param, today, policy::Mode::LessThan, 7, {}, false)).size(), 3);
}

void TestSelections::policyListsReachOnlyTheHolder()
{
    RecipientFixture f;
    // Party codes repeat across groups: code 7 is an insurer, an insured and a marketer. SUDUR.CTH
    // is the holder's code; the same policy names marketer 7 and insurer 7 in their own columns.
    f.party(1, 7, "insurer 7", "09120000071", QVariant());
    f.party(2, 7, "holder 7", "09120000072", "1360/01/01");
    f.party(3, 7, "marketer 7", "09120000073", QVariant());
    f.party(2, 8, "holder 8", "09120000008", QVariant());
    f.party(3, 8, "marketer 8", "09120000080", QVariant());
    // The extra arguments are line name, marketer code and insurer code. Both policies name
    // marketer 7 and insurer 7, yet only the holders are expected.
    f.policy(7, "10", "P-7", "1402/05/01", "1402/05/12", "بدنه", 7, 7);
    f.policy(8, "10", "P-8", "1402/05/02", "1402/05/13", "بدنه", 7, 7);
    const MessageSpec param{MessageStructure::Parametric, "{NTH2} {SH_B} {INS_DT} {INS_END_DT}"};
    const JalaliToday today = JalaliToday::fromText("1402/05/10");
    // In expiry rows, both the date column and INS_END_DT hold the end date.
    QCOMPARE(f.table(policy::expiry(f.dialect(), param, today, policy::Mode::LessThan, 7, {}, false)),
             (QStringList{"holder 7|09120000072|1402/05/12|holder 7 P-7 1402/05/01 1402/05/12",
                          "holder 8|09120000008|1402/05/13|holder 8 P-8 1402/05/02 1402/05/13"}));
    // Issue rows carry the issue date instead. Going back 9 days from 05/10 reaches 05/01, so both
    // 05/01 and 05/02 are in.
    QCOMPARE(f.table(policy::issue(f.dialect(), param, today, 9)),
             (QStringList{"holder 7|09120000072|1402/05/01|holder 7 P-7 1402/05/01 1402/05/12",
                          "holder 8|09120000008|1402/05/02|holder 8 P-8 1402/05/02 1402/05/13"}));
}

// Holders (CG 2) of policies ending and issued around the year's end and Nowruz, each with an
// insurer and a marketer of the same code, and end dates in short form or of a day that does not
// exist (1402 has no Esfand 30).
static void policyAgency(RecipientFixture& f)
{
    // Per policy: the holder code (shared by its insurer and marketer), the holder's name, the
    // issue date and the end date.
    const struct
    {
        int code;
        const char* name;
        const char* issued;
        const char* ends;
    } policies[] = {{11, "p 12/29", "1403/01/24", "1402/12/29"},
                    {12, "p nowruz", "1403/01/01", "1403/01/01"},
                    {13, "p 01/03", "1402/12/24", "1403/01/03"},
                    {14, "p short", "1403/1/5", "1403/1/4"},
                    {15, "p 01/31", "1402/12/23", "1403/01/31"},
                    {16, "p ended", "1403/01/10", "1402/12/27"},
                    {17, "p no such day", "1402/12/30", "1402/12/30"}};
    for (const auto& p : policies) {
        // code * 1000 is padded to seven digits, so code 11 gives "0011000" and the mobile
        // "09120011000".
        const QString mob = QStringLiteral("0912%1").arg(p.code * 1000, 7, 10, QLatin1Char('0'));
        // The insurer takes the holder's first ten digits plus '1', and the marketer plus '3'. For
        // code 11 these are 09120011001 and 09120011003, so every number is different.
        f.party(1, p.code, QStringLiteral("insurer %1").arg(p.code), QString(mob.left(10) + u'1'), QVariant());
        f.party(2, p.code, QString::fromUtf8(p.name), mob, QVariant());
        f.party(3, p.code, QStringLiteral("marketer %1").arg(p.code), QString(mob.left(10) + u'3'), QVariant());
        // The marketer and insurer codes equal the holder code, so only the link by column keeps
        // them out of the lists.
        f.policy(p.code,
                 "10",
                 QStringLiteral("S-%1").arg(p.code),
                 QString::fromLatin1(p.issued),
                 QString::fromLatin1(p.ends),
                 "بدنه",
                 p.code,
                 p.code);
    }
}

void TestSelections::policyWindowsInCalendarDays_data()
{
    QTest::addColumn<bool>("expiry");
    QTest::addColumn<QString>("today");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zarib");
    QTest::addColumn<QStringList>("expected"); // holder names; the rows carry their own policy
    // These integers are cast to policy::Mode, as in policyExpiry_data.
    const int exactly = 0, less = 1;
    // From 1402/12/28: 12/29 (1), 01/01 (2), 01/03 (4), 1/4 (5). p ended (12/27) is past, and p no
    // such day (12/30) cannot be read.
    QTest::newRow("expiry, a week across Nowruz")
        << true << "1402/12/28" << less << 7 << QStringList{"p 01/03", "p 12/29", "p nowruz", "p short"};
    QTest::newRow("expiry, exactly 4 days") << true << "1402/12/28" << exactly << 4 << QStringList{"p 01/03"};
    // The short end date "1403/1/4" is read as 01/04, which is 5 days away.
    QTest::newRow("expiry, exactly 5: a short date") << true << "1402/12/28" << exactly << 5 << QStringList{"p short"};
    // 01/31 is 32 days after 1402/12/28 (1 + 31), inside 35.
    QTest::newRow("expiry, five weeks") << true << "1402/12/28" << less << 35
                                        << QStringList{"p 01/03", "p 01/31", "p 12/29", "p nowruz", "p short"};
    QTest::newRow("expiry, ends today") << true << "1402/12/27" << exactly << 0 << QStringList{"p ended"};
    // 15 days back from 1403/01/10 is 1402/12/24 (the old arithmetic started at 1403/01/24, after
    // today, and listed only the policy written with a later issue date).
    QTest::newRow("issue, 15 days across Nowruz")
        << false << "1403/01/10" << less << 15 << QStringList{"p 01/03", "p 12/29", "p ended", "p nowruz", "p short"};
    // A window of 0 keeps issue dates on or after today: 01/10 and 01/24, but not "1403/1/5".
    QTest::newRow("issue, today") << false << "1403/01/10" << less << 0 << QStringList{"p 12/29", "p ended"};
    // From the 31st, two months back (the old arithmetic refused it with a message about year 1000).
    QTest::newRow("issue, two months from the 31st")
        << false << "1403/01/31" << less << 60
        << QStringList{"p 01/03", "p 01/31", "p 12/29", "p ended", "p nowruz", "p short"};
}

void TestSelections::policyWindowsInCalendarDays()
{
    QFETCH(bool, expiry);
    QFETCH(QString, today);
    QFETCH(int, mode);
    QFETCH(int, zarib);
    QFETCH(QStringList, expected);
    RecipientFixture f;
    policyAgency(f);
    // The message spells out name, policy number, issue date and end date, so each row can be
    // rebuilt from SUDUR below.
    const MessageSpec param{MessageStructure::Parametric, "{NTH2} {SH_B} {INS_DT} {INS_END_DT}"};
    const JalaliToday t = JalaliToday::fromText(today);
    const RecipientQuery q =
        expiry ? policy::expiry(f.dialect(), param, t, static_cast<policy::Mode>(mode), zarib, {}, false)
               : policy::issue(f.dialect(), param, t, zarib);
    QStringList rows;
    for (const QString& name : expected) {
        // Holder joined to its policy on CTH with CG 2. This finds the one policy each expected
        // holder has in policyAgency.
        QSqlQuery p =
            f.db().exec("SELECT T.MOB, S.SH_B, S.TA_SUDUR, S.QURTULUSH FROM P_TTHESAB T JOIN SUDUR S ON S.CTH = T.CTH "
                        "WHERE T.CG = 2 AND T.NTH = :n",
                        {{":n", name}});
        QVERIFY(p.next());
        // The date column is the end date for expiry and the issue date for issue, matching the
        // query's tt.
        const QString tt = (expiry ? p.value(3) : p.value(2)).toString();
        rows << QStringList{name,
                            p.value(0).toString(),
                            tt,
                            QStringList{name, p.value(1).toString(), p.value(2).toString(), p.value(3).toString()}.join(
                                u' ')}
                    .join(u'|');
    }
    rows.sort();
    QCOMPARE(f.table(q), rows);
}

void TestSelections::baseDate_data()
{
    QTest::addColumn<QString>("today");
    QTest::addColumn<int>("zarib");
    QTest::addColumn<QString>("expected");
    // Calendar days now: the old 365/30-day arithmetic gave 1402/01/10, 1402/01/24 (after
    // today), 1402/04/25, 1401/04/05, 1401/10/10 and refused the 31st.
    QTest::newRow("three months") << "1402/03/10" << 90 << "1401/12/11";
    // 1402/01/10 back: 01/01 is 9 days, 1401/12/29 is 10, and 12/24 is 15.
    QTest::newRow("back across Nowruz") << "1402/01/10" << 15 << "1401/12/24";
    QTest::newRow("zero days") << "1402/05/10" << 0 << "1402/05/10";
    QTest::newRow("a week") << "1402/05/10" << 7 << "1402/05/03";
    // From 1402/05/03: 05/01 (2), 04/31 (3), 04/27 (7).
    QTest::newRow("back across a 31st") << "1402/05/03" << 7 << "1402/04/27";
    QTest::newRow("a year and more") << "1402/05/10" << 400 << "1401/04/06";
    QTest::newRow("from the 31st, two months") << "1402/01/31" << 60 << "1401/11/30";
}

void TestSelections::baseDate()
{
    QFETCH(QString, today);
    QFETCH(int, zarib);
    // baseDate returns the start date as "yyyy/mm/dd" text, compared as a string.
    QTEST(window::baseDate(JalaliToday::fromText(today), zarib), "expected");
}

void TestSelections::windowsBeyondAHundredYearsAreRefused()
{
    // widthInDays multiplies unit days by count. 30 × 1216 = 36480 is accepted, and 30 × 1217 =
    // 36510 throws Error.
    QCOMPARE(window::widthInDays(30, 1216), 36480);
    // A unit of 0 days gives width 0 whatever the count.
    QCOMPARE(window::widthInDays(0, 100000000), 0); // no window at all
    QVERIFY_THROWS_EXCEPTION(Error, window::widthInDays(30, 1217));
    QVERIFY_THROWS_EXCEPTION(Error, window::widthInDays(30, 100000000)); // overflowed int before
    // A negative count throws as well.
    QVERIFY_THROWS_EXCEPTION(Error, window::widthInDays(1, -3));
    // The largest window is accepted by baseDate. From 1402/05/10 it reaches back to 1302/06/03.
    QCOMPARE(window::baseDate(JalaliToday::fromText("1402/05/10"), window::kMaxWindowDays),
             QStringLiteral("1302/06/03"));
    // A start before the four-digit years was compared as text, or wrapped to another year.
    QVERIFY_THROWS_EXCEPTION(Error, window::baseDate(JalaliToday::fromText("1050/05/10"), 36000));
}

void TestSelections::policyIssue()
{
    RecipientFixture f;
    f.party(2, 1, "recent", "09120000001", QVariant());
    f.party(2, 2, "old", "09120000002", QVariant());
    f.party(2, 3, "future", "09120000003", QVariant());
    f.policy(1, "10", "A", "1402/01/10", "1403/01/10");
    f.policy(2, "10", "B", "1402/01/09", "1403/01/09");
    f.policy(3, "10", "C", "1402/09/01", "1403/09/01");
    // 1402/01/10 is 62 calendar days before 1402/03/10 (both months have 31 days).
    const auto rows = f.rows(policy::issue(f.dialect(), kNone, JalaliToday::fromText("1402/03/10"), 62));
    QStringList names;
    for (const auto& r : rows) {
        names << r.name + u' ' + r.tt;
    }
    names.sort();
    // C was issued after today and is still listed: the issue window has a start date but no end.
    QCOMPARE(names, QStringList({"future 1402/09/01", "recent 1402/01/10"}));
}

// ---------------------------------------------------------------- instalments

void TestSelections::instalments_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("start");
    // unit indexes instalmentUnitDays, whose day count times count becomes zarib. kind and state
    // are filter indexes, 0 meaning any, and start is a due-date lower bound.
    QTest::addColumn<QStringList>("expected");
    // Today is 1402/05/10; the fixture's instalments are named by their due day.
    QTest::newRow("no window: every instalment")
        << 0 << 0 << 1 << 0 << 0 << "" << QStringList{"blank", "null", "overdue", "today", "in 3", "in 7", "life in 3"};
    // Unit 1 with count 0 gives zarib 0, so "exactly" keeps only today's due date.
    QTest::newRow("exactly today") << 0 << 1 << 0 << 0 << 0 << "" << QStringList{"today"};
    QTest::newRow("exactly 3 days") << 0 << 1 << 3 << 0 << 0 << "" << QStringList{"in 3", "life in 3"};
    // "Less than" with unit 2 and count 1 takes in the overdue 05/01 but not the one due on 05/17.
    QTest::newRow("less than a week takes in overdue ones")
        << 1 << 2 << 1 << 0 << 0 << "" << QStringList{"overdue", "today", "in 3", "life in 3"};
    // Kind 3 matches only the instalment added with the second kind text. Kind 1 matches the six
    // with the first, and kind 2 matches none.
    QTest::newRow("life kind") << 0 << 0 << 1 << 3 << 0 << "" << QStringList{"life in 3"};
    QTest::newRow("receivable kind") << 0 << 0 << 1 << 1 << 0 << ""
                                     << QStringList{"blank", "null", "overdue", "today", "in 3", "in 7"};
    QTest::newRow("payable kind") << 0 << 0 << 1 << 2 << 0 << "" << QStringList{};
    // State 2 matches every instalment with the current state text. State 1 matches only the
    // overdue one.
    QTest::newRow("current state by substring")
        << 0 << 0 << 1 << 0 << 2 << "" << QStringList{"blank", "null", "today", "in 3", "in 7", "life in 3"};
    QTest::newRow("overdue state") << 0 << 0 << 1 << 0 << 1 << "" << QStringList{"overdue"};
    // A start date of 05/13 drops everything due earlier, as well as blank and null due dates.
    QTest::newRow("start date") << 0 << 0 << 1 << 0 << 0 << "1402/05/13" << QStringList{"in 3", "in 7", "life in 3"};
    QTest::newRow("start date and window")
        << 1 << 3 << 1 << 0 << 0 << "1402/05/11" << QStringList{"in 3", "in 7", "life in 3"};
}

void TestSelections::instalments()
{
    QFETCH(int, mode);
    QFETCH(int, unit);
    QFETCH(int, count);
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QString, start);
    QFETCH(QStringList, expected);
    RecipientFixture f;
    // Sets a static today of 1402/05/10. cleanup clears it after this test.
    RecipientFixture::setToday(1402, 5, 10);
    // Each instalment gets its own party code, mobile "0912000000n" (11 characters) and policy, so
    // each name appears once.
    int cth = 0;
    const auto add = [&](const QString& label, const QVariant& due, const QString& kindText, const QString& stateText) {
        ++cth;
        f.party(2, cth, label, QString("0912000000" + QString::number(cth)), QVariant());
        const qint64 p = f.policy(cth, "10", QString("P" + QString::number(cth)), "1402/01/01", "1403/01/01");
        f.instalment(2, cth, p, due, kindText, stateText);
    };
    add("blank", " ", "اقساط دریافتنی", "جاری");
    add("null", QVariant(), "اقساط دریافتنی", "جاری");
    add("overdue", "1402/05/01", "اقساط دریافتنی", "معوق");
    add("today", "1402/05/10", "اقساط دریافتنی", "جاری");
    add("in 3", "1402/05/13", "اقساط دریافتنی", "جاری");
    add("in 7", "1402/05/17", "اقساط دریافتنی", "جاری");
    add("life in 3", "1402/05/13", "بیمه عمر", "جاری");
    instalment::Criterion c;
    c.mode = static_cast<instalment::Mode>(mode);
    c.unitIndex = unit;
    // The width comes from the same helper the window code uses, so a unit's day length is never
    // written into this test.
    c.zarib = window::widthInDays(window::instalmentUnitDays(unit), count);
    c.kind = kind;
    c.state = state;
    c.startDate = start;
    QStringList names = f.names(instalment::query(f.dialect(), kNone, c));
    // The data rows list instalments in due order. Sorting them matches the sorted names f.names
    // returns.
    expected.sort();
    QCOMPARE(names, expected);
}

void TestSelections::instalmentsAreOrderedByDueDate()
{
    RecipientFixture f;
    f.party(2, 1, "p", "09120000001", QVariant());
    const qint64 p = f.policy(1, "10", "P", "1402/01/01", "1403/01/01");
    // Inserted out of order: the list must come back sorted by due date, not by insertion.
    for (const char* due : {"1402/07/01", "1402/05/01", "1402/06/15"}) {
        f.instalment(2, 1, p, QString::fromLatin1(due), "دریافتنی", "جاری");
    }
    instalment::Criterion c;
    // Unit 0 with the default criterion gives no window, so all three instalments are listed.
    c.unitIndex = 0;
    QStringList dates;
    for (const auto& r : f.rows(instalment::query(f.dialect(), kNone, c))) {
        dates << r.tt;
    }
    QCOMPARE(dates, QStringList({"1402/05/01", "1402/06/15", "1402/07/01"}));
}

// ---------------------------------------------------------------- advanced selection

void TestSelections::advanced_data()
{
    QTest::addColumn<int>("mainGroup");
    QTest::addColumn<QString>("subGroup");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    // mainGroup 0 with no filters lists every party, including the insurer in group 1.
    QTest::newRow("nothing chosen") << 0 << ""
                                    << ""
                                    << ""
                                    << "" << QStringList{"insurer", "man", "marketer", "woman", "woman north"};
    // mainGroup 3 is the marketers.
    QTest::newRow("marketers (the panel's start)") << 3 << ""
                                                   << ""
                                                   << ""
                                                   << "" << QStringList{"marketer"};
    QTest::newRow("insured women") << 2 << ""
                                   << "زن"
                                   << ""
                                   << "" << QStringList{"woman", "woman north"};
    QTest::newRow("insured women of the north") << 2 << ""
                                                << "زن"
                                                << "شمال"
                                                << "" << QStringList{"woman north"};
    QTest::newRow("sub-group") << 0 << "VIP"
                               << ""
                               << ""
                               << "" << QStringList{"man"};
    QTest::newRow("line links holders, marketers and insurers") << 0 << ""
                                                                << ""
                                                                << ""
                                                                << "10" << QStringList{"insurer", "man", "marketer"};
    QTest::newRow("line and group") << 2 << ""
                                    << ""
                                    << ""
                                    << "10" << QStringList{"man"};
    QTest::newRow("line without policies") << 0 << ""
                                           << ""
                                           << ""
                                           << "99" << QStringList{};
}

void TestSelections::advanced()
{
    RecipientFixture f;
    f.party(1, 5, "insurer", "02100000005", QVariant());
    // The extra arguments are gender, sub-group and region.
    f.party(2, 1, "man", "09120000001", QVariant(), "مرد", "VIP", "جنوب");
    f.party(2, 2, "woman", "09120000002", QVariant(), "زن", "عادی", "جنوب");
    f.party(2, 3, "woman north", "09120000003", QVariant(), "زن", "عادی", "شمال");
    f.party(3, 1, "marketer", "09120000004", QVariant(), "مرد");
    // Policy of line 10: holder 1, marketer 1, insurer 5. Note the marketer's CTH equals the
    // man's: the group decides which link applies.
    f.policy(1, "10", "A", "1402/01/01", "1403/01/01", "بدنه", 1, 5);
    // Policy B names marketer 0 and insurer 0. No party has those codes, so B links only its
    // holder.
    f.policy(2, "20", "B", "1402/01/01", "1403/01/01", "عمر", 0, 0);
    QFETCH(int, mainGroup);
    QFETCH(QString, subGroup);
    QFETCH(QString, gender);
    QFETCH(QString, region);
    QFETCH(QString, line);
    QTEST(f.names(advanced::query(f.dialect(), kNone, advanced::Criterion{mainGroup, subGroup, gender, region, line})),
          "expected");
}

// ---------------------------------------------------------------- ParamText

void TestSelections::paramText_data()
{
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("tt");
    QTest::addColumn<QVariant>("expected");
    // Structure 0 gives a dash instead of the text.
    QTest::newRow("unspecified is a dash") << 0 << "سلام {NTH2}" << QVariant("1370/05/11") << QVariant("-");
    QTest::newRow("fixed keeps placeholders")
        << 1 << "سلام {NTH2} {TT}" << QVariant("1370/05/11") << QVariant("سلام {NTH2} {TT}");
    // Quotes, a percent sign and "--" reach the message unchanged, whether the text is fixed or
    // parametric.
    QTest::newRow("fixed with quotes and percent")
        << 1 << "it's 100% O'Neil; --" << QVariant("1370/05/11") << QVariant("it's 100% O'Neil; --");
    QTest::newRow("parametric name twice")
        << 2 << "{NTH2} عزیز، {NTH2}" << QVariant("1370/05/11") << QVariant("رضا عزیز، رضا");
    QTest::newRow("parametric with a quote")
        << 2 << "{NTH2}'s day {TT}" << QVariant("1370/05/11") << QVariant("رضا's day 1370/05/11");
    // A placeholder that belongs to another list, such as an instalment amount, is left as it is.
    QTest::newRow("parametric other kind's placeholder stays")
        << 2 << "{NTH2} {QEST_AMT}" << QVariant("1370/05/11") << QVariant("رضا {QEST_AMT}");
    // Braces around a line break do not form a placeholder. They stay in place, and only {NTH2} is
    // replaced.
    QTest::newRow("line breaks and braces") << 2 << "{\r\n}{NTH2}" << QVariant("1370/05/11") << QVariant("{\r\n}رضا");
}

void TestSelections::paramText()
{
    QFETCH(int, structure);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    RecipientFixture f;
    f.party(2, 1, "رضا", "09120000001", "1370/05/11");
    const MessageSpec message{static_cast<MessageStructure>(structure), text};
    // partyGroup with insured only lists the single party. paramText is a QVariant, compared
    // whole.
    const auto rows = f.rows(occasion::partyGroup(f.dialect(), message, true, false, false));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().paramText, expected);
}

void TestSelections::instalmentPlaceholders_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QVariant>("remaining");
    QTest::addColumn<QString>("expected");
    // Amounts get thousands separators. The remaining amount of 0 shows as "0".
    QTest::newRow("millions") << QVariant(2500000) << QVariant(1200000) << "2,500,000 / 1,200,000";
    // A fractional amount is shown with two decimals: 1500.5 becomes "1,500.50".
    QTest::newRow("a fraction keeps its decimals") << QVariant(1500.5) << QVariant(0) << "1,500.50 / 0";
    // An amount stored as text is formatted like a number.
    QTest::newRow("amount as text") << QVariant("750000") << QVariant(999) << "750,000 / 999";
}

void TestSelections::instalmentPlaceholders()
{
    QFETCH(QVariant, amount);
    QFETCH(QVariant, remaining);
    QFETCH(QString, expected);
    RecipientFixture f;
    f.party(2, 1, "مریم", "09120000001", QVariant());
    // The sixth argument is the line name, which the second message reads through {NB}.
    const qint64 p = f.policy(1, "10", "SH-77", "1402/01/01", "1403/01/01", "آتش سوزی");
    // The last two arguments are the instalment amount and the remaining amount.
    f.instalment(2, 1, p, "1402/05/13", "دریافتنی", "جاری", amount, remaining);
    instalment::Criterion c;
    c.unitIndex = 0;
    const MessageSpec message{MessageStructure::Parametric, "{QEST_AMT} / {QEST_REM}"};
    // Only one instalment exists, so the first row is its row.
    QCOMPARE(f.rows(instalment::query(f.dialect(), message, c)).first().paramText.toString(), expected);
    // Every instalment placeholder at once: holder name, policy number, due date, state and line
    // name, separated by '|'.
    const MessageSpec all{MessageStructure::Parametric, "{NTH2}|{SH_B}|{QEST_DT}|{QEST_STS}|{NB}"};
    QCOMPARE(f.rows(instalment::query(f.dialect(), all, c)).first().paramText.toString(),
             QStringLiteral("مریم|SH-77|1402/05/13|جاری|آتش سوزی"));
}

// Runs the slots above under a QCoreApplication with no GUI. The class is declared in this .cpp,
// so its moc output is included at the end.
QTEST_GUILESS_MAIN(TestSelections)
#include "TestSelections.moc"
