/*
 * Tests spreadsheet::readRows, which reads one sheet of an .xls, .xlsx or .csv file and hands each
 * non-empty row to a callback. Each row arrives as a SheetRow holding the sheet's own row number
 * and cells padded or cut to the requested column count. The read helper collects those rows, and
 * cells drops their numbers for comparison. The xlsx helper assembles a workbook part by part with
 * ZipWriter, so a test can supply raw sheet XML, shared strings, styles and workbook properties,
 * while sheetfixture writes complete workbooks and plain files. Refused input surfaces as a
 * spreadsheet::Unreadable exception whose message begins with a fixed Persian text.
 */
#include "SheetFixtures.h"
#include "SpreadsheetImport.h"
#include "ZipWriter.h"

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
    void xlsxDatesAsJalali_data();
    void xlsxDatesAsJalali();
    void xlsxDateWrittenByASpreadsheetWriter();
    void badContentRefused_data();
    void badContentRefused();
    void csvForms_data();
    void csvForms();
    void csvAcrossReadChunks();
    void unreadableFiles_data();
    void unreadableFiles();
    void numberText_data();
    void numberText();

private:
    // Three columns by default, matching the three-column sheets below; any exception from
    // readRows passes straight through to the test.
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
    // A one-sheet workbook of the sheet's rows (XML), with shared strings and styles when given.
    QString xlsx(const QByteArray& rows,
                 const QByteArray& shared = {},
                 const QByteArray& styles = {},
                 const QByteArray& workbookExtra = {})
    {
        // A fresh numbered name for each build, because the temporary directory outlives each data
        // row and a test may build several workbooks.
        const QString path = m_dir.filePath(QStringLiteral("built%1.xlsx").arg(++m_built));
        zipwriter::ZipWriter zip(path);
        // A null byte array, the default, leaves that part out of the archive entirely.
        zipwriter::addWorkbookParts(zip, !shared.isNull(), !styles.isNull(), workbookExtra);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), zipwriter::sheetHead() + rows + zipwriter::sheetTail());
        if (!shared.isNull()) {
            zip.add(QStringLiteral("xl/sharedStrings.xml"), shared);
        }
        if (!styles.isNull()) {
            zip.add(QStringLiteral("xl/styles.xml"), styles);
        }
        // An empty path when the archive cannot be closed.
        return zip.close() ? path : QString();
    }
    QTemporaryDir m_dir;
    int m_built = 0;
};

namespace
{

    // The s attribute of a cell indexes cellXfs: 0 is general, 1 is the built-in date format 14, 2
    // is the custom yyyy/mm/dd, 3 is the built-in time-only format 20, 4 is a format whose only d
    // sits inside quoted text, and 5 is the built-in date-and-time format 22.
    const QByteArray kStyles =
        "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd;@\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;day&quot;\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"20\"/><xf numFmtId=\"165\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";

} // namespace

void TestSpreadsheetImport::xlsSheet1AndCellsAsShown()
{
    const auto rows = read(sheetfixture::xlsFixture());
    // Cells come back as they are shown, so dates arrive as Jalali text and numbers without a
    // decimal part.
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
    // The sheet name is matched to "Sheet1" without regard to case, and otherwise the first sheet
    // is used. Each sheet's second row holds its own name, so the cell read shows which sheet was
    // chosen.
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
        // Each sheet has two rows: the header "h" and a row holding its own name.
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
    // The same data is written once with the writer's constant-memory mode and once without, and
    // both files must read alike.
    for (bool constantMemory : {false, true}) {
        const QString path = m_dir.filePath(QStringLiteral("n%1.xlsx").arg(constantMemory));
        QVERIFY(sheetfixture::writeXlsx(path, {Sheet{QStringLiteral("Sheet1"), data}}, constantMemory));
        const auto rows = read(path);
        // The fourth cell "extra" is cut, the empty third row is skipped, a missing first cell
        // reads as "", and 9121234567.0 and 0.0 become "9121234567" and "0".
        QCOMPARE(cells(rows),
                 (QList<QStringList>{{"نام", "موبایل", "تاریخ"},
                                     {"علی", "9121234567", "1360/01/15"},
                                     {"", "09120000000", ""},
                                     {"x", "12.5", "0"}}));
        // The row after the gap keeps its sheet number, 4.
        QCOMPARE(rows.at(2).number, 4);
    }
}

void TestSpreadsheetImport::xlsxDatesAsJalali_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QByteArray>("workbookExtra");
    QTest::addColumn<QString>("expected");
    // 29221 is 1980-01-01, the 11th of Dey 1358.
    QTest::newRow("built-in date format")
        << QByteArray("<c r=\"C2\" s=\"1\"><v>29221</v></c>") << QByteArray() << "1358/10/11";
    QTest::newRow("own date format") << QByteArray("<c r=\"C2\" s=\"2\"><v>29221</v></c>") << QByteArray()
                                     << "1358/10/11";
    // The time of day, .75, is dropped and only the date is kept.
    QTest::newRow("date and time") << QByteArray("<c r=\"C2\" s=\"5\"><v>29221.75</v></c>") << QByteArray()
                                   << "1358/10/11";
    // In the 1904 system the same day is 1462 serial days lower: 29221 - 1462 = 27759.
    QTest::newRow("1904 day numbers") << QByteArray("<c r=\"C2\" s=\"1\"><v>27759</v></c>")
                                      << QByteArray("<workbookPr date1904=\"1\"/>") << "1358/10/11";
    QTest::newRow("ISO date cell") << QByteArray("<c r=\"C2\" t=\"d\"><v>1980-01-01T00:00:00</v></c>") << QByteArray()
                                   << "1358/10/11";
    // Serial 59 falls before Excel's nonexistent 29 February 1900 at serial 60, so it must not be
    // shifted by the day that later serials need.
    QTest::newRow("before March 1900") << QByteArray("<c r=\"C2\" s=\"1\"><v>59</v></c>") << QByteArray()
                                       << "1278/12/09";
    QTest::newRow("general number stays") << QByteArray("<c r=\"C2\"><v>29221</v></c>") << QByteArray() << "29221";
    QTest::newRow("time only stays a number")
        << QByteArray("<c r=\"C2\" s=\"3\"><v>0.5</v></c>") << QByteArray() << "0.5";
    // A d inside quoted literal text does not make format 165 a date format.
    QTest::newRow("quoted d is no date") << QByteArray("<c r=\"C2\" s=\"4\"><v>3</v></c>") << QByteArray() << "3";
}

void TestSpreadsheetImport::xlsxDatesAsJalali()
{
    QFETCH(QByteArray, cell);
    QFETCH(QByteArray, workbookExtra);
    QFETCH(QString, expected);
    // A2 holds a name, and B2 is absent, so it reads as an empty string.
    const QString path = xlsx("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>علی</t></is></c>" + cell + "</row>",
                              {},
                              kStyles,
                              workbookExtra);
    QCOMPARE(cells(read(path)), (QList<QStringList>{{"علی", "", expected}}));
}

void TestSpreadsheetImport::xlsxDateWrittenByASpreadsheetWriter()
{
    const QString path = m_dir.filePath(QStringLiteral("dates.xlsx"));
    const QByteArray file = QFile::encodeName(path);
    // Written with libxlsxwriter directly, a real writer's output rather than hand-made XML.
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* ws = workbook_add_worksheet(book, "Sheet1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy/mm/dd");
    // The fields are year, month, day, hour, minute and second; 21 March 1981 is the first day of
    // 1360.
    lxw_datetime birth{1981, 3, 21, 0, 0, 0};
    worksheet_write_string(ws, 0, 0, "نام", nullptr);
    worksheet_write_string(ws, 1, 0, "علی", nullptr);
    worksheet_write_number(ws, 1, 1, 9121234567.0, nullptr);
    worksheet_write_datetime(ws, 1, 2, &birth, date);
    // libxlsxwriter writes the file only on close, and reports success as LXW_NO_ERROR.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    // The header row's missing B1 and C1 read as empty.
    QCOMPARE(cells(read(path)), (QList<QStringList>{{"نام", "", ""}, {"علی", "9121234567", "1360/01/01"}}));
}

void TestSpreadsheetImport::badContentRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("rows"); // the sheet's rows, or the whole .csv
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<QString>("expected");
    const QByteArray name = "<c r=\"A2\" t=\"inlineStr\"><is><t>علی</t></is></c>";
    // The shared strings part stops in the middle of an element, and the message names the part
    // after the common prefix.
    QTest::newRow("cut-off shared strings")
        << "xlsx" << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")
        << QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<si><t>علی</t></si><si><t>0912")
        << ".فایل انتخاب شده قابل خواندن نیست\nxl/sharedStrings.xml: the part ends early";
    // A DOCTYPE with an entity declaration is refused outright rather than expanded.
    QTest::newRow("entity declared in the shared strings")
        << "xlsx" << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")
        << QByteArray(
               "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e \"zz\">]>"
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>X&e;Y</t></si></sst>")
        << ".فایل انتخاب شده قابل خواندن نیست\nxl/sharedStrings.xml: a document type declaration or entity";
    // An error cell (t="e") is refused, and the message gives the sheet row and the column letter.
    QTest::newRow("error cell") << "xlsx"
                                << "<row r=\"2\">" + name + "<c r=\"B2\" t=\"e\"><v>#REF!</v></c></row>" << QByteArray()
                                << ".ردیف 2، ستون B فایل خطای #REF! دارد و هیچ ردیفی خوانده نشد";
    // A formula that has no cached value element has nothing to read, so it is refused.
    QTest::newRow("formula never computed")
        << "xlsx"
        << "<row r=\"2\">" + name + "<c r=\"C2\"><f>TODAY()</f></c></row>" << QByteArray()
        << ".ردیف 2، ستون C فایل فرمولی دارد که مقدار آن حساب نشده است";
    // Error text is caught even when it comes through a shared string, and the row in the message
    // is the r attribute, 7.
    QTest::newRow("error text in a shared string")
        << "xlsx"
        << "<row r=\"7\">" + name + "<c r=\"B7\" t=\"s\"><v>0</v></c></row>"
        << QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<si><t>#N/A</t></si></sst>")
        << ".ردیف 7، ستون B فایل خطای #N/A دارد";
    // 40000 characters exceed Excel's limit of 32767 per cell.
    QTest::newRow("cell longer than a spreadsheet allows")
        << "xlsx"
        << "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + QByteArray(40000, 'x') + "</t></is></c></row>"
        << QByteArray() << ".ردیف 2، ستون A فایل بیش از 32767 حرف دارد";
    // The CSV check counts rows from 1 including the header, so the error is on row 3.
    QTest::newRow("csv error text") << "csv" << QByteArray("h,h,h\nعلی,09121234567,\nمریم,#REF!,\n") << QByteArray()
                                    << ".ردیف 3، ستون B فایل خطای #REF! دارد";
}

void TestSpreadsheetImport::badContentRefused()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, shared);
    QFETCH(QString, expected);
    QString path;
    if (kind == QLatin1String("csv")) {
        path = m_dir.filePath(QStringLiteral("bad.csv"));
        QVERIFY(sheetfixture::writeFile(path, rows));
    } else {
        path = xlsx(rows, shared);
    }
    try {
        read(path);
        QFAIL("read without a complaint");
    } catch (const spreadsheet::Unreadable& e) {
        // Only the start is compared, because technical detail may follow the fixed text.
        QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
    }
}

void TestSpreadsheetImport::csvForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("expected");
    const QList<QStringList> plain{{"نام", "موبایل", "تاریخ"}, {"علی", "09121234567", "1360/01/15"}};
    // The UTF-8 BOM is stripped and CRLF line endings end rows.
    QTest::newRow("with BOM, CRLF") << QByteArray("\xEF\xBB\xBFنام,موبایل,تاریخ\r\nعلی,09121234567,1360/01/15\r\n")
                                    << plain;
    QTest::newRow("without BOM, no last newline")
        << QByteArray("نام,موبایل,تاریخ\nعلی,09121234567,1360/01/15") << plain;
    // Semicolons work as the delimiter as well as commas.
    QTest::newRow("semicolons") << QByteArray("نام;موبایل;تاریخ\nعلی;09121234567;1360/01/15\n") << plain;
    // A doubled quote inside a quoted field is one quote, a quoted comma or newline stays in the
    // cell, and a blank line and an all-empty row are both skipped.
    QTest::newRow("quotes, comma and newline inside, blank line")
        << QByteArray("a,b,c\n\n\"x, \"\"y\"\"\",\"1\n2\",z\n,,\n")
        << QList<QStringList>{{"a", "b", "c"}, {"x, \"y\"", "1\n2", "z"}};
    // A short row is padded with empty cells up to the column count.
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

void TestSpreadsheetImport::csvAcrossReadChunks()
{
    // The file is read a megabyte at a time: a Persian letter, a doubled quote or a CRLF that
    // falls across the edge reads as it would inside a chunk.
    const QByteArray line = "علی,\"09\"\"12\",x\r\n";
    for (int shift = 0; shift < line.size(); ++shift) {
        // The shift pads the header, so that over all the shifts every byte position of the line
        // lands once on the one-megabyte boundary.
        const QByteArray head = "h,h,h" + QByteArray(shift, ' ') + "\r\n";
        // Enough lines to pass one megabyte, with two to spare.
        const int count = int((1 << 20) / line.size()) + 2;
        const QString path = m_dir.filePath(QStringLiteral("long.csv"));
        QVERIFY(sheetfixture::writeFile(path, head + line.repeated(count)));
        const auto rows = read(path);
        // Every line plus the header row.
        QCOMPARE(rows.size(), count + 1);
        for (int i = 1; i < rows.size(); ++i) {
            QVERIFY2(
                rows.at(i).cells == (QStringList{"علی", "09\"12", "x"}),
                qPrintable(QStringLiteral("shift %1, row %2: %3").arg(shift).arg(i).arg(rows.at(i).cells.join(u'|'))));
        }
    }
}

void TestSpreadsheetImport::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // No bytes means no file is written, so the path does not exist.
    QTest::newRow("missing") << QStringLiteral("missing.xlsx") << QByteArray();
    QTest::newRow("xlsx not a zip") << QStringLiteral("bad.xlsx") << QByteArray("just text");
    QTest::newRow("xls not a workbook") << QStringLiteral("bad.xls") << QByteArray(600, 'x');
    // The bytes are not valid UTF-8.
    QTest::newRow("csv not UTF-8") << QStringLiteral("bad.csv") << QByteArray("a,b\n\xE1\xFF\xFE,c\n");
    // The quote is still open at the end of the file.
    QTest::newRow("csv quote not closed") << QStringLiteral("open.csv") << QByteArray("a,b\n\"x,y\n");
    // An extension outside .xls, .xlsx and .csv is refused.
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
        QVERIFY2(e.message().startsWith(QStringLiteral(".فایل انتخاب شده قابل خواندن نیست\n")),
                 qPrintable(e.message()));
        // The common prefix alone is shorter than this, so the length shows that a detail was
        // appended.
        QVERIFY(e.message().size() > 40); // the technical detail follows
    }
}

void TestSpreadsheetImport::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Whole values print with no decimal point or exponent, a fraction prints in its short form,
    // and a very large value prints in exponent form as "1e+20".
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
