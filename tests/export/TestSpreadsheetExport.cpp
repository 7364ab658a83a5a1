/*
 * Tests the export of a Qt item model to one .xlsx worksheet: which header captions are exported,
 * decided by their first character; where captions and cells land; column widths; the fixed
 * formatted ranges; a large parties query; and the errors raised. exportToSpreadsheet asks an
 * ExportDestination for the file and then asks it to open the written file. StubDestination
 * answers those calls and records them, while writeExportWorkbook writes straight to a given path.
 * Each written file is read back through XlsxReadBack into its cells, widths and styles. Every
 * file goes into one QTemporaryDir that lasts as long as the test object, so each test uses its
 * own file name.
 */
#include "DataModule.h"
#include "Error.h"
#include "SpreadsheetExport.h"
#include "TempDatabase.h"
#include "XlsxReadBack.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace venor;
using venor::test::XlsxReadBack;

namespace
{

    // Answers the export's questions: the file to write and whether it could be opened.
    class StubDestination : public ExportDestination
    {
    public:
        // Returned by chooseFile; left empty, it stands for a cancelled dialog, and the export
        // then returns an empty name.
        QString fileName;
        // What openFile reports; false makes the export throw after the file is written.
        bool opens = true;
        // The path that the export last offered to chooseFile.
        QString suggested;
        // Every path the export asked to open, in order, so a test can check that it was asked
        // exactly once or never.
        QStringList opened;

        QString chooseFile(const QString& suggestedPath) override
        {
            suggested = suggestedPath;
            return fileName;
        }
        bool openFile(const QString& path) override
        {
            opened.append(path);
            return opens;
        }
    };

    // Columns in model order: what is exported and what is not.
    std::unique_ptr<QStandardItemModel> mixedModel(int rows)
    {
        // One caption of each kind: Latin, Persian letters, an Arabic kaf, a Persian yeh, an alef
        // with madda, a leading digit, Latin with an underscore, and an empty caption. Of these,
        // only the captions in columns 1, 2, 5 and 6 are exported.
        const QStringList captions{QStringLiteral("CG"),
                                   QStringLiteral("نام طرف حساب"),
                                   QStringLiteral("موبایل"),
                                   QStringLiteral("یادداشت"),
                                   QStringLiteral("آدرس"),
                                   QStringLiteral("كد ملی"),
                                   QStringLiteral("1 ردیف"),
                                   QStringLiteral("Group_Name"),
                                   QStringLiteral("")};
        auto model = std::make_unique<QStandardItemModel>(rows, int(captions.size()));
        model->setHorizontalHeaderLabels(captions);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < captions.size(); ++c) {
                // Each cell reads "r<row>c<column>", so an exported cell can be traced back to its
                // model column.
                model->setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
            }
            // Column 2 holds a mobile number padded to seven digits after "0912", so row 0 gives
            // "09120000000", which has a leading zero that must survive.
            model->setItem(r, 2, new QStandardItem(QStringLiteral("0912%1").arg(r, 7, 10, QLatin1Char('0'))));
        }
        return model;
    }

    // Converts a 1-based column number to spreadsheet letters in bijective base 26. For 28: rem =
    // 27 % 26 = 1 gives 'B', and column becomes 1; then rem 0 gives 'A', so the result is "AB".
    // For 26 the result is "Z", and 0 or less gives an empty name.
    QString columnName(int column) // from 1
    {
        QString name;
        while (column > 0) {
            const int rem = (column - 1) % 26;
            name.prepend(QChar(u'A' + rem));
            column = (column - 1) / 26;
        }
        return name;
    }

} // namespace

class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before every test function.
        QVERIFY(m_dir.isValid());
    }

    void exportedCaptions_data();
    void exportedCaptions();
    void sheetLayout();
    void formattedRanges();
    void partiesListExportsItsCaptionedColumns();
    void emptyDatasetGivesTheHeaderOnly();
    void cancellingWritesNothing();
    void unopenableFileIsReportedWithItsPlace();
    void unwritableFileIsReported();
    void invalidSheetNameIsReported();

private:
    QString path(const QString& name) const
    {
        return m_dir.filePath(name);
    }
    QTemporaryDir m_dir;
};

// The first character decides the outcome: Persian kaf, the Arabic kaf and yeh, alef and a Latin
// digit are exported. A Persian yeh, an alef with madda, Latin letters, a Persian digit, an empty
// caption and a leading blank are not.
void TestSpreadsheetExport::exportedCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("exported");
    QTest::newRow("Persian kaf") << "کد" << true;
    QTest::newRow("Arabic kaf") << "كد" << true;
    QTest::newRow("Arabic yeh") << "يادداشت" << true;
    QTest::newRow("Persian yeh") << "یادداشت" << false;
    QTest::newRow("alef with madda") << "آدرس" << false;
    QTest::newRow("alef") << "اعتبار" << true;
    QTest::newRow("digit") << "1 ردیف" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("Latin") << "MOB" << false;
    QTest::newRow("Persian digit") << "۱" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading blank") << " نام" << false;
}

void TestSpreadsheetExport::exportedCaptions()
{
    QFETCH(QString, caption);
    QFETCH(bool, exported);
    QCOMPARE(isExportedCaption(caption), exported);
    // Pins the size of the allowed-initials set, so that any change to it is noticed.
    QCOMPARE(kExportedInitials.size(), 45);
}

void TestSpreadsheetExport::sheetLayout()
{
    auto model = mixedModel(3);
    StubDestination destination;
    destination.fileName = path(QStringLiteral("list.xlsx"));
    // On success the export returns the chosen file name and asks for that file to be opened
    // exactly once.
    QCOMPARE(exportToSpreadsheet(*model, QStringLiteral("venor_sms_list"), destination), destination.fileName);
    QCOMPARE(destination.opened, QStringList{destination.fileName});

    XlsxReadBack x;
    QVERIFY(x.load(destination.fileName));
    QCOMPARE(x.sheetName, QStringLiteral("venor_sms_list"));
    QVERIFY(x.rightToLeft);
    // Captions side by side from A, the Latin, yeh, madda and empty ones skipped.
    const QStringList header{
        QStringLiteral("نام طرف حساب"), QStringLiteral("موبایل"), QStringLiteral("كد ملی"), QStringLiteral("1 ردیف")};
    // The model columns behind the four exported captions, in the order they appear on the sheet.
    const QList<int> sourceColumns{1, 2, 5, 6};
    for (int c = 0; c < header.size(); ++c) {
        QCOMPARE(x.cells.value(columnName(c + 1) + u'1').text, header.at(c));
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(x.cells.value(columnName(c + 1) + QString::number(r + 2)).text,
                     model->item(r, sourceColumns.at(c))->text());
        }
    }
    // The sheet has nothing after the fourth caption, so skipped columns close up rather than
    // leaving gaps.
    QVERIFY(!x.cells.value(QStringLiteral("E1")).hasValue);
    // One header row plus the three data rows.
    QCOMPARE(x.lastRowWithValue, 4);
    // A mobile stays text, leading zero and all.
    QCOMPARE(x.cells.value(QStringLiteral("B2")).text, QStringLiteral("09120000000"));

    // Ten widths are set for columns 1 to 10, even though only four captions are exported.
    const QList<double> widths{10, 10, 15, 6, 18, 9, 23, 23, 23, 10};
    QCOMPARE(x.widths.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i) {
        QCOMPARE(x.widths.at(i).first, i + 1);
        // The file stores Excel's character width plus its fixed padding (10 -> 10.7109375).
        QCOMPARE(int(x.widths.at(i).second), int(widths.at(i)));
        // Together with the integer comparison above, this bounds the stored width to the range
        // [wanted, wanted + 1).
        QVERIFY(x.widths.at(i).second - widths.at(i) < 1);
    }
}

void TestSpreadsheetExport::formattedRanges()
{
    auto model = mixedModel(15);
    XlsxReadBack x;
    const QString file = path(QStringLiteral("ranges.xlsx"));
    // Fifteen data rows, yet the expectations below show that the formatting ranges are fixed and
    // do not follow the data.
    writeExportWorkbook(*model, QStringLiteral("ranges"), file);
    QVERIFY(x.load(file));

    struct Expect
    {
        const char* ref;
        bool bold;
        bool blue;
        const char* border;
        const char* align;
    };
    // Caption styling (border and centring) covers A1:K1, bold blue runs on to BZ1 and stops
    // before CA1, and data centring covers A2:K11. Rows 12 and later are plain, even though the
    // model has 15 rows.
    const Expect expected[] = {
        {"A1", true, true, "slantDashDot", "center"}, // caption
        {"K1", true, true, "slantDashDot", "center"}, // empty, still formatted
        {"L1", true, true, "", ""},
        {"BZ1", true, true, "", ""},
        {"CA1", false, false, "", ""},
        {"A2", false, false, "", "center"},
        {"K11", false, false, "", "center"},
        {"L11", false, false, "", ""},
        {"A12", false, false, "", ""},
    };
    for (const Expect& e : expected) {
        const XlsxReadBack::Style s = x.styleOf(QString::fromLatin1(e.ref));
        QVERIFY2(s.bold == e.bold, e.ref);
        // Blue is the ARGB value FF0000FF.
        QVERIFY2((s.fontColor == QLatin1String("FF0000FF")) == e.blue, e.ref);
        QVERIFY2(s.border == QLatin1String(e.border), e.ref);
        QVERIFY2(s.hAlign == QLatin1String(e.align), e.ref);
    }
}

void TestSpreadsheetExport::partiesListExportsItsCaptionedColumns()
{
    TempDatabase t;
    // More rows than the model reads at once: every one must arrive.
    for (int i = 1; i <= 300; ++i) {
        t.db().exec(
            QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, :c, 'مشتری', :m, '1360/01/01')"),
            {{QStringLiteral(":c"), i},
             {QStringLiteral(":m"), QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'))}});
    }
    DataModule data(t.db());
    // Opens the parties query on the test database, so the export reads it rather than a
    // QStandardItemModel.
    data.QP_TTHesab->open(data.database());
    const QString file = path(QStringLiteral("parties.xlsx"));
    writeExportWorkbook(*data.QP_TTHesab, QStringLiteral("venor_sms_list"), file);

    XlsxReadBack x;
    QVERIFY(x.load(file));
    const QStringList header{QStringLiteral("نام طرف حساب"),
                             QStringLiteral("موبایل"),
                             QStringLiteral("تاریخ تولد"),
                             QStringLiteral("متن پارامتریک"),
                             QStringLiteral("لیست سیاه")};
    for (int c = 0; c < header.size(); ++c) {
        QCOMPARE(x.cells.value(columnName(c + 1) + u'1').text, header.at(c));
    }
    QVERIFY(!x.cells.value(QStringLiteral("F1")).hasValue); // CG and CTH skipped
    // The header plus 300 rows; the last row, i = 300, is on sheet row 301.
    QCOMPARE(x.lastRowWithValue, 301);
    QCOMPARE(x.cells.value(QStringLiteral("B301")).text, QStringLiteral("09120000300"));
    // The fifth exported column, which the INSERT does not set, is written as the text "0".
    QCOMPARE(x.cells.value(QStringLiteral("E2")).text, QStringLiteral("0"));
}

void TestSpreadsheetExport::emptyDatasetGivesTheHeaderOnly()
{
    auto model = mixedModel(0);
    const QString file = path(QStringLiteral("empty.xlsx"));
    // A sheet name in Persian with underscores is accepted.
    writeExportWorkbook(*model, QStringLiteral("لیست_نظر_سنجی_ها"), file);
    XlsxReadBack x;
    QVERIFY(x.load(file));
    QCOMPARE(x.sheetName, QStringLiteral("لیست_نظر_سنجی_ها"));
    QCOMPARE(x.lastRowWithValue, 1);
    QCOMPARE(x.cells.value(QStringLiteral("A1")).text, QStringLiteral("نام طرف حساب"));
    // Even with no data rows, the fixed formatting ranges are applied.
    QCOMPARE(x.styleOf(QStringLiteral("B5")).hAlign, QStringLiteral("center")); // the range is formatted anyway
}

void TestSpreadsheetExport::cancellingWritesNothing()
{
    auto model = mixedModel(1);
    StubDestination destination; // no file chosen
    // An empty chosen name returns an empty result and nothing is opened.
    QVERIFY(exportToSpreadsheet(*model, QStringLiteral("venor_sms_list"), destination).isEmpty());
    QVERIFY(destination.opened.isEmpty());
    // The dialog starts in the documents folder, named after the sheet and today.
    QVERIFY(destination.suggested.contains(QStringLiteral("venor_sms_list_")));
    QVERIFY(destination.suggested.endsWith(QStringLiteral(".xlsx")));
}

void TestSpreadsheetExport::unopenableFileIsReportedWithItsPlace()
{
    auto model = mixedModel(1);
    StubDestination destination;
    destination.fileName = path(QStringLiteral("written.xlsx"));
    destination.opens = false;
    // With opens false, the export throws an Error that starts with kNoSpreadsheetProgram and
    // names the file; the file itself is already written by then.
    try {
        exportToSpreadsheet(*model, QStringLiteral("venor_sms_list"), destination);
        QFAIL("no error");
    } catch (const Error& e) {
        QVERIFY(e.message().startsWith(kNoSpreadsheetProgram));
        QVERIFY(e.message().contains(QStringLiteral("written.xlsx")));
    }
    QVERIFY(QFile::exists(destination.fileName));
}

void TestSpreadsheetExport::unwritableFileIsReported()
{
    auto model = mixedModel(1);
    StubDestination destination;
    // The folders in this path do not exist, so writing fails.
    destination.fileName = path(QStringLiteral("no/such/folder/list.xlsx"));
    try {
        exportToSpreadsheet(*model, QStringLiteral("venor_sms_list"), destination);
        QFAIL("no error");
    } catch (const Error& e) {
        QVERIFY(e.message().contains(QStringLiteral("list.xlsx")));
    }
    // openFile is never called once writing has failed.
    QVERIFY(destination.opened.isEmpty());
}

void TestSpreadsheetExport::invalidSheetNameIsReported()
{
    auto model = mixedModel(1);
    const QString file = path(QStringLiteral("bad.xlsx"));
    // Both Excel rules on sheet names are enforced: no colon, and at most 31 characters, so 32
    // characters throw.
    QVERIFY_THROWS_EXCEPTION(Error, writeExportWorkbook(*model, QStringLiteral("a:b"), file));
    QVERIFY_THROWS_EXCEPTION(Error, writeExportWorkbook(*model, QString(32, u'ن'), file));
}

QTEST_GUILESS_MAIN(TestSpreadsheetExport)
#include "TestSpreadsheetExport.moc"
