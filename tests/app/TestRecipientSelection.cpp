/*
 * Checks the main window's recipient-selection panels against a small seeded database: which rows
 * each criterion lists, the three counters under the grid, row colours, which controls are
 * enabled, the black-list buttons, the number range and the message editor's counters and
 * structure choice. MainWindowFixture owns the window and database; init seeds the agency before
 * each test function and data row, and cleanup stops the fixture afterwards. Most checks first
 * call m_f.show(), which builds the first list, then act on widgets looked up by object name. The
 * grid's Dataset is read through the list pane, and names are compared sorted so row order never
 * matters. Message boxes are recorded by MessageBox::shown, cleared before the step under check,
 * and answered in advance with setNextAnswer.
 */
#include "AppStyle.h"
#include "BlackList.h"
#include "BlackListWindow.h"
#include "CategoryAccordion.h"
#include "Child.h"
#include "GuiTestMain.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "MessageEditorPane.h"
#include "MessageEditorRules.h"
#include "PartyPickerWindow.h"
#include "RecipientListPane.h"
#include "RecipientSelectionController.h"
#include "sending/SimFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace venor;
using venor::test::MainWindowFixture;

namespace
{
    // Takes the list by value and returns it sorted, so an expected list can be written in any
    // order and still compare equal to listed(), which sorts the same way; e.g. {"ب", "الف"} and
    // {"الف", "ب"} both become the same list.
    QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // Background expected for a listed row whose mobile has the wrong length, e.g. the
    // 10-character "0912000002" of ب; a row with an 11-character number and no black-list entry
    // has no brush at all.
    const QColor kYellow(254, 252, 175);
    // Background expected for a black-listed row; ج has both a 10-character number and a
    // black-list entry and is still expected in this colour, not yellow.
    const QColor kOrange(255, 128, 0);
} // namespace

// The selection panels of the main window over a small hand-made agency, today 1403/01/06
// (month length K 31): which rows each criterion lists, the counters, the row colours, the
// enable states, the black-list buttons, the number range and the message editor.
class TestRecipientSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt calls init and cleanup around every test function and every data row, so stopping here
    // pairs with m_f.start() in init and each row starts from a freshly seeded agency.
    void cleanup()
    {
        m_f.stop();
    }

    // Each *_data slot supplies the rows that QFETCH reads in the slot of the same name without
    // the suffix.
    void controlsAtCreation_data();
    void controlsAtCreation();
    void criterionEnablesItsControlsAndShowsItsList_data();
    void criterionEnablesItsControlsAndShowsItsList();

    void firstListIsTomorrowsBirthdaysWithCountersAndColours();
    void birthdayChoicesRerunTheList_data();
    void birthdayChoicesRerunTheList();
    void countThatIsNotANumberKeepsTheList();
    void collapsingTheOccasionsClearsTheCounters();
    void databaseErrorClosesTheListAndKeepsTheCounters();
    void partyGroupChecks_data();
    void partyGroupChecks();
    void otherGroupsLeaveTheRangeOut();
    void singleNumberListsNothingAndFixesTheStructure();
    void singleNumberRefusesTooLongATextVisibly_data();
    void singleNumberRefusesTooLongATextVisibly();

    void policyExpiryByLineAndWithoutLife();
    void policyIssueSinceTheBaseDate();
    void eachPanelReadsItsOwnCountBox_data();
    void eachPanelReadsItsOwnCountBox();
    void instalmentsByKindAndStartDate();
    void advancedStartsWithTheMarketers();
    void startDateTypedOnAPersianKeyboard_data();
    void startDateTypedOnAPersianKeyboard();

    void numberRange_data();
    void numberRange();
    void rangeDeleteAndEnterKeys();

    void blackListButtonsChangeColourAndCounts();
    void blackListButtonsRefuseWithoutARow();
    void doubleClickShowsTheRowsText();
    void ribbonOpensTheBlackListWindowModally();
    void pickerPutsTheChosenMobileIntoTheSingleNumber();

    void editorCounters_data();
    void editorCounters();
    void structureChoiceResetsAndReruns();
    void sendKeepsTheOperatorsChoices_data();
    void sendKeepsTheOperatorsChoices();
    void editorLimitCountsLineBreaksTwice();

private:
    // Owns the main window and the database connection; every helper below reaches widgets and
    // tables through it, so it must be started (init) before any helper runs.
    MainWindowFixture m_f;

    // Looks up a descendant of the main window by its object name through test::child; combo and
    // label are thin wrappers, and label dereferences the result directly.
    template <typename T> T* find(const QString& name) const
    {
        return test::child<T>(m_f.window.get(), name);
    }
    QComboBox* combo(const QString& name) const
    {
        return find<QComboBox>(name);
    }
    QString label(const QString& name) const
    {
        return find<QLabel>(name)->text();
    }
    // The Dataset behind the list pane's grid; listed() guards against it being null or closed,
    // while rowOf and the value reads in the tests use it as given.
    Dataset* shown() const
    {
        return m_f.window->listPane()->dataset();
    }

    // Runs raw SQL on the fixture's database; used to seed policies, instalments and other groups,
    // and once to drop the black-list table so a query fails.
    void exec(const QString& sql)
    {
        m_f.db->db().exec(sql);
    }
    // Inserts one party with bound parameters; the birth date is a QVariant so the insurer row can
    // be stored with no date at all.
    void party(int cg, int cth, const QString& name, const QString& mob, const QVariant& tt)
    {
        m_f.db->db().exec(
            QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (:cg, :cth, :n, :m, :t)"),
            {{":cg", cg}, {":cth", cth}, {":n", name}, {":m", mob}, {":t", tt}});
    }

    // The names in the grid's list, sorted.
    QStringList listed() const
    {
        // Returns an empty list for a missing or closed dataset, so a closed list and an empty one
        // both satisfy an empty expectation.
        QStringList names;
        Dataset* ds = shown();
        if (!ds || !ds->isOpen()) {
            return names;
        }
        // The whole result is fetched before rows are counted, so the walk covers every row of the
        // query and not only those already loaded.
        ds->fetchAll();
        for (int row = 0; row < ds->rowCount(); ++row) {
            names << ds->value(row, QStringLiteral("NTH")).toString();
        }
        names.sort();
        return names;
    }
    // Linear search on the NTH column; it returns -1 when the name is not listed, and colourOf and
    // selectRow pass that value straight to the model.
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < shown()->rowCount(); ++row) {
            if (shown()->value(row, QStringLiteral("NTH")).toString() == name) {
                return row;
            }
        }
        return -1;
    }
    // Reads the brush that column 0 reports for the row's background; an invalid variant becomes a
    // default QColor, which is what rows without a colour are compared with.
    QColor colourOf(const QString& name) const
    {
        QTableView* grid = m_f.window->listPane()->grid();
        const QVariant brush = grid->model()->index(rowOf(name), 0).data(Qt::BackgroundRole);
        return brush.isValid() ? brush.value<QBrush>().color() : QColor();
    }
    // Makes the named row current, which is the row the black-list buttons and the grid's
    // double-click act on.
    void selectRow(const QString& name)
    {
        QTableView* grid = m_f.window->listPane()->grid();
        grid->setCurrentIndex(grid->model()->index(rowOf(name), 0));
    }
    // The live texts of the three labels under the grid: listed count, invalid mobiles and
    // black-listed rows, in that order.
    QStringList counters() const
    {
        return {label("lbl_cnt"), label("lbl_nov"), label("lbl_blk")};
    }
    // Builds the expected label texts in the same order and formats; counters(5, 3, 2) gives "5"
    // and the two labelled counts 3 and 2, ready to compare with counters().
    static QStringList counters(int n, int invalid, int black)
    {
        return {QString::number(n),
                QStringLiteral("موبایل نامعتبر: %1").arg(invalid),
                QStringLiteral("لیست سیاه: %1").arg(black)};
    }
    // Opens the accordion panel holding a criterion and then clicks that criterion's radio button,
    // the way an operator reaches it; e.g. panel 1 with radio 5 selects policy issue.
    void expandAndClick(int panel, int radio)
    {
        m_f.window->accordion()->expand(panel);
        m_f.window->radioButton(radio)->click();
    }
};

// The agency: insured (CG 2) and marketers (CG 3) with birthdays tomorrow (01/07) and numbers of
// 9 to 12 characters, two of them black-listed (one with Sts 0), an insurance company and others.
void TestRecipientSelection::init()
{
    // The fixture is started first because the inserts below need its database. Today is
    // 1403/01/06, so the 01/07 birth dates are tomorrow, چ at 01/10 is 4 days ahead and خ at 01/05
    // was yesterday, whatever the birth year.
    m_f.start();
    party(2, 1, QStringLiteral("الف"), QStringLiteral("09120000001"), QStringLiteral("1360/01/07"));
    party(2, 2, QStringLiteral("ب"), QStringLiteral("0912000002"), QStringLiteral("1361/01/07")); // 10 characters
    party(2, 3, QStringLiteral("پ"), QStringLiteral("091200003"), QStringLiteral("1362/01/07")); // 9: never listed
    party(3, 4, QStringLiteral("ت"), QStringLiteral("091200000044"), QStringLiteral("1363/01/07")); // 12 characters
    party(3, 5, QStringLiteral("ث"), QStringLiteral("09120000005"), QStringLiteral("1364/01/07")); // black, Sts 0
    party(2, 6, QStringLiteral("ج"), QStringLiteral("0912000006"), QStringLiteral("1365/01/07")); // black and 10
    party(2, 7, QStringLiteral("چ"), QStringLiteral("09120000007"), QStringLiteral("1366/01/10")); // in 4 days
    // The insurer is the only party with CG 1 and no birth date; group checks and birthday lists
    // are expected to leave it out, while the advanced list of everyone includes it.
    party(1, 8, QStringLiteral("ح"), QStringLiteral("09120000008"), QVariant()); // an insurer
    party(2, 9, QStringLiteral("خ"), QStringLiteral("09120000009"), QStringLiteral("1350/01/05")); // yesterday
    // Two black-list entries, one with Sts 0 and one with Sts 1; the first list counts both, so
    // Sts does not decide whether a listed row counts as black-listed.
    exec(QStringLiteral(
        "INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES ('09120000005', 'x', '1402/01/01', 0)"));
    exec(QStringLiteral(
        "INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES ('0912000006', 'x', '1402/01/01', 1)"));
}

// Each row names one combo box and its expected items, current text, current index and enabled
// state before anything is clicked.
void TestRecipientSelection::controlsAtCreation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enabled");
    // Shared item lists: counts 0 to 7, the day/week/month units (indexes 0, 1, 2) and the two
    // modes, exact (0) and less-than (1), used by the birthday, expiry and instalment panels.
    const QStringList counts{"0", "1", "2", "3", "4", "5", "6", "7"};
    const QStringList units{"روز", "هفته", "ماه"};
    const QStringList modes{"دقیقا", "کمتر از"};
    QTest::newRow("birthday mode") << "ComboBox18" << modes << "دقیقا" << 0 << true;
    QTest::newRow("birthday count") << "ComboBox1" << counts << "1" << 1 << false;
    QTest::newRow("birthday unit") << "ComboBox2" << units << "روز" << 0 << false;
    QTest::newRow("birthday direction") << "ComboBox3" << QStringList{"مانده به", "گذشته از"} << "مانده به" << 0
                                        << false;
    // Empty at creation; otherGroupsLeaveTheRangeOut shows it filled with group names once its
    // criterion is chosen.
    QTest::newRow("other groups: empty") << "ComboBox11" << QStringList{} << "" << -1 << false;
    QTest::newRow("expiry mode") << "ComboBox19" << modes << "کمتر از" << 1 << true;
    QTest::newRow("expiry count") << "ComboBox4" << counts << "1" << 1 << true;
    QTest::newRow("expiry unit") << "ComboBox5" << units << "هفته" << 1 << true;
    QTest::newRow("expiry direction") << "ComboBox6" << QStringList{"مانده به"} << "مانده به" << 0 << true;
    // Enabled but empty at creation; its lines arrive through ComboBox20Enter, as
    // policyExpiryByLineAndWithoutLife shows.
    QTest::newRow("expiry line: no items yet") << "ComboBox20" << QStringList{} << "" << -1 << true;
    QTest::newRow("issue count") << "ComboBox7" << counts << "0" << 0 << true;
    QTest::newRow("issue unit") << "ComboBox8" << units << "روز" << 0 << true;
    QTest::newRow("instalment mode") << "ComboBox22" << modes << "دقیقا" << 0 << true;
    QTest::newRow("instalment count") << "ComboBox15" << counts << "1" << 1 << false;
    // The instalment unit list has an extra first item, so day is index 1 here, and choosing index
    // 0 drops the due-date window altogether.
    QTest::newRow("instalment unit") << "ComboBox16" << QStringList{"---", "روز", "هفته", "ماه"} << "روز" << 1 << false;
    QTest::newRow("instalment kind") << "ComboBox14" << QStringList{"همه اقساط", "دریافتنی", "پرداختنی", "بیمه های عمر"}
                                     << "همه اقساط" << 0 << true;
    QTest::newRow("instalment state: nothing selected")
        << "ComboBox17" << QStringList{"همه اقساط", "معوق", "جاری", "تسویه شده", "باطل شده"} << "" << -1 << true;
    QTest::newRow("main group: nothing selected")
        << "ComboBox9" << QStringList{"همه", "شرکت بیمه", "بیمه گذاران", "بازاریابها"} << "" << -1 << false;
    QTest::newRow("sub-group") << "ComboBox10" << QStringList{"همه گروهها"} << "همه گروهها" << 0 << false;
    QTest::newRow("gender: nothing selected") << "ComboBox12" << QStringList{"هر دو", "زن", "مرد"} << "" << -1 << false;
    QTest::newRow("region") << "ComboBox13" << QStringList{"همه مناطق"} << "همه مناطق" << 0 << false;
    QTest::newRow("advanced line") << "ComboBox21" << QStringList{"همه رشته ها"} << "همه رشته ها" << 0 << false;
}

// Before the first showing; the boxes with nothing selected show their design text as a placeholder.
void TestRecipientSelection::controlsAtCreation()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, enabled);
    // Items are read one by one so the whole list, including its order, is compared at once.
    QComboBox* box = combo(name);
    QStringList actual;
    for (int i = 0; i < box->count(); ++i) {
        actual << box->itemText(i);
    }
    QCOMPARE(actual, items);
    // A placeholder is not the current text, so rows with index -1 expect an empty currentText
    // even though the box shows design text.
    QCOMPARE(box->currentText(), text);
    QCOMPARE(box->currentIndex(), index);
    QCOMPARE(box->isEnabled(), enabled);
}

// panel is the accordion index and radio the criterion number given to radioButton; dataset is the
// expected name of the grid's query and title the grid's expected third-column header.
void TestRecipientSelection::criterionEnablesItsControlsAndShowsItsList_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("radio");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("title");
    const QString birth = QStringLiteral("تاریخ تولد");
    QTest::newRow("birthday") << 0 << 1 << QStringList{"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox18"}
                              << "QP_TTHesab" << birth;
    QTest::newRow("party group") << 0 << 2 << QStringList{"CheckBox1", "CheckBox2", "CheckBox3"} << "QP_TTHesab"
                                 << birth;
    // Other groups and the number range share QP_Others_sms, which is why the range's rows are
    // kept out of the group list in otherGroupsLeaveTheRangeOut.
    QTest::newRow("other group") << 0 << 3 << QStringList{"ComboBox11", "BitBtn5"} << "QP_Others_sms" << birth;
    QTest::newRow("single number") << 0 << 6 << QStringList{"Edit5", "BitBtn8"} << "QP_TTHesab" << birth;
    QTest::newRow("policy expiry") << 1 << 4 << QStringList{"ComboBox4", "ComboBox5", "ComboBox6", "ComboBox19"}
                                   << "QP_TTHesab"
                                   << "اتمام بیمه نامه";
    QTest::newRow("policy issue") << 1 << 5 << QStringList{"ComboBox7", "ComboBox8"} << "QP_TTHesab"
                                  << "تاریخ صدور";
    QTest::newRow("instalments") << 2 << 9
                                 << QStringList{"ComboBox14", "ComboBox15", "ComboBox16", "ComboBox17", "ComboBox22"}
                                 << "QAqsat"
                                 << "سررسید قسط";
    QTest::newRow("advanced") << 3 << 7
                              << QStringList{"ComboBox9", "ComboBox10", "ComboBox12", "ComboBox13", "ComboBox21"}
                              << "QP_TTHESAB_Adv" << birth;
    QTest::newRow("number range") << 3 << 8 << QStringList{"Edit6", "Edit7", "BitBtn6", "BitBtn7"} << "QP_Others_sms"
                                  << birth;
}

// Every criterion first resets: only its own controls are enabled afterwards, besides the three
// that are never disabled; the grid shows its list with its third column's title.
void TestRecipientSelection::criterionEnablesItsControlsAndShowsItsList()
{
    QFETCH(int, panel);
    QFETCH(int, radio);
    QFETCH(QStringList, enabled);
    QFETCH(QString, dataset);
    QFETCH(QString, title);
    m_f.show();
    m_f.window->radioButton(2)->click(); // something else first, so the reset has work to do
    find<QCheckBox>(QStringLiteral("chk_without_omr"))->setChecked(true);
    expandAndClick(panel, radio);

    // All 31 criterion controls; for each data row, exactly the names in its enabled list must be
    // enabled and every other one disabled.
    const QStringList controls{
        "ComboBox1",  "ComboBox2",  "ComboBox3",  "ComboBox18", "CheckBox1",  "CheckBox2",  "CheckBox3", "ComboBox11",
        "BitBtn5",    "BitBtn8",    "Edit5",      "ComboBox4",  "ComboBox5",  "ComboBox6",  "ComboBox7", "ComboBox8",
        "ComboBox19", "ComboBox14", "ComboBox15", "ComboBox16", "ComboBox17", "ComboBox22", "ComboBox9", "ComboBox10",
        "ComboBox12", "ComboBox13", "ComboBox21", "Edit6",      "Edit7",      "BitBtn6",    "BitBtn7"};
    for (const QString& name : controls) {
        QVERIFY2(find<QWidget>(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    }
    // These three stay enabled for every criterion, so they are checked apart from the list above.
    for (const char* always : {"ComboBox20", "chk_without_omr", "Edit9"}) {
        QVERIFY2(find<QWidget>(QString::fromLatin1(always))->isEnabled(), always);
    }
    QVERIFY(!find<QCheckBox>(QStringLiteral("chk_without_omr"))->isChecked());
    QVERIFY(shown());
    QCOMPARE(shown()->name(), dataset);
    QCOMPARE(m_f.window->listPane()->thirdColumnTitle(), title);
    // Any box beyond one would come from the criterion change itself.
    QVERIFY(MessageBox::shown().size() <= 1); // at most the start-up's internet warning
}

void TestRecipientSelection::firstListIsTomorrowsBirthdaysWithCountersAndColours()
{
    m_f.show();
    QCOMPARE(shown()->name(), QStringLiteral("QP_TTHesab"));
    // 9 characters never come in; 10 and 12 do, counted invalid; Sts 0 still counts as black-listed.
    QCOMPARE(listed(), sorted((QStringList{"ب", "ت", "ث", "ج", "الف"})));
    // Worked count: five rows are listed (ب, ت, ث, ج, الف); three have a wrong length (ب and ج
    // with 10 characters, ت with 12); two are black-listed (ث and ج). پ with 9 characters is not
    // listed at all, so it is in no count.
    QCOMPARE(counters(), counters(5, 3, 2));
    // The same three numbers are kept in RuntimeSettings, and the two must agree with the labels.
    QCOMPARE(RuntimeSettings::instance().list_statistic, (std::array<int, 3>{5, 3, 2}));
    QCOMPARE(colourOf(QStringLiteral("الف")), QColor());
    QCOMPARE(colourOf(QStringLiteral("ب")), kYellow);
    QCOMPARE(colourOf(QStringLiteral("ت")), kYellow);
    QCOMPARE(colourOf(QStringLiteral("ث")), kOrange);
    QCOMPARE(colourOf(QStringLiteral("ج")), kOrange); // black-listed wins over invalid
    // The list shows from its first row, whatever row the count walked to.
    QCOMPARE(m_f.window->listPane()->currentRow(), 0);
}

// mode is 0 for exact and 1 for less-than, unit indexes day/week/month, direction is 0 for ahead
// and 1 for past; count is typed text, not an index.
void TestRecipientSelection::birthdayChoicesRerunTheList_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("names");
    const QStringList tomorrow{"ب", "ت", "ث", "ج", "الف"};
    // Less than one week ahead covers tomorrow's five and چ four days ahead.
    QTest::newRow("less than 1 week ahead") << 1 << "1" << 1 << 0 << (tomorrow + QStringList{"چ"});
    QTest::newRow("exactly 4 days, typed") << 0 << "4" << 0 << 0 << QStringList{"چ"};
    // One day past today is 01/05, the birth day of خ only.
    QTest::newRow("exactly 1 day past") << 0 << "1" << 0 << 1 << QStringList{"خ"};
    // An empty count is read as 0, so the window is today, 01/06, when nobody in the agency was
    // born.
    QTest::newRow("empty count counts 0: today") << 0 << "" << 0 << 0 << QStringList{};
}

void TestRecipientSelection::birthdayChoicesRerunTheList()
{
    QFETCH(int, mode);
    QFETCH(QString, count);
    QFETCH(int, unit);
    QFETCH(int, direction);
    QFETCH(QStringList, names);
    m_f.show();
    combo("ComboBox18")->setCurrentIndex(mode);
    combo("ComboBox2")->setCurrentIndex(unit);
    combo("ComboBox3")->setCurrentIndex(direction);
    // The count is typed last, so the list checked reflects all four choices whichever of these
    // changes reruns it.
    combo("ComboBox1")->setEditText(count);
    QCOMPARE(listed(), sorted(names));
    QCOMPARE(label("lbl_cnt"), QString::number(names.size()));
    // The empty count is expected to be replaced by "0" in the box itself.
    if (count.isEmpty()) {
        QCOMPARE(combo("ComboBox1")->currentText(), QStringLiteral("0"));
    }
}

void TestRecipientSelection::countThatIsNotANumberKeepsTheList()
{
    m_f.show();
    MessageBox::clearShown();
    // A count that is not a number shows one error quoting the text, and the previous list and
    // counters stay as they were.
    combo("ComboBox1")->setEditText(QStringLiteral("x"));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY(MessageBox::shown().first().text.contains(QStringLiteral("'x'")));
    QCOMPARE(listed().size(), 5);
    QCOMPARE(counters(), counters(5, 3, 2));
}

void TestRecipientSelection::collapsingTheOccasionsClearsTheCounters()
{
    m_f.show();
    QCOMPARE(counters(), counters(5, 3, 2));
    // The occasions panel is open after showing, so clicking its header collapses it; that closes
    // the list and zeroes both the labels and the stored statistic.
    QTest::mouseClick(m_f.window->accordion()->panel(0)->header(), Qt::LeftButton);
    QVERIFY(listed().isEmpty());
    QCOMPARE(counters(), counters(0, 0, 0));
    QCOMPARE(RuntimeSettings::instance().list_statistic, (ListStatistic{0, 0, 0}));
}

void TestRecipientSelection::databaseErrorClosesTheListAndKeepsTheCounters()
{
    m_f.show();
    // Dropping the black-list table makes the next run of the list fail, since the listed rows are
    // expected to be marked against that table.
    exec(QStringLiteral("DROP TABLE T_SMS_BlackList"));
    MessageBox::clearShown();
    // Switching to less-than reruns the list, which triggers the single error box checked below.
    combo("ComboBox18")->setCurrentIndex(1);
    QCOMPARE(MessageBox::shown().size(), 1);
    QTest::qWait(200); // the count started with the opening never answers with a second error
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY(MessageBox::shown().first().text.contains(QStringLiteral("T_SMS_BlackList"), Qt::CaseInsensitive));
    QVERIFY(!shown()->isOpen());
    QCOMPARE(m_f.window->listPane()->grid()->model()->rowCount(), 0);
    // The counters keep the values of the last successful run, 5, 3 and 2, although the list is
    // closed and the grid has no rows.
    QCOMPARE(counters(), counters(5, 3, 2));
    // Nothing fails on the closed list.
    MessageBox::clearShown();
    // The double-click handler is called directly on the closed list; it must show nothing rather
    // than read a missing row.
    m_f.window->DBGrid1DblClick();
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestRecipientSelection::partyGroupChecks_data()
{
    QTest::addColumn<bool>("insured");
    QTest::addColumn<bool>("marketers");
    QTest::addColumn<bool>("both");
    QTest::addColumn<QStringList>("names");
    // Insured are the CG 2 parties with listable numbers; پ is missing because of its 9-character
    // number, and the CG 1 insurer belongs to neither group.
    const QStringList insured{"ب", "ج", "چ", "خ", "الف"};
    const QStringList marketers{"ت", "ث"};
    // The starting state has only the marketers box checked, so this row clicks nothing.
    QTest::newRow("marketers, as it starts") << false << true << false << marketers;
    QTest::newRow("none: empty") << false << false << false << QStringList{};
    QTest::newRow("insured") << true << false << false << insured;
    QTest::newRow("insured and marketers") << true << true << false << (insured + marketers);
    QTest::newRow("both alone") << false << false << true << (insured + marketers);
}

void TestRecipientSelection::partyGroupChecks()
{
    QFETCH(bool, insured);
    QFETCH(bool, marketers);
    QFETCH(bool, both);
    QFETCH(QStringList, names);
    m_f.show();
    m_f.window->radioButton(2)->click();
    const QList<std::pair<const char*, bool>> wanted{
        {"CheckBox1", insured}, {"CheckBox2", marketers}, {"CheckBox3", both}};
    // Only boxes whose state differs are clicked, so each click is a real toggle, and click()
    // emits clicked where setChecked alone would not.
    for (const auto& [name, checked] : wanted) {
        QCheckBox* box = find<QCheckBox>(QString::fromLatin1(name));
        if (box->isChecked() != checked) {
            box->click();
        }
    }
    QCOMPARE(listed(), sorted(names)); // insurance companies never
}

void TestRecipientSelection::otherGroupsLeaveTheRangeOut()
{
    // Three other-group rows: two in named groups and one in the Domain group, which is the group
    // the number range stores its numbers under.
    exec(QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, TT, Group_Name) VALUES "
                        "('ک', '09130000001', '1370/01/01', 'دوستان'), ('گ', '0913000002', NULL, 'همکاران'), "
                        "('ناشناس', '09000000001', NULL, 'Domain')"));
    m_f.show();
    m_f.window->radioButton(3)->click();
    QComboBox* groups = combo("ComboBox11");
    // The first item is the all-groups entry; the rest must be the two named groups, with the
    // range's Domain group absent.
    QCOMPARE(groups->itemText(0), QStringLiteral("همه گروهها"));
    QStringList names;
    for (int i = 1; i < groups->count(); ++i) {
        names << groups->itemText(i);
    }
    QCOMPARE(sorted(names), (QStringList{"دوستان", "همکاران"}));
    QCOMPARE(groups->currentIndex(), 0);
    QCOMPARE(listed(), sorted((QStringList{"ک", "گ"})));
    // All groups lists ک and گ but not the range's row; گ has a 10-character number, giving one
    // invalid mobile and no black-listed row.
    QCOMPARE(counters(), counters(2, 1, 0));

    groups->setCurrentIndex(groups->findText(QStringLiteral("همکاران")));
    QCOMPARE(listed(), sorted(QStringList{"گ"}));
    // Re-entering the list reloads it and keeps the group chosen.
    m_f.window->selection()->ComboBox11Enter();
    QCOMPARE(groups->currentText(), QStringLiteral("همکاران"));
    // The refresh re-runs the chosen group.
    m_f.window->btn_query_general();
    QCOMPARE(listed(), sorted(QStringList{"گ"}));
}

void TestRecipientSelection::singleNumberListsNothingAndFixesTheStructure()
{
    m_f.show();
    m_f.window->radioButton(6)->click();
    // Choosing the single-number criterion sets the editor's structure to fixed (1) by itself.
    QCOMPARE(m_f.window->editorPane()->structureChoice(), 1);
    QLineEdit* number = find<QLineEdit>(QStringLiteral("Edit5"));
    QCOMPARE(number->text(), QStringLiteral("0"));
    // The number box starts as "0" with a yellow base, which stays yellow for the 10-character
    // text and turns green at 11 characters.
    QCOMPARE(number->palette().color(QPalette::Base), QColor(252, 233, 1));
    number->setText(QStringLiteral("0912123456"));
    QCOMPARE(number->palette().color(QPalette::Base), QColor(252, 233, 1));
    number->setText(QStringLiteral("09121234567"));
    QCOMPARE(number->palette().color(QPalette::Base), QColor(0, 255, 0));
    // This criterion lists no rows, so all three counters read zero.
    QVERIFY(listed().isEmpty());
    QCOMPARE(counters(), counters(0, 0, 0));
    // The text library's button is refused in this mode.
    MessageBox::clearShown();
    // The text-library button is called directly; in this mode it shows one refusal and nothing
    // else.
    m_f.window->BitBtn4Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text,
             QStringLiteral("برای ارسال پیام تکی، استفاده از این امکان مجاز نمی باشد."));
}

void TestRecipientSelection::singleNumberRefusesTooLongATextVisibly_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("refused");
    // The box starts as "0" with the cursor at its end, so a paste is appended: nine digits plus
    // the pasted ten make "09121234567".
    QTest::newRow("a mobile") << "9121234567"
                              << "09121234567" << false;
    // 14 pasted characters give 15 in all, the longest accepted; one more gives 16, and the paste
    // is refused with the box left at "0".
    QTest::newRow("15 characters in all") << "12345678901234"
                                          << "012345678901234" << false;
    QTest::newRow("16 characters in all") << "123456789012345"
                                          << "0" << true;
    // A paste holding two numbers and separators is far over the limit and is refused the same
    // way.
    QTest::newRow("a long paste") << "00989121234567 , 09121234568"
                                  << "0" << true;
}

void TestRecipientSelection::singleNumberRefusesTooLongATextVisibly()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(bool, refused);
    m_f.show();
    m_f.window->radioButton(6)->click();
    QLineEdit* number = find<QLineEdit>(QStringLiteral("Edit5"));
    QCOMPARE(number->text(), QStringLiteral("0"));
    number->setFocus();
    // end(false) moves the cursor to the end without selecting, so the paste is appended to "0"
    // rather than replacing it.
    number->end(false);
    MessageBox::clearShown();
    QApplication::clipboard()->setText(pasted);
    number->paste();
    QCOMPARE(number->text(), kept);
    // A refusal must show exactly the controller's too-long text; an accepted paste shows no box
    // at all.
    QCOMPARE(m_f.shownTexts(),
             refused ? QStringList{RecipientSelectionController::kSingleNumberTooLong} : QStringList{});
}

void TestRecipientSelection::policyExpiryByLineAndWithoutLife()
{
    exec(QStringLiteral(
        "INSERT INTO P_TBIMEH (CB, CB_STR, NB, CGB) VALUES (11, '11', 'بدنه', 1), (22, '22', 'عمر', 5)"));
    exec(QStringLiteral("INSERT INTO COMPANY (NAME, CGB_OMR) VALUES ('agency', 5)"));
    // Policies end 1403/01/08 (الف, 2 days ahead), 1403/01/09 (چ, life, 3 days ahead) and
    // 1403/01/20 (ب, 14 days ahead); the expiry panel's defaults, less than 1 week, take the first
    // two.
    exec(QStringLiteral(
        "INSERT INTO SUDUR (CTH, CB, SH_B, NB, TA_SUDUR, QURTULUSH) VALUES "
        "(1, '11', 'A-1', 'بدنه', '1402/01/08', '1403/01/08'), (7, '22', 'G-1', 'عمر', '1402/06/01', '1403/01/09'), "
        "(2, '11', 'B-1', 'بدنه', '1402/01/20', '1403/01/20')"));
    m_f.show();
    m_f.window->accordion()->expand(1); // less than 1 week
    QCOMPARE(listed(), sorted((QStringList{"چ", "الف"})));
    // In this list the TT column carries the policy's end date rather than the birth date.
    QCOMPARE(shown()->value(rowOf(QStringLiteral("الف")), QStringLiteral("TT")).toString(),
             QStringLiteral("1403/01/08"));

    // Leaving life lines out drops چ, whose only policy is on the life line.
    find<QCheckBox>(QStringLiteral("chk_without_omr"))->setChecked(true);
    QCOMPARE(listed(), sorted(QStringList{"الف"}));
    find<QCheckBox>(QStringLiteral("chk_without_omr"))->setChecked(false);

    QComboBox* lines = combo("ComboBox20");
    // Entering the line box loads the all-lines entry plus the two lines, three items in all.
    m_f.window->selection()->ComboBox20Enter();
    QCOMPARE(lines->itemText(0), QStringLiteral("همه رشته های بیمه"));
    QCOMPARE(lines->count(), 3);
    lines->setCurrentIndex(lines->findText(QStringLiteral("عمر")));
    QCOMPARE(listed(), sorted(QStringList{"چ"}));

    // The advanced panel's line list shares the hidden code list; choosing there must not change
    // the line this panel filters by.
    m_f.window->accordion()->expand(3);
    // Choosing the first line in the advanced panel must leave this panel's choice of the life
    // line as it was.
    m_f.window->selection()->ComboBox21Enter();
    combo("ComboBox21")->setCurrentIndex(1);
    m_f.window->accordion()->expand(1);
    QCOMPARE(lines->currentText(), QStringLiteral("عمر"));
    QCOMPARE(listed(), sorted(QStringList{"چ"}));

    // Back to all lines, both policies ending within the week are listed again.
    lines->setCurrentIndex(0);
    QCOMPARE(listed(), sorted((QStringList{"چ", "الف"})));
}

void TestRecipientSelection::eachPanelReadsItsOwnCountBox_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("before"); // with the count 1 every box starts with
    QTest::addColumn<QStringList>("after"); // with 3 typed into the panel's own box
    // Less than 1 week, then less than 3 weeks, of the policies' end dates.
    QTest::newRow("expiry count") << 1 << "ComboBox4" << QStringList{"چ", "الف"} << QStringList{"ب", "چ", "الف"};
    // Exactly 1 day, then exactly 3 days, ahead of the instalments' due dates.
    QTest::newRow("instalment count") << 2 << "ComboBox15" << QStringList{"چ", "الف"} << QStringList{"ب"};
}

// The operator types into the count box of the panel in view; a panel that read another panel's
// box (they all start at 1) would list the same rows as before.
void TestRecipientSelection::eachPanelReadsItsOwnCountBox()
{
    QFETCH(int, panel);
    QFETCH(QString, box);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    exec(QStringLiteral(
        "INSERT INTO SUDUR (CTH, CB, SH_B, NB, TA_SUDUR, QURTULUSH) VALUES "
        "(1, '11', 'A-1', 'بدنه', '1402/01/08', '1403/01/08'), (7, '11', 'G-1', 'بدنه', '1402/06/01', '1403/01/09'), "
        "(2, '11', 'B-1', 'بدنه', '1402/01/20', '1403/01/20')"));
    exec(QStringLiteral(
        "INSERT INTO P_AQSAT (CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST) VALUES "
        "(2, 1, '1403/01/07', 'دریافتنی', 'جاری', 1000, 500), (2, 7, '1403/01/07', 'پرداختنی', 'معوق', 1000, 500), "
        "(2, 2, '1403/01/09', 'دریافتنی', 'جاری', 1000, 500)"));
    m_f.show();
    m_f.window->accordion()->expand(panel);
    QCOMPARE(listed(), sorted(before));
    // The count box is the combo's line edit; selecting all before typing replaces the starting 1
    // instead of appending to it.
    QLineEdit* count = combo(box)->lineEdit();
    count->setFocus();
    count->selectAll();
    typeText(count, QStringLiteral("3"));
    QCOMPARE(combo(box)->currentText(), QStringLiteral("3"));
    QCOMPARE(listed(), sorted(after));
    // Persian digits typed there count the same.
    count->selectAll();
    // A Persian three must be stored as the ASCII digit and list the same rows as the ASCII one.
    typeText(count, QString::fromUtf8("۳"));
    QCOMPARE(combo(box)->currentText(), QStringLiteral("3"));
    QCOMPARE(listed(), sorted(after));
}

void TestRecipientSelection::policyIssueSinceTheBaseDate()
{
    exec(QStringLiteral(
        "INSERT INTO SUDUR (CTH, CB, SH_B, NB, TA_SUDUR, QURTULUSH) VALUES "
        "(1, '11', 'A-1', 'بدنه', '1402/10/06', '1403/10/06'), (7, '11', 'G-1', 'بدنه', '1402/10/05', '1403/10/05')"));
    m_f.show();
    expandAndClick(1, 5);
    // Index 2 of the unit box is month, so three months ask for a window of 90 days.
    combo("ComboBox8")->setCurrentIndex(2);
    combo("ComboBox7")->setEditText(QStringLiteral("3"));
    QCOMPARE(m_f.window->selection()->windowDays(), 90);
    // 90 calendar days before 1403/01/06 is 1402/10/05 (the old 365/30-day arithmetic gave
    // 1402/10/06 and left out the policy issued exactly 90 days ago).
    QCOMPARE(m_f.window->selection()->baseDate(), QStringLiteral("1402/10/05"));
    // The policy issued 89 days ago and the one issued exactly on the base date are both listed,
    // so the base date itself is inside the window.
    QCOMPARE(listed(), sorted(QStringList{"الف", "چ"}));
}

void TestRecipientSelection::instalmentsByKindAndStartDate()
{
    // Instalments: الف due 01/07 receivable, چ due 01/07 payable and overdue, ب due 1402/12/01
    // receivable and overdue; the panel's defaults, exactly 1 day ahead, list الف and چ.
    exec(QStringLiteral(
        "INSERT INTO P_AQSAT (CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST) VALUES "
        "(2, 1, '1403/01/07', 'دریافتنی', 'جاری', 1000, 500), (2, 7, '1403/01/07', 'پرداختنی', 'معوق', 1000, 500), "
        "(2, 2, '1402/12/01', 'دریافتنی', 'معوق', 1000, 500)"));
    m_f.show();
    m_f.window->accordion()->expand(2); // exactly 1 day ahead
    QCOMPARE(listed(), sorted((QStringList{"چ", "الف"})));
    // Both listed rows fall due on 01/07, so row 0 shows that date whichever of them comes first;
    // here TT holds the due date.
    QCOMPARE(shown()->value(0, QStringLiteral("TT")).toString(), QStringLiteral("1403/01/07"));

    combo("ComboBox22")->setCurrentIndex(1); // less than 1 day: today and everything overdue
    QCOMPARE(listed(), sorted(QStringList{"ب"}));
    // With no due-date window the three instalments are listed; choosing receivable then drops the
    // payable one of چ.
    combo("ComboBox16")->setCurrentIndex(0); // no due-date window
    QCOMPARE(listed(), sorted((QStringList{"ب", "چ", "الف"})));
    combo("ComboBox14")->setCurrentIndex(1); // receivable
    QCOMPARE(listed(), sorted((QStringList{"ب", "الف"})));

    QLineEdit* start = find<QLineEdit>(QStringLiteral("Edit9"));
    // The start date is typed without zero padding; it must stay as typed until the field is
    // really left.
    start->setText(QStringLiteral("1403/1/5"));
    // The window losing activation (a message box) is not leaving the field.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(start, &deactivated);
    QCOMPARE(start->text(), QStringLiteral("1403/1/5"));
    QCOMPARE(listed(), sorted((QStringList{"ب", "الف"})));
    // A tab focus-out is a real leave: the date is padded to 1403/01/05 and the list reruns,
    // dropping ب whose instalment fell due in 1402.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(start, &left);
    QCOMPARE(start->text(), QStringLiteral("1403/01/05"));
    QCOMPARE(listed(), sorted(QStringList{"الف"}));
    // Only الف remains, with an 11-character number and no black-list entry, so the counters read
    // 1, 0 and 0.
    QCOMPARE(counters(), counters(1, 0, 0));
}

void TestRecipientSelection::startDateTypedOnAPersianKeyboard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // names holds the expected list when the date is accepted; an empty one means a box of kind
    // box and the list left as it was.
    QTest::addColumn<QStringList>("names"); // empty: a box and the list as it was
    QTest::addColumn<int>("box"); // the kind of that box
    const int error = int(MessageBox::Kind::Error);
    // Eastern digits of either keyboard are turned into ASCII and the month and day padded to two
    // digits, so "۱۴۰۳/۱/۵" becomes 1403/01/05.
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۴۰۳/۱/۵") << "1403/01/05" << QStringList{"الف"} << error;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٤٠٣/١/٥") << "1403/01/05" << QStringList{"الف"}
                                         << error;
    QTest::newRow("letters") << QString::fromUtf8("1403/ab/5") << "1403/ab/5" << QStringList{} << error;
    // Digits are converted even when a letter stops the date from being read, so the box keeps
    // "1403/1/ب" unpadded.
    QTest::newRow("Persian letter in the day") << QString::fromUtf8("۱۴۰۳/۱/ب") << "1403/1/ب" << QStringList{} << error;
    // A typo that makes no date is not cleared away: it stays, and a warning names the form.
    QTest::newRow("no such month") << QStringLiteral("1403/13/05") << "1403/13/05" << QStringList{}
                                   << int(MessageBox::Kind::Warning);
}

// Leaving the start-date box runs its handler outside any button: digits of a Persian keyboard
// are digits, and anything else is an error box, never the end of the program.
void TestRecipientSelection::startDateTypedOnAPersianKeyboard()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, names);
    QFETCH(int, box);
    exec(QStringLiteral(
        "INSERT INTO P_AQSAT (CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST) VALUES "
        "(2, 1, '1403/01/07', 'دریافتنی', 'جاری', 1000, 500), (2, 2, '1402/12/01', 'دریافتنی', 'معوق', 1000, 500)"));
    m_f.show();
    m_f.window->accordion()->expand(2);
    // With no due-date window both instalments are listed first, so an accepted start date of
    // 1403/01/05 visibly drops ب, due 1402/12/01.
    combo("ComboBox16")->setCurrentIndex(0); // no due-date window
    const QStringList before = listed();
    MessageBox::clearShown();
    QLineEdit* start = find<QLineEdit>(QStringLiteral("Edit9"));
    // Clearing and then typing sends the keys through the edit, as a Persian keyboard would.
    start->clear();
    typeText(start, typed);
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(start, &left);
    QCOMPARE(start->text(), shown);
    if (names.isEmpty()) {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(int(MessageBox::shown().first().kind), box);
        QCOMPARE(listed(), before);
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(listed(), sorted(names));
    }
}

void TestRecipientSelection::advancedStartsWithTheMarketers()
{
    m_f.show();
    // The main group is moved off the marketers first, so expanding the panel has to set it back
    // to index 3.
    combo("ComboBox9")->setCurrentIndex(2); // whatever it was before
    m_f.window->accordion()->expand(3);
    QCOMPARE(combo("ComboBox9")->currentIndex(), 3);
    QCOMPARE(listed(), sorted((QStringList{"ت", "ث"})));
    combo("ComboBox9")->setCurrentIndex(0);
    // Everyone includes the insurer but still not پ; counters read 8, 3 and 2, since the insurer
    // adds an 11-character number that is neither invalid nor black-listed.
    QCOMPARE(listed(), sorted((QStringList{"ب", "ت", "ث", "ج", "ح", "چ", "خ", "الف"})));
    QCOMPARE(counters(), counters(8, 3, 2));
    // The refresh keeps the main group the operator chose (it set it back to the marketers, so a
    // list of everyone or of holders became a list of marketers just before the send).
    m_f.window->btn_query_general();
    QCOMPARE(combo("ComboBox9")->currentIndex(), 0);
    QCOMPARE(listed(), sorted((QStringList{"ب", "ت", "ث", "ج", "ح", "چ", "خ", "الف"})));
}

void TestRecipientSelection::numberRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("numbers");
    // boxKind is -1 when no box is expected, else the MessageBox::Kind as an int; text is the
    // box's exact text.
    QTest::addColumn<int>("boxKind"); // -1 none, else MessageBox::Kind
    QTest::addColumn<QString>("text");
    // The range is inclusive of both ends: 01 to 03 stores three numbers.
    QTest::newRow("three numbers") << "09120000001"
                                   << "09120000003" << QStringList{"09120000001", "09120000002", "09120000003"} << -1
                                   << "";
    QTest::newRow("start equals end") << "09120000001"
                                      << "09120000001" << QStringList{"09120000001"} << -1 << "";
    QTest::newRow("start above end") << "09120000003"
                                     << "09120000001" << QStringList{} << int(MessageBox::Kind::Information)
                                     << ".شماره شروع محدوده نمی تواند بزرگتر از شماره پایان محدوده باشد";
    // A 10-digit start is refused before any number is compared or stored.
    QTest::newRow("ten digits") << "0912000001"
                                << "09120000003" << QStringList{} << int(MessageBox::Kind::Information)
                                << ".تعاد اعداد وارد شده برای شروع و پایان محدوده حداقل باید 11 عدد باشد";
    // A start that is not a number shows an error quoting it, and no rows are stored.
    QTest::newRow("not a number") << "0912000000x"
                                  << "09120000003" << QStringList{} << int(MessageBox::Kind::Error)
                                  << "'0912000000x' is not a valid integer value";
}

// Each run first deletes the stored range; a refusal leaves it deleted, and the grid shows what is
// stored; the counters under the grid stay as they were.
void TestRecipientSelection::numberRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, numbers);
    QFETCH(int, boxKind);
    QFETCH(QString, text);
    m_f.show();
    // Panel 3 holds the number range as criterion 8, whose list is read from QP_Others_sms.
    expandAndClick(3, 8);
    QCOMPARE(find<QLineEdit>(QStringLiteral("Edit6"))->text(), QStringLiteral("0"));
    const QStringList before = counters();
    // A first run stores two numbers, so a refused run can show that the earlier rows were deleted
    // rather than kept.
    find<QLineEdit>(QStringLiteral("Edit6"))->setText(QStringLiteral("09350000001"));
    find<QLineEdit>(QStringLiteral("Edit7"))->setText(QStringLiteral("09350000002"));
    find<QPushButton>(QStringLiteral("BitBtn6"))->click();
    QCOMPARE(shown()->rowCount(), 2);

    MessageBox::clearShown();
    find<QLineEdit>(QStringLiteral("Edit6"))->setText(start);
    find<QLineEdit>(QStringLiteral("Edit7"))->setText(end);
    find<QPushButton>(QStringLiteral("BitBtn6"))->click();
    // Every stored row carries the same placeholder name and a zero BlockSts, whatever numbers the
    // range produced.
    QStringList mobs;
    for (int row = 0; row < shown()->rowCount(); ++row) {
        mobs << shown()->value(row, QStringLiteral("MOB")).toString();
        QCOMPARE(shown()->value(row, QStringLiteral("NTH")).toString(), QStringLiteral("ناشناس"));
        QCOMPARE(shown()->value(row, QStringLiteral("BlockSts")).toInt(), 0);
    }
    QCOMPARE(sorted(mobs), numbers);
    // Counting the Domain rows in the table checks the store itself, not only the grid.
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT count(*) FROM P_Others_sms WHERE Group_Name = 'Domain'")).toInt(),
             numbers.size());
    if (boxKind < 0) {
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(int(MessageBox::shown().first().kind), boxKind);
        QCOMPARE(MessageBox::shown().first().text, text);
    }
    QCOMPARE(counters(), before);
}

void TestRecipientSelection::rangeDeleteAndEnterKeys()
{
    m_f.show();
    expandAndClick(3, 8);
    QLineEdit* from = find<QLineEdit>(QStringLiteral("Edit6"));
    QLineEdit* to = find<QLineEdit>(QStringLiteral("Edit7"));
    from->setText(QStringLiteral("09350000001"));
    to->setText(QStringLiteral("09350000005"));
    find<QPushButton>(QStringLiteral("BitBtn6"))->click();
    // Five numbers from ...01 to ...05 inclusive.
    QCOMPARE(shown()->rowCount(), 5);
    // The grid has a current row, so the black-list buttons find a number.
    QCOMPARE(m_f.window->listPane()->currentRow(), 0);
    MessageBox::clearShown();
    // With no answer scripted, the question is expected to be answered No, so nothing is added;
    // the question names the current row's number.
    m_f.window->BitBtn9Click(); // asks about the current row's number; the answer is No
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    QVERIFY(MessageBox::shown().first().text.contains(QStringLiteral("09350000001")));

    // The stored range is shown again when the criterion is chosen again.
    m_f.window->radioButton(7)->click();
    m_f.window->radioButton(8)->click();
    QCOMPARE(shown()->name(), QStringLiteral("QP_Others_sms"));
    QCOMPARE(shown()->rowCount(), 5);
    QCOMPARE(m_f.window->listPane()->currentRow(), 0);
    QCOMPARE(shown()->value(0, QStringLiteral("ParamText")).toString(), QStringLiteral("-"));

    // The delete button empties P_Others_sms and closes the grid's list; only Domain rows exist in
    // this test, so the count of all rows drops to 0.
    find<QPushButton>(QStringLiteral("BitBtn7"))->click();
    QVERIFY(!shown()->isOpen());
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT count(*) FROM P_Others_sms")).toInt(), 0);
    MessageBox::clearShown();
    m_f.window->DBGrid1DblClick(); // no list open: nothing fails
    QVERIFY(MessageBox::shown().isEmpty());

    // Enter moves on from the start to the end and on to the button, and is not typed.
    QApplication::setActiveWindow(m_f.window.get());
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    QTest::keyClick(from, Qt::Key_Return);
    QTRY_VERIFY(to->hasFocus());
    // Return and Enter both move focus forward; the count staying 0 shows the range was not run on
    // the way to the button.
    QTest::keyClick(to, Qt::Key_Enter);
    QTRY_VERIFY(find<QPushButton>(QStringLiteral("BitBtn6"))->hasFocus());
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT count(*) FROM P_Others_sms")).toInt(), 0);
    // And Enter on the button shows the numbers, as a click does.
    from->setText(QStringLiteral("09350000001"));
    to->setText(QStringLiteral("09350000005"));
    // Return on the focused button runs the range as a click does, storing the five numbers again.
    QTest::keyClick(find<QPushButton>(QStringLiteral("BitBtn6")), Qt::Key_Return);
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT count(*) FROM P_Others_sms")).toInt(), 5);
    QCOMPARE(shown()->rowCount(), 5);
}

void TestRecipientSelection::blackListButtonsChangeColourAndCounts()
{
    m_f.show();
    const QString name = QStringLiteral("الف");
    const QString mob = QStringLiteral("09120000001");

    // Answering No changes nothing.
    selectRow(name);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::No);
    find<QPushButton>(QStringLiteral("BitBtn9"))->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    // The question text comes from blacklist::addQuestion with the row's name and mobile, so the
    // wording is checked in one place.
    QCOMPARE(MessageBox::shown().first().text, blacklist::addQuestion(name, mob));
    QCOMPARE(counters(), counters(5, 3, 2));

    selectRow(name);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    find<QPushButton>(QStringLiteral("BitBtn9"))->click();
    // Yes gives a second box, the success note; the row turns orange, the black-list count goes
    // from 2 to 3 and the table stores the party's name.
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().last().text, QStringLiteral("اطلاعات با موفقیت ثبت گردید."));
    QCOMPARE(colourOf(name), kOrange);
    QCOMPARE(counters(), counters(5, 3, 3));
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT NTH FROM T_SMS_BlackList WHERE MOB = '09120000001'")).toString(),
             name);

    selectRow(name);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    // The remove button is a tool button, not a push button; after Yes the row loses its colour
    // and the count is back at 2.
    find<QToolButton>(QStringLiteral("BitBtn13"))->click();
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().first().text, blacklist::removeQuestion(name, mob));
    QCOMPARE(MessageBox::shown().last().text, QStringLiteral("عملیات با موفقیت انجام گردید."));
    QCOMPARE(colourOf(name), QColor());
    QCOMPARE(counters(), counters(5, 3, 2));
}

void TestRecipientSelection::blackListButtonsRefuseWithoutARow()
{
    m_f.show();
    // The single-number criterion leaves the grid with no rows, so neither black-list button has a
    // number to act on.
    m_f.window->radioButton(6)->click(); // an empty list
    for (const char* name : {"BitBtn9", "BitBtn13"}) {
        MessageBox::clearShown();
        // Both buttons are found as QAbstractButton because one is a push button and the other a
        // tool button.
        find<QAbstractButton>(QString::fromLatin1(name))->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
        QCOMPARE(MessageBox::shown().first().text, QStringLiteral("شماره موبایلی یافت نشد!!!"));
    }
}

void TestRecipientSelection::doubleClickShowsTheRowsText()
{
    m_f.show();
    selectRow(QStringLiteral("الف"));
    MessageBox::clearShown();
    // Double-clicking shows the current row's text in an information box; with no structure chosen
    // that text is "-".
    m_f.window->DBGrid1DblClick();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("-"));

    // Collapsing the occasions panel closes the list, after which the double-click shows nothing.
    m_f.window->accordion()->collapse(0); // closes the parties list
    MessageBox::clearShown();
    m_f.window->DBGrid1DblClick();
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestRecipientSelection::ribbonOpensTheBlackListWindowModally()
{
    m_f.show();
    QWidget* modal = nullptr;
    // The zero-delay timer fires inside the modal window's own event loop, records which widget is
    // modal and closes it, so click() returns.
    QTimer::singleShot(0, [&modal] {
        modal = QApplication::activeModalWidget();
        if (modal) {
            modal->close();
        }
    });
    find<QToolButton>(QStringLiteral("ImageBlackList"))->click();
    QVERIFY(m_f.window->blackListWindow());
    QCOMPARE(modal, static_cast<QWidget*>(m_f.window->blackListWindow()));
    // The black-list window lists both black-list entries seeded in init, including the one with
    // Sts 0.
    QCOMPARE(m_f.window->blackListWindow()->dataset()->rowCount(), 2);
}

void TestRecipientSelection::pickerPutsTheChosenMobileIntoTheSingleNumber()
{
    m_f.show();
    m_f.window->radioButton(6)->click();
    QString shownMobile;
    // The picker opens modally; the timer reads the mobile on its first row and closes it from
    // inside its event loop.
    QTimer::singleShot(0, [&shownMobile] {
        auto* picker = qobject_cast<PartyPickerWindow*>(QApplication::activeModalWidget());
        if (picker) {
            // Insurance companies come first: the insurer is on the first row.
            shownMobile = picker->dataset()->value(0, QStringLiteral("MOB")).toString();
            picker->close();
        }
    });
    find<QPushButton>(QStringLiteral("BitBtn8"))->click();
    // Closing the picker puts the current row's mobile, the insurer's 11-character number, into
    // the box, which then shows green.
    QCOMPARE(shownMobile, QStringLiteral("09120000008"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("Edit5"))->text(), QStringLiteral("09120000008"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("Edit5"))->palette().color(QPalette::Base), QColor(0, 255, 0));
}

void TestRecipientSelection::editorCounters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("parts");
    QTest::newRow("empty") << ""
                           << "0"
                           << "0";
    // 70 Persian letters fit one part and 71 need two; 252 Persian letters need four.
    QTest::newRow("70") << QString(70, u'ب') << "70"
                        << "1";
    QTest::newRow("71") << QString(71, u'ب') << "71"
                        << "2";
    // For Latin letters the step from two parts to three lies between 126 and 127 characters.
    QTest::newRow("126") << QString(126, u'a') << "126"
                         << "2";
    QTest::newRow("127") << QString(127, u'a') << "127"
                         << "3";
    QTest::newRow("252") << QString(252, u'ب') << "252"
                         << "4";
    // The line break counts as two characters, "ab", the break and "cd" making 6.
    QTest::newRow("two lines of two letters") << "ab\ncd"
                                              << "6"
                                              << "1";
}

void TestRecipientSelection::editorCounters()
{
    QFETCH(QString, text);
    QFETCH(QString, characters);
    QFETCH(QString, parts);
    m_f.show();
    // Setting "x" first makes even the empty row a change of text, so the counters are recomputed.
    m_f.window->editorPane()->memo()->setPlainText(QStringLiteral("x")); // so that empty is a change too
    m_f.window->editorPane()->memo()->setPlainText(text);
    QCOMPARE(label("Label9"), characters);
    QCOMPARE(label("Label11"), parts);
}

void TestRecipientSelection::structureChoiceResetsAndReruns()
{
    m_f.show();
    MessageEditorPane* editor = m_f.window->editorPane();
    const QString text = QStringLiteral("سلام {NTH2}");
    editor->memo()->setPlainText(text);
    // Choosing fixed re-runs the list with the text in every row.
    editor->structureGroup()->button(1)->click();
    QCOMPARE(shown()->value(rowOf(QStringLiteral("الف")), QStringLiteral("ParamText")).toString(), text);
    // Button 2 replaces the {NTH2} placeholder with each row's name, so الف gets the greeting
    // followed by its name.
    editor->structureGroup()->button(2)->click();
    QCOMPARE(shown()->value(rowOf(QStringLiteral("الف")), QStringLiteral("ParamText")).toString(),
             QStringLiteral("سلام الف"));

    // Mending a text that keeps its placeholder keeps the choice, with no note; the list keeps its
    // texts until it runs again.
    QTest::keyClicks(editor->memo(), QStringLiteral("!"));
    QCOMPARE(editor->structureChoice(), 2);
    QCOMPARE(shown()->value(rowOf(QStringLiteral("الف")), QStringLiteral("ParamText")).toString(),
             QStringLiteral("سلام الف"));
    QVERIFY(m_f.window->mainStatusBar()->currentMessage().isEmpty());
    // Taking its last placeholder away sets it back to unspecified, and the status bar says why.
    QTest::keyClick(editor->memo(), Qt::Key_End);
    // End and two backspaces remove "!" and then the closing brace, so no placeholder is left and
    // the choice falls back to 0.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(editor->memo(), Qt::Key_Backspace); // "!" and then "}"
    }
    QCOMPARE(editor->structureChoice(), 0);
    QCOMPARE(m_f.window->mainStatusBar()->panelText(4), editor::structureResetNote(false));

    // With the single number the choice becomes fixed by itself.
    m_f.window->radioButton(6)->click();
    // Set to unspecified first, then one key typed: in single-number mode that is enough to make
    // the choice fixed.
    editor->setStructureChoice(0);
    QTest::keyClicks(editor->memo(), QStringLiteral("?"));
    QCOMPARE(editor->structureChoice(), 1);
    // Outside the occasions panel a fixed text stays fixed while typed on, until a placeholder comes.
    m_f.window->accordion()->expand(1);
    editor->memo()->setPlainText(QStringLiteral("سلام"));
    editor->setStructureChoice(1);
    QTest::keyClicks(editor->memo(), QStringLiteral("."));
    QCOMPARE(editor->structureChoice(), 1);
    // A placeholder added to a fixed text resets the choice to 0, with the note's true variant in
    // status panel 4.
    QTest::keyClicks(editor->memo(), QStringLiteral(" {NTH2}"));
    QCOMPARE(editor->structureChoice(), 0);
    QCOMPARE(m_f.window->mainStatusBar()->panelText(4), editor::structureResetNote(true));
}

void TestRecipientSelection::sendKeepsTheOperatorsChoices_data()
{
    // criterion 4 is policy expiry and 7 the advanced selection; numbers are the mobiles expected
    // to reach the simulated service.
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QStringList>("numbers");
    // Policy expiry, less than a week, life lines left out: the car policy's holder only.
    QTest::newRow("without life lines") << 4 << QStringList{"09120000001"};
    // Advanced selection with the insured chosen as the main group: holders, not marketers.
    QTest::newRow("advanced, the insured")
        << 7 << QStringList{"0912000002", "09120000001", "09120000007", "09120000009"};
}

void TestRecipientSelection::sendKeepsTheOperatorsChoices()
{
    // Choosing the structure re-runs the list (every text edit resets the structure, so this
    // happens before every send): the list keeps the controls as the operator left them.
    QFETCH(int, criterion);
    QFETCH(QStringList, numbers);
    exec(QStringLiteral(
        "INSERT INTO P_TBIMEH (CB, CB_STR, NB, CGB) VALUES (11, '11', 'بدنه', 1), (22, '22', 'عمر', 5)"));
    exec(QStringLiteral("INSERT INTO COMPANY (NAME, CGB_OMR) VALUES ('agency', 5)"));
    exec(QStringLiteral(
        "INSERT INTO SUDUR (CTH, CB, SH_B, NB, TA_SUDUR, QURTULUSH) VALUES "
        "(1, '11', 'A-1', 'بدنه', '1402/01/08', '1403/01/08'), (7, '22', 'G-1', 'عمر', '1402/06/01', '1403/01/09')"));
    m_f.show();
    // The simulated sending service records every send call so the numbers actually sent can be
    // compared.
    test::SimFixture sim;
    sim.start();
    RuntimeSettings& s = RuntimeSettings::instance();
    // Account settings that let a send go ahead against the simulation: the chosen service, the
    // user's status and a line number.
    s.sms_company = QStringLiteral("zerev");
    s.user_sts = 1;
    s.InternetLineNumber = QStringLiteral("30001234567");
    if (criterion == 4) {
        m_f.window->accordion()->expand(1);
        find<QCheckBox>(QStringLiteral("chk_without_omr"))->click();
    } else {
        m_f.window->accordion()->expand(3);
        // Index 2 of the main group box is the insured, where the panel itself starts on the
        // marketers.
        combo("ComboBox9")->setCurrentIndex(2);
    }
    const QStringList before = listed();
    MessageEditorPane* editor = m_f.window->editorPane();
    editor->memo()->setPlainText(QStringLiteral("سلام {NTH2}"));
    // Choosing the structure reruns the list; it must give the same rows and keep the life box as
    // the operator left it.
    editor->structureGroup()->button(2)->click();
    QCOMPARE(listed(), before);
    QCOMPARE(find<QCheckBox>(QStringLiteral("chk_without_omr"))->isChecked(), criterion == 4);
    MessageBox::clearShown();
    // The send asks for confirmation, answered Yes in advance.
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_f.window->findChild<QToolButton*>(QStringLiteral("Image5"))->click();
    const auto sent = [&sim] {
        QStringList all;
        for (const SimSendCall& c : sim.sim().sendCalls()) {
            all += c.numbers;
        }
        // Neither the empty slots of a batch nor the masked slots of black-listed rows are numbers.
        all.removeIf([](const QString& n) { return n.isEmpty() || n.contains(u'*'); });
        return sorted(all);
    };
    // The first send is awaited, then 200 ms more so later batches can arrive before the totals
    // are compared.
    QTRY_VERIFY(!sent().isEmpty());
    QTest::qWait(200);
    QCOMPARE(sent(), sorted(numbers));
    sim.stop();
}

void TestRecipientSelection::editorLimitCountsLineBreaksTwice()
{
    m_f.show(); // an empty account keeps the limit on
    MessageMemo* memo = m_f.window->editorPane()->memo();
    // With the limit on the memo takes at most 252 characters.
    QCOMPARE(memo->maxLength(), 252);
    memo->setPlainText(QString(250, u'ب') + QStringLiteral("\nabc"));
    // 250 letters plus a line break counted as two reach 252, so "abc" is cut off and the stored
    // text ends in "\r\n".
    QCOMPARE(memo->messageText().size(), 252);
    QCOMPARE(label("Label9"), QStringLiteral("252"));
    const QString full = memo->messageText();
    QCOMPARE(full, QString(250, u'ب') + QStringLiteral("\r\n"));
    // A character typed anywhere is refused; the text already there stays.
    memo->moveCursor(QTextCursor::Start);
    // At the limit a key typed at the start is refused and the text stays exactly as it was.
    QTest::keyClicks(memo, QStringLiteral("x"));
    QCOMPARE(memo->messageText(), full);
    // Without the limit longer texts are accepted.
    memo->setMaxLength(0);
    QTest::keyClicks(memo, QStringLiteral("x"));
    QCOMPARE(memo->messageText().size(), 253);
}

// Provides the program's entry point that runs this class's slots; the moc output is included
// after it because the Q_OBJECT class is declared in this source file.
VENOR_GUI_TEST_MAIN(TestRecipientSelection)

#include "TestRecipientSelection.moc"
