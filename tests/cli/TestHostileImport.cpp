/*
 * Builds hostile xlsx and csv files in a temporary folder and runs the import command as a child
 * process on each one through runChild. runChild reports the exit code, standard error, peak
 * resident memory in kB and processor seconds. The data function writes every file as it adds that
 * file's row, so all files exist before the test function runs. Large parts are given to ZipWriter
 * as lists of Piece, where repeated(...) supplies a fragment up to the size that each case's
 * comment states. One part is instead produced by a callback that fills one Piece per call until
 * it returns false. Every case must exit with 2, name the expected reason, store no row and stay
 * within fixed memory and processor-time bounds.
 */
#include "ChildRun.h"
#include "TempDatabase.h"
#include "ZipWriter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zipwriter;

// venor-sms-cli group import on files built to hurt: a few MB that inflate to gigabytes, millions
// of shared strings, damaged content. Each is refused with exit code 2, quickly and with memory
// flat, and nothing is stored. The program runs as a child so that its own peak memory is
// measured (wait4 gives the child's maximum resident size).
class TestHostileImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedQuicklyWithFlatMemory_data();
    void refusedQuicklyWithFlatMemory();

private:
    // Holds every generated file; it lives as long as the test object, so files made in the data
    // function are still there when the test function reads them.
    QTemporaryDir m_dir;
};

namespace
{

    // 2^30 = 1,073,741,824 bytes; 3 * kGiB = 3,221,225,472 does not fit in a 32-bit int, hence
    // qint64.
    constexpr qint64 kGiB = qint64(1) << 30;

    // The sheet's XML around hostile rows.
    QList<Piece> sheetAround(const QList<Piece>& rows)
    {
        // Each Piece given as a literal here carries 1 as its second member, for the sheet's head
        // and tail alike.
        return QList<Piece>{{sheetHead(), 1}} + rows + QList<Piece>{{sheetTail(), 1}};
    }

    // Every sheet starts with this header row holding "h" in A1, so the hostile content always
    // comes after a header.
    const QByteArray kHeaderRow = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c></row>";

} // namespace

void TestHostileImport::refusedQuicklyWithFlatMemory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errHas");
    // The expected text for every size refusal; the first seven cases share it.
    const QString tooLarge = QStringLiteral("بیش از حد بزرگ است");

    // One cell whose text inflates to 3 GiB.
    {
        const QString path = m_dir.filePath(QStringLiteral("huge-cell.xlsx"));
        ZipWriter zip(path);
        // The second argument is true exactly in the cases that add xl/sharedStrings.xml; the
        // third is false in every case.
        addWorkbookParts(zip, false, false);
        // The cell's opening tags, the repeated digits, then the closing tags: the cell's text
        // only ends after the whole repeated run.
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetAround(QList<Piece>{{kHeaderRow + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>", 1}}
                            + repeated("0912", 3 * kGiB) + QList<Piece>{{"</t></is></c></row>", 1}}));
        QVERIFY(zip.close());
        QTest::newRow("one cell of 3 GiB") << path << tooLarge;
    }
    // A shared-strings table of 3 GiB: the same entry over and over.
    {
        const QString path = m_dir.filePath(QStringLiteral("huge-shared.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, true, false);
        // Cell B2 refers to shared string 0, so the reader has to go into the shared-strings
        // table.
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetHead() + kHeaderRow + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>" + sheetTail());
        zip.add(
            QStringLiteral("xl/sharedStrings.xml"),
            QList<Piece>{
                {"<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">", 1}}
                + repeated("<si><t>09121234567</t></si>", 3 * kGiB) + QList<Piece>{{"</sst>", 1}});
        QVERIFY(zip.close());
        QTest::newRow("shared strings of 3 GiB") << path << tooLarge;
    }
    // One shared string of 3 GiB.
    {
        const QString path = m_dir.filePath(QStringLiteral("huge-entry.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, true, false);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetHead() + kHeaderRow + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>" + sheetTail());
        zip.add(QStringLiteral("xl/sharedStrings.xml"),
                QList<Piece>{{"<?xml version=\"1.0\"?><sst "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>",
                              1}}
                    + repeated("0912", 3 * kGiB) + QList<Piece>{{"</t></si></sst>", 1}});
        QVERIFY(zip.close());
        QTest::newRow("one shared string of 3 GiB") << path << tooLarge;
    }
    // 3,000,000 different shared strings (no repeats to pack: about 20 MB on disk).
    {
        const QString path = m_dir.filePath(QStringLiteral("unique-shared.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, true, false);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetHead() + kHeaderRow + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>" + sheetTail());
        // The counter runs -1 for the head, then 0 to 2,999,999 in slices, then 3,000,000 for the
        // tail; the call after that returns false.
        int next = -1;
        // Called repeatedly by ZipWriter; each call fills piece and returns true, until the final
        // call returns false.
        zip.add(QStringLiteral("xl/sharedStrings.xml"), [&next](Piece& piece) {
            if (next == -1) {
                piece = {
                    "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">",
                    1};
            } else if (next < 3000000) {
                QByteArray slice;
                // Each call appends 50,000 distinct entries from 9120000000 + next, so 60 calls
                // cover all 3,000,000. The loop advances next itself, which is why this branch
                // returns before the ++next below.
                for (const int end = next + 50000; next < end; ++next) {
                    slice += "<si><t>" + QByteArray::number(9120000000LL + next) + "</t></si>";
                }
                piece = {slice, 1};
                return true;
            } else if (next == 3000000) {
                piece = {"</sst>", 1};
            } else {
                return false;
            }
            ++next;
            return true;
        });
        QVERIFY(zip.close());
        QTest::newRow("3,000,000 different shared strings") << path << tooLarge;
    }
    // 3 GiB of blank rows.
    {
        const QString path = m_dir.filePath(QStringLiteral("blank-rows.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, false, false);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetAround(QList<Piece>{{kHeaderRow, 1}} + repeated("<row/>", 3 * kGiB)));
        QVERIFY(zip.close());
        QTest::newRow("3 GiB of blank rows") << path << tooLarge;
    }
    // 3 GiB of blanks between two tags, and a comment of 3 GiB.
    {
        const QString path = m_dir.filePath(QStringLiteral("blanks.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, false, false);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetAround(QList<Piece>{{kHeaderRow, 1}} + repeated(" ", 3 * kGiB)));
        QVERIFY(zip.close());
        QTest::newRow("3 GiB of blanks") << path << tooLarge;
    }
    {
        const QString path = m_dir.filePath(QStringLiteral("comment.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, false, false);
        zip.add(
            QStringLiteral("xl/worksheets/sheet1.xml"),
            sheetAround(QList<Piece>{{kHeaderRow + "<!--", 1}} + repeated("<a>", 3 * kGiB) + QList<Piece>{{"-->", 1}}));
        QVERIFY(zip.close());
        QTest::newRow("a comment of 3 GiB") << path << tooLarge;
    }
    // Damaged content: a cut-off shared-strings table, an external entity, a NUL in a mobile.
    {
        const QString path = m_dir.filePath(QStringLiteral("cut-shared.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, true, false);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetHead() + kHeaderRow
                    + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c></row>"
                    + sheetTail());
        zip.add(QStringLiteral("xl/sharedStrings.xml"),
                "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<si><t>علی</t></si><si><t>0912123");
        QVERIFY(zip.close());
        QTest::newRow("shared strings cut off") << path << QStringLiteral("ends early");
    }
    {
        const QString path = m_dir.filePath(QStringLiteral("entity.xlsx"));
        ZipWriter zip(path);
        addWorkbookParts(zip, false, false);
        zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
                "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                    + kHeaderRow + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>X&e;Y</t></is></c></row>"
                    + sheetTail());
        QVERIFY(zip.close());
        QTest::newRow("external entity") << path << QStringLiteral("entity");
    }
    {
        const QString path = m_dir.filePath(QStringLiteral("nul.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // With 17 as the length, only the header line, the first field and ",0912" are written.
        // Then comes one NUL byte, the rest of the mobile and an empty third field.
        f.write(QByteArray("h,h,h\n\xd8\xb9\xd9\x84\xdb\x8c,0912", 17) + QByteArray(1, '\0') + " 1111111,\n");
        f.close();
        QTest::newRow("NUL in a mobile") << path << QStringLiteral("موبایل نویسه کنترلی");
    }
    {
        const QString path = m_dir.filePath(QStringLiteral("control.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The \x01 sits inside the first field of the data row on the file's third line, and the
        // expected message names row 3.
        f.write("h,h,h\nمریم,09121111111,\nعلی\x01رضایی,09122222222,\n");
        f.close();
        QTest::newRow("control character in a name") << path << QStringLiteral(".ردیف 3 فایل: نام نویسه کنترلی");
    }
}

void TestHostileImport::refusedQuicklyWithFlatMemory()
{
    QFETCH(QString, file);
    QFETCH(QString, errHas);
    TempDatabase t;
    const ChildRun run = runChild(
        VENOR_CLI, {"group", "import", file, "--new", "X", "--db", t.path()}, m_dir.filePath(QStringLiteral("child")));
    // Logged on every run, pass or fail, to show how close each case comes to the bounds.
    qInfo("exit %d, peak %lld kB, %.2f s of processor time", run.code, run.peakKb, run.cpuSeconds);
    QVERIFY2(run.code == 2, qPrintable(QStringLiteral("exit %1: %2").arg(run.code).arg(run.err)));
    QVERIFY2(run.err.contains(errHas), qPrintable(run.err));
    // The database was created empty, so any row here would be stored hostile content.
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms")).toInt(), 0);
    // Refused after reading what a bound allows, not after gigabytes: memory stays flat and the
    // work is a few seconds at most (the bound is loose, for a busy machine).
    QVERIFY2(run.peakKb < 100 * 1024, qPrintable(QStringLiteral("peak %1 kB").arg(run.peakKb)));
    // Processor time rather than wall time, so a slow or busy machine does not fail the case.
    QVERIFY2(run.cpuSeconds < 30, qPrintable(QStringLiteral("%1 s of processor time").arg(run.cpuSeconds)));
}

QTEST_GUILESS_MAIN(TestHostileImport)
#include "TestHostileImport.moc"
