/*
 * Drives the other-recipient groups window against a fresh temporary database. The database is
 * seeded with one Domain row and three rows in two blank-padded groups, message boxes are
 * recorded, and file dialogs are answered in advance. Each test builds the window in init and acts
 * on it through its group list, radio buttons, buttons and grid. It then checks the outcome both
 * on screen and by querying P_Others_sms directly. Import tests feed a two-party CSV written to a
 * temporary folder, and the last test reaches the same window through the main window's button
 * instead.
 */
#include "CategoryAccordion.h"
#include "Child.h"
#include "DataModule.h"
#include "Dataset.h"
#include "FileDialog.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "OtherGroups.h"
#include "OtherGroupsWindow.h"
#include "RecipientSelectionController.h"
#include "SheetFixtures.h"
#include "TempDatabase.h"
#include "app/MainWindowFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace venor;

// The other-recipient groups window over a fresh database, boxes and file dialogs answered here.
class TestOtherGroupsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showingListsAllGroupsButDomain();
    void radioButtonsAndRefusals();
    void importIntoANewGroupThenIntoTheChosenOne();
    void pickingAGroupShowsItsRows();
    void brokenFileShowsTheErrorAndStoresNothing();
    void deleteChosenGroupAndEditRows();
    void screenshot();
    void mainWindowButtonFollowsTheCriterion();

private:
    // Looks up a named child widget of the window under test through the shared test helper, so
    // each test can reach a control by its object name.
    template <typename T> T* child(const char* name)
    {
        return test::child<T>(m_window.get(), name);
    }
    // Returns the group list's texts in their order, the fixed first entry included, so a test can
    // compare the whole list in one QCOMPARE.
    QStringList items()
    {
        QStringList list;
        for (int i = 0; i < m_window->groupList()->count(); ++i) {
            list.append(m_window->groupList()->itemText(i));
        }
        return list;
    }
    // Counts every stored row, the Domain row too. A fresh database gives 4, so any refused or
    // cancelled import must leave it at 4.
    int count()
    {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms")).toInt();
    }
    // The grid's rows, each "NTH|MOB|Group_Name", sorted.
    QStringList rowsShown()
    {
        QStringList rows;
        Dataset* ds = m_window->dataset();
        // Fetches all rows first so rowCount covers the whole query before the loop reads each
        // row.
        ds->fetchAll();
        for (int r = 0; r < ds->rowCount(); ++r) {
            rows << QStringList{ds->value(r, QStringLiteral("NTH")).toString(),
                                ds->value(r, QStringLiteral("MOB")).toString(),
                                ds->value(r, QStringLiteral("Group_Name")).toString()}
                        .join(u'|');
        }
        // Sorting makes the comparison independent of the order in which the grid presents its
        // rows.
        rows.sort();
        return rows;
    }

    // The data module and the window are built on this database, so it is created first in init
    // and reset last in cleanup.
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<OtherGroupsWindow> m_window;
    // Lives as long as the test object, so the CSV written by each init lands in the same folder;
    // m_csv holds that file's path.
    QTemporaryDir m_dir;
    QString m_csv;
};

void TestOtherGroupsWindow::init()
{
    // With recording on, the tests read back each box's kind and text, and a box does not wait for
    // a person.
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    m_db = std::make_unique<TempDatabase>();
    // Seeds four rows: the Domain row, which the group list never offers; two rows in " دوستان ";
    // and one in " همکاران ". The group names are stored with their surrounding blanks.
    m_db->db().exec(
        QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, TT, Group_Name) VALUES "
                       "('بازه', '09120000000', NULL, 'Domain'), ('علی', '09121111111', '1360/01/01', ' دوستان '), "
                       "('رضا', '09122222222', NULL, ' دوستان '), ('مینا', '09123333333', '1370/05/05', ' همکاران ')"));
    m_data = std::make_unique<DataModule>(m_db->db());
    // The window keeps working on *m_data, which is why cleanup resets the window before the data
    // module and the database.
    m_window = std::make_unique<OtherGroupsWindow>(*m_data);
    m_csv = m_dir.filePath(QStringLiteral("list.csv"));
    // Two data rows under a header line. The first mobile lacks its leading zero and the second
    // row has an empty birth date, so imports meet both cases.
    QVERIFY(sheetfixture::writeFile(m_csv, "نام,موبایل,تولد\nسارا,9124444444,1365/03/03\nنیما,09125555555,\n"));
}

void TestOtherGroupsWindow::cleanup()
{
    // Torn down in reverse order of creation, so nothing outlives what it was built on.
    m_window.reset();
    m_data.reset();
    m_db.reset();
    MessageBox::clearShown();
}

void TestOtherGroupsWindow::showingListsAllGroupsButDomain()
{
    m_window->show();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("لیست گروههای متفرقه"));
    // Domain is left out, so the list holds the fixed first entry plus the two seeded groups, and
    // the grid starts on all three non-Domain rows.
    QCOMPARE(items(), (QStringList{"همه گروهها", " دوستان ", " همکاران "}));
    QCOMPARE(m_window->dataset()->rowCount(), 3);
    QCOMPARE(shownFields(child<QTableView>("DBGrid1"), m_window->dataset()->record()),
             (QStringList{"NTH", "MOB", "TT", "Group_Name"}));
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("other-groups-window.png")));
    QVERIFY(child<QRadioButton>("RadioButton2")->isChecked());
    QVERIFY(!child<QLineEdit>("Edit1")->isEnabled());
    // Setting the index alone is not a user pick. Emitting activated as a pick would narrows the
    // grid to the two " دوستان " rows.
    m_window->groupList()->setCurrentIndex(1);
    Q_EMIT m_window->groupList()->activated(1);
    QCOMPARE(m_window->dataset()->rowCount(), 2);
    // Focus refills the list; a group added meanwhile appears, Domain never.
    m_db->db().exec(QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES ('x', '1', ' تازه ')"));
    // After ' تازه ' is inserted, entering the box gives 4 items (the fixed entry plus three
    // groups), and the group already chosen stays selected.
    m_window->ComboBox1Enter();
    QCOMPARE(items(), QStringList{"همه گروهها"} + othergroups::groupNames(m_db->db(), true));
    QCOMPARE(items().size(), 4);
    QCOMPARE(m_window->groupList()->currentText(), QStringLiteral(" دوستان "));
}

void TestOtherGroupsWindow::radioButtonsAndRefusals()
{
    m_window->show();
    // In existing-group mode with the fixed first entry current, the click is refused and the
    // first recorded box asks for a group.
    m_window->BitBtn1Click(); // existing group, none chosen
    child<QRadioButton>("RadioButton1")->click();
    QVERIFY(child<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(!m_window->groupList()->isEnabled());
    QCOMPARE(m_window->dataset()->rowCount(), 0); // empty grid for the new group
    // In new-group mode with Edit1 empty, a second refusal is recorded. Both refusals come before
    // any file dialog is shown.
    m_window->BitBtn1Click(); // no name
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral(".لطفا نام گروه مورد نظر را انتخاب نمایید"));
    QCOMPARE(MessageBox::shown().at(1).text, QStringLiteral(".لطفا نام گروه جدید را وارد نمایید"));
    child<QRadioButton>("RadioButton2")->click();
    QVERIFY(!child<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(m_window->groupList()->isEnabled());
    QCOMPARE(m_window->dataset()->rowCount(), 3);
    // Cancelling the file dialog stores nothing.
    MessageBox::clearShown();
    m_window->groupList()->setCurrentIndex(1);
    // An empty name makes the prepared file dialog act as cancelled. Only the instructions box
    // mentioning Sheet1 appears, and the count stays at 4.
    FileDialog::setNextFileName(QString());
    m_window->BitBtn1Click();
    QCOMPARE(MessageBox::shown().size(), 1); // the instructions only
    QVERIFY(MessageBox::shown().first().text.contains(QStringLiteral("Sheet1")));
    QCOMPARE(count(), 4);
}

void TestOtherGroupsWindow::importIntoANewGroupThenIntoTheChosenOne()
{
    m_window->show();
    child<QRadioButton>("RadioButton1")->click();
    child<QLineEdit>("Edit1")->setText(QStringLiteral("ABC"));
    FileDialog::setNextFileName(m_csv);
    // The name typed as "ABC" is stored padded as " ABC ", and the first mobile gains its leading
    // zero. The 4 seeded rows plus 2 imported rows give 6.
    m_window->BitBtn1Click();
    QCOMPARE(MessageBox::shown().last().text,
             QStringLiteral(".ورود اطلاعات از فایل با موفقیت انجام شد\nتعداد ردیفهای واردشده: 2"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = ' ABC '")).toInt(), 2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT MOB FROM P_Others_sms WHERE NTH = 'سارا'")).toString(),
             QStringLiteral("09124444444"));
    QVERIFY(!child<QProgressBar>("ProgressBar1")->isVisible());
    // The group just imported is shown (the grid stayed empty before): chosen among the existing
    // groups, with its rows.
    QVERIFY(child<QRadioButton>("RadioButton2")->isChecked());
    QVERIFY(!child<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(m_window->groupList()->isEnabled());
    QCOMPARE(m_window->groupList()->currentText(), QStringLiteral(" ABC "));
    QCOMPARE(rowsShown(), (QStringList{"سارا|09124444444| ABC ", "نیما|09125555555| ABC "}));

    // The same name for another new group, whatever blanks surround it, is refused: the rows
    // would join " ABC " and its numbers receive every text twice.
    for (const QString& again : {QStringLiteral("ABC"), QStringLiteral(" ABC  ")}) {
        child<QRadioButton>("RadioButton1")->click();
        child<QLineEdit>("Edit1")->setText(again);
        MessageBox::clearShown();
        FileDialog::setNextFileName(m_csv);
        m_window->BitBtn1Click();
        QCOMPARE(MessageBox::shown().size(), 1); // the refusal, before the instructions and the file
        // The expected text comes from the shared refusal helper given the bare name, so both
        // spellings are refused as the same existing group, and the count stays at 6.
        QCOMPARE(MessageBox::shown().first().text, othergroups::existingNameRefusal(m_db->db(), QStringLiteral("ABC")));
        QCOMPARE(count(), 6);
    }

    // Into the group chosen from the list: the rows join it under its stored name.
    child<QRadioButton>("RadioButton2")->click();
    // Refilling the list first makes " ABC " findable. The import then adds 2 more rows to it,
    // giving 4, and nothing is stored under the double-blank spelling.
    m_window->ComboBox1Enter();
    m_window->groupList()->setCurrentIndex(m_window->groupList()->findText(QStringLiteral(" ABC ")));
    FileDialog::setNextFileName(m_csv);
    m_window->BitBtn1Click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = ' ABC '")).toInt(), 4);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = '  ABC  '")).toInt(), 0);
    QCOMPARE(m_window->groupList()->currentText(), QStringLiteral(" ABC "));
    QCOMPARE(m_window->dataset()->rowCount(), 4);

    // A group an earlier import stored with two blanks is offered under its own name and keeps it.
    m_db->db().exec(
        QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES ('قدیم', '09126666666', '  OLD  ')"));
    m_window->ComboBox1Enter();
    // The stored name "  OLD  " is used exactly as listed: 1 row plus 2 imported gives 3, and the
    // name is not rewritten to a single-blank form.
    m_window->groupList()->setCurrentIndex(m_window->groupList()->findText(QStringLiteral("  OLD  ")));
    FileDialog::setNextFileName(m_csv);
    m_window->BitBtn1Click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = '  OLD  '")).toInt(), 3);
    QCOMPARE(m_window->groupList()->currentText(), QStringLiteral("  OLD  "));
    QCOMPARE(m_window->dataset()->rowCount(), 3);
}

void TestOtherGroupsWindow::pickingAGroupShowsItsRows()
{
    // As the operator does it: a click on the box, a click on the group in its popup.
    m_window->resize(1366, 768);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QComboBox* groups = m_window->groupList();
    // The popup opens after the click has been processed, so QTRY_VERIFY waits for it to become
    // visible.
    QTest::mouseClick(groups, Qt::LeftButton);
    QTRY_VERIFY(groups->view()->isVisible());
    QAbstractItemView* view = groups->view();
    // The popup view shows the combo box's own model, so the row found by findText is the same
    // index inside the popup.
    const QModelIndex item = view->model()->index(groups->findText(QStringLiteral(" همکاران ")), 0);
    view->scrollTo(item);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // a popup takes no release sooner
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(groups->currentText(), QStringLiteral(" همکاران "));
    QCOMPARE(rowsShown(), QStringList{"مینا|09123333333| همکاران "});
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("other-groups-window-chosen.png")));
    // Coming back from another window is not entering the list: the choice stays.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!m_window->isActiveWindow());
    m_window->activateWindow();
    QTRY_VERIFY(m_window->isActiveWindow());
    QCOMPARE(groups->currentText(), QStringLiteral(" همکاران "));
    QCOMPARE(m_window->dataset()->rowCount(), 1);
}

void TestOtherGroupsWindow::brokenFileShowsTheErrorAndStoresNothing()
{
    m_window->show();
    const QString broken = m_dir.filePath(QStringLiteral("broken.xlsx"));
    // The file carries an .xlsx name but content the reader cannot open, so the import must end
    // with an Error box and store no row.
    QVERIFY(sheetfixture::writeFile(broken, "PK\x03\x04 cut short"));
    m_window->groupList()->setCurrentIndex(1);
    FileDialog::setNextFileName(broken);
    m_window->BitBtn1Click();
    QCOMPARE(MessageBox::shown().last().kind, MessageBox::Kind::Error);
    QVERIFY(MessageBox::shown().last().text.startsWith(QStringLiteral(".فایل انتخاب شده قابل خواندن نیست")));
    QCOMPARE(count(), 4);
    // The dataset is still open after the failed import, so the grid keeps showing data.
    QVERIFY(m_window->dataset()->isOpen());
}

void TestOtherGroupsWindow::deleteChosenGroupAndEditRows()
{
    m_window->show();
    // With the fixed first entry current, the delete button does nothing and all 4 rows remain.
    m_window->BitBtn2Click(); // no group chosen: nothing
    QCOMPARE(count(), 4);
    m_window->groupList()->setCurrentIndex(1);
    Q_EMIT m_window->groupList()->activated(1);
    // Editing a cell writes the row at once.
    QAbstractItemModel* model = m_window->grid()->model();
    const int tt = m_window->dataset()->columnIndex(QStringLiteral("TT"));
    // The row is found by name because the test does not fix the grid's order; reza stays -1 if no
    // row matches.
    int reza = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (m_window->dataset()->value(r, QStringLiteral("NTH")).toString() == QStringLiteral("رضا")) {
            reza = r;
        }
    }
    QVERIFY(model->flags(model->index(reza, tt)) & Qt::ItemIsEditable);
    // ParamText is a column of the dataset, yet the grid must not offer it for editing.
    QVERIFY(!(model->flags(model->index(reza, m_window->dataset()->columnIndex(QStringLiteral("ParamText"))))
              & Qt::ItemIsEditable));
    // setData returns true and the database read-back matches at once, so the edit is written
    // without a separate save step.
    QVERIFY(model->setData(model->index(reza, tt), QStringLiteral("1368/08/08")));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT TT FROM P_Others_sms WHERE NTH = 'رضا'")).toString(),
             QStringLiteral("1368/08/08"));
    // The navigator adds an empty row to the chosen group and deletes the current row after asking.
    child<QToolButton>("nbInsert")->click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = ' دوستان '")).toInt(),
             3);
    // The answer is queued before the click because the navigator asks before deleting. The group
    // goes from 3 rows back to 2, and the NTH IS NULL count shows the removed row is the empty one
    // just inserted.
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    child<QToolButton>("nbDelete")->click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = ' دوستان '")).toInt(),
             2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE NTH IS NULL")).toInt(), 0);

    // The whole group goes only after a question naming it and its rows (it went without one).
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::No);
    m_window->BitBtn2Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    // The question shows the group name without its blanks and counts its 2 rows. Answering No
    // leaves both rows and the grid unchanged.
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("گروه «دوستان» با 2 ردیف حذف شود؟"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = ' دوستان '")).toInt(),
             2);
    QCOMPARE(m_window->dataset()->rowCount(), 2);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_window->BitBtn2Click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = ' دوستان '")).toInt(),
             0);
    // After Yes the group's rows are gone and the list returns to the fixed first entry. The grid
    // then shows the single remaining non-Domain row, in " همکاران ".
    QCOMPARE(m_window->groupList()->currentIndex(), 0);
    QCOMPARE(m_window->dataset()->rowCount(), 1);
    QVERIFY(m_window->groupList()->findText(QStringLiteral(" دوستان ")) > 0); // until the list is refilled
}

void TestOtherGroupsWindow::screenshot()
{
    // A fixed 1366x768 size gives the saved picture the same dimensions on every run.
    m_window->resize(1366, 768);
    m_window->show();
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("other-groups-window.png")));
}

void TestOtherGroupsWindow::mainWindowButtonFollowsTheCriterion()
{
    // Builds the full main window over its own database, separate from the one made in init, and
    // adds one party in " دوستان ".
    test::MainWindowFixture f;
    f.start();
    f.db->db().exec(
        QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, Group_Name) VALUES ('علی', '09121111111', ' دوستان ')"));
    f.show();
    QPushButton* button = f.window->findChild<QPushButton*>(QStringLiteral("BitBtn5"));
    // BitBtn5 starts disabled and is enabled only once radio button 3 in the first accordion
    // section is chosen.
    QVERIFY(button && !button->isEnabled());
    f.window->accordion()->expand(0);
    f.window->radioButton(3)->click();
    QVERIFY(button->isEnabled());
    int reruns = 0;
    // Only the third hook is set; it counts how many times the main list is rebuilt.
    f.window->setSelectionHooks({{}, {}, [&reruns] { ++reruns; }, {}});
    MainWindow* main = f.window.get();
    // Queued before the click, the zero-delay timer runs while the click is still in progress. It
    // checks that the groups window is open, then rejects it so the click can return.
    QTimer::singleShot(0, main, [main] {
        QVERIFY(main->otherGroupsWindow() && main->otherGroupsWindow()->isVisible());
        main->otherGroupsWindow()->reject();
    });
    button->click();
    QCOMPARE(reruns, 1); // the main list is built again from the editor's text
    // Restores the selection controller's own hooks, so later clicks no longer touch the local
    // counter.
    f.window->setSelectionHooks(f.window->selection()->hooks());
    f.window->radioButton(1)->click();
    QVERIFY(!button->isEnabled());
    f.stop();
}

VENOR_GUI_TEST_MAIN(TestOtherGroupsWindow)

#include "TestOtherGroupsWindow.moc"
