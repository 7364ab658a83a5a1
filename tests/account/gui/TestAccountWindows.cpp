/*
 * Tests the charge, transfer and account-information windows, the account password box and the
 * ribbon buttons that open the windows. Every window talks to the gateway simulator. MessageBox
 * runs in recording mode, so boxes are stored instead of shown, and texts() reads their texts
 * back. A fake platform records keyboard-layout switches. Supplier::setConfigFolder points the
 * supplier section at a temporary folder whose Gateways.ini is deleted in init, so only tests that
 * call writeSupplier have a supplier. cleanup releases the DataModule before the database it wraps
 * and takes the fake platform out before it is destroyed.
 */
#include "AccountSettingsGroup.h"
#include "AccountWindows.h"
#include "ChargeAndTransfer.h"
#include "DataModule.h"
#include "FakePlatform.h"
#include "GuiTestMain.h"
#include "HttpCaller.h"
#include "MainRibbon.h"
#include "MessageBox.h"
#include "Supplier.h"
#include "TempDatabase.h"
#include "WindowJob.h"
#include "app/MainWindowFixture.h"
#include "sending/SimFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace venor;

// The charge, transfer and account-information windows against the gateway simulator.
class TestAccountWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void chargeWindowRefusesThenSends();
    void chargeWithoutSupplierSectionRefuses();
    void transferWindowShowsResultsAndSwitchesTheKeyboard();
    void slowGatewayCallsKeepTheWindowRunning_data();
    void slowGatewayCallsKeepTheWindowRunning();
    void accountWindowShowsTheTenValues();
    void accountPasswordShowsOnlyWhileHeld();
    void ribbonOpensTheThreeWindows();

private:
    // Writes a supplier section into the temporary config folder that init pointed Supplier at,
    // which the charge window then reads.
    void writeSupplier()
    {
        Supplier s;
        s.supportNumber = QStringLiteral("09120009990");
        s.cardNumber = QStringLiteral("6037990000001234");
        s.payeeName = QStringLiteral("شرکت نمونه پیام");
        s.bank = QStringLiteral("ملی");
        s.fallbackUser = QString::fromLatin1(GatewaySimulator::kSupplierUser);
        s.fallbackPassword = QString::fromLatin1(GatewaySimulator::kSupplierPassword);
        s.write(m_config.path());
    }
    // Collects the texts of the boxes recorded since the last clearShown, in the order they were
    // shown.
    QStringList texts() const
    {
        QStringList list;
        for (const auto& shown : MessageBox::shown()) {
            list.append(shown.text);
        }
        return list;
    }

    test::SimFixture m_sim;
    test::FakePlatform m_platform;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    QTemporaryDir m_config;
};

void TestAccountWindows::init()
{
    // Recording has to be switched on before any window runs, or a box would block the test
    // waiting for a click.
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    Platform::setInstance(&m_platform);
    m_platform.layouts.clear();
    m_sim.start();
    m_db = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_db->db());
    // Deleting Gateways.ini after pointing Supplier at the folder keeps a section written by an
    // earlier test from leaking into this one.
    Supplier::setConfigFolder(m_config.path());
    QFile::remove(m_config.filePath(QStringLiteral("Gateways.ini")));
    RuntimeSettings& s = RuntimeSettings::instance();
    // The charge text ends with this line number, so it is set on the shared settings that the
    // windows receive.
    s.InternetLineNumber = QStringLiteral("30001234567");
}

void TestAccountWindows::cleanup()
{
    // The DataModule is built on the database's connection, so it is released first.
    m_data.reset();
    m_db.reset();
    m_sim.stop();
    // Clearing the instance keeps anything from calling the fake platform after this test object
    // is gone.
    Platform::setInstance(nullptr);
    Supplier::setConfigFolder({});
    MessageBox::clearShown();
}

void TestAccountWindows::chargeWindowRefusesThenSends()
{
    writeSupplier();
    ChargeWindow window(m_data.get(), RuntimeSettings::instance());
    window.resize(1366, 768);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("شارژ حساب کاربری"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("LabelCard"))->text(), QStringLiteral("6037-9900-0000-1234"));
    QVERIFY(
        window.findChild<QLabel*>(QStringLiteral("LabelPayee"))->text().contains(QStringLiteral("شرکت نمونه پیام")));
    auto* amount = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* card = window.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    // Typed key clicks lose the letter, leaving 500. The Persian zeros inserted next are kept as
    // digits.
    QTest::keyClicks(amount, QStringLiteral("50a0"));
    amount->insert(QStringLiteral("۰۰۰"));
    QCOMPARE(amount->text(), QStringLiteral("500۰۰۰")); // digits only
    // Called directly with the card box empty: the refusal is recorded and no request reaches the
    // simulator.
    window.BitBtn1Click(); // the card box is empty
    QCOMPARE(texts(), QStringList{".لطفا اطلاعات مورد نظر را به طور کامل وارد نمایید"});
    QCOMPARE(m_sim.log().size(), 0);
    card->setText(QStringLiteral("1234"));
    name->setText(QStringLiteral("رضا"));
    QVERIFY(saveWindowPicture(&window, QStringLiteral("charge-window.png")));
    MessageBox::clearShown();
    window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(texts(),
             QStringList{".کاربر گرامی درخواست شارژ شما ارسال گردید.حساب کاربری شما پس از مدتی شارژ خواهد شد"});
    QCOMPARE(m_sim.sim().sendCalls().size(), 1);
    QVERIFY(
        m_sim.sim().sendCalls().first().texts.first().startsWith(QStringLiteral("مبلغ:500000\rکارت:1234\rبنام:رضا\r")));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM t_sms_sendbox")).toInt(), 1);
    // Showing again empties the amount and the card, not the name.
    window.hide();
    window.show();
    QVERIFY(amount->text().isEmpty() && card->text().isEmpty());
    QCOMPARE(name->text(), QStringLiteral("رضا"));
}

void TestAccountWindows::chargeWithoutSupplierSectionRefuses()
{
    // No writeSupplier here, so init has left the folder without Gateways.ini and the charge must
    // stop before any call.
    ChargeWindow window(m_data.get(), RuntimeSettings::instance());
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1000"));
    window.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("1234"));
    window.BitBtn1Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    // Exactly one box is shown, and its text starts with the same missing-supplier message that
    // Supplier::missingMessage gives.
    QVERIFY(texts().first().startsWith(QStringLiteral(".مشخصات پشتیبانی پیام کوتاه تعریف نشده است")));
    QVERIFY(m_sim.log().isEmpty());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM t_sms_sendbox")).toInt(), 0);
}

void TestAccountWindows::transferWindowShowsResultsAndSwitchesTheKeyboard()
{
    TransferWindow window(RuntimeSettings::instance());
    window.resize(1366, 768);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("انتقال شارژ به حساب کاربری"));
    QCOMPARE(window.findChild<QStatusBar*>()->currentMessage(), QStringLiteral("حداقل انتقال 100 تومان می باشد."));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("11"));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("24"));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Edit2"))->echoMode(), QLineEdit::Password);
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Edit4"))->echoMode(), QLineEdit::Password);
    // Every box has its Persian caption on its right, the office's Latin label on its left.
    const QStringList persian{"نام کاربری حساب مبدا:",
                              "رمز حساب مبدا:",
                              "نام کاربری حساب مقصد:",
                              "رمز حساب مقصد:",
                              "مبلغ انتقال (تومان):",
                              "قیمت پیام فارسی (تومان):",
                              "قیمت پیام انگلیسی (تومان):"};
    const QStringList latin{"USER1:", "PASS1:", "USER2:", "PASS2:", "Currency(T):", "Per(T):", "Per_en(T):"};
    const QStringList names{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "ComboBox1", "ComboBox2"};
    // For each field, the Persian caption must be the label's buddy and lie wholly to the right of
    // the box. The Latin label must lie wholly to the left, and the caption's vertical centre must
    // be within 4 pixels of the box's.
    for (int i = 0; i < names.size(); ++i) {
        auto* field = window.findChild<QWidget*>(names.at(i));
        const QRect box(field->mapTo(&window, QPoint(0, 0)), field->size());
        QLabel* persianLabel = nullptr;
        QLabel* latinLabel = nullptr;
        // Labels are found by exact text, so a changed caption makes the check fail by name and
        // not by position.
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text() == persian.at(i)) {
                persianLabel = label;
            } else if (label->text() == latin.at(i)) {
                latinLabel = label;
            }
        }
        QVERIFY2(persianLabel && latinLabel, qPrintable(names.at(i)));
        QCOMPARE(persianLabel->buddy(), field);
        const QRect p(persianLabel->mapTo(&window, QPoint(0, 0)), persianLabel->size());
        const QRect l(latinLabel->mapTo(&window, QPoint(0, 0)), latinLabel->size());
        QVERIFY2(p.left() >= box.right() && l.right() <= box.left(), qPrintable(names.at(i)));
        QVERIFY(qAbs(p.center().y() - box.center().y()) <= 4);
    }
    const QStringList boxes{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
    const QStringList good{"bwmhp_0000", "bwmhp_0000#", "shared_user", "shared_pass", "100"};
    for (int i = 0; i < boxes.size(); ++i) {
        // Leaves index 3, the target password, empty, so the refusal can be checked to name that
        // box.
        window.findChild<QLineEdit*>(boxes.at(i))->setText(i == 3 ? QString() : good.at(i));
    }
    window.BitBtn1Click(); // a password box empty: named, and the operator is taken to it
    QCOMPARE(texts(), QStringList{TransferWindow::emptyBoxRefusal(3)});
    QVERIFY(texts().first().contains(QStringLiteral("رمز حساب مقصد")));
    // The refusal also moves focus to the empty box.
    QCOMPARE(window.focusWidget(), window.findChild<QLineEdit*>(QStringLiteral("Edit4")));
    QVERIFY(m_sim.log().isEmpty());
    window.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(good.at(3));
    // The amount is typed in Persian digits; the question below shows it as 2,500, with a
    // thousands separator.
    window.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("۲۵۰۰"));
    QVERIFY(saveWindowPicture(&window, QStringLiteral("transfer-window.png")));
    // The question names the amount and the target account; No moves nothing.
    MessageBox::clearShown();
    // No answer has been queued, so the recorded question gets a negative answer and the simulator
    // logs nothing.
    window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    QCOMPARE(texts().first(), QStringLiteral("2,500 تومان به حساب کاربری «shared_user» منتقل شود؟"));
    QVERIFY(m_sim.log().isEmpty());
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(texts().last(), QStringLiteral(".عملیات انتقال با موفقیت انجام شد"));
    QCOMPARE(m_sim.log().size(), 1);
    // 12,5 fails to convert as a price, so an error box is shown and the request count stays at 1.
    window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("12,5"));
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    window.BitBtn1Click();
    QCOMPARE(MessageBox::shown().last().kind, MessageBox::Kind::Error);
    QCOMPARE(m_sim.log().size(), 1); // the conversion error made no call
    // Entering an account box switches to the US layout.
    window.activateWindow();
    m_platform.layouts.clear();
    window.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!m_platform.layouts.isEmpty());
    QCOMPARE(m_platform.layouts.last(), Platform::KeyboardLayout::UsEnglish); // after leaving the box before it
    window.hide();
    window.show();
    // Hiding and showing again clears the first account box.
    QVERIFY(window.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text().isEmpty());
}

// The charge request and the transfer run on a worker behind a progress box: with the gateway
// slow to answer, a timer of the window keeps firing, the window's thread never waits for the
// gateway, and the result still reaches the window's box.
void TestAccountWindows::slowGatewayCallsKeepTheWindowRunning_data()
{
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("method");
    QTest::newRow("charge request") << true << "SendBulkSMS";
    QTest::newRow("transfer") << false << "ChargeTransfer";
}

void TestAccountWindows::slowGatewayCallsKeepTheWindowRunning()
{
    QFETCH(bool, charge);
    QFETCH(QString, method);
    // The Delay fault holds the simulator's answer to the named method for 600 ms.
    SimFault slow{SimFault::Kind::Delay, method};
    slow.delayMs = 600;
    m_sim.sim().setFault(slow);
    std::unique_ptr<QDialog> window;
    if (charge) {
        writeSupplier();
        window = std::make_unique<ChargeWindow>(m_data.get(), RuntimeSettings::instance());
        window->show();
        window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1000"));
        window->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("1234"));
    } else {
        window = std::make_unique<TransferWindow>(RuntimeSettings::instance());
        window->show();
        const QStringList good{"bwmhp_0000", "bwmhp_0000#", "shared_user", "shared_pass", "100"};
        for (int i = 0; i < good.size(); ++i) {
            window->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1))->setText(good.at(i));
        }
        // The transfer asks for confirmation first, so a Yes is queued to let the call go ahead.
        MessageBox::setNextAnswer(MessageBox::Button::Yes);
    }
    int ticks = 0;
    bool boxSeen = false;
    bool windowThreadWaited = false;
    // A 20 ms timer parented to the window. Each tick can only run while the window's thread is
    // free to handle events.
    QTimer timer(window.get());
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        for (JobProgressBox* box : window->findChildren<JobProgressBox*>()) {
            // The progress box counts only if it is visible and right-to-left during some tick.
            boxSeen = boxSeen || (box->isVisible() && box->layoutDirection() == Qt::RightToLeft);
        }
        windowThreadWaited = windowThreadWaited || HttpCaller::isBusy();
    });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    // click returns only after the result box, so the time it took covers the whole delayed call.
    window->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    const qint64 took = clock.elapsed();
    timer.stop();
    QVERIFY(took >= 600);
    // Requires more than a third of the ticks a free timer would give. If click took 630 ms,
    // 630/20/3 is 10 in integer division, so at least 11 ticks are needed.
    QVERIFY2(ticks > took / 20 / 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
    QVERIFY(boxSeen);
    // HttpCaller::isBusy, checked from the window's thread on every tick, never reported true.
    QVERIFY(!windowThreadWaited);
    QCOMPARE(MessageBox::shown().last().kind, MessageBox::Kind::Information);
    QCOMPARE(texts().last(), charge ? charge::sentMessage() : QStringLiteral(".عملیات انتقال با موفقیت انجام شد"));
    if (charge) {
        // The delayed charge still writes its one send-box row once the answer arrives.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM t_sms_sendbox")).toInt(), 1);
    }
}

void TestAccountWindows::accountWindowShowsTheTenValues()
{
    // A local settings object is passed in, so changing it between showings checks that the window
    // reads the values again.
    RuntimeSettings s;
    s.sms_user = QStringLiteral("bwmhp_0000");
    s.LastConnect = QStringLiteral("1403/01/06 10:00");
    s.InternetLineNumber = QStringLiteral("30001234567");
    s.RegisterDate = QStringLiteral("1401/01/15");
    s.AppChargeDate = QStringLiteral("1404/01/15");
    s.EnglishSMSPrice = QStringLiteral("290");
    s.FarsiSMSPrice = QStringLiteral("125");
    s.RecivedSMSCount = QStringLiteral("12");
    s.SendedSMSCount = QStringLiteral("345");
    s.Shared = QStringLiteral("اختصاصی");
    AccountInfoWindow window(s);
    window.show();
    QStringList shown;
    for (QLabel* value : window.values()) {
        shown.append(value->text());
    }
    QCOMPARE(shown,
             (QStringList{"bwmhp_0000",
                          "1403/01/06 10:00",
                          "30001234567",
                          "1401/01/15",
                          "1404/01/15",
                          "290",
                          "125",
                          "12",
                          "345",
                          "اختصاصی"}));
    s.sms_user = QStringLiteral("other");
    window.hide();
    window.show();
    // The first value shows the changed user after the window is shown again, so the values are
    // copied at each showing and not only once.
    QCOMPARE(window.values().first()->text(), QStringLiteral("other")); // copied at every showing
    // A gateway that gives its last connection in the Gregorian calendar: shown as Jalali like the rest.
    const QList<QPair<QString, QString>> lastConnect{
        {"2024/03/25 10:00", "1403/01/06 10:00"},
        {"2024-03-25T10:00:59", "1403/01/06 10:00"},
        {"2024/03/25", "1403/01/06"},
        {"2024/02/30 10:00", "2024/02/30 10:00"}, // no such day: as it came
        {"نامشخص", "نامشخص"}};
    for (const auto& [given, shownAs] : lastConnect) {
        s.LastConnect = given;
        window.hide();
        window.show();
        QCOMPARE(window.values().at(1)->text(), shownAs);
    }
    QVERIFY(saveWindowPicture(&window, QStringLiteral("account-info-window.png")));
    // Escape closes the dialog, leaving it hidden.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestAccountWindows::accountPasswordShowsOnlyWhileHeld()
{
    RuntimeSettings s;
    AccountSettingsGroup group(s);
    group.resize(700, 90);
    group.show();
    QLineEdit* pass = group.findChild<QLineEdit*>(QStringLiteral("edtSmsPass"));
    QVERIFY(pass);
    pass->setText(QStringLiteral("secret#1"));
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    QToolButton* show = group.findChild<QToolButton*>(QStringLiteral("btnShowSmsPass"));
    QVERIFY(show);
    QVERIFY(!show->accessibleName().isEmpty());
    // The password is shown in plain text only while the button is held, and goes back to the
    // password mode on release.
    QTest::mousePress(show, Qt::LeftButton);
    QCOMPARE(pass->echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(show, Qt::LeftButton);
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    // Switching the echo mode back and forth leaves the text unchanged, and editedValues returns
    // it.
    QCOMPARE(pass->text(), QStringLiteral("secret#1"));
    QCOMPARE(group.editedValues().pass, QStringLiteral("secret#1"));
}

void TestAccountWindows::ribbonOpensTheThreeWindows()
{
    test::MainWindowFixture f;
    f.start();
    f.show();
    MainWindow* main = f.window.get();
    for (const char* name : {"ImageCharge", "ImageTransfer", "ImageAccInfo"}) {
        QToolButton* button = main->findChild<QToolButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        bool seen = false;
        // Queued before the click: the modal dialog's own event loop runs this timer, which
        // rejects the dialog so that click can return. Without it the test would block.
        QTimer::singleShot(0, main, [&seen] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = dialog->isVisible();
                dialog->reject();
            }
        });
        button->click();
        QVERIFY2(seen, name);
    }
    // Each window opened from the ribbon is kept by the main window after it closes.
    QVERIFY(main->chargeWindow() && main->transferWindow() && main->accountInfoWindow());
    main->setGeometry(0, 0, 1366, 768);
    main->ribbon()->tabs()->setCurrentIndex(int(MainRibbon::Tab::Settings));
    QVERIFY(saveWindowPicture(main, QStringLiteral("main-window-settings-tab.png")));
    f.stop();
}

VENOR_GUI_TEST_MAIN(TestAccountWindows)

#include "TestAccountWindows.moc"
