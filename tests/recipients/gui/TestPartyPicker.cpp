/*
 * Tests the party picker window over a small seeded table of parties in three groups, with message
 * boxes recorded and a fake platform installed for each test. Each test shows the window and
 * drives its name box, code box, grid and exit button with real key and mouse events. It then
 * reads the results back from the picker's dataset and chosen mobile. The seeded rows include
 * codes 0 and below, which are never listed, and names containing a quote, a percent sign and an
 * underscore, which probe how typed text reaches the search.
 */
#include "AppStyle.h"
#include "Child.h"
#include "DataModule.h"
#include "Dataset.h"
#include "FakePlatform.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "PartyPickerWindow.h"
#include "TempDatabase.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace venor;

// The party picker over a small agency: insurers (CG 1), insured (2), marketers (3).
class TestPartyPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsAndColumns();
    void showingListsInsurersFirstAndNeverCodeZero();
    void showingEmptiesTheCodeAndPutsTheCaretAtTheEnd();
    void typingSearches_data();
    void typingSearches();
    void codeSearchesAsText();
    void groupFilter();
    void arrowKeysMoveWithoutSearching();
    void otherKeysSearchAgain();
    void closing_data();
    void closing();
    void emptyResultGivesAnEmptyMobile();
    void pickMobileResetsTheWindowForItsNextUse();
    void databaseErrorIsShown();
    void topHundred();
    void screenshot();

private:
    template <typename T> T* child(const char* name)
    {
        return test::child<T>(m_window.get(), name);
    }
    // Inserts one row into P_TTHESAB using bound parameters. The title defaults to an empty
    // string.
    void party(int cg, int cth, const QString& name, const QString& mob, const QString& title = {})
    {
        m_db->db().exec(
            QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TITLE) VALUES (:cg, :cth, :n, :m, :t)"),
            {{":cg", cg}, {":cth", cth}, {":n", name}, {":m", mob}, {":t", title}});
    }
    // Types text as key presses and releases (QTest::keyClicks takes Latin-1 only).
    static void typeText(QWidget* box, const QString& text)
    {
        // Each character is sent with key code 0 and the character as the event's text, a press
        // followed by a release, so the box treats it as typed input.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &release);
        }
    }
    // Lists the NTH of every dataset row in dataset order, which is the order the grid shows.
    QStringList names()
    {
        QStringList list;
        for (int row = 0; row < m_window->dataset()->rowCount(); ++row) {
            list << m_window->dataset()->value(row, "NTH").toString();
        }
        return list;
    }
    // Reads NTH from the grid's current row, which the arrow-key tests move.
    QString currentName()
    {
        return m_window->dataset()->value(m_window->grid()->currentIndex().row(), "NTH").toString();
    }
    // Waits for activation because the focus checks and key events that follow need the window to
    // be active.
    void showActive()
    {
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Installed as the Platform instance in init and removed in cleanup, so it outlives every
    // window built in between.
    test::FakePlatform m_platform;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<PartyPickerWindow> m_window;
};

void TestPartyPicker::init()
{
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    Platform::setInstance(&m_platform);
    m_db = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_db->db());
    m_window = std::make_unique<PartyPickerWindow>(*m_data);
    // Eleven parties: one marketer (CG 3), one insurer (CG 1) and nine insured (CG 2). Two of the
    // insured have codes 0 and -4 and are never listed, so nine rows are shown.
    party(3, 7, "بازاریاب کریمی", "09130000007");
    party(2, 12, "علی رضایی", "09120000012", "آقای");
    party(2, 5, "زهرا احمدی", "09120000005", "خانم");
    party(1, 3, "بیمه ایران", "02100000003", "شرکت");
    party(2, 0, "علی بدون کد", "09120000000");
    party(2, -4, "علی منفی", "09120000004");
    party(2, 21, "O'Brien", "09120000021");
    party(2, 22, "سود 50% نقد", "09120000022");
    party(2, 23, "سود 505 نقد", "09120000023");
    party(2, 24, "a_b", "09120000024");
    party(2, 25, "axb", "09120000025");
}

void TestPartyPicker::cleanup()
{
    m_window.reset();
    m_data.reset();
    m_db.reset();
    // Cleared only after the window is gone, so no later test sees this test's fake.
    Platform::setInstance(nullptr);
    MessageBox::clearShown();
}

void TestPartyPicker::controlsAndColumns()
{
    m_window->show();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("فرم جستجوي طرف حساب"));
    QCOMPARE(child<QPushButton>("BitBtn3")->text(), QStringLiteral("خروج"));
    QLabel* lcg = child<QLabel>("LCG");
    QVERIFY(!lcg->isVisible());
    QCOMPARE(lcg->text(), QStringLiteral("0"));
    QTableView* grid = child<QTableView>("DBGrid1");
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // The grid is not the data module's parties list.
    QVERIFY(grid->model() != m_data->QP_TTHesab);

    struct Column
    {
        QString title;
        int width;
    };
    // A width of -1 means the width is not checked. Titles follow visual order, mapped to logical
    // columns through the header, since hidden columns can sit among them.
    const QList<Column> expected{{"کد", 44}, {"نام طرف حساب", 192}, {"موبایل", -1}, {"عنوان", 288}};
    QHeaderView* header = grid->horizontalHeader();
    int visible = 0;
    for (int logical = 0; logical < header->count(); ++logical) {
        visible += grid->isColumnHidden(logical) ? 0 : 1;
    }
    // Exactly four of the model's columns may be visible.
    QCOMPARE(visible, 4);
    for (int i = 0; i < expected.size(); ++i) {
        const int logical = header->logicalIndex(i);
        QCOMPARE(grid->model()->headerData(logical, Qt::Horizontal).toString(), expected.at(i).title);
        if (expected.at(i).width > 0) {
            QCOMPARE(grid->columnWidth(logical), expected.at(i).width);
        }
    }
}

void TestPartyPicker::showingListsInsurersFirstAndNeverCodeZero()
{
    m_window->show();
    // The insurer comes first, then the insured sorted by name (capital Latin, then lowercase
    // Latin, then Persian), then the marketer. Codes 0 and -4 are absent.
    QCOMPARE(names(),
             (QStringList{"بیمه ایران",
                          "O'Brien",
                          "a_b",
                          "axb",
                          "زهرا احمدی",
                          "سود 50% نقد",
                          "سود 505 نقد",
                          "علی رضایی",
                          "بازاریاب کریمی"}));
    QCOMPARE(currentName(), QStringLiteral("بیمه ایران"));
}

void TestPartyPicker::showingEmptiesTheCodeAndPutsTheCaretAtTheEnd()
{
    // Text is set before showing to check what show keeps: the name survives and is searched,
    // while the code 99 is cleared.
    child<QLineEdit>("Edit1")->setText("علی");
    child<QLineEdit>("Edit2")->setText("99");
    showActive();
    QLineEdit* name = child<QLineEdit>("Edit1");
    QVERIFY(child<QLineEdit>("Edit2")->text().isEmpty());
    QCOMPARE(names(), QStringList{"علی رضایی"}); // the kept name is searched, the old code is not
    QTRY_COMPARE(QApplication::focusWidget(), name);
    QCOMPARE(name->cursorPosition(), name->text().size());
    QVERIFY(!name->hasSelectedText());
}

void TestPartyPicker::typingSearches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("part of a name") << "احمد" << QStringList{"زهرا احمدی"};
    // "علی" matches three names, but two of them have codes 0 and -4, which leaves one row.
    QTest::newRow("code 0 and below stay out") << "علی" << QStringList{"علی رضایی"};
    QTest::newRow("a quote is plain text") << "O'B" << QStringList{"O'Brien"};
    // Percent and underscore act as wildcards, so "سود%نقد" matches both profit rows and "a_b"
    // also matches "axb", while the quote searches as itself.
    QTest::newRow("% matches anything between") << "سود%نقد" << QStringList{"سود 50% نقد", "سود 505 نقد"};
    QTest::newRow("_ matches one character") << "a_b" << QStringList{"a_b", "axb"};
    QTest::newRow("nothing matches") << "هیچکس" << QStringList{};
}

void TestPartyPicker::typingSearches()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    showActive();
    typeText(child<QLineEdit>("Edit1"), typed);
    QCOMPARE(names(), expected);
    // No error box may appear, so neither wildcards nor a quote break the query.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPartyPicker::codeSearchesAsText()
{
    showActive();
    typeText(child<QLineEdit>("Edit2"), "2");
    // 12, 21, 22, 23, 24, 25 contain a "2"; 3, 5 and 7 do not.
    QCOMPARE(names(), (QStringList{"O'Brien", "a_b", "axb", "سود 50% نقد", "سود 505 نقد", "علی رضایی"}));
    // A name typed after the code narrows the same result further, so both filters apply together.
    typeText(child<QLineEdit>("Edit1"), "علی");
    QCOMPARE(names(), QStringList{"علی رضایی"});
}

void TestPartyPicker::groupFilter()
{
    // The filter is set before show because show runs the search. " 1 " with its blanks still
    // selects CG 1, while the getter returns the text unchanged.
    m_window->setGroupFilter("3");
    m_window->show();
    QCOMPARE(names(), QStringList{"بازاریاب کریمی"});
    m_window->hide();
    m_window->setGroupFilter(" 1 ");
    m_window->show();
    QCOMPARE(names(), QStringList{"بیمه ایران"});
    QCOMPARE(m_window->groupFilter(), QStringLiteral(" 1 "));
}

void TestPartyPicker::arrowKeysMoveWithoutSearching()
{
    showActive();
    QLineEdit* name = child<QLineEdit>("Edit1");
    // Each modelReset is taken as one search run, so a count of 0 means the arrow keys only move
    // the current row.
    QSignalSpy searches(m_window->dataset(), &QAbstractItemModel::modelReset);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Down);
    // From the first row, two Downs reach the third: insurer, O'Brien, then a_b.
    QCOMPARE(currentName(), QStringLiteral("a_b"));
    QTest::keyClick(name, Qt::Key_Up);
    QCOMPARE(currentName(), QStringLiteral("O'Brien"));
    QTest::keyClick(name, Qt::Key_Up);
    QTest::keyClick(name, Qt::Key_Up); // stays on the first row
    QCOMPARE(currentName(), QStringLiteral("بیمه ایران"));
    for (int i = 0; i < 20; ++i) {
        // Twenty presses exceed the nine rows, and they are sent to the code box to show the
        // arrows work from there too.
        QTest::keyClick(child<QLineEdit>("Edit2"), Qt::Key_Down); // stops at the last row
    }
    QCOMPARE(currentName(), QStringLiteral("بازاریاب کریمی"));
    QCOMPARE(searches.count(), 0);
    QCOMPARE(name->text(), QString());
}

void TestPartyPicker::otherKeysSearchAgain()
{
    showActive();
    QLineEdit* name = child<QLineEdit>("Edit1");
    QTest::keyClick(name, Qt::Key_Down);
    QSignalSpy searches(m_window->dataset(), &QAbstractItemModel::modelReset);
    // Right is an ordinary key here, so it reruns the search and the current row returns to the
    // first one.
    QTest::keyClick(name, Qt::Key_Right);
    const int afterRight = searches.count();
    QVERIFY(afterRight > 0);
    QCOMPARE(currentName(), QStringLiteral("بیمه ایران")); // a search starts on the first row

    // Windows' key code 255 does nothing.
    QKeyEvent unknownPress(QEvent::KeyPress, 0, Qt::NoModifier, 0, 255, 0);
    QKeyEvent unknownRelease(QEvent::KeyRelease, 0, Qt::NoModifier, 0, 255, 0);
    QApplication::sendEvent(name, &unknownPress);
    QApplication::sendEvent(name, &unknownRelease);
    QCOMPARE(searches.count(), afterRight);
}

void TestPartyPicker::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the name box") << "enter-name";
    QTest::newRow("Enter in the code box") << "enter-code";
    QTest::newRow("Enter in the grid") << "enter-grid";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("exit button") << "exit";
    QTest::newRow("Escape") << "escape";
}

void TestPartyPicker::closing()
{
    QFETCH(QString, how);
    showActive();
    // One Down makes O'Brien (09120000021) current. Every closing path below, Escape and the exit
    // button included, must hide the window and report that row's mobile.
    QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Down); // O'Brien
    QTableView* grid = child<QTableView>("DBGrid1");
    if (how == "enter-name") {
        QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Return);
    } else if (how == "enter-code") {
        // Key_Enter in the code box complements Return in the name box, so both Enter keys are
        // covered.
        QTest::keyClick(child<QLineEdit>("Edit2"), Qt::Key_Enter);
    } else if (how == "enter-grid") {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    } else if (how == "double-click") {
        const QRect cell = grid->visualRect(grid->currentIndex());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (how == "exit") {
        QTest::mouseClick(child<QPushButton>("BitBtn3"), Qt::LeftButton);
    } else {
        QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Escape);
    }
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->chosenMobile(), QStringLiteral("09120000021"));
}

void TestPartyPicker::emptyResultGivesAnEmptyMobile()
{
    showActive();
    // Moving first shows that an earlier current row does not survive a search that returns no
    // rows.
    QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Down);
    typeText(child<QLineEdit>("Edit1"), "هیچکس");
    QCOMPARE(m_window->dataset()->rowCount(), 0);
    QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Return);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->chosenMobile(), QString());
}

void TestPartyPicker::pickMobileResetsTheWindowForItsNextUse()
{
    m_window->setGroupFilter("2"); // the caller always starts from all groups
    // pickMobile runs its own event loop, so the typing and the exit click are queued to run
    // inside it. Filter 2 would hide the insurer (CG 1), so receiving 02100000003 shows pickMobile
    // reset the filter to "0" before searching.
    QTimer::singleShot(0, this, [this] {
        typeText(child<QLineEdit>("Edit1"), "بیمه");
        QTest::mouseClick(child<QPushButton>("BitBtn3"), Qt::LeftButton);
    });
    QCOMPARE(m_window->pickMobile(), QStringLiteral("02100000003"));
    QCOMPARE(m_window->groupFilter(), QStringLiteral("0"));
    QVERIFY(child<QLineEdit>("Edit1")->text().isEmpty());
}

void TestPartyPicker::databaseErrorIsShown()
{
    // Dropping the table makes the search on show fail: exactly one Error box appears, the window
    // stays open, and rejecting it yields an empty mobile.
    m_db->db().exec(QStringLiteral("DROP TABLE P_TTHESAB"));
    m_window->show();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY(m_window->isVisible());
    m_window->reject();
    QCOMPARE(m_window->chosenMobile(), QString());
}

void TestPartyPicker::topHundred()
{
    // 130 more insured parties bring the eligible rows to 139, yet after fetchAll only 100 are
    // present and the insurer still leads.
    for (int i = 100; i < 230; ++i) {
        party(2, i, QStringLiteral("طرف %1").arg(i), QStringLiteral("09120000%1").arg(i));
    }
    m_window->show();
    m_window->dataset()->fetchAll();
    QCOMPARE(m_window->dataset()->rowCount(), 100);
    QCOMPARE(names().first(), QStringLiteral("بیمه ایران"));
}

// The picture of the window, for a person to look at.
void TestPartyPicker::screenshot()
{
    showActive();
    // One Down makes a row other than the first current, so the picture shows the grid's row
    // selection.
    QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Down);
    QTest::qWait(50);
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("party-picker.png")));
}

VENOR_GUI_TEST_MAIN(TestPartyPicker)

#include "TestPartyPicker.moc"
