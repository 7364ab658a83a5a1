#include "../../app/MainWindowFixture.h"
#include "../../sending/SimFixture.h"
#include "CampaignWindow.h"
#include "CategoryAccordion.h"
#include "DemoAgency.h"
#include "GuiTestMain.h"
#include "Jalali.h"
#include "MainRibbon.h"
#include "MessageEditorPane.h"
#include "PeriodicCycleController.h"
#include "ReportsTab.h"
#include "SentHistoryWindow.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace venor;

// The main window's ribbon reaches the campaign windows and shows the reports on its last tab.
class TestMainWindowCampaigns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fx.start();
    }
    void cleanup()
    {
        m_fx.stop();
    }
    void ribbonButtonsOpenTheWindows_data();
    void ribbonButtonsOpenTheWindows();
    void reportsTabIsTallOnlyWhileShown();
    void chartsFollowCyclesAndSends();
    void daysRunRightToLeft();

private:
    test::MainWindowFixture m_fx;
};

void TestMainWindowCampaigns::ribbonButtonsOpenTheWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("sent messages") << "ImageSent"
                                   << "FSended_Msg";
    QTest::newRow("competition") << "ImageCompetition"
                                 << "FCompetition";
    QTest::newRow("poll") << "ImageVote"
                          << "FTVote";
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

// On the demo agency, as the README shows it: every chart has something to show.
void TestMainWindowCampaigns::reportsTabIsTallOnlyWhileShown()
{
    DemoAgencyOptions options;
    options.parties = 300;
    options.today = QDate(2024, 3, 25);
    generateDemoAgency(m_fx.db->db(), options);
    m_fx.window->reportsTab()->refresh();
    const reports::Figures& shown = m_fx.window->reportsTab()->figures();
    QVERIFY(shown.sentTotal > 0 && shown.receivedTotal > 0 && !shown.topRules.isEmpty()
            && !shown.pollResults.isEmpty());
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

// Nobody presses "به روز رسانی نمودارها": the charts and the credit follow each inbound cycle
// and each send of the main window.
void TestMainWindowCampaigns::chartsFollowCyclesAndSends()
{
    m_fx.show();
    ReportsTab* reports = m_fx.window->reportsTab();
    QCOMPARE(reports->figures().receivedTotal, 0);
    const QString today = AddZeroToDate(MiladiToShamsi(QDate(2024, 3, 25)));
    m_fx.db->db().exec(QStringLiteral("insert into T_sms_Inbox (FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, Msg_ID) "
                                      "values ('09121234567', '30001234567', 'سلام', :d, 1)"),
                       {{QStringLiteral(":d"), today}});
    QCOMPARE(reports->figures().receivedTotal, 0); // nothing reads it by itself
    Q_EMIT m_fx.window->periodicCycle()->cycleDone();
    QCOMPARE(reports->figures().receivedTotal, 1);
    QCOMPARE(reports->figures().received.last(), 1); // today

    test::SimFixture sim;
    sim.start();
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = QStringLiteral("zerev");
    s.user_sts = 1;
    s.InternetLineNumber = QStringLiteral("30001234567");
    m_fx.window->accordion()->expand(0);
    m_fx.window->radioButton(6)->click(); // a single number
    m_fx.window->findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("09121234567"));
    m_fx.window->editorPane()->memo()->setPlainText(QStringLiteral("سلام، نمایندگی بیمه ونور"));
    m_fx.window->editorPane()->structureGroup()->button(1)->click();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_fx.window->findChild<QToolButton*>(QStringLiteral("Image5"))->click();
    QTRY_COMPARE(sim.sim().sendCalls().size(), 1);
    QTRY_COMPARE(reports->figures().sentTotal, 1);
    sim.stop();
}

// The oldest day beside the value axis on the right, today at the left end, each day labelled
// (a blank category at each end keeps the end days' labels from being dropped).
void TestMainWindowCampaigns::daysRunRightToLeft()
{
    const QString today = AddZeroToDate(MiladiToShamsi(QDate(2024, 3, 25)));
    m_fx.db->db().exec(
        QStringLiteral("insert into t_sms_sendbox (TO_NUM, SEND_DT, STS) values ('0912', :d, 'SentToMobile')"),
        {{QStringLiteral(":d"), today}});
    m_fx.window->reportsTab()->refresh();
    auto* view = m_fx.window->reportsTab()->findChild<QChartView*>(QStringLiteral("ChartSentPerDay"));
    auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->count(), 32);
    QVERIFY(axis->at(0).trimmed().remove(QChar(0x200B)).isEmpty());
    QCOMPARE(axis->at(1), today.mid(5));
    QCOMPARE(axis->at(30), AddZeroToDate(MiladiToShamsi(QDate(2024, 3, 25).addDays(-29))).mid(5));
    QVERIFY(axis->at(31).trimmed().remove(QChar(0x200B)).isEmpty());
    auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->barSets().value(0)->count(), 32);
    QCOMPARE(series->barSets().value(0)->at(1), 1.0); // today's message is the first bar from the left
    QCOMPARE(view->chart()->legend()->alignment(), Qt::AlignLeft);
}

VENOR_GUI_TEST_MAIN(TestMainWindowCampaigns)
#include "TestMainWindowCampaigns.moc"
