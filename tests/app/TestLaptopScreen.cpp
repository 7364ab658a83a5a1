#include "GuiTestMain.h"
#include "Application.h"
#include "DemoAgency.h"
#include "AppStyle.h"
#include "CategoryAccordion.h"
#include "MainStatusBar.h"
#include "MainRibbon.h"
#include "MessageEditorPane.h"
#include "RecipientListPane.h"
#include "ReportsTab.h"
#include "MainWindowFixture.h"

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
    void cleanup() { m_f.stop(); }

    void theScreenIsTheLaptops();
    void windowStaysOnTheScreen_data();
    void windowStaysOnTheScreen();
    void chosenCriterionsControlsComeIntoView_data();
    void chosenCriterionsControlsComeIntoView();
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
