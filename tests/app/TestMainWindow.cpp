/*
 * Drives the main window through MainWindowFixture: each test starts from a fresh window over a
 * temporary database, with a fixed today, message boxes recorded rather than shown, and no
 * internet. A test either checks the window as built or calls m_f.show() to run the start-up steps
 * of its first showing, then acts through widgets found by object name or through the window's own
 * slots. Selection hooks let tests count the resets and criteria that panel changes and refreshes
 * trigger. Because boxes are recorded globally, tests call MessageBox::clearShown() before an
 * action so that the start-up's own boxes are not counted.
 */
#include "AccountSettingsGroup.h"
#include "AppStyle.h"
#include "BalloonHint.h"
#include "CategoryAccordion.h"
#include "DesktopExport.h"
#include "FileDialog.h"
#include "GuiTestMain.h"
#include "MainRibbon.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "MessageEditorPane.h"
#include "RecipientListPane.h"
#include "ScheduledSendBox.h"
#include "SpreadsheetExport.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <ctime>
#include <functional>

using namespace venor;
using venor::test::MainWindowFixture;

// The main window's frame: status bar, selection panels, ribbon, Esc, and the start-up steps of
// its first showing that need no gateway.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function; start() builds the window and database but does not show the
    // window, so any start-up behaviour a test needs must come from its own m_f.show().
    void init()
    {
        m_f.start();
    }
    // The window, which holds the data module, is destroyed before the temporary database; then
    // the global platform, clock, recorded boxes and settings are reset for the next test
    // function.
    void cleanup()
    {
        m_f.stop();
    }

    void statusBarPanels_data();
    void statusBarPanels();
    void creditShowsNoFigureBeforeTheCheck();

    void firstPanelIsExpandedAtStart();
    void expandingAPanelCollapsesTheOthers_data();
    void expandingAPanelCollapsesTheOthers();
    void expandingTheExpandedPanelDoesNothing();
    void collapsingTheFirstPanelClosesThePartiesList();
    void refreshRerunsTheActiveCriterion_data();
    void refreshRerunsTheActiveCriterion();

    void ribbonStartsOnItsLastTab();
    void ribbonCaptionsActLikeTheirPictures();
    void flashIsGreyedAndVoiceSaysWhy();
    void headerQuotesCloseAroundTheName();
    void everyControlHasAName();
    void reminderOpensItsWindow();
    void scheduledSendBoxOpensAndCancels();
    void gridShowsItsFiveColumnsByFieldName();
    void escapeClosesTheWindow_data();
    void escapeClosesTheWindow();
    void escapeOnAnOpenListClosesOnlyTheList();
    void idleWindowCostsNoProcessorTime();
    void editorLinesAreRightToLeft();
    void exportButtonWritesTheListAndOpensIt();
    void exportWithoutAnOpenListTellsSo();

    void startupWritesTheDefaultsAndSetsTheLimit_data();
    void startupWritesTheDefaultsAndSetsTheLimit();
    void startupWithoutInternetWarnsAndSkipsTheSignIn();
    void connectionFailureIsShownAndTheWindowStaysUsable();

private:
    MainWindowFixture m_f;
    // Incremented by the reset hook that countHooks installs; m_criteria lists, in order of calls,
    // each number the criterion hook received.
    int m_resets = 0;
    QList<int> m_criteria;

    // Zeroes both counters and installs hooks whose first member counts resets and whose second
    // records criterion numbers, leaving the last two members empty. Called before show(), the
    // hooks also see the start-up's own selection; called after it, only what the test does.
    void countHooks()
    {
        m_resets = 0;
        m_criteria.clear();
        m_f.window->setSelectionHooks({[this] { ++m_resets; }, [this](int n) { m_criteria.append(n); }, {}, {}});
    }
};

// Zero and negative credit both show the caption with no figure; positive credit is written in its
// shortest decimal form without an exponent, so 1234.5 stays 1234.5 and 12000000.0 is written
// 12000000.
void TestMainWindow::statusBarPanels_data()
{
    QTest::addColumn<double>("etebar");
    QTest::addColumn<QString>("credit");
    QTest::newRow("no credit") << 0.0 << QStringLiteral("اعتبار باقیمانده: ");
    QTest::newRow("negative") << -3.0 << QStringLiteral("اعتبار باقیمانده: ");
    QTest::newRow("whole") << 80.0 << QStringLiteral("اعتبار باقیمانده: 80 پیام");
    QTest::newRow("fraction, shortest form") << 1234.5 << QStringLiteral("اعتبار باقیمانده: 1234.5 پیام");
    QTest::newRow("round, no exponent") << 100000.0 << QStringLiteral("اعتبار باقیمانده: 100000 پیام");
    QTest::newRow("large round") << 12000000.0 << QStringLiteral("اعتبار باقیمانده: 12000000 پیام");
}

// The window is never shown here: the panels are expected to reflect settings written after the
// window was built, so panelText reads them as they stand at the moment of the call.
void TestMainWindow::statusBarPanels()
{
    QFETCH(double, etebar);
    QFETCH(QString, credit);
    RuntimeSettings::instance().Etebar = etebar;
    RuntimeSettings::instance().creditKnown = true;
    RuntimeSettings::instance().sms_user = QStringLiteral("bwmhp_0000");
    MainStatusBar* bar = m_f.window->mainStatusBar();
    QCOMPARE(bar->objectName(), QStringLiteral("StatusBar1"));
    QCOMPARE(bar->panelText(0), credit);
    QCOMPARE(bar->panelText(1), QStringLiteral("امروز: 1403/01/06")); // first month written "01"
    QCOMPARE(bar->panelText(2), QStringLiteral("نام کاربر: bwmhp_0000")); // the gateway account
    QCOMPARE(bar->panelText(3), QStringLiteral("نسخه: 22.10.012"));
    QCOMPARE(bar->panelText(4), QStringLiteral("برای نمایش متن پارامتریک هر ردیف،بر روی آن دوبار کلیک نمایید"));
}

void TestMainWindow::creditShowsNoFigureBeforeTheCheck()
{
    RuntimeSettings::instance().Etebar = 0; // whatever it was, the first showing starts at 1
    RuntimeSettings::instance().creditKnown = true;
    m_f.show();
    QCOMPARE(RuntimeSettings::instance().Etebar, 1.0);
    // The start value is no credit a gateway gave: no figure until the check answers.
    QCOMPARE(m_f.window->mainStatusBar()->panelText(0), QStringLiteral("اعتبار باقیمانده: "));
}

// Hooks are installed before show(), so the start-up's own expansion of the first panel counts:
// exactly one reset and criterion 1. Panels are looked up by object names numbered from 1, so
// panel index i is CategoryPanel(i+1).
void TestMainWindow::firstPanelIsExpandedAtStart()
{
    countHooks();
    m_f.show();
    CategoryAccordion* accordion = m_f.window->accordion();
    QCOMPARE(accordion->panels().size(), 5);
    const QStringList captions{QStringLiteral("مناسبت ها"),
                               QStringLiteral("بیمه نامه ها"),
                               QStringLiteral("اقساط"),
                               QStringLiteral("ارسال پیشرفته"),
                               QStringLiteral("کارتابل موارد ارسالی امروز")};
    for (int i = 0; i < 5; ++i) {
        CategoryPanel* panel = m_f.window->findChild<CategoryPanel*>(QStringLiteral("CategoryPanel%1").arg(i + 1));
        QVERIFY(panel);
        QCOMPARE(panel->caption(), captions.at(i));
        QCOMPARE(panel->isExpanded(), i == 0);
    }
    QVERIFY(m_f.window->findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->isChecked());
    QCOMPARE(m_resets, 1);
    QCOMPARE(m_criteria, QList<int>{1});
}

// For each panel clicked after start-up, the resets and criteria the hooks should see: only the
// instalments panel resets, and today's sent items runs no criterion at all, so no radio button is
// checked for it.
void TestMainWindow::expandingAPanelCollapsesTheOthers_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("resets");
    QTest::addColumn<QList<int>>("criteria");
    QTest::newRow("policies") << 1 << 0 << QList<int>{4};
    QTest::newRow("instalments") << 2 << 1 << QList<int>{9};
    QTest::newRow("advanced") << 3 << 0 << QList<int>{7};
    QTest::newRow("today's sent items") << 4 << 0 << QList<int>{};
}

// Hooks go in after show() so the start-up's expansion of panel 0 is not counted; the header is
// clicked with the mouse so that the header's own path is exercised rather than expand().
void TestMainWindow::expandingAPanelCollapsesTheOthers()
{
    QFETCH(int, panel);
    QFETCH(int, resets);
    QFETCH(QList<int>, criteria);
    m_f.show();
    countHooks();
    CategoryAccordion* accordion = m_f.window->accordion();
    QTest::mouseClick(accordion->panel(panel)->header(), Qt::LeftButton);
    // Exactly one panel is expanded afterwards, the clicked one; the loop checks all five.
    QCOMPARE(accordion->expandedIndex(), panel);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(accordion->panel(i)->isExpanded(), i == panel);
    }
    QCOMPARE(m_resets, resets);
    QCOMPARE(m_criteria, criteria);
    if (!criteria.isEmpty()) {
        QVERIFY(m_f.window->radioButton(criteria.first())->isChecked());
    }
}

// expand() on the panel that is already expanded is a no-op: no reset, no criterion, index
// unchanged.
void TestMainWindow::expandingTheExpandedPanelDoesNothing()
{
    m_f.show();
    countHooks();
    CategoryAccordion* accordion = m_f.window->accordion();
    accordion->expand(0);
    QCOMPARE(m_resets, 0);
    QVERIFY(m_criteria.isEmpty());
    QCOMPARE(accordion->expandedIndex(), 0);

    // Its header collapses it instead; then no panel is expanded.
    QTest::mouseClick(accordion->panel(0)->header(), Qt::LeftButton);
    QCOMPARE(accordion->expandedIndex(), -1);
    QVERIFY(m_criteria.isEmpty());
}

// Opens the parties dataset by hand over one inserted row and watches DBGrid1 follow it.
void TestMainWindow::collapsingTheFirstPanelClosesThePartiesList()
{
    m_f.show();
    DataModule* data = m_f.window->dataModule();
    m_f.db->db().exec(QStringLiteral(
        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, 1, 'الف', '09120000001', '1360/01/01')"));
    data->QP_TTHesab->open(data->database());
    QTableView* grid = m_f.window->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QCOMPARE(grid->model()->rowCount(), 1);

    // Expanding panel 2 collapses panel 0, and that collapse closes the parties list and empties
    // the grid.
    m_f.window->accordion()->expand(2); // collapsing another panel leaves the list alone
    QVERIFY(!data->QP_TTHesab->isOpen());
    QCOMPARE(grid->model()->rowCount(), 0);

    // Reopened while panel 2 is expanded, the list stays open when panel 3 takes over, since the
    // collapsed panel is then not the first.
    data->QP_TTHesab->open(data->database());
    m_f.window->accordion()->expand(3);
    QVERIFY(data->QP_TTHesab->isOpen());
}

// A checked value of 0 sets no radio button; the single-number (6) and number-range (8) criteria
// are expected to run nothing on refresh.
void TestMainWindow::refreshRerunsTheActiveCriterion_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QList<int>>("rerun");
    QTest::newRow("birthday") << 0 << 1 << QList<int>{1};
    QTest::newRow("party group") << 0 << 2 << QList<int>{2};
    QTest::newRow("other group") << 0 << 3 << QList<int>{3};
    QTest::newRow("single number is not re-run") << 0 << 6 << QList<int>{};
    QTest::newRow("policy issue") << 1 << 5 << QList<int>{5};
    QTest::newRow("instalments") << 2 << 9 << QList<int>{9};
    QTest::newRow("advanced") << 3 << 7 << QList<int>{7};
    QTest::newRow("number range is not re-run") << 3 << 8 << QList<int>{};
    QTest::newRow("nothing under today's items") << 4 << 0 << QList<int>{};
}

// setChecked is used rather than click() because it emits no clicked signal, so the criterion's
// click handling does not run while the state is prepared.
void TestMainWindow::refreshRerunsTheActiveCriterion()
{
    QFETCH(int, panel);
    QFETCH(int, checked);
    QFETCH(QList<int>, rerun);
    m_f.show();
    m_f.window->accordion()->expand(panel);
    if (checked) {
        m_f.window->radioButton(checked)->setChecked(true);
    }
    // countHooks here only zeroes m_resets and m_criteria; its hooks are replaced at once by the
    // full set below.
    countHooks();
    // The refresh is not the criterion's click: a click resets and initialises the criterion's
    // controls, the refresh runs the list with the operator's choices as they stand.
    QList<int> clicked;
    int otherGroup = 0;
    // The four members, in order: reset, criterion click, other-group, and refresh rerun. The
    // refresh must reach only the fourth, and only for the criteria in the expected list.
    SelectionHooks hooks{[this] { ++m_resets; },
                         [&clicked](int n) { clicked.append(n); },
                         [&otherGroup] { ++otherGroup; },
                         [this](int n) { m_criteria.append(n); }};
    m_f.window->setSelectionHooks(hooks);
    m_f.window->btn_query_general();
    QCOMPARE(m_criteria, rerun);
    QCOMPARE(clicked, QList<int>{});
    QCOMPARE(otherGroup, 0);
    QCOMPARE(m_resets, 0);
}

// Five ribbon tabs, opening on index 4; that tab's caption is compared with its padding of two
// spaces on each side, while tab 3's is trimmed first.
void TestMainWindow::ribbonStartsOnItsLastTab()
{
    m_f.show();
    QTabWidget* tabs = m_f.window->ribbon()->tabs();
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->currentIndex(), 4);
    QCOMPARE(tabs->tabText(4), QStringLiteral("  گزارشات و آمار نموداری  "));
    QCOMPARE(tabs->tabText(3).trimmed(), QStringLiteral("تنظیمات"));
    // The account settings live in the settings tab.
    QVERIFY(tabs->widget(3)->findChild<AccountSettingsGroup*>());
    QCOMPARE(m_f.window->windowTitle(), QStringLiteral("سیستم هوشمند ارسال پیام کوتاه ونور"));
    QCOMPARE(m_f.window->layoutDirection(), Qt::RightToLeft);
}

// A click on the caption under a picture does what a click on the picture does.
void TestMainWindow::ribbonCaptionsActLikeTheirPictures()
{
    // A fixed 1366x768 geometry lays the ribbon out as on the laptop screen, and gives the picture
    // saved at the end that size.
    m_f.window->setGeometry(0, 0, 1366, 768);
    m_f.show();
    QTabWidget* tabs = m_f.window->ribbon()->tabs();
    int checked = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // Every tab is made current in turn so its buttons are laid out and hit-testable.
        for (QToolButton* button : tabs->widget(tab)->findChildren<QToolButton*>()) {
            QWidget* group = button->parentWidget();
            // Ribbon picture buttons sit in a parent named after the button with "Group" appended;
            // any other tool button is skipped.
            if (group->objectName() != button->objectName() + QStringLiteral("Group")) {
                continue; // not a picture button of the ribbon
            }
            // Where the caption sits: a line of text under the picture.
            const QPoint underPicture(button->geometry().center().x(),
                                      button->geometry().top() + button->iconSize().height() + 6
                                          + button->fontMetrics().height() / 2);
            // The probe point is the middle of the caption line: button top, plus icon height,
            // plus a 6-pixel gap, plus half a text line. For a button at y 10 with a 32-pixel icon
            // and 16-pixel lines, y = 10 + 32 + 6 + 8 = 56. childAt must return the button itself,
            // not a separate label.
            QWidget* hit = group->childAt(underPicture);
            QVERIFY2(hit == button,
                     qPrintable(QStringLiteral("%1: the caption is not part of the button").arg(button->objectName())));
            QVERIFY(!button->text().isEmpty());
            // Disabled buttons are still checked for caption placement and text, but are not
            // clicked.
            if (!button->isEnabled()) {
                continue;
            }
            QSignalSpy clicks(button, &QToolButton::clicked);
            // This removes every connection from the button to the window but keeps the spy's own
            // connection made just before, so the click is still counted.
            button->disconnect(m_f.window.get()); // what it opens is tested elsewhere
            // The probe point is in the group's coordinates and is mapped into the button's before
            // clicking.
            QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFrom(group, underPicture));
            QCOMPARE(clicks.count(), 1);
            ++checked;
        }
    }
    // At least twelve enabled picture buttons must have been clicked across all tabs.
    QVERIFY(checked >= 12);
    tabs->setCurrentIndex(int(MainRibbon::Tab::Send));
    QVERIFY(saveWindowPicture(m_f.window.get(), QStringLiteral("main-window-send-tab.png")));
}

// The flash button is disabled and explains why in its tooltip; the voice button stays enabled and
// explains itself in an information box instead.
void TestMainWindow::flashIsGreyedAndVoiceSaysWhy()
{
    m_f.show();
    QToolButton* flash = m_f.window->findChild<QToolButton*>(QStringLiteral("Image2"));
    QVERIFY(!flash->isEnabled());
    QCOMPARE(flash->toolTip(), MainWindow::kNoFlashSend);
    QVERIFY(flash->toolTip().contains(QStringLiteral("فلش")));

    // Clears the start-up's boxes so only the voice button's box is counted.
    MessageBox::clearShown();
    m_f.window->findChild<QToolButton*>(QStringLiteral("Image1"))->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::shown().first().text, MainWindow::kNoVoiceGateway);
    QVERIFY(MessageBox::shown().first().text.contains(QStringLiteral("درگاه پیام صوتی")));
}

// The header reads «سیستم … کوتاه "ونور"»: drawn as that sentence would be in a right-to-left
// line, the quotes around the name.
void TestMainWindow::headerQuotesCloseAroundTheName()
{
    // A reference label with the same text, right-to-left, and the header's font, alignment and
    // size is drawn beside it, and their inked columns are compared; quotes drawn at the other end
    // of the line put ink in other columns.
    m_f.window->setGeometry(0, 0, 1366, 768);
    m_f.show();
    auto* header = m_f.window->findChild<QLabel*>(QStringLiteral("RibbonCaption"));
    QVERIFY(header);
    QLabel reading(QStringLiteral("سیستم هوشمند مدیریت و ارسال پیام کوتاه \"ونور\""));
    reading.setLayoutDirection(Qt::RightToLeft);
    reading.setFont(header->font());
    reading.setAlignment(header->alignment());
    reading.setFixedSize(header->size());
    reading.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reading));
    // The columns that carry ink, left to right.
    auto inked = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        QList<bool> columns(image.width(), false);
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height() && !columns[x]; ++y) {
                columns[x] = image.pixelColor(x, y).lightness() < 100;
            }
        }
        return columns;
    };
    const QList<bool> shown = inked(header);
    const QList<bool> expected = inked(&reading);
    // Both grabs have the same width because the reference label was fixed to the header's size.
    QCOMPARE(shown.size(), expected.size());
    int differing = 0;
    for (int x = 0; x < shown.size(); ++x) {
        differing += shown[x] != expected[x] ? 1 : 0;
    }
    // At most four of the columns may differ between the two drawings.
    QVERIFY2(differing <= 4, qPrintable(QStringLiteral("%1 columns differ").arg(differing)));
}

namespace
{
    // The visible buttons, boxes and lists of a window's accessibility tree that have no name, as
    // "class objectName".
    QStringList unnamedControls(QWidget* window)
    {
        // Walks the accessibility tree depth first from the window. An invisible node is skipped
        // together with its whole subtree, so controls on hidden tabs are not reported.
        QStringList unnamed;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (!node || node->state().invisible) {
                return;
            }
            // Lists, tables and trees are checked for a name like the buttons below, but their
            // children are not walked.
            bool leaf = false;
            switch (node->role()) {
            case QAccessible::List:
            case QAccessible::Table:
            case QAccessible::Tree:
                leaf = true; // its rows are the data's, not controls
                [[fallthrough]];
            case QAccessible::PushButton:
            case QAccessible::ButtonMenu:
            case QAccessible::ButtonDropDown:
            case QAccessible::EditableText:
            case QAccessible::ComboBox:
            case QAccessible::SpinBox:
                if (node->text(QAccessible::Name).trimmed().isEmpty()) {
                    QObject* object = node->object();
                    // A control with no object name is located by its parent's object name,
                    // written as " in <parent>"; without a parent there is no suffix, and a node
                    // with no object is written "?".
                    const QObject* owner = object && object->objectName().isEmpty() ? object->parent() : nullptr;
                    unnamed << QStringLiteral("%1 %2%3").arg(
                        QString::fromLatin1(object ? object->metaObject()->className() : "?"),
                        object ? object->objectName() : QString(),
                        owner ? QStringLiteral(" in ") + owner->objectName() : QString());
                }
                break;
            default:
                break;
            }
            if (leaf) {
                return;
            }
            for (int i = 0; i < node->childCount(); ++i) {
                walk(node->child(i));
            }
        };
        // If the window has no accessibility interface, walk returns at once and nothing is
        // reported.
        walk(QAccessible::queryAccessibleInterface(window));
        return unnamed;
    }
} // namespace

// A screen reader (and GUI automation) finds every button, box and list of the main window's
// tabs and of every window the ribbon opens by a name.
void TestMainWindow::everyControlHasAName()
{
    m_f.window->setGeometry(0, 0, 1366, 768);
    m_f.show();
    QTabWidget* tabs = m_f.window->ribbon()->tabs();
    QStringList unnamed;
    // Each tab is made current in turn because the walk skips invisible widgets, and only the
    // current tab's controls are visible.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        for (const QString& control : unnamedControls(m_f.window.get())) {
            unnamed << QStringLiteral("FMain/%1: %2").arg(tab).arg(control);
        }
    }
    // Object names of the ribbon buttons that open modal windows; each is clicked and its window
    // inspected.
    const QStringList openers{"ImageBlackList",
                              "ImageTexts",
                              "ImageReminder",
                              "ImageSent",
                              "ImageCompetition",
                              "ImageVote",
                              "ImageReceived",
                              "ImageSecretary",
                              "ImageCharge",
                              "ImageTransfer",
                              "ImageAccInfo"};
    for (const QString& opener : openers) {
        QToolButton* button = m_f.window->findChild<QToolButton*>(opener);
        QVERIFY2(button, qPrintable(opener));
        bool seen = false;
        // The zero-delay timer fires inside the modal loop that click() enters. It finds the
        // active modal window, sizes it to the laptop screen, lets it lay out, collects its
        // unnamed controls under its object name, then rejects or closes it, which ends the loop
        // that click() is waiting in. If no modal window is active, seen stays false and the check
        // below names the opener.
        QTimer::singleShot(0, m_f.window.get(), [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) {
                return;
            }
            seen = true;
            window->resize(1366, 768);
            QTest::qWait(20);
            for (const QString& control : unnamedControls(window)) {
                unnamed << QStringLiteral("%1: %2").arg(window->objectName(), control);
            }
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                dialog->reject();
            } else {
                window->close();
            }
        });
        button->click();
        QVERIFY2(seen, qPrintable(opener));
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n"))));
}

// Uses the same timer pattern as everyControlHasAName: the dialog is found by object name while
// its modal loop runs.
void TestMainWindow::reminderOpensItsWindow()
{
    m_f.show();
    // QPointer turns null if the dialog is deleted on closing; then QVERIFY(seen) fails instead of
    // the title read touching a destroyed object.
    QPointer<QDialog> seen;
    bool modal = false;
    QTimer::singleShot(0, m_f.window.get(), [&] {
        seen = m_f.window->findChild<QDialog*>(QStringLiteral("FReminders"));
        if (seen) {
            modal = seen->isVisible() && seen->isModal();
            seen->reject();
        }
    });
    m_f.window->findChild<QToolButton*>(QStringLiteral("ImageReminder"))->click();
    QVERIFY(seen);
    QVERIFY(modal);
    QCOMPARE(seen->windowTitle(), QStringLiteral("یادآوری رویداد"));
}

// The scheduled-send box starts hidden, Image14 shows it, and BitBtn11 hides it again and clears
// the date typed into it.
void TestMainWindow::scheduledSendBoxOpensAndCancels()
{
    m_f.show();
    ScheduledSendBox* box = m_f.window->findChild<ScheduledSendBox*>(QStringLiteral("Panel2"));
    QVERIFY(box && !box->isVisible());
    m_f.window->findChild<QToolButton*>(QStringLiteral("Image14"))->click();
    QVERIFY(box->isVisible());
    QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Label30"))->text(), QStringLiteral(".:: ارسال زمان دار ::."));
    box->dateBox()->setText(QStringLiteral("1403/02/01"));
    box->findChild<QPushButton*>(QStringLiteral("BitBtn11"))->click();
    QVERIFY(!box->isVisible());
    QVERIFY(box->dateBox()->text().isEmpty());
}

// Collects the captions of the non-hidden columns in the header's visual order, which may differ
// from the model's logical order.
void TestMainWindow::gridShowsItsFiveColumnsByFieldName()
{
    m_f.show();
    DataModule* data = m_f.window->dataModule();
    data->QP_TTHesab->open(data->database());
    QTableView* grid = m_f.window->listPane()->grid();
    QStringList visible;
    for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
        const int logical = grid->horizontalHeader()->logicalIndex(v);
        if (!grid->isColumnHidden(logical)) {
            visible.append(grid->model()->headerData(logical, Qt::Horizontal).toString());
        }
    }
    QCOMPARE(visible,
             (QStringList{QStringLiteral("نام طرف حساب"),
                          QStringLiteral("موبایل"),
                          QStringLiteral("تاریخ تولد"),
                          QStringLiteral("متن پارامتریک")}));
    // The criteria retitle the grid's third column, not the dataset's caption (the export uses that).
    m_f.window->listPane()->setThirdColumnTitle(QStringLiteral("اتمام بیمه نامه"));
    // The dataset's column index of TT is used directly on the grid's model, so the grid's columns
    // follow the dataset's.
    const int tt = data->QP_TTHesab->columnIndex(QStringLiteral("TT"));
    QCOMPARE(grid->model()->headerData(tt, Qt::Horizontal).toString(), QStringLiteral("اتمام بیمه نامه"));
    QCOMPARE(data->QP_TTHesab->headerData(tt, Qt::Horizontal).toString(), QStringLiteral("تاریخ تولد"));
    // Button1 puts the third column's title back and leaves the count label at "0".
    m_f.window->Button1();
    QCOMPARE(grid->model()->headerData(tt, Qt::Horizontal).toString(), QStringLiteral("تاریخ تولد"));
    QCOMPARE(m_f.window->findChild<QLabel*>(QStringLiteral("lbl_cnt"))->text(), QStringLiteral("0"));
}

// An editor holding only spaces counts as empty: Escape closes without a question.
void TestMainWindow::escapeClosesTheWindow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // MessageBox::Button, -1: no question expected
    QTest::addColumn<bool>("closed");
    QTest::newRow("empty editor") << "" << -1 << true;
    QTest::newRow("blank editor") << "  " << -1 << true;
    QTest::newRow("unsent text, Yes") << "سلام" << int(MessageBox::Button::Yes) << true;
    QTest::newRow("unsent text, No keeps it") << "سلام" << int(MessageBox::Button::No) << false;
}

// setNextAnswer queues the button the recorded question returns. After either answer the editor
// still holds the typed text, and the window stays visible only on No.
void TestMainWindow::escapeClosesTheWindow()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    m_f.show();
    QVERIFY(m_f.window->isVisible());
    typeText(m_f.window->editorPane()->memo(), typed);
    // Clears the start-up's boxes so the only recorded box is the unsent-text question, if any.
    MessageBox::clearShown();
    if (answer >= 0) {
        MessageBox::setNextAnswer(MessageBox::Button(answer));
    }
    QTest::keyClick(m_f.window.get(), Qt::Key_Escape);
    QCOMPARE(!m_f.window->isVisible(), closed);
    if (answer >= 0) {
        QCOMPARE(m_f.shownTexts(), QStringList{MainWindow::kUnsentTextQuestion});
        QCOMPARE(m_f.window->editorPane()->memo()->toPlainText(), typed);
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
    }
}

// Esc on a drop-down list, or on a cell being edited, closes that and nothing else.
void TestMainWindow::escapeOnAnOpenListClosesOnlyTheList()
{
    // The editor holds text, so an Escape that reached the window would raise the unsent-text
    // question and leave a recorded box.
    m_f.show();
    typeText(m_f.window->editorPane()->memo(), QStringLiteral("متن"));
    MessageBox::clearShown();
    QComboBox* box = m_f.window->findChild<QComboBox*>(QStringLiteral("ComboBox18"));
    QVERIFY(box->isVisible() && box->isEnabled());
    box->setFocus();
    // First case: Escape goes to the popup widget the application reports as active.
    box->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QVERIFY(m_f.window->isVisible());
    QVERIFY(MessageBox::shown().isEmpty());

    // The same with the list's own view having the key.
    box->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Second case: Escape goes to the combo box's list view; the editor text must survive both.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    QVERIFY(m_f.window->isVisible());
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(m_f.window->editorPane()->memo()->toPlainText(), QStringLiteral("متن"));
}

// An idle window does no work: no layout that asks for itself again, on any platform.
void TestMainWindow::idleWindowCostsNoProcessorTime()
{
    // showMaximized rather than the fixture's show(), as in the program's own start-up.
    m_f.window->showMaximized(); // as the program starts
    QTRY_VERIFY(m_f.window->startupDone());
    QTest::qWait(500); // the start-up's own work settles
    // std::clock measures the process's processor time, not wall time; under 0.3 s in 3 s of
    // waiting means the window used less than a tenth of one processor.
    const auto processorSeconds = [] { return double(std::clock()) / CLOCKS_PER_SEC; };
    const double before = processorSeconds();
    QTest::qWait(3000);
    const double used = processorSeconds() - before;
    QVERIFY2(used < 0.3, qPrintable(QStringLiteral("%1 s of processor time in 3 s idle").arg(used)));
}

// Whatever a line starts with, the editor lays it out right to left against the right edge.
void TestMainWindow::editorLinesAreRightToLeft()
{
    // The three lines start with a brace parameter, with digits and with Persian letters; each
    // block must still be laid out right to left.
    QPlainTextEdit* memo = m_f.window->editorPane()->memo();
    memo->setPlainText(QStringLiteral("{NTH2} عزیز\n12 قسط\nسلام"));
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.textDirection(), Qt::RightToLeft);
    }
    // AlignAbsolute keeps AlignRight meaning the right edge even in right-to-left text, where
    // plain AlignRight would be mirrored.
    QCOMPARE(memo->document()->defaultTextOption().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
}

void TestMainWindow::exportButtonWritesTheListAndOpensIt()
{
    m_f.show();
    DataModule* data = m_f.window->dataModule();
    m_f.db->db().exec(QStringLiteral(
        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, 1, 'الف', '09120000001', '1360/01/01')"));
    data->QP_TTHesab->open(data->database());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.xlsx"));
    QList<QUrl> opened;
    bool opens = true;
    // The opener replaces the desktop's file opening: it records each URL and returns opens, which
    // the test switches to false for the second export.
    DesktopExport::setOpener([&](const QUrl& url) {
        opened.append(url);
        return opens;
    });
    MessageBox::clearShown();
    // Answers the next save dialog with this path so the export runs without asking.
    FileDialog::setNextFileName(file);
    m_f.window->listPane()->exportButton()->click();
    QVERIFY(QFile::exists(file));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    // The operator is told where the file went.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
    // The box names the file with the platform's separators, so backslashes on Windows.
    QVERIFY(MessageBox::shown().first().text.contains(QDir::toNativeSeparators(file)));
    MessageBox::clearShown();

    // Nothing opens .xlsx files: the design's message, with the file's place.
    opens = false;
    FileDialog::setNextFileName(file);
    // The second export goes through the button's slot directly rather than the button.
    m_f.window->BitBtn12Click();
    // The opener is reset before the checks below, so a failing check that returns early does not
    // leave a function installed that refers to this test's locals.
    DesktopExport::setOpener(nullptr);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY(MessageBox::shown().first().text.startsWith(kNoSpreadsheetProgram));
    QVERIFY(MessageBox::shown().first().text.contains(QDir::toNativeSeparators(file)));
}

void TestMainWindow::exportWithoutAnOpenListTellsSo()
{
    m_f.show();
    MessageBox::clearShown();
    // With the list closed, the export shows a single information box.
    m_f.window->accordion()->collapse(0); // closes the parties list
    m_f.window->BitBtn12Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
}

void TestMainWindow::startupWritesTheDefaultsAndSetsTheLimit_data()
{
    // The literal is placed straight into the INSERT, so "NULL" becomes an SQL null rather than
    // text.
    QTest::addColumn<QString>("limitColumn");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("NULL counts as on") << "NULL" << 252;
    QTest::newRow("1") << "1" << 252;
    QTest::newRow("0 removes the limit") << "0" << 0;
}

// On the first start the empty account gets the defaults and the limit stays at 252 whatever the
// row holds; only the second start, over the same database, applies the row's value: NULL and 1
// keep 252, while 0 removes the limit.
void TestMainWindow::startupWritesTheDefaultsAndSetsTheLimit()
{
    QFETCH(QString, limitColumn);
    QFETCH(int, maxLength);
    m_f.db->db().exec(QStringLiteral("INSERT INTO COMPANY (NAME, En_MsgTextLimit) VALUES ('agency', ") + limitColumn
                      + u')');
    m_f.show();
    const RuntimeSettings& s = RuntimeSettings::instance();
    // An empty account gets the defaults and keeps the limit on (the row's limit is not read then).
    QCOMPARE(s.sms_user, QStringLiteral("bwmhp_0000"));
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT sms_pass FROM COMPANY")).toString(), QStringLiteral("bwmhp_0000#"));
    QCOMPARE(m_f.window->editorPane()->memo()->maxLength(), 252);
    // At the next start the saved account is loaded and the row's limit applies.
    m_f.window.reset();
    RuntimeSettings::reset();
    m_f.window = std::make_unique<MainWindow>(RuntimeSettings::instance());
    m_f.window->setDataModule(std::make_unique<DataModule>(m_f.db->db()));
    m_f.show();
    MessageEditorPane* editor = m_f.window->editorPane();
    QCOMPARE(editor->memo()->maxLength(), maxLength);
    editor->memo()->setPlainText(QString(300, u'ب'));
    // A maxLength of 0 means no limit, so all 300 characters stay; with the limit on the text is
    // cut to 252.
    QCOMPARE(editor->memo()->toPlainText().size(), maxLength ? maxLength : 300);
    // The settings editor shows what was loaded.
    QCOMPARE(m_f.window->accountSettings()->userBox()->text(), QStringLiteral("bwmhp_0000"));
    QCOMPARE(m_f.window->accountSettings()->providerBox()->currentText(), QStringLiteral("Zerev"));
}

// The fixture reports no internet, so the only box after start-up is this warning; the sign-in is
// skipped, leaving user_sts at 0 and sms off, while the periodic timer still runs every 30000 ms.
void TestMainWindow::startupWithoutInternetWarnsAndSkipsTheSignIn()
{
    m_f.show();
    const auto shown = MessageBox::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, MessageBox::Kind::Warning);
    QCOMPARE(shown.first().text,
             QStringLiteral(".خطا در برقراری ارتباط با سرور،لطفاوصل بودن اینترنت خود رابررسی نمایید"));
    QCOMPARE(RuntimeSettings::instance().user_sts, 0);
    QVERIFY(!RuntimeSettings::instance().sms);
    QVERIFY(m_f.window->periodicTimer()->isActive());
    QCOMPARE(m_f.window->periodicTimer()->interval(), 30000);
}

void TestMainWindow::connectionFailureIsShownAndTheWindowStaysUsable()
{
    // Restarts without a database so that the window has no data module until openDataModule is
    // called.
    m_f.stop();
    m_f.start(false);
    QTemporaryDir config;
    // A database file in a folder that does not exist cannot be opened.
    QFile server(config.filePath(QStringLiteral("ServerName.txt")));
    QVERIFY(server.open(QIODevice::WriteOnly));
    server.write("missing/folder/venor.sqlite\nsqlite\n");
    server.close();
    QVERIFY(!m_f.window->periodicTimer()->isActive()); // created disabled
    m_f.window->openDataModule(config.path());
    // The failed open leaves the window without a data module.
    QVERIFY(!m_f.window->dataModule());
    m_f.show();
    const auto shown = MessageBox::shown();
    // Exactly one box after showing: the connection error carrying the driver's text, with no
    // internet warning added.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, MessageBox::Kind::Error);
    QVERIFY2(!shown.first().text.isEmpty(), "the driver's own text");
    // Usable: the panels work and the settings editor says it cannot save.
    m_f.window->accordion()->expand(1);
    QCOMPARE(m_f.window->accordion()->expandedIndex(), 1);
    AccountSettingsGroup* account = m_f.window->accountSettings();
    account->userBox()->setText(QStringLiteral("someone"));
    account->providerBox()->setCurrentText(QStringLiteral("Zerev"));
    MessageBox::clearShown();
    // Yes is queued for the question that save may ask; the save still ends in an error box and
    // leaves sms_user empty.
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    account->save();
    QCOMPARE(MessageBox::shown().last().kind, MessageBox::Kind::Error);
    QVERIFY(RuntimeSettings::instance().sms_user.isEmpty());
}

VENOR_GUI_TEST_MAIN(TestMainWindow)

#include "TestMainWindow.moc"
