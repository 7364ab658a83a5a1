#include "SheetFixtures.h"
#include "SpreadsheetImport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace venor;
using sheetfixture::Sheet;

// Reading the rows of a sheet of .xls, .xlsx and .csv files.
class TestSpreadsheetImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xlsSheet1AndCellsAsShown();
    void xlsxPicksSheet1OrTheFirstSheet_data();
    void xlsxPicksSheet1OrTheFirstSheet();
    void xlsxNumbersSharedAndInlineStrings();
    void csvForms_data();
    void csvForms();
    void unreadableFiles_data();
    void unreadableFiles();
    void numberText_data();
    void numberText();

private:
    static QList<spreadsheet::SheetRow> read(const QString& path, int columns = 3)
    {
        QList<spreadsheet::SheetRow> rows;
        spreadsheet::readRows(path, columns, [&rows](const spreadsheet::SheetRow& r) { rows.append(r); });
        return rows;
    }
    static QList<QStringList> cells(const QList<spreadsheet::SheetRow>& rows)
    {
        QList<QStringList> out;
        for (const auto& r : rows) {
            out.append(r.cells);
        }
        return out;
    }
    QTemporaryDir m_dir;
};

void TestSpreadsheetImport::xlsSheet1AndCellsAsShown()
{
    const auto rows = read(sheetfixture::xlsFixture());
    QCOMPARE(rows.size(), 6); // header + five, the empty row skipped
    QCOMPARE(rows.at(0).cells, (QStringList{"نام طرف حساب", "موبایل", "تاریخ تولد"}));
    QCOMPARE(rows.at(1).cells, (QStringList{"علی رضایی", "9121234567", "1360/01/15"}));
    QCOMPARE(rows.at(2).cells, (QStringList{"مریم احمدی", "09351112233", "1375/12/29"}));
    QCOMPARE(rows.at(3).number, 5); // the sheet's own row number after the gap
    QCOMPARE(rows.at(3).cells, (QStringList{"John Smith", "9129876543", ""}));
    QCOMPARE(rows.at(5).cells, (QStringList{"سارا کریمی", "9120000001", "1399"}));
}

void TestSpreadsheetImport::xlsxPicksSheet1OrTheFirstSheet_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Sheet1 second") << QStringList{"Notes", "Sheet1"} << QStringLiteral("Sheet1");
    QTest::newRow("sheet1 in other letters") << QStringList{"Notes", "SHEET1"} << QStringLiteral("SHEET1");
    QTest::newRow("no Sheet1: the first") << QStringList{"لیست", "Other"} << QStringLiteral("لیست");
}

void TestSpreadsheetImport::xlsxPicksSheet1OrTheFirstSheet()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QList<Sheet> sheets;
    for (const QString& name : names) {
        sheets.append(Sheet{name, {{QStringLiteral("h")}, {name}}});
    }
    const QString path = m_dir.filePath(QStringLiteral("pick.xlsx"));
    QVERIFY(sheetfixture::writeXlsx(path, sheets));
    const auto rows = read(path);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).cells.first(), expected);
}

void TestSpreadsheetImport::xlsxNumbersSharedAndInlineStrings()
{
    const QList<QVariantList> data{
        {QStringLiteral("نام"), QStringLiteral("موبایل"), QStringLiteral("تاریخ")},
        {QStringLiteral("علی"), 9121234567.0, QStringLiteral("1360/01/15"), QStringLiteral("extra")},
        {},
        {QVariant(), QStringLiteral("09120000000")},
        {QStringLiteral("x"), 12.5, 0.0},
    };
    for (bool constantMemory : {false, true}) {
        const QString path = m_dir.filePath(QStringLiteral("n%1.xlsx").arg(constantMemory));
        QVERIFY(sheetfixture::writeXlsx(path, {Sheet{QStringLiteral("Sheet1"), data}}, constantMemory));
        const auto rows = read(path);
        QCOMPARE(cells(rows), (QList<QStringList>{{"نام", "موبایل", "تاریخ"},
                                                  {"علی", "9121234567", "1360/01/15"},
                                                  {"", "09120000000", ""},
                                                  {"x", "12.5", "0"}}));
        QCOMPARE(rows.at(2).number, 4);
    }
}

void TestSpreadsheetImport::csvForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("expected");
    const QList<QStringList> plain{{"نام", "موبایل", "تاریخ"}, {"علی", "09121234567", "1360/01/15"}};
    QTest::newRow("with BOM, CRLF") << QByteArray("\xEF\xBB\xBFنام,موبایل,تاریخ\r\nعلی,09121234567,1360/01/15\r\n") << plain;
    QTest::newRow("without BOM, no last newline") << QByteArray("نام,موبایل,تاریخ\nعلی,09121234567,1360/01/15") << plain;
    QTest::newRow("semicolons") << QByteArray("نام;موبایل;تاریخ\nعلی;09121234567;1360/01/15\n") << plain;
    QTest::newRow("quotes, comma and newline inside, blank line")
        << QByteArray("a,b,c\n\n\"x, \"\"y\"\"\",\"1\n2\",z\n,,\n")
        << QList<QStringList>{{"a", "b", "c"}, {"x, \"y\"", "1\n2", "z"}};
    QTest::newRow("short row") << QByteArray("a,b,c\nonly\n") << QList<QStringList>{{"a", "b", "c"}, {"only", "", ""}};
}

void TestSpreadsheetImport::csvForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, expected);
    const QString path = m_dir.filePath(QStringLiteral("f.csv"));
    QVERIFY(sheetfixture::writeFile(path, bytes));
    QCOMPARE(cells(read(path)), expected);
}

void TestSpreadsheetImport::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << QStringLiteral("missing.xlsx") << QByteArray();
    QTest::newRow("xlsx not a zip") << QStringLiteral("bad.xlsx") << QByteArray("just text");
    QTest::newRow("xls not a workbook") << QStringLiteral("bad.xls") << QByteArray(600, 'x');
    QTest::newRow("csv not UTF-8") << QStringLiteral("bad.csv") << QByteArray("a,b\n\xE1\xFF\xFE,c\n");
    QTest::newRow("csv quote not closed") << QStringLiteral("open.csv") << QByteArray("a,b\n\"x,y\n");
    QTest::newRow("other kind") << QStringLiteral("list.ods") << QByteArray("x");
}

void TestSpreadsheetImport::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    if (!bytes.isEmpty()) {
        QVERIFY(sheetfixture::writeFile(path, bytes));
    }
    try {
        read(path);
        QFAIL("no error");
    } catch (const spreadsheet::Unreadable& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral(".فایل انتخاب شده قابل خواندن نیست\n")), qPrintable(e.message()));
        QVERIFY(e.message().size() > 40); // the technical detail follows
    }
}

void TestSpreadsheetImport::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("mobile") << 9121234567.0 << QStringLiteral("9121234567");
    QTest::newRow("negative whole") << -3.0 << QStringLiteral("-3");
    QTest::newRow("fraction") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("huge") << 1e20 << QStringLiteral("1e+20");
}

void TestSpreadsheetImport::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(spreadsheet::numberText(value), text);
}

QTEST_GUILESS_MAIN(TestSpreadsheetImport)
#include "TestSpreadsheetImport.moc"
