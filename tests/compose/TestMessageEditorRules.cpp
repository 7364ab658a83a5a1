/*
 * Checks the editor's pure rules. The first is how many characters a message counts and how many
 * parts it splits into. The second is how the structure choice (0 unspecified, 1 fixed, 2
 * parametric) follows edits to the text and is read back from stored text.
 */
#include "MessageEditorRules.h"

#include <QTest>

using namespace venor;

class TestMessageEditorRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counting_data();
    void counting();
    void structureRules();
};

void TestMessageEditorRules::counting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("parts");
    // Up to 70 characters is one part; after that each part holds 63. So 126 characters make 2
    // parts, 127 make 3 and 252 make 4. Latin letters count the same as Persian, a CR LF pair
    // counts as two characters and an emoji as two UTF-16 units.
    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("one letter") << "س" << 1 << 1;
    QTest::newRow("70") << QString(70, u'س') << 70 << 1;
    QTest::newRow("71") << QString(71, u'س') << 71 << 2;
    QTest::newRow("126") << QString(126, u'a') << 126 << 2;
    QTest::newRow("127") << QString(127, u'a') << 127 << 3;
    QTest::newRow("189") << QString(189, u'a') << 189 << 3;
    QTest::newRow("190") << QString(190, u'a') << 190 << 4;
    QTest::newRow("252") << QString(252, u'س') << 252 << 4;
    QTest::newRow("Latin 100 like Persian 100") << QString(100, u'a') << 100 << 2;
    QTest::newRow("two lines of two letters") << "ab\r\ncd" << 6 << 1;
    QTest::newRow("emoji counts two units") << "😀" << 2 << 1;
}

void TestMessageEditorRules::counting()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(int, parts);
    QCOMPARE(editor::characterCount(text), characters);
    QCOMPARE(editor::partCount(editor::characterCount(text)), parts);
}

void TestMessageEditorRules::structureRules()
{
    // The single-number criterion of the occasions panel holds fixed whatever the edit.
    QCOMPARE(editor::structureAfterTextChange(0, "سلام", "سلام {NTH2}", true, true), 1);
    // With the fourth argument true, the result is 1 whether the text loses letters or gains a
    // placeholder.
    QCOMPARE(editor::structureAfterTextChange(2, "سلام", "سلا", true, true), 1);
    // Otherwise the choice stays while the text keeps (or keeps lacking) placeholders...
    QCOMPARE(editor::structureAfterTextChange(2, "{NTH2} عزیز", "{NTH2} عزیزم", true, false), 2);
    QCOMPARE(editor::structureAfterTextChange(1, "سلام", "سلام دوست", false, true), 1);
    QCOMPARE(editor::structureAfterTextChange(0, "سلام", "سلام دوست", false, false), 0);
    // ...and goes back to unspecified when the first placeholder comes or the last one goes.
    QCOMPARE(editor::structureAfterTextChange(1, "سلام ", "سلام {NTH2}", false, false), 0);
    // Deleting the closing brace counts as losing the last placeholder.
    QCOMPARE(editor::structureAfterTextChange(2, "سلام {NTH2}", "سلام {NTH2", false, false), 0);
    QCOMPARE(editor::structureOfStoredText("سلام {NTH2}"), 2);
    QCOMPARE(editor::structureOfStoredText("سلام"), 1);
    // A lone closing brace is enough for stored text to read as parametric.
    QCOMPARE(editor::structureOfStoredText("only }"), 2);
}

QTEST_GUILESS_MAIN(TestMessageEditorRules)
#include "TestMessageEditorRules.moc"
