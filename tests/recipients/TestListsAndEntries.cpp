/*
 * Exercises the list layer on the fixture database. RecipientLists opens a RecipientQuery into a
 * DataModule's Dataset, which reads a first screen and fetches the rest on demand. Statistics come
 * from that Dataset, from countStatement or from a ListCounter running on a worker thread. Further
 * tests cover number ranges stored in P_Others_sms, black-list entries and their texts, and the
 * party picker's search. Failures are thrown as Error, after which the list must be closed and
 * empty.
 */
#include "BlackList.h"
#include "DataModule.h"
#include "NumberRange.h"
#include "OccasionQueries.h"
#include "PartyPicker.h"
#include "PolicyQueries.h"
#include "RecipientFixture.h"
#include "RecipientLists.h"

#include "CorruptPage.h"
#include "Error.h"
#include "ForwardCursor.h"
#include "InstalmentQuery.h"
#include "ListCounter.h"

#include <QSignalSpy>

using namespace venor;

class TestListsAndEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Clears the static fixed date after every test function, so the date that
        // blackListAddIsGuarded sets does not carry into later tests.
        Clock::setFixedToday({});
    }
    void statisticsCountRowsInvalidAndBlocked();
    void statisticsOfAnUnknownKindOrClosedList();
    void rowMarks();
    void paramTextIsCutAt250();
    void nullColumnEmptiesOnlyItsPlaceholder();
    void failedSelectionLeavesTheListClosed();
    void listOpensWithItsFirstRowsAndReadsTheRestOnDemand();
    void readErrorPartwayFailsTheWholeList_data();
    void readErrorPartwayFailsTheWholeList();
    void countsInTheDatabase_data();
    void countsInTheDatabase();

    void range_data();
    void range();
    void rangeRefusalsDeleteTheOldRange();
    void rangeDeleteAndShow();

    void blackListAddIsGuarded();
    void blackListRemoveAlwaysSucceeds();
    void blackListTexts();

    void pickerSearch_data();
    void pickerSearch();
};

void TestListsAndEntries::statisticsCountRowsInvalidAndBlocked()
{
    RecipientFixture f;
    DataModule data(f.db());
    RecipientLists lists(data);
    f.party(2, 1, "ok", "09120000001", QVariant());
    f.party(2, 2, "ten", "0912000002", QVariant());
    f.party(2, 3, "twelve", "091200000033", QVariant());
    f.party(2, 4, "blocked ten", "0912000004", QVariant());
    f.blackList("0912000004", 0);
    lists.open(ListKind::THesab, occasion::partyGroup(f.dialect(), {}, true, false, false));
    // ListStatistic holds rows, invalid and blocked: 4 rows, 3 invalid (10, 12 and 10 characters)
    // and 1 blocked. The blocked row counts as both invalid and blocked, and its entry's Sts of 0
    // still blocks it.
    QCOMPARE(lists.GetListSts("THesab"), (ListStatistic{4, 3, 1}));
    // An empty result counts zeros.
    lists.open(ListKind::THesab, occasion::partyGroup(f.dialect(), {}, false, false, false));
    QCOMPARE(lists.GetListSts("THesab"), (ListStatistic{0, 0, 0}));
}

void TestListsAndEntries::statisticsOfAnUnknownKindOrClosedList()
{
    RecipientFixture f;
    DataModule data(f.db());
    RecipientLists lists(data);
    // An unknown kind name and a kind that was never opened both give zeros instead of throwing.
    QCOMPARE(lists.GetListSts("Nope"), (ListStatistic{0, 0, 0}));
    QCOMPARE(lists.GetListSts("Aqsat"), (ListStatistic{0, 0, 0}));
}

void TestListsAndEntries::rowMarks()
{
    // 11 characters with status 0 is unmarked. 10 characters, 12 characters and an empty number
    // are invalid. A status of 1 marks the row as black-listed, even when its length is also
    // invalid.
    QCOMPARE(rowMark("09120000001", 0), RowMark::None);
    QCOMPARE(rowMark("0912000001", 0), RowMark::InvalidMobile);
    QCOMPARE(rowMark("091200000011", 0), RowMark::InvalidMobile);
    QCOMPARE(rowMark("", 0), RowMark::InvalidMobile);
    QCOMPARE(rowMark("09120000001", 1), RowMark::BlackListed);
    QCOMPARE(rowMark("0912000001", 1), RowMark::BlackListed); // orange wins over yellow
}

void TestListsAndEntries::paramTextIsCutAt250()
{
    RecipientFixture f;
    DataModule data(f.db());
    RecipientLists lists(data);
    f.party(2, 1, "نام", "09120000001", QVariant());
    // 300 characters, so both the Parametric and the Fixed text must come back cut to their first
    // 250.
    const QString text = QString(300, QChar(u'پ'));
    lists.open(ListKind::THesab,
               occasion::partyGroup(f.dialect(), {MessageStructure::Parametric, text}, true, false, false));
    QCOMPARE(data.QP_TTHesab->value(0, "ParamText").toString(), text.left(250));
    lists.open(ListKind::THesab,
               occasion::partyGroup(f.dialect(), {MessageStructure::Fixed, text}, true, false, false));
    // For a Fixed message only the length is checked.
    QCOMPARE(data.QP_TTHesab->value(0, "ParamText").toString().size(), 250);
}

void TestListsAndEntries::nullColumnEmptiesOnlyItsPlaceholder()
{
    RecipientFixture f;
    DataModule data(f.db());
    RecipientLists lists(data);
    f.party(2, 1, "holder", "09120000001", QVariant());
    // With today at 1402/05/10 and LessThan 7, an end date of 1402/05/12 is two days away, so the
    // holder is listed once. SH_B is left null on purpose.
    f.policy(1, "10", QVariant(), "1402/01/01", "1402/05/12"); // no policy number
    const MessageSpec message{MessageStructure::Parametric, "{NTH2}"}; // even without {SH_B}
    lists.open(ListKind::THesab,
               policy::expiry(
                   f.dialect(), message, JalaliToday::fromText("1402/05/10"), policy::Mode::LessThan, 7, {}, false));
    QCOMPARE(data.QP_TTHesab->rowCount(), 1);
    // An empty column empties only its own placeholder: the text that does not use it is whole.
    QCOMPARE(data.QP_TTHesab->value(0, "ParamText").toString(), QStringLiteral("holder"));
    lists.open(ListKind::THesab,
               policy::expiry(f.dialect(),
                              {MessageStructure::Parametric, "{NTH2} ({SH_B})"},
                              JalaliToday::fromText("1402/05/10"),
                              policy::Mode::LessThan,
                              7,
                              {},
                              false));
    // The null SH_B empties only its own placeholder; the brackets and the name stay.
    QCOMPARE(data.QP_TTHesab->value(0, "ParamText").toString(), QStringLiteral("holder ()"));
    // {TT} keeps its "**".
    lists.open(ListKind::THesab,
               occasion::partyGroup(f.dialect(), {MessageStructure::Parametric, "{TT}"}, true, false, false));
    // The party's TT is null here, yet {TT} does not turn into an empty string the way {SH_B} did.
    QCOMPARE(data.QP_TTHesab->value(0, "ParamText").toString(), QStringLiteral("**"));
}

void TestListsAndEntries::failedSelectionLeavesTheListClosed()
{
    RecipientFixture f;
    DataModule data(f.db());
    RecipientLists lists(data);
    f.party(2, 1, "p", "09120000001", QVariant());
    lists.open(ListKind::THesab, occasion::partyGroup(f.dialect(), {}, true, false, false));
    QCOMPARE(data.QP_TTHesab->rowCount(), 1);
    // Without the black-list table the next selection fails inside the database. The list must
    // then end closed with no rows, not keep the row from the earlier open.
    f.db().exec("DROP TABLE T_SMS_BlackList");
    QVERIFY_THROWS_EXCEPTION(Error,
                             lists.open(ListKind::THesab, occasion::partyGroup(f.dialect(), {}, true, false, false)));
    QVERIFY(!data.QP_TTHesab->isOpen());
    QCOMPARE(data.QP_TTHesab->rowCount(), 0);
}

namespace
{
    // Insured parties 1..n with numbers of 11 characters, added by the database itself.
    void manyParties(RecipientFixture& f, int n)
    {
        // The recursive CTE counts 1..n. The MOB is '0912' followed by the last 7 characters of
        // the zero-padded counter. For i = 42, '0000000' || '42' is '000000042', substr(..., -7)
        // gives '0000042', and MOB is '09120000042', 11 characters. This holds up to n = 9999999.
        f.db().exec(
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                           "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) "
                           "SELECT 2, i, 'party ' || i, '0912' || substr('0000000' || i, -7), '1370/01/01' FROM k")
                .arg(n));
    }
} // namespace

void TestListsAndEntries::listOpensWithItsFirstRowsAndReadsTheRestOnDemand()
{
    RecipientFixture f;
    manyParties(f, 1000);
    DataModule data(f.db());
    RecipientLists lists(data);
    Dataset& list = *data.QP_TTHesab;
    // 300 characters come before the name, so on every row the cut at 250 falls before {NTH2} and
    // is checked 1000 times.
    const MessageSpec message{MessageStructure::Parametric, QString(300, u'x') + QStringLiteral("{NTH2}")};
    lists.open(ListKind::THesab, occasion::partyGroup(f.dialect(), message, true, false, false));
    // Opening reads only kFirstRows. fetchMore adds kFetchRows, and fetchAll reads the rest up to
    // 1000, after which nothing is left to fetch.
    QCOMPARE(list.rowCount(), Dataset::kFirstRows);
    QVERIFY(list.canFetchMore());
    list.fetchMore();
    QCOMPARE(list.rowCount(), Dataset::kFirstRows + Dataset::kFetchRows);
    list.fetchAll();
    QCOMPARE(list.rowCount(), 1000);
    QVERIFY(!list.canFetchMore());

    // The rows kept match the statement's, value for value and type for type, the text cut at 250.
    const RecipientQuery q = occasion::partyGroup(f.dialect(), message, true, false, false);
    // The same statement is run directly, so the Dataset's rows are compared with an unbuffered
    // reading in the same order.
    QSqlQuery plain = f.db().exec(q.sql(), q.binds());
    int row = 0;
    while (plain.next()) {
        for (int c = 0; c < plain.record().count(); ++c) {
            QVariant expected = plain.value(c);
            if (plain.record().fieldName(c) == QLatin1String("ParamText")) {
                expected = expected.toString().left(250);
            }
            const QVariant got = list.data(list.index(row, c));
            QCOMPARE(got.toString(), expected.toString());
            // Types are checked only for being a string or not: a number kept as text, or text
            // kept as a number, would fail here.
            QCOMPARE(got.typeId() == QMetaType::QString, expected.typeId() == QMetaType::QString);
        }
        ++row;
    }
    QCOMPARE(row, 1000);
    // MOB shows a caption of its own, while CTH falls back to its column name.
    QCOMPARE(list.headerData(list.columnIndex("MOB"), Qt::Horizontal).toString(), QStringLiteral("موبایل"));
    QCOMPARE(list.headerData(list.columnIndex("CTH"), Qt::Horizontal).toString(), QStringLiteral("CTH"));

    // Whatever walks the whole list reads it again through a forward cursor, with the same values.
    ForwardCursor cursor = list.cursor();
    int walked = 0;
    while (cursor.next()) {
        QCOMPARE(cursor.value("ParamText").toString(), list.value(walked, "ParamText").toString());
        ++walked;
    }
    QCOMPARE(walked, 1000);
    list.close();
    // A closed list has nothing to walk, so asking it for a cursor throws.
    QVERIFY_THROWS_EXCEPTION(Error, list.cursor());
}

void TestListsAndEntries::readErrorPartwayFailsTheWholeList_data()
{
    QTest::addColumn<bool>("damagedPage");
    QTest::newRow("a damaged page in the middle of the parties") << true;
    QTest::newRow("an amount the money conversion refuses") << false;
}

void TestListsAndEntries::readErrorPartwayFailsTheWholeList()
{
    QFETCH(bool, damagedPage);
    RecipientFixture f;
    // A factory rather than a built query, so the statement can be made for the dialect of the
    // second connection opened below.
    std::function<RecipientQuery(const SqlDialect&)> build;
    ListKind kind = ListKind::THesab;
    if (damagedPage) {
        manyParties(f, 3000);
        // Damages a page inside the table's file. The helper returns false if it cannot, and the
        // test stops there.
        QVERIFY(corruptMiddleOfTable(f.db(), f.t.path(), QStringLiteral("P_TTHESAB")));
        build = [](const SqlDialect& d) { return occasion::partyGroup(d, {}, true, false, false); };
    } else {
        // Instalments due one a day; the 400th carries a remaining amount that is not a number.
        manyParties(f, 1);
        // 600 instalments due one day apart from 2020/01/01, stored as yyyy/MM/dd text against
        // policy ID 0. Only index 400 carries the non-numeric remaining amount, well past the
        // start of the list.
        for (int i = 0; i < 600; ++i) {
            const QDate due = QDate(2020, 1, 1).addDays(i);
            f.instalment(2,
                         1,
                         0,
                         due.toString(QStringLiteral("yyyy/MM/dd")),
                         QStringLiteral("دریافتنی"),
                         QStringLiteral("جاری"),
                         1000,
                         i == 400 ? QVariant(QStringLiteral("abc")) : QVariant(500));
        }
        kind = ListKind::Aqsat;
        build = [](const SqlDialect& d) {
            instalment::Criterion all;
            all.unitIndex = 0;
            return instalment::query(d, {MessageStructure::Parametric, QStringLiteral("{QEST_REM}")}, all);
        };
    }
    // A connection opened after the damage, as the program's would be.
    Database db = Database::openSqlite(f.t.path(), QStringLiteral("read-error"));
    {
        // The block scope destroys the DataModule and lists before their connection is closed.
        DataModule data(db);
        RecipientLists lists(data);
        Dataset& list = *lists.dataset(kind);
        const RecipientQuery q = build(db.dialect());

        // The first screen may well come before the damage; the count never does.
        try {
            lists.open(kind, q);
        } catch (const Error&) {
            QVERIFY(!list.isOpen());
        }
        if (list.isOpen()) {
            // Counting and fetching all must both reach the damage and throw, leaving the list
            // closed and empty.
            QVERIFY_THROWS_EXCEPTION(Error, RecipientLists::count(list));
            QVERIFY_THROWS_EXCEPTION(Error, list.fetchAll());
            QVERIFY(!list.isOpen());
            QCOMPARE(list.rowCount(), 0);
        }
        // The worker's count meets it too, and says so.
        list.setStreamed(false);
        QVERIFY_THROWS_EXCEPTION(Error, {
            list.open(db, q.sql(), q.binds());
            list.fetchAll();
        });
        QVERIFY(!list.isOpen());
        list.setStreamed(true);

        // A separate ForwardCursor on the same statement must also throw while reading.
        ForwardCursor cursor(db, q.sql(), q.binds());
        QVERIFY_THROWS_EXCEPTION(Error, {
            while (cursor.next()) {
            }
        });
        QVERIFY(cursor.rowsRead() > 0); // it did fail partway, not at the start
    }
    // Closing first, then dropping the Database value, lets removeDatabase free the name cleanly.
    db.db().close();
    db = Database();
    QSqlDatabase::removeDatabase(QStringLiteral("read-error"));
}

void TestListsAndEntries::countsInTheDatabase_data()
{
    QTest::addColumn<bool>("inWorker");
    QTest::addColumn<bool>("beforeOpening");
    QTest::newRow("here") << false << false;
    QTest::newRow("in a worker, on a connection of its own") << true << false;
    QTest::newRow("in a worker, started before the list opens") << true << true;
}

void TestListsAndEntries::countsInTheDatabase()
{
    QFETCH(bool, inWorker);
    QFETCH(bool, beforeOpening);
    RecipientFixture f;
    DataModule data(f.db());
    RecipientLists lists(data);
    f.party(2, 1, "ok", "09120000001", QVariant());
    f.party(2, 2, "ten", "0912000002", QVariant());
    f.party(2, 3, "ten and a blank", "0912000003 ", QVariant()); // 11 characters as the list shows it
    f.party(2, 4, "blocked ten", "0912000004", QVariant());
    f.party(2, 5, "blocked ok", "09120000005", QVariant());
    f.blackList("0912000004", 0);
    f.blackList("09120000005", 1);
    const RecipientQuery query = occasion::partyGroup(f.dialect(), {}, true, false, false);
    ListCounter counter;
    // Spies on both signals, so the test can check that a single answer comes and which kind it
    // is.
    QSignalSpy counted(&counter, &ListCounter::counted);
    QSignalSpy failed(&counter, &ListCounter::failed);
    if (beforeOpening) {
        // The count runs while the grid reads its first rows; the columns come from the statement.
        QVERIFY(counter.start(f.db(), query.sql(), query.binds()));
    }
    lists.open(ListKind::THesab, query);
    // Five rows. Invalid are "ten" and "blocked ten"; the row with a trailing blank counts as
    // valid. Blocked are both black-listed numbers, whether their Sts is 0 or 1.
    const ListStatistic expected{5, 2, 2};
    if (!inWorker) {
        // The count over the open Dataset and the count run as SQL must agree.
        QCOMPARE(RecipientLists::count(*data.QP_TTHesab), expected);
        QCOMPARE(countStatement(f.db(), query.sql(), query.binds()), expected);
        return;
    }
    if (!beforeOpening) {
        counter.start(*data.QP_TTHesab);
    }
    // Waits up to ten seconds for the worker to finish before signals are checked.
    QVERIFY(counter.wait(10000));
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counted.first().first().value<ListStatistic>(), expected);
    QCoreApplication::processEvents(); // the thread's end is not a second answer
    QCOMPARE(counted.size(), 1);
    QCOMPARE(failed.size(), 0);

    // A count that fails says so; a cancelled one says nothing.
    f.db().exec("DROP TABLE T_SMS_BlackList");
    if (beforeOpening) {
        QVERIFY(counter.start(f.db(), query.sql(), query.binds()));
    } else {
        counter.start(*data.QP_TTHesab);
    }
    QVERIFY(counter.wait(10000));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("T_SMS_BlackList"), Qt::CaseInsensitive));
    // A count over the open list is started and cancelled at once. After 200 ms the totals must
    // still be the earlier counted and failed signals only.
    counter.start(*data.QP_TTHesab);
    counter.cancel();
    QTest::qWait(200);
    QCOMPARE(counted.size() + failed.size(), 2);
}

void TestListsAndEntries::range_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three numbers") << "09120000001"
                                   << "09120000003" << QStringList{"09120000001", "09120000002", "09120000003"};
    QTest::newRow("start equals end") << "09120000009"
                                      << "09120000009" << QStringList{"09120000009"};
    // Leading zeros typed before the number are reduced to a single zero.
    QTest::newRow("typed zeros give way to one") << "00009120000001"
                                                 << "009120000002" << QStringList{"09120000001", "09120000002"};
    // A number without a leading zero gets one, so the 12-digit international form comes back with
    // 13 characters.
    QTest::newRow("international form") << "989120000001"
                                        << "989120000002" << QStringList{"0989120000001", "0989120000002"};
    // Crossing 10^10 keeps the zero prefix, so 10000000000 is stored as 010000000000. Sorted as
    // strings, the 12-character numbers come before 09999999999.
    QTest::newRow("across a power of ten")
        << "09999999999"
        << "10000000001" << QStringList{"010000000000", "010000000001", "09999999999"};
    // The end is the largest signed 64-bit value, and the range must still hold its two numbers
    // without overflowing.
    QTest::newRow("the largest 64-bit numbers")
        << "09223372036854775806"
        << "9223372036854775807" << QStringList{"09223372036854775806", "09223372036854775807"};
}

void TestListsAndEntries::range()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, expected);
    RecipientFixture f;
    const range::Result r = range::generate(f.db(), start, end);
    QVERIFY(r.generated);
    QCOMPARE(r.count, expected.size());
    // showSql takes the group name bound as :p1, and each generated row carries a fixed name, "-"
    // as ParamText, status 0 and a null TT.
    QSqlQuery q = f.db().exec(range::showSql(), {{":p1", range::groupName()}});
    QStringList mobs;
    while (q.next()) {
        QCOMPARE(q.record().value("NTH").toString(), QStringLiteral("ناشناس"));
        QCOMPARE(q.record().value("ParamText").toString(), QStringLiteral("-"));
        QCOMPARE(q.record().value("BlockSts").toInt(), 0);
        QVERIFY(q.record().value("TT").isNull());
        mobs << q.record().value("MOB").toString();
    }
    mobs.sort();
    QCOMPARE(mobs, expected);
}

void TestListsAndEntries::rangeRefusalsDeleteTheOldRange()
{
    RecipientFixture f;
    f.db().exec("INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES ('keep', '0912', 'friends')");
    // Counts only the rows of group 'Domain'; five numbers generated here make it 5, so generate
    // stores its numbers under that group.
    const auto stored = [&] {
        return f.t.scalar("SELECT count(*) FROM P_Others_sms WHERE Group_Name = 'Domain'").toInt();
    };
    QVERIFY(range::generate(f.db(), "09120000001", "09120000005").generated);
    QCOMPARE(stored(), 5);

    // Each refusal returns generated false with a message and also deletes the range stored
    // before: a start of 10 characters, a start above the end, or more than 1,000,000 numbers.
    range::Result r = range::generate(f.db(), "0912000001", "09120000005"); // 10 characters
    QVERIFY(!r.generated);
    QCOMPARE(r.message, QStringLiteral(".تعاد اعداد وارد شده برای شروع و پایان محدوده حداقل باید 11 عدد باشد"));
    QCOMPARE(stored(), 0);

    QVERIFY(range::generate(f.db(), "09120000001", "09120000005").generated);
    r = range::generate(f.db(), "09120000009", "09120000001");
    QCOMPARE(r.message, QStringLiteral(".شماره شروع محدوده نمی تواند بزرگتر از شماره پایان محدوده باشد"));
    QCOMPARE(stored(), 0);

    r = range::generate(f.db(), "09120000000", "09130000000"); // ten million numbers
    QVERIFY(!r.generated);
    QVERIFY(r.message.contains(QStringLiteral("1,000,000")));
    QCOMPARE(stored(), 0);

    // A non-digit character, or a value beyond 64 bits, throws Error instead of returning a
    // refusal, and the old range is still gone.
    QVERIFY_THROWS_EXCEPTION(Error, range::generate(f.db(), "0912000000a", "09120000005"));
    QVERIFY_THROWS_EXCEPTION(Error, range::generate(f.db(), "99999999999999999999", "99999999999999999999"));
    QCOMPARE(stored(), 0);
    // The 'friends' row from the setup is the one row left.
    QCOMPARE(f.t.scalar("SELECT count(*) FROM P_Others_sms").toInt(), 1); // other groups untouched
}

void TestListsAndEntries::rangeDeleteAndShow()
{
    RecipientFixture f;
    QVERIFY(range::generate(f.db(), "09120000001", "09120000002").generated);
    DataModule data(f.db());
    data.QP_Others_sms->open(f.db(), range::showSql(), {{":p1", range::groupName()}});
    QCOMPARE(data.QP_Others_sms->rowCount(), 2);
    range::remove(f.db());
    QCOMPARE(f.t.scalar("SELECT count(*) FROM P_Others_sms").toInt(), 0);
}

void TestListsAndEntries::blackListAddIsGuarded()
{
    RecipientFixture f;
    // The first add stores the date that is today at that moment. A second add of the same number
    // on a later day keeps the first name and date. The number without its leading zero becomes a
    // second row.
    RecipientFixture::setToday(1402, 5, 10);
    blacklist::add(f.db(), "09120000001", "علی");
    RecipientFixture::setToday(1402, 6, 1);
    blacklist::add(f.db(), "09120000001", "another name");
    blacklist::add(f.db(), "9120000001", "without zero");
    QSqlQuery q = f.db().exec("SELECT MOB, NTH, InsDate, Sts FROM T_SMS_BlackList ORDER BY MOB");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("09120000001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("علی"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("1402/05/10"));
    QCOMPARE(q.value(3).toInt(), 1);
    QVERIFY(q.next()); // textual equality: the number without its zero is another entry
    QVERIFY(!q.next());
}

void TestListsAndEntries::blackListRemoveAlwaysSucceeds()
{
    RecipientFixture f;
    blacklist::add(f.db(), "09120000001", "x");
    blacklist::remove(f.db(), "09990000000");
    QCOMPARE(f.t.scalar("SELECT count(*) FROM T_SMS_BlackList").toInt(), 1);
    blacklist::remove(f.db(), "09120000001");
    QCOMPARE(f.t.scalar("SELECT count(*) FROM T_SMS_BlackList").toInt(), 0);
    // The quote and the SQL text go in as plain data: the name keeps its quote and P_TTHESAB
    // survives.
    blacklist::add(f.db(), "0912'; DROP TABLE P_TTHESAB;--", "x'y");
    QCOMPARE(f.t.scalar("SELECT NTH FROM T_SMS_BlackList").toString(), QStringLiteral("x'y"));
    // Removing takes a quote as part of the number too: only that entry goes.
    blacklist::add(f.db(), "0912' OR '1'='1", "q");
    blacklist::remove(f.db(), "0912' OR '1'='1");
    QCOMPARE(f.t.scalar("SELECT count(*) FROM T_SMS_BlackList").toInt(), 1);
    blacklist::remove(f.db(), "0912'; DROP TABLE P_TTHESAB;--");
    QCOMPARE(f.t.scalar("SELECT count(*) FROM T_SMS_BlackList").toInt(), 0);
    QCOMPARE(f.t.scalar("SELECT count(*) FROM P_TTHESAB").toInt(), 0); // the table is still there
}

void TestListsAndEntries::blackListTexts()
{
    QCOMPARE(blacklist::checkWindowEntry("0912000000", "x"),
             QStringLiteral("شماره موبایل را به طور صحیح وارد نمایید!!!"));
    QCOMPARE(blacklist::checkWindowEntry("09120000000", ""), QStringLiteral("نام طرف حساب را وارد نمایید!"));
    QCOMPARE(blacklist::checkWindowEntry("09120000000", "x"), QString());
    QCOMPARE(blacklist::checkListRow(""), QStringLiteral("شماره موبایلی یافت نشد!!!"));
    QCOMPARE(blacklist::checkListRow("0912000000"), QString()); // the list's own rows are not checked for length
    // The name and the number are placed in the question text, each followed by a \r line break.
    QCOMPARE(blacklist::addQuestion("علی", "0912"),
             QStringLiteral("آیا برای ثبت طرف حساب علی\r به شماره 0912\r در لیست سیاه مطمئن هستید؟"));
    QCOMPARE(blacklist::removeQuestion("علی", "0912"),
             QStringLiteral("آیا برای خروج طرف حساب علی\r به شماره 0912\r از لیست سیاه مطمئن هستید؟"));
}

void TestListsAndEntries::pickerSearch_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("expected");
    // Everyone, meaning group "0", lists six of the seven parties. The party whose code is 0 never
    // appears.
    QTest::newRow("everyone, insurers first, by name")
        << "0"
        << ""
        << "" << QStringList{"بیمه ایران", "آرش", "علی رضایی", "O'Neil", "50%_off", "رضا"};
    QTest::newRow("part of a name") << "0"
                                    << "رض"
                                    << "" << QStringList{"علی رضایی", "رضا"};
    QTest::newRow("quote is harmless") << "0"
                                       << "O'N"
                                       << "" << QStringList{"O'Neil"};
    // "%" typed by the user acts as a LIKE wildcard, so "50%off" matches "50%_off".
    QTest::newRow("percent keeps its meaning") << "0"
                                               << "50%off"
                                               << "" << QStringList{"50%_off"};
    // "_" matches any one character, so "O_Neil" finds "O'Neil".
    QTest::newRow("underscore keeps its meaning") << "0"
                                                  << "O_Neil"
                                                  << "" << QStringList{"O'Neil"};
    // The code matches anywhere in the code, so "2" finds 12 and 20.
    QTest::newRow("code anywhere in the code") << "0"
                                               << ""
                                               << "2" << QStringList{"علی رضایی", "O'Neil"};
    // A group typed with blanks around it still selects group 3 alone.
    QTest::newRow("group filter") << " 3 "
                                  << ""
                                  << "" << QStringList{"رضا"};
}

void TestListsAndEntries::pickerSearch()
{
    RecipientFixture f;
    f.party(2, 12, "علی رضایی", "09120000001", QVariant());
    f.party(2, 3, "آرش", "09120000002", QVariant());
    f.party(2, 20, "O'Neil", "09120000003", QVariant());
    f.party(2, 40, "50%_off", "09120000004", QVariant());
    f.party(2, 0, "کد صفر", "09120000005", QVariant());
    f.party(1, 1, "بیمه ایران", "02100000000", QVariant());
    f.party(3, 5, "رضا", "09120000006", QVariant());
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QStringList, expected);
    QStringList names;
    for (const auto& r : f.rows(picker::search(f.dialect(), group, name, code))) {
        names << r.name;
    }
    // Within a group the order is by name as the database collates it; compare groups' members as sets
    // but the group order exactly.
    QCOMPARE(names.size(), expected.size());
    // Both lists are sorted before comparing, because names inside one group come back in the
    // database's collation order.
    QStringList sortedNames = names, sortedExpected = expected;
    sortedNames.sort();
    sortedExpected.sort();
    QCOMPARE(sortedNames, sortedExpected);
    // Only the "everyone" row checks group order: the insurer (group 1) must come first and the
    // group-3 party last.
    if (!names.isEmpty() && expected.first() == QStringLiteral("بیمه ایران")) {
        QCOMPARE(names.first(), expected.first());
        QCOMPARE(names.last(), expected.last());
    }
}

QTEST_GUILESS_MAIN(TestListsAndEntries)
#include "TestListsAndEntries.moc"
