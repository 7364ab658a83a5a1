#include "GuiTestMain.h"
#include "../../app/MainWindowFixture.h"
#include "CampaignWindow.h"
#include "Jalali.h"
#include "MainRibbon.h"
#include "ReportsTab.h"
#include "SentHistoryWindow.h"

#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace venor;

// The main window's ribbon reaches the campaign windows and shows the reports on its last tab.
class TestMainWindowCampaigns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stop(); }
    void ribbonButtonsOpenTheWindows_data();
    void ribbonButtonsOpenTheWindows();
    void reportsTabIsTallOnlyWhileShown();

private:
    test::MainWindowFixture m_fx;
};

void TestMainWindowCampaigns::ribbonButtonsOpenTheWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("sent messages") << "ImageSent" << "FSended_Msg";
    QTest::newRow("competition") << "ImageCompetition" << "FCompetition";
    QTest::newRow("poll") << "ImageVote" << "FTVote";
}

void TestMainWindowCampaigns::ribbonButtonsOpenTheWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    auto* image = m_fx.window->findChild<QToolButton*>(button);
    QVERIFY(image);
    QString opened;
    // The window is modal: look at it and close it from inside its own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->objectName();
            dialog->reject();
        }
    });
    image->click();
    QCOMPARE(opened, window);
}

void TestMainWindowCampaigns::reportsTabIsTallOnlyWhileShown()
{
    const QString today = AddZeroToDate(MiladiToShamsi(QDate(2024, 3, 25)));
    for (int i = 0; i < 5; ++i) {
        m_fx.db->db().exec(QStringLiteral("insert into t_sms_sendbox (TO_NUM, SEND_DT, STS) values ('0912', :d, 'SentToMobile')"),
                           {{QStringLiteral(":d"), today}});
    }
    m_fx.window->reportsTab()->refresh();
    m_fx.window->setGeometry(0, 0, 1366, 768);
    m_fx.show();
    QTabWidget* tabs = m_fx.window->ribbon()->tabs();
    QCOMPARE(tabs->currentIndex(), int(MainRibbon::Tab::Reports));
    QTest::qWait(100);
    const int tall = m_fx.window->ribbon()->height();
    QVERIFY(saveWindowPicture(m_fx.window.get(), QStringLiteral("main-window-reports.png")));
    tabs->setCurrentIndex(int(MainRibbon::Tab::Send));
    QTRY_VERIFY(m_fx.window->ribbon()->height() < tall - 100);
}

VENOR_GUI_TEST_MAIN(TestMainWindowCampaigns)
#include "TestMainWindowCampaigns.moc"
