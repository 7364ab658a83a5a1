// The main window against the gateway simulator: the sign-in messages of start-up, the credit
// check with its balloon, and the account settings editor of the settings tab.
#include "AccountSettings.h"
#include "AccountSettingsGroup.h"
#include "AppStyle.h"
#include "BalloonHint.h"
#include "CreditCheck.h"
#include "DataModule.h"
#include "DemoAgency.h"
#include "GuiTestMain.h"
#include "MainRibbon.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "MessageEditorPane.h"
#include "RecipientListPane.h"
#include "sending/SimFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace venor;
using venor::test::MainWindowFixture;

namespace
{
    // The expected start of the balloon text after a low-credit check; both the start-up test and
    // the credit check command compare against it with startsWith, so only this leading line is
    // pinned and the rest of the balloon text may change.
    const QString kLowCreditFirstLine = QStringLiteral("     کاربر گرامی موجودی حساب شما رو به اتمام است");
}

class TestStartupAndAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void signInMessages_data();
    void signInMessages();
    void lowCreditAtStartShowsTheBalloon();
    void creditCheckFailureAtStartIsShown();
    void payamresanSignsInAndTakesItsCredit();
    void creditCheckCommand_data();
    void creditCheckCommand();

    void saveWithoutEditsSaysSo();
    void answeringNoKeepsTheEdits();
    void answeringYesSavesTheMappedKey();
    void savingThePromptItemIsRefused();
    void latinBoxesSwitchTheKeyboard();

    void screenshotOnTheDemoAgency();

private:
    // Inserts the single COMPANY row the sign-in reads, named 'agency' with sender '3000' and the
    // given user, password and provider key bound as parameters. It must run before m_f.show(),
    // because each test calls show() only after it.
    void company(const QString& user, const QString& pass, const QString& key)
    {
        m_f.db->db().exec(QStringLiteral("INSERT INTO COMPANY (NAME, sms_user, sms_pass, sms_company, sms_sender) "
                                         "VALUES ('agency', :u, :p, :k, '3000')"),
                          {{QStringLiteral(":u"), user}, {QStringLiteral(":p"), pass}, {QStringLiteral(":k"), key}});
    }
    // Gives the simulator's bwmhp_0000 account the requested credit, then stores the credentials
    // that account accepts with the zerev provider and shows the window. The default of 100000
    // keeps the credit high enough that no low-credit balloon appears at start.
    void startSignedIn(double credit = 100000)
    {
        m_sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = credit;
        company(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), QStringLiteral("zerev"));
        m_f.show();
    }

    MainWindowFixture m_f;
    // The gateway simulator; tests change an account's credit or password, or set a SimFault, to
    // steer what the window receives.
    test::SimFixture m_sim;
};

void TestStartupAndAccount::init()
{
    // The simulator starts before the window fixture, and cleanup stops them in the reverse order.
    m_sim.start();
    m_f.start();
    m_f.platform.internet = true;
    // Every test runs with the same support line, so the message texts it may appear in are the
    // same from run to run.
    CreditCheck::setSupportLine(QStringLiteral("support"));
}

void TestStartupAndAccount::cleanup()
{
    m_f.stop();
    m_sim.stop();
}

void TestStartupAndAccount::signInMessages_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("etebar");
    // The accepted row expects 5917, the credit the simulator holds for this account when the test
    // sets none.
    QTest::newRow("signed in") << "bwmhp_0000"
                               << "bwmhp_0000#"
                               << "" << 5917.0;
    // Both refused rows expect Etebar 1.0, the same value StartupSequence::resetCredit sets, which
    // shows that no credit was taken from the gateway.
    QTest::newRow("wrong password") << "bwmhp_0000"
                                    << "wrong"
                                    << ".نام کاربر یا رمز عبور اشتباه است" << 1.0;
    QTest::newRow("yearly charge ended") << "expired_user"
                                         << "expired_pass"
                                         << ".شارژ سالیانه حساب کاربری پایان یافته است" << 1.0;
}

void TestStartupAndAccount::signInMessages()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, message);
    QFETCH(double, etebar);
    company(user, pass, QStringLiteral("zerev"));
    m_f.show();
    // An empty expected message stands for an accepted sign-in: no box is shown and user_sts is
    // set to 1.
    if (message.isEmpty()) {
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(RuntimeSettings::instance().user_sts, 1);
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Information);
        QCOMPARE(MessageBox::shown().first().text, message);
    }
    QCOMPARE(RuntimeSettings::instance().Etebar, etebar);
    // A refused sign-in leaves no credit known: the panel shows no figure.
    QCOMPARE(m_f.window->mainStatusBar()->panelText(0).endsWith(QStringLiteral(" پیام")), message.isEmpty());
    // No row shows the balloon, not even the accepted one, because 5917 is above the low-credit
    // level.
    QVERIFY(!m_f.window->balloon()->isVisible());
}

void TestStartupAndAccount::lowCreditAtStartShowsTheBalloon()
{
    // At 1366 pixels the status bar's middle is far enough from both edges that the balloon can be
    // centred on it without being pushed inside the window.
    m_f.window->resize(1366, 768); // room for the balloon on both sides of the tip
    // With 1335 the panel shows 79 messages and the balloon opens; creditCheckCommand shows that
    // 1352 (80 messages) stays below the balloon level.
    startSignedIn(1335);
    QCOMPARE(m_f.window->mainStatusBar()->panelText(0), QStringLiteral("اعتبار باقیمانده: 79 پیام"));
    BalloonHint* balloon = m_f.window->balloon();
    QVERIFY(balloon->isVisible());
    QVERIFY(balloon->text().startsWith(kLowCreditFirstLine));
    // The balloon has its own hide timer running, so it closes without any action from the
    // operator.
    QVERIFY(balloon->hideTimerActive());
    // Its tip sits on the middle of the status bar's top edge.
    MainStatusBar* bar = m_f.window->mainStatusBar();
    // The tip is the middle of the bar's top edge, mapped from the bar's coordinates into the
    // window's, which is the frame the balloon's geometry uses.
    const QPoint tip = bar->mapTo(m_f.window.get(), QPoint(bar->width() / 2, 0));
    QVERIFY2(balloon->width() < tip.x(), "the balloon fits left of the tip: centring is checked, not clamping");
    // A difference of one pixel is allowed because halving an odd width rounds. For example, a
    // centre of 683 against a tip of 682 still passes.
    QVERIFY(qAbs(balloon->geometry().center().x() - tip.x()) <= 1);
    // The balloon lies wholly above the tip.
    QVERIFY(balloon->geometry().bottom() <= tip.y());
}

void TestStartupAndAccount::creditCheckFailureAtStartIsShown()
{
    // The fault hits only GetRemainingCredit, so the sign-in itself still succeeds and only the
    // credit step fails.
    SimFault fault;
    fault.kind = SimFault::Kind::SoapFault;
    fault.target = QStringLiteral("GetRemainingCredit");
    fault.text = QStringLiteral("Credit service is down");
    m_sim.sim().setFault(fault);
    startSignedIn();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY(MessageBox::shown().first().text.contains(fault.text));
    // After the failed credit call Etebar stays at 1.0, and the panel keeps its prefix with no
    // figure.
    QCOMPARE(RuntimeSettings::instance().Etebar, 1.0);
    QCOMPARE(m_f.window->mainStatusBar()->panelText(0), QStringLiteral("اعتبار باقیمانده: "));
    QVERIFY(!m_f.window->balloon()->isVisible());
}

void TestStartupAndAccount::payamresanSignsInAndTakesItsCredit()
{
    m_sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = 321.5;
    // The payamresan key selects the other client, which is shown by smsV1 being set.
    company(QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), QStringLiteral("payamresan"));
    m_f.show();
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(RuntimeSettings::instance().smsV1);
    // Unlike the zerev cases, the credit appears as the raw account value, fraction included
    // (321.5), and not as a whole message count.
    QCOMPARE(m_f.window->mainStatusBar()->panelText(0), QStringLiteral("اعتبار باقیمانده: 321.5 پیام"));
}

void TestStartupAndAccount::creditCheckCommand_data()
{
    QTest::addColumn<double>("credit");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("balloon");
    QTest::newRow("empty account") << 0.0 << "اعتبار باقیمانده: " << true;
    QTest::newRow("80 messages") << 1352.0 << "اعتبار باقیمانده: 80 پیام" << false;
    QTest::newRow("79 messages") << 1335.0 << "اعتبار باقیمانده: 79 پیام" << true;
}

void TestStartupAndAccount::creditCheckCommand()
{
    QFETCH(double, credit);
    QFETCH(QString, panel);
    QFETCH(bool, balloon);
    // Start-up runs with the default high credit, so any balloon seen later comes from the command
    // and not from the start-up check.
    startSignedIn();
    m_sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = credit;
    // BitBtn3 repeats the credit check against the simulator's new value.
    m_f.window->BitBtn3();
    QCOMPARE(m_f.window->mainStatusBar()->panelText(0), panel);
    QCOMPARE(m_f.window->balloon()->isVisible(), balloon);
    if (balloon) {
        QVERIFY(m_f.window->balloon()->text().startsWith(kLowCreditFirstLine));
    }
    // Even an empty account gets only the panel and the balloon, with no message box.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestStartupAndAccount::saveWithoutEditsSaysSo()
{
    startSignedIn();
    // Start-up messages are cleared so that only the boxes opened by save() are counted.
    MessageBox::clearShown();
    m_f.window->accountSettings()->save();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, AccountSettings::kNoChange);
}

void TestStartupAndAccount::answeringNoKeepsTheEdits()
{
    startSignedIn();
    MessageBox::clearShown();
    AccountSettingsGroup* group = m_f.window->accountSettings();
    group->userBox()->setText(QStringLiteral("new_user"));
    // The queued answer is taken by the confirmation question that save() asks.
    MessageBox::setNextAnswer(MessageBox::Button::No);
    group->save();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    QCOMPARE(MessageBox::shown().first().text, AccountSettings::kConfirm);
    // Answering No leaves the typed text in the box, while both RuntimeSettings and the COMPANY
    // row keep the start-up user.
    QCOMPARE(group->userBox()->text(), QStringLiteral("new_user"));
    QCOMPARE(RuntimeSettings::instance().sms_user, QStringLiteral("bwmhp_0000"));
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT sms_user FROM COMPANY")).toString(), QStringLiteral("bwmhp_0000"));
}

void TestStartupAndAccount::answeringYesSavesTheMappedKey()
{
    startSignedIn();
    MessageBox::clearShown();
    AccountSettingsGroup* group = m_f.window->accountSettings();
    group->passwordBox()->setText(QStringLiteral("new#pass"));
    // Index 2 of the provider list is stored as the key "payamresan", which both RuntimeSettings
    // and the COMPANY row then hold.
    group->providerBox()->setCurrentIndex(2); // "Payamresan"
    group->senderBox()->setText(QStringLiteral("30009999"));
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    // Clicking the button, rather than calling save(), also tests that the button is connected to
    // the save.
    group->findChild<QPushButton*>(QStringLiteral("btnUpdateAccount"))->click();
    // The two boxes are the confirmation question, answered Yes, and then the saved notice.
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().last().text, AccountSettings::kSaved);
    const RuntimeSettings& s = RuntimeSettings::instance();
    QCOMPARE(s.sms_pass, QStringLiteral("new#pass"));
    QCOMPARE(s.sms_company, QStringLiteral("payamresan"));
    QCOMPARE(s.sms_sender, QStringLiteral("30009999"));
    QCOMPARE(m_f.db->scalar(QStringLiteral("SELECT sms_company FROM COMPANY")).toString(),
             QStringLiteral("payamresan"));
    // No new sign-in: the zerev client of start-up stays. The credit check asks payamresan on a
    // worker with a client of its own, which ends with the worker (a client belongs to its thread):
    // the credit comes back, the window's clients stay as they were.
    QVERIFY(s.sms);
    QVERIFY(!s.smsV1);
    const auto startupClient = s.sms;
    // The simulator is given the new password, so the worker's payamresan sign-in with the saved
    // credentials is accepted.
    m_sim.sim().account(QStringLiteral("bwmhp_0000"))->password = QStringLiteral("new#pass");
    m_sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = 55;
    m_f.window->BitBtn3();
    // 55 arrives unconverted, as in the payamresan start-up test.
    QCOMPARE(s.Etebar, 55.0);
    QCOMPARE(s.sms, startupClient);
    QVERIFY(!s.smsV1);
    // Pressing again without edits has nothing to save.
    MessageBox::clearShown();
    // After a save, the saved values become the new baseline, so pressing again reports no change.
    group->save();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, AccountSettings::kNoChange);
}

void TestStartupAndAccount::savingThePromptItemIsRefused()
{
    startSignedIn();
    MessageBox::clearShown();
    AccountSettingsGroup* group = m_f.window->accountSettings();
    // Index 0 is the list's prompt item; saving it is refused with kChooseProvider, and
    // sms_company stays zerev.
    group->providerBox()->setCurrentIndex(0);
    group->save();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, AccountSettings::kChooseProvider);
    QCOMPARE(RuntimeSettings::instance().sms_company, QStringLiteral("zerev"));
}

void TestStartupAndAccount::latinBoxesSwitchTheKeyboard()
{
    startSignedIn();
    AccountSettingsGroup* group = m_f.window->accountSettings();
    using Layout = Platform::KeyboardLayout;
    for (QWidget* box : {static_cast<QWidget*>(group->userBox()),
                         static_cast<QWidget*>(group->passwordBox()),
                         static_cast<QWidget*>(group->senderBox())}) {
        // platform.layouts records each keyboard switch in order, so it is cleared before each box
        // is tested.
        m_f.platform.layouts.clear();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        // Focus entering a Latin box switches to US English, and leaving it switches back to
        // Persian.
        QCOMPARE(m_f.platform.layouts, (QList<Layout>{Layout::UsEnglish, Layout::Persian}));
    }
    // The provider list is not a Latin box.
    m_f.platform.layouts.clear();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(group->providerBox(), &in);
    // Focus entering the provider list requests no layout change at all.
    QVERIFY(m_f.platform.layouts.isEmpty());
}

// The picture of the main window for the documentation: the demo agency, signed in to the
// simulator, the birthday list of the coming month with a parametric text and the settings tab shown. VENOR_SCREENSHOT
// names the file.
void TestStartupAndAccount::screenshotOnTheDemoAgency()
{
    DemoAgencyOptions options;
    // Generates a demo agency with 200 parties into the fixture's database.
    options.parties = 200;
    generateDemoAgency(m_f.db->db(), options);
    // Points the generated agency at the simulator account, so the sign-in at show() succeeds with
    // no box.
    m_f.db->db().exec(
        QStringLiteral("UPDATE COMPANY SET sms_user = 'bwmhp_0000', sms_pass = 'bwmhp_0000#', sms_company = 'zerev'"));
    m_f.window->resize(1366, 768);
    m_f.show();
    QVERIFY(MessageBox::shown().isEmpty());
    // The birthdays of the coming month, with a parametric greeting, as the operator would choose them.
    m_f.window->findChild<QComboBox*>(QStringLiteral("ComboBox18"))->setCurrentIndex(1);
    m_f.window->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentIndex(2);
    MessageEditorPane* editor = m_f.window->editorPane();
    editor->memo()->setPlainText(QStringLiteral("{NTH2} عزیز، زادروزتان خجسته باد.\nآژانس بیمه ونور"));
    // The parametric text uses {NTH2}; structure choice 2 is the editor setting the picture shows
    // with it.
    editor->setStructureChoice(2);
    // The list must contain rows, or the picture would show an empty grid.
    QVERIFY(m_f.window->listPane()->dataset()->rowCount() > 0);
    QVERIFY(MessageBox::shown().isEmpty());
    // Tab 3 of the ribbon is the one shown in the picture.
    m_f.window->ribbon()->tabs()->setCurrentIndex(3);
    // The short wait lets pending layout and paint events run before grab() renders the window.
    QTest::qWait(50);
    // With VENOR_SCREENSHOT unset or empty, the picture is saved as main-window.png in the test
    // executable's folder.
    QString path = qEnvironmentVariable("VENOR_SCREENSHOT");
    if (path.isEmpty()) {
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("main-window.png"));
    }
    QVERIFY(m_f.window->grab().save(path));
    qInfo("main window grabbed to %s", qPrintable(path));
}

VENOR_GUI_TEST_MAIN(TestStartupAndAccount)

#include "TestStartupAndAccount.moc"
