/*
 * Drives the text library dialog over a temporary database. It checks the controls, saving and its
 * refusals, appending fields, the type filter, taking a row's text, the length-limit check box and
 * deleting through the navigator. For each test, init builds a fresh database, data module,
 * settings and window, and records the two callbacks the window makes into the main editor;
 * cleanup tears them down in reverse. Message boxes are recorded instead of shown, so refusals can
 * be read and questions answered. The last test runs the whole main window and opens the library
 * from it.
 */
#include "CategoryAccordion.h"
#include "Child.h"
#include "DataModule.h"
#include "Dataset.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "MessageEditorPane.h"
#include "RuntimeSettings.h"
#include "TempDatabase.h"
#include "TextLibraryWindow.h"
#include "app/MainWindowFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace venor;

// The message-text library window over a fresh database, and the main editor's button that
// opens it.
class TestTextLibraryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsAsDesigned();
    void saveAddsRowsAndRefusesWithoutTextOrType();
    void fieldsAppendAtTheEndAndFilterLists();
    void cellClickTakesIntoTheBoxAndChooseIntoTheMainEditor();
    void limitCheckBoxStoresAndLimitsBothEditors();
    void navigatorDeleteAsks();
    void textBoxIsRightToLeft();
    void screenshot();

    void mainEditorTakesAStoredText_data();
    void mainEditorTakesAStoredText();

private:
    // Finds a named child of the window under test through the shared fixture helper.
    template <typename T> T* child(const char* name)
    {
        return test::child<T>(m_window.get(), name);
    }
    // Puts a text row in directly with a chosen key, without going through the window's own save.
    void store(int id, const QString& text, const QString& type)
    {
        m_db->db().exec(QStringLiteral("INSERT INTO P_SMS_TEXT (TextID, TextDsc, TextType) VALUES (:i, :d, :t)"),
                        {{QStringLiteral(":i"), id}, {QStringLiteral(":d"), text}, {QStringLiteral(":t"), type}});
    }
    // Index of the first dataset row whose TextDsc equals text, or -1 when no row does.
    int rowOf(const QString& text)
    {
        for (int r = 0; r < m_window->dataset()->rowCount(); ++r) {
            if (m_window->dataset()->value(r, QStringLiteral("TextDsc")).toString() == text) {
                return r;
            }
        }
        return -1;
    }
    // Makes the row current and then clicks its text cell, so handlers of the current row and
    // handlers of the click both see the same row.
    void clickRow(int row)
    {
        QTableView* grid = m_window->grid();
        const QModelIndex index =
            m_window->dataset()->index(row, m_window->dataset()->columnIndex(QStringLiteral("TextDsc")));
        grid->setCurrentIndex(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    // The window is given this object, so the test reads back the limit the window stores in it.
    RuntimeSettings m_settings;
    std::unique_ptr<TextLibraryWindow> m_window;
    // The text the window hands over through setTakeText; it stays empty until a row is chosen.
    QString m_taken;
    // Each max length the window passes to the main editor, in order.
    QList<int> m_mainLimits;
};

void TestTextLibraryWindow::init()
{
    // Recording replaces real message boxes. A question is answered No unless setNextAnswer says
    // otherwise, which navigatorDeleteAsks relies on.
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    m_db = std::make_unique<TempDatabase>();
    // The COMPANY row and the settings both start with the limit off, so the check box starts
    // unchecked and the text box unlimited.
    m_db->db().exec(QStringLiteral("INSERT INTO COMPANY (sms_user, En_MsgTextLimit) VALUES ('u', 0)"));
    m_data = std::make_unique<DataModule>(m_db->db());
    m_settings = RuntimeSettings();
    m_settings.sms_text_limit = 0;
    m_window = std::make_unique<TextLibraryWindow>(*m_data, m_settings);
    m_taken.clear();
    m_mainLimits.clear();
    m_window->setTakeText([this](const QString& text) { m_taken = text; });
    m_window->setMainMaxLength([this](int n) { m_mainLimits.append(n); });
}

void TestTextLibraryWindow::cleanup()
{
    // The window goes first because it uses the data module, and the data module goes before the
    // database it was built over.
    m_window.reset();
    m_data.reset();
    m_db.reset();
    MessageBox::clearShown();
}

void TestTextLibraryWindow::controlsAsDesigned()
{
    m_window->show();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("پیامهای پر کاربرد"));
    auto* type = child<QComboBox>("ComboBox2");
    // Eight types are the prompt plus seven types; the fourteen fields below are the prompt plus
    // the thirteen placeholders.
    QCOMPARE(type->count(), 8);
    QCOMPARE(type->currentText(), QStringLiteral("انتخاب نمایید ..."));
    auto* field = child<QComboBox>("ComboBox1");
    QCOMPARE(field->count(), 14);
    QCOMPARE(field->maxVisibleItems(), 10);
    QCOMPARE(child<QPushButton>("BitBtn2")->text(), QStringLiteral("درج فیلد    "));
    QCOMPARE(child<QPushButton>("BitBtn3")->text(), QStringLiteral("ثبت پیام        "));
    QCOMPARE(child<QPushButton>("BitBtn1")->text(), QStringLiteral("انتخاب پیام   "));
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(m_window->findChildren<QRadioButton*>().size(), 8);
    QVERIFY(m_window->findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item0"))->isChecked());
    // Delete and choose stay disabled while the list is empty.
    QVERIFY(!child<QToolButton>("nbDelete")->isEnabled()); // empty list
    QVERIFY(!child<QPushButton>("BitBtn1")->isEnabled());
}

void TestTextLibraryWindow::saveAddsRowsAndRefusesWithoutTextOrType()
{
    m_window->show();
    auto* type = child<QComboBox>("ComboBox2");
    // Refusals leave text and type as they were and store nothing.
    type->setCurrentIndex(3);
    m_window->BitBtn3Click();
    m_window->memo()->setPlainText(QStringLiteral("سلام"));
    type->setCurrentIndex(0);
    m_window->BitBtn3Click();
    type->setEditText(QStringLiteral("تبریکات")); // typed, not an item
    m_window->BitBtn3Click();
    QCOMPARE(MessageBox::shown().size(), 3);
    QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral(".متن پیام نمی تواند خالی باشد"));
    QCOMPARE(MessageBox::shown().at(1).text, QStringLiteral(".نوع پیام نمی تواند خالی باشد"));
    QCOMPARE(MessageBox::shown().at(2).text, QStringLiteral(".نوع پیام نمی تواند خالی باشد"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_SMS_TEXT")).toInt(), 0);
    QCOMPARE(m_window->memo()->toPlainText(), QStringLiteral("سلام"));

    // Index 1 is stored as تبریک, and the text box keeps its text after each save.
    type->setCurrentIndex(1);
    m_window->BitBtn3Click();
    m_window->BitBtn3Click(); // saving again adds a second row
    QCOMPARE(m_window->dataset()->rowCount(), 2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT MAX(TextID) FROM P_SMS_TEXT")).toInt(), 2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT TextType FROM P_SMS_TEXT WHERE TextID = 1")).toString(),
             QStringLiteral("تبریک"));
    QCOMPARE(m_window->memo()->toPlainText(), QStringLiteral("سلام"));

    // Opened from the main window, a save is noted in its status bar.
    QMainWindow main;
    // Reparenting with the window's own flags keeps it a separate window while letting it reach
    // the main window's status bar.
    m_window->setParent(&main, m_window->windowFlags());
    m_window->BitBtn3Click();
    QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("متن پیام در «تبریک» ذخیره شد."));
    // Detached again before main goes out of scope, so main does not delete a window the
    // unique_ptr still owns.
    m_window->setParent(nullptr, m_window->windowFlags());
}

void TestTextLibraryWindow::fieldsAppendAtTheEndAndFilterLists()
{
    store(1, QStringLiteral("هشدار یک"), QStringLiteral("هشدار"));
    store(2, QStringLiteral("تبریک"), QStringLiteral("تبریک"));
    store(3, QStringLiteral("هشدار دو"), QStringLiteral("هشدار"));
    m_window->show();
    QCOMPARE(m_window->dataset()->rowCount(), 3);

    m_window->memo()->setPlainText(QStringLiteral("سلام دوست"));
    // With the cursor moved to the start, the result shows that fields go at the end of the text.
    m_window->memo()->moveCursor(QTextCursor::Start); // not at the cursor: at the end
    child<QComboBox>("ComboBox1")->setCurrentIndex(9);
    m_window->BitBtn2Click();
    // Index 0, the prompt, appends nothing.
    child<QComboBox>("ComboBox1")->setCurrentIndex(0);
    m_window->BitBtn2Click();
    QCOMPARE(m_window->memo()->toPlainText(), QStringLiteral("سلام دوست {SH_B}"));

    // Radio item 6 limits the list to one type; item 0 shows every type again.
    m_window->findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item6"))->click(); // هشدار
    QCOMPARE(m_window->dataset()->rowCount(), 2);
    QCOMPARE(rowOf(QStringLiteral("تبریک")), -1);
    m_window->findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item0"))->click(); // همه
    QCOMPARE(m_window->dataset()->rowCount(), 3);
}

void TestTextLibraryWindow::cellClickTakesIntoTheBoxAndChooseIntoTheMainEditor()
{
    store(1, QStringLiteral("متن اول {NTH2}"), QStringLiteral("تبریک"));
    store(2, QStringLiteral("متن دوم"), QStringLiteral("تبریک"));
    m_window->show();
    clickRow(rowOf(QStringLiteral("متن اول {NTH2}")));
    QCOMPARE(m_window->memo()->toPlainText(), QStringLiteral("متن اول {NTH2}"));
    // The box is changed after the click, so the test can tell which text choosing sends.
    m_window->memo()->setPlainText(QStringLiteral("چیز دیگری"));
    // The chosen row's text, not the box's, goes to the main editor; the window closes.
    QVERIFY(m_window->isVisible());
    child<QPushButton>("BitBtn1")->click();
    QCOMPARE(m_taken, QStringLiteral("متن اول {NTH2}"));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
}

void TestTextLibraryWindow::limitCheckBoxStoresAndLimitsBothEditors()
{
    m_window->show();
    QCOMPARE(m_window->memoMaxLength(), 0);
    auto* box = child<QCheckBox>("CheckBox1");
    // One click stores 1 in COMPANY and in the settings, limits the window's box to 252 and passes
    // 252 once to the main editor.
    box->click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT En_MsgTextLimit FROM COMPANY")).toInt(), 1);
    QCOMPARE(m_settings.sms_text_limit, 1);
    QCOMPARE(m_window->memoMaxLength(), 252);
    QCOMPARE(m_mainLimits, QList<int>{252});
    // Text set past the limit is cut to 252 characters. With the limit off, a max length of 0 lets
    // all 300 through.
    m_window->memo()->setPlainText(QString(300, u'س'));
    QCOMPARE(m_window->memo()->toPlainText().size(), 252);
    box->click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT En_MsgTextLimit FROM COMPANY")).toInt(), 0);
    QCOMPARE(m_settings.sms_text_limit, 0);
    QCOMPARE(m_mainLimits, (QList<int>{252, 0}));
    m_window->memo()->setPlainText(QString(300, u'س'));
    QCOMPARE(m_window->memo()->toPlainText().size(), 300);
}

void TestTextLibraryWindow::navigatorDeleteAsks()
{
    store(1, QStringLiteral("الف"), QStringLiteral("تبریک"));
    store(2, QStringLiteral("ب"), QStringLiteral("تبریک"));
    m_window->show();
    clickRow(rowOf(QStringLiteral("ب")));
    child<QToolButton>("nbDelete")->click(); // answered No
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_SMS_TEXT")).toInt(), 2);
    // Only the next question is answered Yes; the current row ب is then deleted and the list shows
    // one row.
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    child<QToolButton>("nbDelete")->click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT TextDsc FROM P_SMS_TEXT")).toString(), QStringLiteral("الف"));
    QCOMPARE(m_window->dataset()->rowCount(), 1);
}

void TestTextLibraryWindow::textBoxIsRightToLeft()
{
    m_window->resize(1366, 768);
    m_window->show();
    auto* memo = child<QPlainTextEdit>("MEMO1");
    memo->setPlainText(QStringLiteral("{NTH2} عزیز، زادروزتان خجسته باد.\n{SH_B} شماره بیمه نامه"));
    // Laid out right to left against the right edge, though the text starts with a placeholder.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.textDirection(), Qt::RightToLeft);
    }
    QTextCursor start(memo->document());
    const QRect startOfText = memo->cursorRect(start);
    // The caret before the first character lies in the right half of the viewport, so lines start
    // at the right edge.
    QVERIFY2(startOfText.x() > memo->viewport()->width() / 2, qPrintable(QString::number(startOfText.x())));
}

void TestTextLibraryWindow::screenshot()
{
    store(1, QStringLiteral("{NTH2} عزیز، زادروزتان خجسته باد. آژانس بیمه"), QStringLiteral("تبریک"));
    store(2, QStringLiteral("بیمه نامه {SH_B} شما در تاریخ {INS_END_DT} به پایان می رسد."), QStringLiteral("هشدار"));
    store(3, QStringLiteral("قسط {QEST_AMT} ریالی شما در {QEST_DT} سررسید می شود."), QStringLiteral("اطلاع رسانی"));
    m_window->resize(1366, 768);
    m_window->show();
    // Row 1 is the second row in the dataset's order. It is made current, and type 6 chosen,
    // before the picture is taken.
    clickRow(1);
    child<QComboBox>("ComboBox2")->setCurrentIndex(6);
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("text-library-window.png")));
}

void TestTextLibraryWindow::mainEditorTakesAStoredText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("structure");
    QTest::newRow("placeholder: parametric") << QStringLiteral("سلام {NTH2}") << 2;
    QTest::newRow("no braces: fixed") << QStringLiteral("سلام") << 1;
    // Any closing brace makes a stored text parametric, as structureOfStoredText reads it.
    QTest::newRow("only a closing brace: parametric") << QStringLiteral("سلام }") << 2;
}

void TestTextLibraryWindow::mainEditorTakesAStoredText()
{
    QFETCH(QString, text);
    QFETCH(int, structure);
    test::MainWindowFixture f;
    f.start();
    f.db->db().exec(QStringLiteral("INSERT INTO P_SMS_TEXT (TextID, TextDsc, TextType) VALUES (1, :t, 'تبریک')"),
                    {{QStringLiteral(":t"), text}});
    f.db->db().exec(QStringLiteral("INSERT INTO COMPANY (sms_user, En_MsgTextLimit) VALUES ('u', 0)"));
    f.show();
    f.window->accordion()->expand(0);
    f.window->radioButton(1)->setChecked(true); // birthdays
    QList<int> reruns;
    // Only the fourth hook is set; it records each refresh with its argument.
    f.window->setSelectionHooks({{}, {}, {}, [&reruns](int n) { reruns.append(n); }}); // the refresh
    MainWindow* main = f.window.get();
    main->editorPane()->memo()->setPlainText(QStringLiteral("متن قبلی"));
    QCOMPARE(main->editorPane()->memo()->maxLength(), 0);
    // The library turns the limit on, then the operator takes the text.
    QTimer::singleShot(0, main, [main] {
        TextLibraryWindow* library = main->textLibraryWindow();
        QVERIFY(library && library->isVisible());
        library->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
        library->grid()->setCurrentIndex(library->dataset()->index(0, 1));
        // Makes the first row, the only stored text, current before choosing.
        library->BitBtn1Click();
    });
    main->editorPane()->chooseTextButton()->click();
    // The taken text replaces the old text, its structure is set from it, one refresh runs, and
    // the limit the library switched on reaches the main editor.
    QCOMPARE(main->editorPane()->memo()->toPlainText(), text);
    QCOMPARE(main->editorPane()->structureChoice(), structure);
    QCOMPARE(reruns, QList<int>{1});
    QCOMPARE(main->editorPane()->memo()->maxLength(), 252);

    // Closing without choosing keeps the text and still decides its structure.
    reruns.clear();
    // Rejecting also runs one refresh, just as choosing did.
    QTimer::singleShot(0, main, [main] { main->textLibraryWindow()->reject(); });
    main->BitBtn4Click();
    QCOMPARE(main->editorPane()->memo()->toPlainText(), text);
    QCOMPARE(main->editorPane()->structureChoice(), structure);
    QCOMPARE(reruns, QList<int>{1});

    // The ribbon's button opens the same library.
    bool opened = false;
    QTimer::singleShot(0, main, [main, &opened] {
        opened = main->textLibraryWindow()->isVisible();
        main->textLibraryWindow()->reject();
    });
    // ImageTexts is the ribbon's button. opened is set inside the library's loop, before the
    // library is rejected.
    main->findChild<QToolButton*>(QStringLiteral("ImageTexts"))->click();
    QVERIFY(opened);
    f.stop();
}

VENOR_GUI_TEST_MAIN(TestTextLibraryWindow)

#include "TestTextLibraryWindow.moc"
