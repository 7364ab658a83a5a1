/*
 * Runs the other-recipient group functions against a fresh temporary database and folder for each
 * test. Each test writes fixture files, imports them through othergroups, and reads P_Others_sms
 * back with stored() and count(). The tests expect importFile to store a typed name with one blank
 * on each side, and importIntoGroup to take the stored name as it is. They also expect a fault in
 * the file, a row or the database to leave the table unchanged. Rows named Domain share the table
 * but stay out of the lists and deletions.
 */
#include "OtherGroups.h"
#include "SheetFixtures.h"
#include "TempDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;
using sheetfixture::Sheet;

// Other-recipient groups: imports of files read here, the stored group name, the lists, and
// single-row changes of the key-less table.
class TestOtherGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets its own database and folder, so rows and files from one test never reach the
    // next.
    void init();
    void cleanup();

    void importsEachFileKind_data();
    void importsEachFileKind();
    void importIntoTheChosenGroupKeepsItsName();
    void newGroupRefusesAnExistingName_data();
    void newGroupRefusesAnExistingName();
    void brokenFilesAndRowsStoreNothing_data();
    void brokenFilesAndRowsStoreNothing();
    void databaseFailureNamesTheRowAndStoresNothing();
    void largeXlsxWithProgress();
    void refusals_data();
    void refusals();
    void domainIsNeverListedAndGroupsDelete();
    void singleRowChangesTouchOneOfIdenticalRows();

private:
    // Returns the rows outside Domain in rowid order as name, mobile, date and group. Database
    // NULLs are spelled "NULL" so a missing value and an empty string stay apart. A non-empty
    // group narrows the rows to that exact stored name, blanks included.
    QList<QStringList> stored(const QString& group = {})
    {
        QList<QStringList> rows;
        // The bind map is filled only when the filter adds the :g placeholder; an unfiltered
        // statement has nothing to bind.
        QSqlQuery q = m_db->db().exec(
            QStringLiteral("SELECT NTH, MOB, TT, Group_Name FROM P_Others_sms WHERE Group_Name <> 'Domain'")
                + (group.isEmpty() ? QString() : QStringLiteral(" AND Group_Name = :g"))
                + QStringLiteral(" ORDER BY rowid"),
            group.isEmpty() ? QVariantMap{} : QVariantMap{{QStringLiteral(":g"), group}});
        while (q.next()) {
            rows.append({q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString(),
                         q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString(),
                         q.value(2).isNull() ? QStringLiteral("NULL") : q.value(2).toString(),
                         q.value(3).toString()});
        }
        return rows;
    }
    // Counts every row, Domain included, so a refused import can be checked against the count
    // taken before it.
    int count()
    {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms")).toInt();
    }
    QString path(const QString& name) const
    {
        return m_dir->filePath(name);
    }

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOtherGroups::init()
{
    m_db = std::make_unique<TempDatabase>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestOtherGroups::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

// For the name ABC, every kind of file lands under " ABC ". The xls fixture comes ready-made; the
// xlsx and csv files are built in the test to give the same three rows.
void TestOtherGroups::importsEachFileKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QStringList>>("expected");
    const QString g = QStringLiteral(" ABC ");
    QTest::newRow("xls") << QStringLiteral("xls")
                         << QList<QStringList>{{"علی رضایی", "09121234567", "1360/01/15", g},
                                               {"مریم احمدی", "09351112233", "1375/12/29", g},
                                               {"John Smith", "09129876543", "NULL", g},
                                               {"زهرا", "09123334455", "1380/07/01", g},
                                               {"سارا کریمی", "09120000001", "1399", g}};
    // Expected rows of the built files. The blank row is dropped, and the mobile read as the
    // number 9121234567 gets its leading zero back. The mobile in Persian or Arabic-Indic digits
    // becomes 09120000000, and a missing name or date is NULL.
    const QList<QStringList> small{{"علی رضایی", "09121234567", "1360/01/15", g},
                                   {"مریم", "09351112233", "NULL", g},
                                   {"NULL", "09120000000", "1370/02/02", g}};
    QTest::newRow("xlsx") << QStringLiteral("xlsx") << small;
    QTest::newRow("csv") << QStringLiteral("csv") << small;
}

void TestOtherGroups::importsEachFileKind()
{
    QFETCH(QString, kind);
    QFETCH(QList<QStringList>, expected);
    QString file;
    if (kind == QLatin1String("xls")) {
        file = sheetfixture::xlsFixture();
    } else if (kind == QLatin1String("xlsx")) {
        file = path(QStringLiteral("g.xlsx"));
        // The first mobile is a number rather than text, the empty list is a blank row, the fourth
        // row has no date cell, and the fifth has no name.
        QVERIFY(sheetfixture::writeXlsx(
            file,
            {Sheet{QStringLiteral("Sheet1"),
                   {{QStringLiteral("نام"), QStringLiteral("موبایل"), QStringLiteral("تولد")},
                    {QStringLiteral("علی رضایی"), 9121234567.0, QStringLiteral("1360/01/15")},
                    {},
                    {QStringLiteral("مریم"), QStringLiteral("09351112233")},
                    {QVariant(), QStringLiteral("۰۹۱۲۰۰۰۰۰۰۰"), QStringLiteral("1370/02/02")}}}}));
    } else {
        file = path(QStringLiteral("g.csv"));
        // Has a byte order mark and CRLF endings. The ",," line is the blank row, and the last
        // row's mobile is in Arabic-Indic digits.
        QVERIFY(sheetfixture::writeFile(
            file,
            QByteArray("\xEF\xBB\xBFنام,موبایل,تولد\r\nعلی رضایی,9121234567,1360/01/15\r\n,,\r\n"
                       "مریم,09351112233,\r\n,٠٩١٢٠٠٠٠٠٠٠,1370/02/02\r\n")));
    }
    // The result is the count of rows stored: one per non-blank data line, with the header line
    // not counted.
    QCOMPARE(othergroups::importFile(m_db->db(), file, QStringLiteral("ABC")), expected.size());
    QCOMPARE(stored(), expected);
}

void TestOtherGroups::importIntoTheChosenGroupKeepsItsName()
{
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(sheetfixture::writeFile(file, "h1,h2,h3\nالف,09120000001,1360/01/01\n"));
    QCOMPARE(othergroups::importFile(m_db->db(), file, QStringLiteral("ABC")), 1);
    // groupNames returns the stored form, so the typed ABC comes back as " ABC ".
    QCOMPARE(othergroups::groupNames(m_db->db(), true), QStringList{" ABC "});
    // The window and the command line import into the name chosen from the list, the stored name:
    // the rows join that group (they went to "  ABC  ", a group of its own, before).
    QCOMPARE(othergroups::importIntoGroup(m_db->db(), file, QStringLiteral(" ABC ")), 1);
    // Two rows under the one name: one from importFile and one from importIntoGroup, which added
    // no blanks of its own.
    QCOMPARE(stored(QStringLiteral(" ABC ")).size(), 2);
    // A group that an earlier import stored with two blanks keeps its name.
    m_db->db().exec(
        QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES ('old', '09120000009', '  OLD  ')"));
    // importIntoGroup keeps the two blanks, so the row joins the seeded '  OLD  ' row rather than
    // starting a group of its own.
    QCOMPARE(othergroups::importIntoGroup(m_db->db(), file, QStringLiteral("  OLD  ")), 1);
    QCOMPARE(stored(QStringLiteral("  OLD  ")).size(), 2);
    QStringList names = othergroups::groupNames(m_db->db(), true);
    names.sort();
    // Sorted because the order of groupNames is not checked. "  OLD  " comes first because its
    // second character, a blank, sorts before 'A'.
    QCOMPARE(names, (QStringList{"  OLD  ", " ABC "}));
    // A group that is not there (or the ranges' Domain) is refused: nothing stored.
    const int before = count();
    QVERIFY_THROWS_EXCEPTION(othergroups::ImportRefused,
                             othergroups::importIntoGroup(m_db->db(), file, QStringLiteral(" NONE ")));
    QVERIFY_THROWS_EXCEPTION(othergroups::ImportRefused,
                             othergroups::importIntoGroup(m_db->db(), file, QStringLiteral("Domain")));
    // Neither refused call stored a row.
    QCOMPARE(count(), before);
    // Quotes and other characters reach the table unchanged.
    QCOMPARE(othergroups::importFile(m_db->db(), file, QStringLiteral("it's; --")), 1);
    // The typed "it's; --" is stored with one blank on each side.
    QCOMPARE(stored(QStringLiteral(" it's; -- ")).size(), 1);
}

// A name counts as taken when it matches a stored name apart from surrounding blanks, Domain
// included. Letter case and length still tell names apart.
void TestOtherGroups::newGroupRefusesAnExistingName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the same name") << "ABC" << true;
    QTest::newRow("the stored name") << " ABC " << true;
    QTest::newRow("blanks on one side") << "ABC  " << true;
    QTest::newRow("a group stored with two blanks") << "OLD" << true;
    QTest::newRow("the ranges' Domain") << "Domain" << true;
    QTest::newRow("another letter case is another name") << "abc" << false;
    QTest::newRow("a longer name") << "ABCD" << false;
}

void TestOtherGroups::newGroupRefusesAnExistingName()
{
    // A new group with an existing name appended to that group, which then held every row twice.
    QFETCH(QString, name);
    QFETCH(bool, refused);
    m_db->db().exec(QStringLiteral(
        "INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES "
        "('a', '09120000001', ' ABC '), ('o', '09120000002', '  OLD  '), ('r', '09120000003', 'Domain')"));
    const QString file = path(QStringLiteral("a.csv"));
    QVERIFY(sheetfixture::writeFile(file, "h1,h2,h3\nالف,09120000001,1360/01/01\n"));
    // An empty string means the name is free. Otherwise the text must equal the message that
    // importFile throws, so the check and the import agree.
    const QString refusal = othergroups::existingNameRefusal(m_db->db(), name);
    QCOMPARE(!refusal.isEmpty(), refused);
    if (refused) {
        // The message names the group without its surrounding blanks.
        QVERIFY(refusal.contains(name.trimmed()));
        try {
            othergroups::importFile(m_db->db(), file, name);
            QFAIL("imported into an existing group's name");
        } catch (const othergroups::ImportRefused& e) {
            QCOMPARE(e.message(), refusal);
        }
        // Only the three seeded rows remain.
        QCOMPARE(count(), 3);
    } else {
        QCOMPARE(othergroups::importFile(m_db->db(), file, name), 1);
        // A free name is stored with one blank on each side, e.g. "abc" as " abc ".
        QCOMPARE(stored(u' ' + name + u' ').size(), 1);
    }
}

// Each case gives a file name, its bytes and a phrase the refusal must contain.
void TestOtherGroups::brokenFilesAndRowsStoreNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    // Bytes under an .xlsx name that do not form a workbook.
    QTest::newRow("not a workbook") << QStringLiteral("x.xlsx") << QByteArray("PK not really")
                                    << QStringLiteral("قابل خواندن نیست");
    // Two good rows come before the unclosed quote, yet the whole file is refused.
    QTest::newRow("quote left open after good rows")
        << QStringLiteral("x.csv") << QByteArray("h,h,h\na,09120000001,\nb,09120000002,\n\"c,d\n")
        << QStringLiteral("قابل خواندن نیست");
    QTest::newRow("name too long in row 3")
        << QStringLiteral("y.csv") << (QByteArray("h,h,h\na,09120000001,\n") + QByteArray(51, 'n') + ",0912,\n")
        << QStringLiteral("ردیف 3");
    // A 24-digit mobile on an otherwise valid row.
    QTest::newRow("mobile too long") << QStringLiteral("z.csv") << QByteArray("h,h,h\na,091200000010912000000100,\n")
                                     << QStringLiteral("موبایل");
}

// A count of 0 afterwards shows that the good rows read before the fault were not kept either.
void TestOtherGroups::brokenFilesAndRowsStoreNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QVERIFY(sheetfixture::writeFile(path(name), bytes));
    try {
        othergroups::importFile(m_db->db(), path(name), QStringLiteral("G"));
        QFAIL("imported");
    } catch (const othergroups::ImportRefused& e) {
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
    }
    QCOMPARE(count(), 0);
}

void TestOtherGroups::databaseFailureNamesTheRowAndStoresNothing()
{
    // The trigger aborts inserting the name 'x', the fourth line of the file counting the header,
    // hence "ردیف 4" in the message.
    m_db->db().exec(QStringLiteral("CREATE TRIGGER no_x BEFORE INSERT ON P_Others_sms WHEN NEW.NTH = 'x' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    const QString file = path(QStringLiteral("t.csv"));
    QVERIFY(sheetfixture::writeFile(file, "h,h,h\na,1,\nb,2,\nx,3,\n"));
    try {
        othergroups::importFile(m_db->db(), file, QStringLiteral("G"));
        QFAIL("imported");
    } catch (const othergroups::ImportRefused&) {
        QFAIL("a database failure is not the file's fault");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("ردیف 4"))
                     && e.message().contains(QStringLiteral("refused by the test")),
                 qPrintable(e.message()));
    }
    // Rows a and b, read before x, were not kept.
    QCOMPARE(count(), 0);
}

void TestOtherGroups::largeXlsxWithProgress()
{
    QList<QVariantList> rows{{QStringLiteral("نام"), QStringLiteral("موبایل"), QStringLiteral("تولد")}};
    // One header row plus 100000 data rows.
    rows.reserve(100001);
    for (int i = 0; i < 100000; ++i) {
        // Mobiles are numbers, 9120000000 + i. For i = 99999 that is 9120099999, stored as
        // 09120099999 with its leading zero.
        rows.append({QStringLiteral("مشتری %1").arg(i), 9120000000.0 + i, QStringLiteral("1360/01/01")});
    }
    const QString file = path(QStringLiteral("big.xlsx"));
    QVERIFY(sheetfixture::writeXlsx(file, {Sheet{QStringLiteral("Sheet1"), rows}}, true));
    QList<int> progress;
    QCOMPARE(
        othergroups::importFile(m_db->db(), file, QStringLiteral("big"), [&progress](int p) { progress.append(p); }),
        100000);
    QCOMPARE(count(), 100000);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT MOB FROM P_Others_sms WHERE NTH = 'مشتری 99999'")).toString(),
             QStringLiteral("09120099999"));
    // The callback must run more than ten times, end at 100 and never go down.
    QVERIFY(progress.size() > 10);
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
}

// importRefusal returns the message for a choice the import cannot take, or an empty string when
// the choice is acceptable.
void TestOtherGroups::refusals_data()
{
    QTest::addColumn<bool>("newGroup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("new without a name") << true << QString() << QStringLiteral(".لطفا نام گروه جدید را وارد نمایید");
    // A name of blanks only counts as no name.
    QTest::newRow("new, blanks only") << true << QStringLiteral("   ")
                                      << QStringLiteral(".لطفا نام گروه جدید را وارد نمایید");
    // The length limit applies to new groups only: an existing 50-character name passes.
    QTest::newRow("an existing group of 50 characters") << false << QString(50, u'گ') << QString();
    QTest::newRow("existing, none chosen")
        << false << QString() << QStringLiteral(".لطفا نام گروه مورد نظر را انتخاب نمایید");
    // 48 characters is the longest new name; 49 is refused.
    QTest::newRow("48 characters fit") << true << QString(48, u'گ') << QString();
    QTest::newRow("49 do not") << true << QString(49, u'گ')
                               << QStringLiteral(".نام گروه طولانی است\nگروه حداکثر 48 حرف دارد");
}

void TestOtherGroups::refusals()
{
    QFETCH(bool, newGroup);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QCOMPARE(othergroups::importRefusal(newGroup, name), refusal);
}

void TestOtherGroups::domainIsNeverListedAndGroupsDelete()
{
    m_db->db().exec(QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES "
                                   "('r', '0912', 'Domain'), ('a', '1', ' A '), ('b', '2', ' A '), ('c', '3', ' B ')"));
    // Domain is left out of the names, and each stored name is listed once.
    QCOMPARE(othergroups::groupNames(m_db->db(), true), (QStringList{" A ", " B "}));
    QVariantMap binds;
    // listSql fills binds through its pointer. With newGroup false and no group it gives the three
    // non-Domain rows, each with ParamText "-".
    QSqlQuery q = m_db->db().exec(othergroups::listSql(false, QString(), &binds), binds);
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(q.value(QStringLiteral("ParamText")).toString(), QStringLiteral("-"));
    }
    QCOMPARE(rows, 3);
    binds.clear();
    // With newGroup true the list is empty even for a group that holds rows.
    q = m_db->db().exec(othergroups::listSql(true, QStringLiteral(" A "), &binds), binds);
    QVERIFY(!q.next()); // a new group: empty
    QCOMPARE(othergroups::groupRowCount(m_db->db(), QStringLiteral(" A ")), 2);
    // The question shows the name without its blanks and the row count passed in.
    QCOMPARE(othergroups::deleteGroupQuestion(QStringLiteral(" A "), 2), QStringLiteral("گروه «A» با 2 ردیف حذف شود؟"));
    othergroups::deleteGroup(m_db->db(), QStringLiteral(" A "));
    QCOMPARE(othergroups::groupRowCount(m_db->db(), QStringLiteral(" A ")), 0);
    QCOMPARE(stored(), (QList<QStringList>{{"c", "3", "NULL", " B "}}));
    // Deleting a group leaves the Domain row in place.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = 'Domain'")).toInt(), 1);
}

// The table has no key, so two rows can be identical. Each change must reach only one of them.
void TestOtherGroups::singleRowChangesTouchOneOfIdenticalRows()
{
    m_db->db().exec(QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, TT, Group_Name) VALUES "
                                   "('a', '1', NULL, ' G '), ('a', '1', NULL, ' G '), ('b', '2', 't', ' G ')"));
    const othergroups::Row a{QStringLiteral("a"), QStringLiteral("1"), QVariant(), QStringLiteral(" G ")};
    // Position 2 of the row's values is the date, in the order name, mobile, date, group. Only one
    // of the two identical rows gets it.
    othergroups::updateRow(m_db->db(), a, 2, QStringLiteral("1360/01/01"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE TT = '1360/01/01'")).toInt(), 1);
    // deleteRow matches a with a NULL date, so it removes the copy that still has NULL and leaves
    // the updated one.
    othergroups::deleteRow(m_db->db(), a);
    QCOMPARE(count(), 2);
    // A row with only a group and every other value NULL can be inserted.
    othergroups::insertRow(m_db->db(), {QVariant(), QVariant(), QVariant(), QStringLiteral(" G ")});
    QCOMPARE(count(), 3);
    // The updated a row is now the first by rowid.
    QCOMPARE(stored().first(), (QStringList{"a", "1", "1360/01/01", " G "}));
}

QTEST_GUILESS_MAIN(TestOtherGroups)
#include "TestOtherGroups.moc"
