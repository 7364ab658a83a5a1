/*
 * Tests the black-list window end to end against a fresh temporary database. init installs
 * recording message boxes, a fixed clock and the fake platform before it builds the database, the
 * data module and the window, in that order, and cleanup undoes them in reverse. Each test writes
 * rows straight into the table through store, drives the window by clicks, keys or its slots, then
 * checks the recorded boxes, the table's row count and the window's dataset. An answer for a
 * question box must be queued with setNextAnswer before the click that asks it.
 */
#include "AppStyle.h"
#include "BlackList.h"
#include "BlackListWindow.h"
#include "Child.h"
#include "Clock.h"
#include "DataModule.h"
#include "Dataset.h"
#include "FakePlatform.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "TempDatabase.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace venor;

namespace
{
    // The one success text every add reports, compared exactly, even when the number was already
    // listed.
    const QString kAdded = QStringLiteral("اطلاعات با موفقیت ثبت گردید.");
}

// The black-list window over a fresh database, boxes recorded, today fixed to 1403/01/06.
class TestBlackListWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsAndColumns();
    void showingEmptiesTheBoxesAndListsNewestFirst();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void addingAsksThenStoresAndReloads();
    void addingAListedNumberKeepsItAndStillReportsSuccess();
    void answeringNoWritesNothing();
    void databaseErrorStopsBeforeTheSuccessMessage();
    void navigatorDeleteAsksAndRemoves();
    void navigatorMovesAndInertButtons();
    void enterInTheGridWalksTheTwoColumnsAndNeverAddsARow();
    void numberBoxSwitchesTheKeyboardLayout();
    void escapeAndExitClose();
    void screenshot();

private:
    // Looks widgets up by object name inside the current window, so it works only between init and
    // cleanup.
    template <typename T> T* child(const char* name)
    {
        return test::child<T>(m_window.get(), name);
    }
    // Writes straight to the table with bound values, bypassing the window; the window sees such a
    // row only at its next load, and sts defaults to 1.
    void store(const QString& mob, const QString& name, const QString& date, int sts = 1)
    {
        m_db->db().exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES (:m, :n, :d, :s)"),
                        {{":m", mob}, {":n", name}, {":d", date}, {":s", sts}});
    }
    // Counts rows in the table itself, independent of what the grid has loaded.
    int stored()
    {
        return m_db->scalar(QStringLiteral("SELECT count(*) FROM T_SMS_BlackList")).toInt();
    }
    // Reads the window's own dataset row by row, so the result follows the order the window
    // loaded, not the table's.
    QStringList gridColumn(const QString& field)
    {
        QStringList values;
        Dataset* list = m_window->dataset();
        for (int row = 0; row < list->rowCount(); ++row) {
            values << list->value(row, field).toString();
        }
        return values;
    }
    // Texts of every box recorded since the last clearShown, oldest first.
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto& s : MessageBox::shown()) {
            texts << s.text;
        }
        return texts;
    }
    // Sets the boxes' texts directly; no focus or key events are sent.
    void type(const QString& mob, const QString& name)
    {
        child<QLineEdit>("Edit1")->setText(mob);
        child<QLineEdit>("Edit2")->setText(name);
    }

    // Installed as the Platform instance in init; its layouts list records each keyboard switch
    // the window asks for.
    test::FakePlatform m_platform;
    // Built in init and reset in cleanup in reverse order: the window holds the data module, which
    // was built over this database.
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<BlackListWindow> m_window;
};

void TestBlackListWindow::init()
{
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    Clock::setFixedToday(QDate(2024, 3, 25)); // 1403/01/06
    // Emptied so that each test sees only the layout switches it caused.
    m_platform.layouts.clear();
    // Installed before the window exists, so that the window's calls during construction already
    // reach the fake.
    Platform::setInstance(&m_platform);
    m_db = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_db->db());
    m_window = std::make_unique<BlackListWindow>(*m_data);
}

void TestBlackListWindow::cleanup()
{
    // Window first, then data module, then database: each was built over the next one, which must
    // still exist while it is torn down.
    m_window.reset();
    m_data.reset();
    m_db.reset();
    // The pointer is cleared before the next test can run; m_platform itself lives as long as the
    // test object.
    Platform::setInstance(nullptr);
    Clock::setFixedToday({});
    MessageBox::clearShown();
}

void TestBlackListWindow::controlsAndColumns()
{
    store("09120000001", "علی", "1402/05/01");
    m_window->show();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("لیست سیاه"));
    QVERIFY(m_window->isModal());
    QCOMPARE(child<QPushButton>("BitBtn3")->text(), QStringLiteral("درج در لیست  "));
    QCOMPARE(child<QPushButton>("BExit")->text(), QStringLiteral("خروج          "));

    // MOB, NTH, InsDate, Sts in this order with their widths and titles; read-only.
    QTableView* grid = child<QTableView>("DBGrid1");
    // The grid shows the data module's own QT_SMS_BlackList model, not a copy, so the titles below
    // are read from that model.
    QCOMPARE(grid->model(), m_data->QT_SMS_BlackList);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QList<std::pair<QString, int>> expected{{"MOB", 96}, {"NTH", 156}, {"InsDate", 124}, {"Sts", 63}};
    const QStringList titles{QStringLiteral("شماره موبایل"),
                             QStringLiteral("نام طرف حساب"),
                             QStringLiteral("تاریخ درج"),
                             QStringLiteral("وضعیت")};
    QHeaderView* header = grid->horizontalHeader();
    // The model may carry more columns than it shows; exactly four must be visible.
    int visible = 0;
    for (int logical = 0; logical < header->count(); ++logical) {
        visible += grid->isColumnHidden(logical) ? 0 : 1;
    }
    QCOMPARE(visible, 4);
    // logicalIndex maps visual position i to the model column, so titles and widths are checked in
    // the order they appear on screen.
    for (int i = 0; i < expected.size(); ++i) {
        const int logical = header->logicalIndex(i);
        QCOMPARE(m_data->QT_SMS_BlackList->headerData(logical, Qt::Horizontal).toString(), titles.at(i));
        QCOMPARE(grid->columnWidth(logical), expected.at(i).second);
    }
}

void TestBlackListWindow::showingEmptiesTheBoxesAndListsNewestFirst()
{
    store("09120000001", "old", "1401/12/29");
    store("09120000002", "newest", "1403/01/02");
    store("09120000003", "middle", "1402/07/15");
    // Text left in the boxes before showing; show must clear it.
    type("0912", "left over");
    m_window->show();
    QVERIFY(child<QLineEdit>("Edit1")->text().isEmpty());
    QVERIFY(child<QLineEdit>("Edit2")->text().isEmpty());
    // Newest InsDate first: the texts sort as 1403/01/02, 1402/07/15, 1401/12/29.
    QCOMPARE(gridColumn("NTH"), (QStringList{"newest", "middle", "old"}));
    QCOMPARE(child<QTableView>("DBGrid1")->currentIndex().row(), 0);

    // A number stored elsewhere shows at the next showing.
    m_window->hide();
    store("09120000004", "from the main window", "1403/01/06");
    m_window->show();
    QCOMPARE(gridColumn("NTH").first(), QStringLiteral("from the main window"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestBlackListWindow::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("mob");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString badNumber = QStringLiteral("شماره موبایل را به طور صحیح وارد نمایید!!!");
    // With these rows only an 11-character number passes; 10 and 12 characters both get the same
    // refusal.
    QTest::newRow("10 characters") << "0912000000"
                                   << "x" << badNumber;
    QTest::newRow("12 characters") << "091200000001"
                                   << "x" << badNumber;
    // Both boxes empty: the number is checked first, so only its message appears.
    QTest::newRow("empty number, empty name: the number first") << ""
                                                                << "" << badNumber;
    QTest::newRow("no name") << "09120000001"
                             << "" << QStringLiteral("نام طرف حساب را وارد نمایید!");
}

void TestBlackListWindow::refusalsWriteNothing()
{
    QFETCH(QString, mob);
    QFETCH(QString, name);
    QFETCH(QString, message);
    m_window->show();
    type(mob, name);
    // Had a question been asked, Yes would let the write go ahead; one recorded box and zero rows
    // prove none was asked.
    MessageBox::setNextAnswer(MessageBox::Button::Yes); // would answer a question, none may come
    QTest::mouseClick(child<QPushButton>("BitBtn3"), Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::shown().first().text, message);
    QCOMPARE(stored(), 0);
}

void TestBlackListWindow::addingAsksThenStoresAndReloads()
{
    store("09120000009", "older", "1402/01/01");
    m_window->show();
    // The quote in the name is stored unchanged, since the value is bound and never spliced into
    // SQL.
    type("09121234567", "رضا 'O");
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    QTest::mouseClick(child<QPushButton>("BitBtn3"), Qt::LeftButton);

    const auto shown = MessageBox::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).kind, MessageBox::Kind::Question);
    // The question joins the name and the number with \r line breaks.
    QCOMPARE(shown.at(0).text,
             QStringLiteral("آیا برای ثبت طرف حساب رضا 'O\r به شماره 09121234567\r در لیست سیاه مطمئن هستید؟"));
    QCOMPARE(shown.at(1).kind, MessageBox::Kind::Information);
    QCOMPARE(shown.at(1).text, kAdded);

    QSqlQuery q =
        m_db->db().exec(QStringLiteral("SELECT MOB, NTH, InsDate, Sts FROM T_SMS_BlackList WHERE MOB = '09121234567'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("رضا 'O"));
    // InsDate comes from the fixed clock, 2024-03-25 shown as 1403/01/06.
    QCOMPARE(q.value(2).toString(), QStringLiteral("1403/01/06"));
    QCOMPARE(q.value(3).toInt(), 1);
    // The list was reloaded: the new number at the top.
    QCOMPARE(gridColumn("MOB"), (QStringList{"09121234567", "09120000009"}));
}

void TestBlackListWindow::addingAListedNumberKeepsItAndStillReportsSuccess()
{
    // A row with Sts 0: adding the same number must leave its name, date and status as they are.
    store("09120000001", "first name", "1401/02/03", 0);
    m_window->show();
    type("09120000001", "second name");
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_window->BitBtn3Click();
    QCOMPARE(shownTexts().last(), kAdded);
    QCOMPARE(stored(), 1);
    QCOMPARE(gridColumn("NTH"), QStringList{"first name"});
    QCOMPARE(gridColumn("InsDate"), QStringList{"1401/02/03"});
    QCOMPARE(gridColumn("Sts"), QStringList{"0"});
}

void TestBlackListWindow::answeringNoWritesNothing()
{
    m_window->show();
    type("09120000001", "x");
    // No stops after the question: one box and no row.
    MessageBox::setNextAnswer(MessageBox::Button::No);
    m_window->BitBtn3Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    QCOMPARE(stored(), 0);
}

void TestBlackListWindow::databaseErrorStopsBeforeTheSuccessMessage()
{
    m_window->show();
    // The table is dropped after show, so the grid loaded fine but the insert fails.
    m_db->db().exec(QStringLiteral("DROP TABLE T_SMS_BlackList"));
    type("09120000001", "x");
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_window->BitBtn3Click();
    const auto shown = MessageBox::shown();
    // The question, then the error; the success box never comes.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().kind, MessageBox::Kind::Error);
    QVERIFY2(shown.last().text.contains(QStringLiteral("T_SMS_BlackList")), qPrintable(shown.last().text));

    // Reloading against the missing table shows the error too and leaves an empty grid.
    MessageBox::clearShown();
    // Button1Click reports the failed reload as false, shows the error, empties the grid and
    // leaves nothing to delete.
    QVERIFY(!m_window->Button1Click());
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QCOMPARE(m_window->dataset()->rowCount(), 0);
    QVERIFY(!child<QToolButton>("nbDelete")->isEnabled());
}

void TestBlackListWindow::navigatorDeleteAsksAndRemoves()
{
    store("09120000001", "kept", "1402/01/01");
    store("09120000002", "removed", "1403/01/01");
    m_window->show();
    QTableView* grid = child<QTableView>("DBGrid1");
    QToolButton* del = child<QToolButton>("nbDelete");
    // Row 0 holds the newest entry, the 1403/01/01 one named "removed".
    QCOMPARE(grid->currentIndex().row(), 0); // "removed", the newest

    MessageBox::setNextAnswer(MessageBox::Button::No);
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(stored(), 2);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    // The question names the current row's NTH and MOB, in the form blacklist::removeQuestion
    // builds.
    QCOMPARE(MessageBox::shown().first().text, blacklist::removeQuestion("removed", "09120000002"));

    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(stored(), 1);
    QCOMPARE(gridColumn("NTH"), QStringList{"kept"});
    // Two boxes, the two questions; a delete confirmed through the navigator adds no message of
    // its own.
    QCOMPARE(MessageBox::shown().size(), 2); // no message after the navigator's delete

    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(stored(), 0);
    QVERIFY(!del->isEnabled()); // nothing left to delete
}

void TestBlackListWindow::navigatorMovesAndInertButtons()
{
    for (int i = 1; i <= 3; ++i) {
        // Numbers 09120000001 to 09120000003 dated 1402/01/01 to 1402/01/03, so row 0 holds "3".
        store(QStringLiteral("0912000000%1").arg(i), QString::number(i), QStringLiteral("1402/01/0%1").arg(i));
    }
    m_window->show();
    QTableView* grid = child<QTableView>("DBGrid1");
    auto press = [&](const char* name) { QTest::mouseClick(child<QToolButton>(name), Qt::LeftButton); };
    // First is disabled on the first row, and Next on the last.
    QVERIFY(!child<QToolButton>("nbFirst")->isEnabled());
    press("nbLast");
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(!child<QToolButton>("nbNext")->isEnabled());
    press("nbPrior");
    QCOMPARE(grid->currentIndex().row(), 1);
    press("nbFirst");
    QCOMPARE(grid->currentIndex().row(), 0);
    press("nbNext");
    QCOMPARE(grid->currentIndex().row(), 1);

    // Stored behind the window; only the navigator's refresh makes it show.
    store("09120000009", "refreshed", "1403/01/06");
    press("nbRefresh");
    QCOMPARE(gridColumn("NTH").first(), QStringLiteral("refreshed"));

    // The grid is read-only, so the navigator's edit, post and cancel buttons stay disabled
    // throughout.
    for (const char* name : {"nbEdit", "nbPost", "nbCancel"}) {
        QVERIFY2(!child<QToolButton>(name)->isEnabled(), name);
    }
}

void TestBlackListWindow::enterInTheGridWalksTheTwoColumnsAndNeverAddsARow()
{
    store("09120000001", "a", "1402/01/01");
    m_window->show();
    // Focus checks need an active window; without it focusWidget would not follow setFocus.
    QApplication::setActiveWindow(m_window.get());
    QTableView* grid = child<QTableView>("DBGrid1");
    Dataset* list = m_window->dataset();
    const int mob = list->columnIndex("MOB");
    const int nth = list->columnIndex("NTH");
    grid->setFocus();
    grid->setCurrentIndex(list->index(0, mob));
    // Return moves from MOB to NTH; Enter on NTH wraps back to MOB and moves focus to Edit1, with
    // no new row.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), nth);
    QTest::keyClick(grid, Qt::Key_Enter);
    QCOMPARE(grid->currentIndex().column(), mob);
    // QTRY_COMPARE waits, because the focus change may arrive through the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>("Edit1"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(stored(), 1);
    QVERIFY(m_window->isVisible()); // Enter never reaches a button
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestBlackListWindow::numberBoxSwitchesTheKeyboardLayout()
{
    m_window->show();
    // Focus in on Edit1 asks for UsEnglish, focus out restores Persian, and the fake records both
    // in that order.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(child<QLineEdit>("Edit1"), &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(child<QLineEdit>("Edit1"), &out);
    QCOMPARE(m_platform.layouts,
             (QList<Platform::KeyboardLayout>{Platform::KeyboardLayout::UsEnglish, Platform::KeyboardLayout::Persian}));
    m_platform.layouts.clear();
    QApplication::sendEvent(child<QLineEdit>("Edit2"), &in);
    // Edit2 asks for no switch at all.
    QVERIFY(m_platform.layouts.isEmpty()); // the name is typed in Persian
}

void TestBlackListWindow::escapeAndExitClose()
{
    m_window->show();
    // Escape in either box closes the window, while Return in a box leaves it open.
    QTest::keyClick(child<QLineEdit>("Edit2"), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
    m_window->show();
    QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Return); // Enter in a box does not close
    QVERIFY(m_window->isVisible());
    QTest::mouseClick(child<QPushButton>("BExit"), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
}

// The picture of the window, for a person to look at.
void TestBlackListWindow::screenshot()
{
    store("09121234567", "شرکت بیمه نمونه", "1403/01/05");
    store("09351112233", "مریم احمدی", "1402/11/20", 0);
    m_window->show();
    child<QLineEdit>("Edit1")->setText("09120000000");
    child<QLineEdit>("Edit2")->setText("علی رضایی");
    // The short wait lets the window paint before it is saved.
    QTest::qWait(50);
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("black-list-window.png")));
}

// The macro provides main, which sets up the application that these widget tests need.
VENOR_GUI_TEST_MAIN(TestBlackListWindow)

#include "TestBlackListWindow.moc"
