#include "AppStyle.h"
#include "Application.h"
#include "CategoryAccordion.h"
#include "DemoAgency.h"
#include "GuiTestMain.h"
#include "MainRibbon.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "MessageEditorPane.h"
#include "RecipientListPane.h"
#include "ReportsTab.h"
#include "TabChain.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace venor;
using venor::test::MainWindowFixture;
using venor::test::objectNames;
using venor::test::readingOrderBreaks;
using venor::test::tabStops;

// The main window on the office's 1366x768 laptop screen: it stays on the screen whatever the
// panels do, and the controls of a chosen criterion come into view.
class TestLaptopScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_f.start();
        m_f.window->showMaximized();
        QTRY_VERIFY(m_f.window->startupDone());
    }
    void cleanup()
    {
        m_f.stop();
    }

    void theScreenIsTheLaptops();
    void windowStaysOnTheScreen_data();
    void windowStaysOnTheScreen();
    void chosenCriterionsControlsComeIntoView_data();
    void chosenCriterionsControlsComeIntoView();
    void activeCriterionAndFirstRowShowAtStart();
    void criterionsRadioStaysInViewAboveTallControls();
    void editorSaysItsLimitIsOn();
    void tabGoesRightToLeftTopToBottom();
    void pictureOnTheDemoAgency();

private:
    MainWindowFixture m_f;

    void verifyOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY2(m_f.window->frameGeometry().height() <= screen.height(),
                     qPrintable(QStringLiteral("window height %1").arg(m_f.window->frameGeometry().height())));
        const QWidget* bar = m_f.window->mainStatusBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->mapTo(m_f.window.get(), QPoint(0, bar->height())).y() <= m_f.window->height());
    }
};

void TestLaptopScreen::theScreenIsTheLaptops()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

void TestLaptopScreen::windowStaysOnTheScreen_data()
{
    QTest::addColumn<QList<int>>("expansions"); // panel index to expand, or -1 - index to collapse
    QTest::newRow("collapse and expand the occasions") << QList<int>{-1, 0, -1, 0};
    QTest::newRow("fifth panel, then advanced") << QList<int>{4, 3};
    QTest::newRow("every panel in turn") << QList<int>{1, 2, 3, 4, 0, 3, 1};
}

void TestLaptopScreen::windowStaysOnTheScreen()
{
    QFETCH(QList<int>, expansions);
    verifyOnScreen();
    CategoryAccordion* accordion = m_f.window->accordion();
    for (int step : expansions) {
        QTest::mouseClick(accordion->panel(step < 0 ? -1 - step : step)->header(), Qt::LeftButton);
        QTest::qWait(50);
        verifyOnScreen();
    }
}

void TestLaptopScreen::chosenCriterionsControlsComeIntoView_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("radio");
    QTest::addColumn<QStringList>("controls");
    QTest::newRow("single number") << 0 << 6 << QStringList{"Edit5", "BitBtn8"};
    QTest::newRow("number range") << 3 << 8 << QStringList{"Edit6", "Edit7", "BitBtn6", "BitBtn7"};
}

void TestLaptopScreen::chosenCriterionsControlsComeIntoView()
{
    QFETCH(int, panel);
    QFETCH(int, radio);
    QFETCH(QStringList, controls);
    m_f.window->accordion()->expand(panel);
    m_f.window->radioButton(radio)->click(); // the operator scrolled down to it
    QVERIFY(m_f.window->radioButton(radio)->isChecked());
    CategoryPanel* shown = m_f.window->accordion()->panel(panel);
    QWidget* viewport = shown->findChild<QScrollArea*>()->viewport();
    for (const QString& name : controls) {
        auto* control = shown->findChild<QWidget*>(name);
        QVERIFY(control);
        QTRY_VERIFY2(viewport->rect().contains(QRect(control->mapTo(viewport, QPoint(0, 0)), control->size())),
                     qPrintable(name + QStringLiteral(" is out of view")));
        // And the window shows the panel's viewport itself.
        const QPoint bottom = viewport->mapTo(m_f.window.get(), QPoint(0, viewport->height()));
        QVERIFY(bottom.y() <= m_f.window->height());
    }
}

void TestLaptopScreen::activeCriterionAndFirstRowShowAtStart()
{
    // The occasions panel opens on tomorrow's birthdays: their radio button is in view, not
    // scrolled past to show the controls below it.
    CategoryPanel* panel = m_f.window->accordion()->panel(0);
    QRadioButton* radio = m_f.window->radioButton(1);
    QVERIFY(radio->isChecked());
    QWidget* viewport = panel->findChild<QScrollArea*>()->viewport();
    QTest::qWait(50);
    QTRY_VERIFY(viewport->rect().contains(QRect(radio->mapTo(viewport, QPoint(0, 0)), radio->size())));

    // A list longer than the grid shows from its first row, on every run.
    DemoAgencyOptions options;
    options.parties = 3000;
    options.today = QDate(2024, 3, 25);
    generateDemoAgency(m_f.db->db(), options);
    auto* mode = m_f.window->findChild<QComboBox*>(QStringLiteral("ComboBox18"));
    auto* unit = m_f.window->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    mode->setCurrentIndex(1); // less than
    unit->setCurrentIndex(2); // a month
    QTableView* grid = m_f.window->listPane()->grid();
    for (int run = 0; run < 2; ++run) {
        m_f.window->btn_query_general();
        QTRY_VERIFY(!m_f.window->listPane()->isCounting());
        QTest::qWait(50);
        QVERIFY2(grid->model()->rowCount() > 20, "the list fills more than the grid's height");
        QCOMPARE(m_f.window->listPane()->currentRow(), 0);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->rowAt(0), 0);
    }
}

// A panel shorter than a criterion's controls (a larger font, a lower screen): bringing the
// controls into view never scrolls the criterion's own radio button out of it.
void TestLaptopScreen::criterionsRadioStaysInViewAboveTallControls()
{
    CategoryAccordion accordion;
    accordion.resize(300, 260);
    CategoryPanel* panel = accordion.addPanel(QStringLiteral("Panel"), QStringLiteral("مناسبت ها"));
    auto* other = new QRadioButton(QStringLiteral("دیگر"), panel);
    auto* radio = new QRadioButton(QStringLiteral("ارسال بر اساس تاریخ تولد"), panel);
    auto* section = new QWidget(panel);
    section->setMinimumHeight(600);
    panel->contentLayout()->addWidget(other);
    panel->contentLayout()->addSpacing(300);
    panel->contentLayout()->addWidget(radio);
    panel->contentLayout()->addWidget(section);
    accordion.show();
    accordion.expand(0);
    QWidget* viewport = panel->findChild<QScrollArea*>()->viewport();
    const auto inView = [viewport](QWidget* w) {
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), QSize(w->width(), w->height())));
    };
    panel->ensureVisible(section, radio);
    QTRY_VERIFY(inView(radio));
    QVERIFY(!inView(other)); // it did scroll down to the criterion
    // Scrolled further down by hand, the same call brings the radio button back.
    panel->findChild<QScrollArea*>()->verticalScrollBar()->setValue(10000);
    QVERIFY(!inView(radio));
    panel->ensureVisible(section, radio);
    QTRY_VERIFY(inView(radio));
}

void TestLaptopScreen::editorSaysItsLimitIsOn()
{
    MessageMemo* memo = m_f.window->editorPane()->memo();
    QCOMPARE(memo->maxLength(), 252);
    memo->setPlainText(QString(250, u'ب'));
    QVERIFY(m_f.window->mainStatusBar()->currentMessage().isEmpty());
    typeText(memo, QStringLiteral("پپپ"));
    QCOMPARE(memo->toPlainText().size(), 252);
    // The status bar says the limit is on, how long it is and where it is switched off.
    const QString note = m_f.window->mainStatusBar()->panelText(4);
    QCOMPARE(note, MessageMemo::limitNote(252));
    QVERIFY(note.contains(QStringLiteral("252")));
    QVERIFY(note.contains(QStringLiteral("«محدودیت طول پیام»")));
}

void TestLaptopScreen::tabGoesRightToLeftTopToBottom()
{
    // The start-up opened the occasions panel after the window was shown; Tab goes by where the
    // controls are when it is pressed.
    QTest::keyClick(m_f.window->radioButton(1), Qt::Key_Tab);
    QCOMPARE(readingOrderBreaks(m_f.window.get()), QStringList());
    // The birthday controls: their row of choices from the right, then the next row.
    const QStringList stops = objectNames(tabStops(m_f.window.get()));
    const qsizetype mode = stops.indexOf(QStringLiteral("ComboBox18"));
    QVERIFY(mode >= 0);
    QCOMPARE(stops.mid(mode - 1, 5),
             (QStringList{"RadioButton1", "ComboBox18", "ComboBox1", "ComboBox2", "ComboBox3"}));
}

// A picture for a person to look at (and for the README): the window on a demo agency with a
// parametric text in the editor.
void TestLaptopScreen::pictureOnTheDemoAgency()
{
    DemoAgencyOptions options;
    options.parties = 300;
    options.today = QDate(2024, 3, 25);
    generateDemoAgency(m_f.db->db(), options);
    m_f.window->reportsTab()->refresh(); // the agency came after the window: its four weeks in the charts
    m_f.window->btn_query_general();
    typeText(m_f.window->editorPane()->memo(), QStringLiteral("{NTH2} عزیز"));
    m_f.window->editorPane()->memo()->insertPlainText(QStringLiteral("\nزادروزتان خجسته باد.\nنمایندگی بیمه ونور"));
    QTest::qWait(100);
    QVERIFY(saveWindowPicture(m_f.window.get(), QStringLiteral("main-window.png")));
}

// The offscreen platform with one 1366x768 screen, then the program's own application object.
int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    const QString config = QDir(dir.path()).filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
               < 0) {
        return 1;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    venor::Application app(argc, argv);
    venor::appStyle::apply(app);
    TestLaptopScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestLaptopScreen.moc"
