// The received-messages window, the message secretary's window and the cycle's place in the
// main window, offscreen, on the embedded database and the gateway simulator.
#include "AutoResponseRepository.h"
#include "AutoResponseWindow.h"
#include "Child.h"
#include "Clock.h"
#include "CycleRunner.h"
#include "DataModule.h"
#include "DateBox.h"
#include "GuiTestMain.h"
#include "InboxPull.h"
#include "MessageBox.h"
#include "PeriodicCycleController.h"
#include "ReceivedMessagesWindow.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"
#include "TabChain.h"
#include "TempDatabase.h"
#include "WindowJob.h"
#include "sending/SimFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

using namespace venor;
using venor::test::child;

namespace
{
    // The account and line shared by the simulator, the inbox rows and RuntimeSettings.
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kLine = QStringLiteral("30001234567");
} // namespace

// init starts the simulator, points the RuntimeSettings singleton at the line with a new SOAP
// client, and opens a fresh database and DataModule. With MessageBox recording on, boxes are
// collected for shownTexts instead of waiting for a click.
class TestInboundWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixedToday(QDate(2024, 3, 20)); // 1403/01/01
        // Recording is switched on once for the whole case, and each init clears what earlier
        // tests showed.
        MessageBox::setRecording(true);
    }
    void cleanupTestCase()
    {
        Clock::setFixedToday({});
    }
    void init()
    {
        m_fx.start();
        // The singleton outlives each test, so every field the windows read is set again here.
        // That includes a new client, because receivedUpdateButtonPulls resets sms.
        RuntimeSettings& s = RuntimeSettings::instance();
        s.InternetLineNumber = kLine;
        s.Shared = QStringLiteral("اختصاصی");
        s.user_sts = 1;
        s.sms = std::make_shared<ServiceSoapClient>();
        m_db = std::make_unique<TempDatabase>();
        // The DataModule works on the temporary database's connection, so the windows and the
        // direct inserts see the same rows.
        m_data = std::make_unique<DataModule>(m_db->db());
        MessageBox::clearShown();
    }
    void cleanup()
    {
        // The DataModule goes before the database it was built on.
        m_data.reset();
        m_db.reset();
        m_fx.stop();
    }

    void receivedFilters_data();
    void receivedFilters();
    void receivedSortAndText();
    void receivedUpdateButtonPulls();
    void receivedUpdateStopsFromItsBox();
    void receivedPicture();

    void secretaryFirstRuleAndSave();
    void secretaryRepliesOfARule();
    void secretaryDeleteAsks();
    void secretaryStatusFilterOnNew();
    void secretaryPicture();
    void secretarySaysWhyAndAsksBeforeDiscarding();

    void cycleErrorIsBoxedOnceAndTheTickSurvives();

private:
    // Every row shares the time, user and line; only the id, the Persian date, the text and the
    // sender vary.
    void addMessage(int msgId,
                    const QString& date,
                    const QString& text = QStringLiteral("سلام"),
                    const QString& from = QStringLiteral("09121111111"))
    {
        m_db->db().exec(QStringLiteral("insert into T_sms_Inbox(FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, Receive_SA, "
                                       "USER_ZEREV, Msg_ID) values(:f, :l, :t, :d, '10:00:00', :u, :m)"),
                        {{":f", from}, {":l", kLine}, {":t", text}, {":d", date}, {":u", kUser}, {":m", msgId}});
    }
    // The reply text is "پاسخ " followed by the receive text, which lets
    // secretaryStatusFilterOnNew find rule 3 by its reply. The period 1402/01/01–1404/12/29 covers
    // the fixed day.
    void addRule(qint64 id, const QString& receive, const QString& sts = QStringLiteral("فعال"))
    {
        AutoResponseRepository(m_db->db())
            .insertRule({id,
                         receive,
                         QStringLiteral("پاسخ ") + receive,
                         QStringLiteral("1402/01/01"),
                         QStringLiteral("1404/12/29"),
                         sts});
    }
    // Texts of the recorded boxes, in the order they were shown.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& s : MessageBox::shown()) {
            texts << s.text;
        }
        return texts;
    }

    test::SimFixture m_fx;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
};

// With today at 1403/01/01, the last week keeps 1403/01/01 and 1402/12/25, giving 2. From
// 1402/12/1 adds 1402/12/10, giving 3. Up to 1402/12/10 keeps 1402/12/10 and 1401/05/05, giving 2.
// Both ends empty set no bound, giving 4. A radio of -1 keeps the opening choice, 0 picks the week
// and 4 picks all.
void TestInboundWindows::receivedFilters_data()
{
    QTest::addColumn<int>("radio");
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("rows");
    QTest::newRow("as it opens: the last week") << -1 << false << ""
                                                << "" << 2;
    QTest::newRow("a week") << 0 << false << ""
                            << "" << 2;
    QTest::newRow("all messages") << 4 << false << ""
                                  << "" << 4;
    QTest::newRow("from a date only") << -1 << true << "1402/12/1"
                                      << "" << 3;
    QTest::newRow("up to a date only, Persian digits") << -1 << true << ""
                                                       << "۱۴۰۲/۱۲/۱۰" << 2;
    QTest::newRow("range with both ends empty") << -1 << true << ""
                                                << "" << 4;
}

void TestInboundWindows::receivedFilters()
{
    QFETCH(int, radio);
    QFETCH(bool, byDate);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, rows);
    addMessage(1, QStringLiteral("1403/01/01"));
    addMessage(2, QStringLiteral("1402/12/25"));
    addMessage(3, QStringLiteral("1402/12/10"));
    addMessage(4, QStringLiteral("1401/05/05"));
    // No runner is given, since this test never pulls.
    ReceivedMessagesWindow w(*m_data, RuntimeSettings::instance(), nullptr);
    w.show();
    // It opens on the last week, the choice shown.
    QVERIFY(child<QRadioButton>(&w, "RadioGroup2Item0")->isChecked());
    QCOMPARE(w.countLabel()->text(), QStringLiteral("2"));
    // The stored ID is not a second row number beside the grid's own.
    QCOMPARE(
        shownFields(w.findChild<QTableView*>(), m_data->QT_sms_Inbox->record()),
        (QStringList{"FROM_NUM", "SMS_TEXT", "Receive_DT", "Receive_SA", "Msg_ID", "USER_ZEREV", "TO_NUM", "OPT_OUT"}));
    // Edit3 shows the line number taken from RuntimeSettings.
    QCOMPARE(child<QLineEdit>(&w, "Edit3")->text(), kLine);
    auto* edit1 = child<QLineEdit>(&w, "Edit1");
    auto* edit2 = child<QLineEdit>(&w, "Edit2");
    // The date boxes stay greyed until CheckBox1 is ticked.
    QVERIFY(!edit1->isEnabled() && !edit2->isEnabled());
    if (radio >= 0) {
        // Builds the radio's object name from the row's index, e.g. RadioGroup2Item4 for all
        // messages.
        child<QRadioButton>(&w, QStringLiteral("RadioGroup2Item%1").arg(radio).toLatin1().constData())->click();
    }
    if (byDate) {
        child<QCheckBox>(&w, "CheckBox1")->click();
        QVERIFY(edit1->isEnabled() && edit2->isEnabled());
        // Each box's text is set and editingFinished is emitted, so the window reads and
        // normalises the date, including the Persian digits in one row, before BSearch runs.
        for (auto [box, text] : {std::pair{edit1, from}, std::pair{edit2, to}}) {
            box->setText(text);
            Q_EMIT box->editingFinished(); // the focus leaves the box
        }
        child<QPushButton>(&w, "BSearch")->click();
    }
    QCOMPARE(w.countLabel()->text(), QString::number(rows));
    QCOMPARE(w.shownRows(), rows);
    // None of these filters, empty ends included, raises a box.
    QVERIFY(shownTexts().isEmpty());
}

void TestInboundWindows::receivedSortAndText()
{
    addMessage(30, QStringLiteral("1403/01/01"), QStringLiteral("سوم"), QStringLiteral("09123333333"));
    addMessage(10, QStringLiteral("1403/01/01"), QStringLiteral("اول"), QStringLiteral("09121111111"));
    addMessage(20, QStringLiteral("1403/01/01"), QStringLiteral("دوم"), QStringLiteral("09122222222"));
    ReceivedMessagesWindow w(*m_data, RuntimeSettings::instance(), nullptr);
    w.show();
    // Rows were inserted with Msg_ID 30, 10 and 20, so opening in row order puts 30 first.
    QCOMPARE(w.shownValue(0, QStringLiteral("Msg_ID")).toInt(), 30); // by row number first
    const int msgColumn = m_data->QT_sms_Inbox->columnIndex(QStringLiteral("Msg_ID"));
    for (int click = 0; click < 2; ++click) { // a second click keeps the ascending order
        // Emitting the header's signal drives the sort exactly as a click on the section would.
        Q_EMIT w.grid()->horizontalHeader()->sectionClicked(msgColumn);
        QCOMPARE(w.shownValue(0, QStringLiteral("Msg_ID")).toInt(), 10);
        QCOMPARE(w.shownValue(2, QStringLiteral("Msg_ID")).toInt(), 30);
    }
    // The row numbers count the rows as shown, whatever the order.
    QVERIFY(w.grid()->verticalHeader()->isVisible());
    for (int row = 0; row < 3; ++row) {
        // After sorting, the vertical header still reads 1, 2, 3 from the top.
        QCOMPARE(w.grid()->model()->headerData(row, Qt::Vertical).toInt(), row + 1);
    }
    // Row 1 after the ascending sort is Msg_ID 20, whose text DBMemo1 must show.
    w.grid()->setCurrentIndex(w.grid()->model()->index(1, msgColumn));
    QCOMPARE(child<QPlainTextEdit>(&w, "DBMemo1")->toPlainText(), QStringLiteral("دوم"));
    // Esc closes.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// Three messages wait at the gateway, and the update button pulls them through a CycleRunner that
// is given only the connection's name.
void TestInboundWindows::receivedUpdateButtonPulls()
{
    m_fx.sim().injectInboundBulk(kUser, 3, QStringLiteral("0912"), QStringLiteral("m"));
    CycleRunner runner(m_db->db().db().connectionName());
    ReceivedMessagesWindow w(*m_data, RuntimeSettings::instance(), &runner);
    w.show();
    QSignalSpy done(&w, &ReceivedMessagesWindow::pullDone);
    child<QPushButton>(&w, "BitBtn2")->click();
    // While the pull runs, the window reports pulling and the button is greyed.
    QVERIFY(w.pulling());
    QVERIFY(!child<QPushButton>(&w, "BitBtn2")->isEnabled());
    // The pull runs on the runner's worker behind the window's progress box.
    auto* box = w.findChild<JobProgressBox*>();
    QVERIFY(box && box->isVisible() && box->isModal());
    QCOMPARE(box->stepLabel()->text(), QStringLiteral("در حال دریافت پیامها…"));
    // A second press meanwhile is told, not queued.
    w.BitBtn2Click();
    QVERIFY(done.wait(10000));
    QVERIFY(!box->isVisible());
    QCOMPARE(shownTexts(), (QStringList{InboxPull::busyText(), InboxPull::kDoneText}));
    // The grid is reloaded after the pull, so the three stored messages are counted.
    QCOMPARE(w.countLabel()->text(), QStringLiteral("3"));
    QVERIFY(child<QPushButton>(&w, "BitBtn2")->isEnabled());

    // Without the zerev client the button explains and asks nothing.
    RuntimeSettings::instance().sms.reset();
    // Cleared first so the log check sees only this second press.
    m_fx.sim().clearRequests();
    MessageBox::clearShown();
    child<QPushButton>(&w, "BitBtn2")->click();
    QVERIFY(done.wait(10000));
    QCOMPARE(shownTexts(), QStringList{InboxPull::noClientText()});
    QVERIFY(m_fx.log().isEmpty());
}

// "توقف" in the update's box ends the pull after the message it is storing; the ones stored stay.
void TestInboundWindows::receivedUpdateStopsFromItsBox()
{
    // Eight messages, each fetch delayed by 200 ms. A stop pressed at 300 ms lands partway
    // through, so at least one message and fewer than eight are stored.
    m_fx.sim().injectInboundBulk(kUser, 8, QStringLiteral("0912"), QStringLiteral("m"));
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("GetNextRecWithID")};
    slow.delayMs = 200;
    slow.count = 0; // every message
    m_fx.sim().setFault(slow);
    CycleRunner runner(m_db->db().db().connectionName());
    ReceivedMessagesWindow w(*m_data, RuntimeSettings::instance(), &runner);
    w.show();
    QSignalSpy done(&w, &ReceivedMessagesWindow::pullDone);
    w.BitBtn2Click();
    auto* box = w.findChild<JobProgressBox*>();
    QVERIFY(box && box->isVisible());
    // The box is the timer's context, so the call is skipped if the box is gone before the 300 ms
    // pass.
    QTimer::singleShot(300, box, [box] { box->stopButton()->click(); });
    QVERIFY(done.wait(10000));
    QVERIFY(!box->isVisible());
    QCOMPARE(shownTexts().last(), QStringLiteral(".دریافت پیامها به درخواست متوقف شد"));
    const int stored = m_db->scalar(QStringLiteral("SELECT count(*) FROM T_sms_Inbox")).toInt();
    // A range rather than an exact count, because timing decides how many fetches finish before
    // the stop.
    QVERIFY2(stored >= 1 && stored < 8, qPrintable(QString::number(stored)));
}

// Twelve ordinary messages and two opt-outs, all dated today, so the opening last-week filter
// shows all fourteen; the picture is taken at 1366×768.
void TestInboundWindows::receivedPicture()
{
    for (int i = 0; i < 12; ++i) {
        addMessage(100 + i, QStringLiteral("1403/01/01"), QStringLiteral("پیام شماره ") + QString::number(i));
    }
    // Two of them asked to hear no more: the column shows the customer's word beside them.
    addMessage(200, QStringLiteral("1403/01/01"), QStringLiteral("لغو ۱۱"), QStringLiteral("+989124444444"));
    addMessage(201, QStringLiteral("1403/01/01"), QStringLiteral("Stop"), QStringLiteral("09125555555"));
    // Opt-out rows for the two messages with Msg_ID 200 and above, whose WORD is copied from their
    // SMS_TEXT.
    m_db->db().exec(
        QStringLiteral("insert into T_Sms_Opt_Out (INBOX_ID, MOB, WORD, OPT_DT) select ID, '0912', SMS_TEXT, "
                       "Receive_DT from T_sms_Inbox where Msg_ID >= 200"));
    ReceivedMessagesWindow w(*m_data, RuntimeSettings::instance(), nullptr);
    w.resize(1366, 768);
    w.show();
    QCOMPARE(w.shownRows(), 14);
    QVERIFY(w.shownValue(0, QStringLiteral("OPT_OUT")).toString().isEmpty()); // an ordinary message
    // Rows 12 and 13 are the two opt-out messages, which were inserted last.
    QCOMPARE(w.shownValue(12, QStringLiteral("OPT_OUT")).toString(), QStringLiteral("لغو ۱۱"));
    QCOMPARE(w.shownValue(13, QStringLiteral("OPT_OUT")).toString(), QStringLiteral("Stop"));
    // The column is found by name in the record, so the header check does not depend on its
    // position.
    const int column = m_data->QT_sms_Inbox->record().indexOf(QStringLiteral("OPT_OUT"));
    QCOMPARE(w.findChild<QTableView*>()->model()->headerData(column, Qt::Horizontal).toString(),
             QStringLiteral("لغو عضویت"));
    QVERIFY(saveWindowPicture(&w, QStringLiteral("received-messages.png")));
}

// The window opens browsing with GroupBox1 greyed. BNew switches to Insert, enables the group,
// swaps BNew for BSave and proposes id 1 on an empty table.
void TestInboundWindows::secretaryFirstRuleAndSave()
{
    AutoResponseWindow w(*m_data);
    w.show();
    auto* group = child<QGroupBox>(&w, "GroupBox1");
    QVERIFY(!group->isEnabled());
    child<QPushButton>(&w, "BNew")->click();
    QCOMPARE(w.state(), AutoResponseWindow::State::Insert);
    QVERIFY(group->isEnabled());
    QVERIFY(child<QPushButton>(&w, "BSave")->isVisible());
    QVERIFY(!child<QPushButton>(&w, "BNew")->isVisible());
    QCOMPARE(w.shownRule().id, 1);

    child<QLineEdit>(&w, "DBEdit1")->setText(QStringLiteral("*"));
    child<QLineEdit>(&w, "DBEdit2")->setText(QStringLiteral("پیام شما رسید"));
    auto* begin = child<QLineEdit>(&w, "DBEdit3");
    // Leaving the box pads 1402/1/5 to 1402/01/05.
    begin->setText(QStringLiteral("1402/1/5"));
    Q_EMIT begin->editingFinished();
    QCOMPARE(begin->text(), QStringLiteral("1402/01/05"));
    // No end date: told, and still entering.
    child<QPushButton>(&w, "BSave")->click();
    QCOMPARE(shownTexts(), QStringList{AutoResponseWindow::kPeriodMissing});
    QCOMPARE(w.state(), AutoResponseWindow::State::Insert);

    child<QLineEdit>(&w, "DBEdit4")->setText(QStringLiteral("1403/12/29"));
    // "فعال" is also the status addRule stores by default.
    child<QComboBox>(&w, "DBComboBox1")->setCurrentText(QStringLiteral("فعال"));
    child<QPushButton>(&w, "BSave")->click();
    QCOMPARE(w.state(), AutoResponseWindow::State::Browse);
    QVERIFY(!group->isEnabled());
    // The stored row keeps the padded begin date.
    QCOMPARE(
        m_db->scalar(QStringLiteral(
                         "select BEGIN_DT || '|' || END_DT || '|' || Receive_Text from T_Auto_Response where ID=1"))
            .toString(),
        QStringLiteral("1402/01/05|1403/12/29|*"));

    // Editing changes the same row; cancel leaves it as it was.
    child<QPushButton>(&w, "BEdit")->click();
    child<QLineEdit>(&w, "DBEdit2")->setText(QStringLiteral("دیگر"));
    // Cancel puts back the saved reply text.
    child<QPushButton>(&w, "BCancel")->click();
    QCOMPARE(child<QLineEdit>(&w, "DBEdit2")->text(), QStringLiteral("پیام شما رسید"));
    child<QPushButton>(&w, "BEdit")->click();
    child<QLineEdit>(&w, "DBEdit2")->setText(QStringLiteral("دیگر"));
    child<QPushButton>(&w, "BSave")->click();
    // Still one row: the edit updated rule 1 instead of inserting a second rule.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from T_Auto_Response")).toInt(), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select Response_Text from T_Auto_Response")).toString(),
             QStringLiteral("دیگر"));
}

// The window's parent is a QMainWindow, whose status bar receives the saved note.
void TestInboundWindows::secretarySaysWhyAndAsksBeforeDiscarding()
{
    QMainWindow main; // the window the secretary was opened from holds the status bar
    auto* w = new AutoResponseWindow(*m_data, &main);
    w->resize(1366, 768);
    w->show();
    // Checked in both states, browsing and after BNew, since entering changes which controls are
    // enabled.
    QCOMPARE(venor::test::readingOrderBreaks(w), QStringList());
    child<QPushButton>(w, "BNew")->click();
    QCOMPARE(venor::test::readingOrderBreaks(w), QStringList());
    child<QLineEdit>(w, "DBEdit1")->setText(QStringLiteral("*"));
    child<QLineEdit>(w, "DBEdit2")->setText(QStringLiteral("پیام شما رسید"));
    auto* begin = child<QLineEdit>(w, "DBEdit3");
    // A slash is missing. The text stays as typed and the box built by notADateMessage names the
    // well-formed 1403/06/20.
    begin->setText(QStringLiteral("1403/0620"));
    Q_EMIT begin->editingFinished();
    // The typo stays for mending, and the box names the form a date takes.
    QCOMPARE(begin->text(), QStringLiteral("1403/0620"));
    QCOMPARE(shownTexts(), QStringList{dateBox::notADateMessage(QStringLiteral("1403/0620"))});
    QVERIFY(shownTexts().first().contains(QStringLiteral("1403/06/20")));
    child<QLineEdit>(w, "DBEdit4")->setText(QStringLiteral("1403/12/29"));
    child<QPushButton>(w, "BSave")->click(); // refused again: still entering
    QCOMPARE(w->state(), AutoResponseWindow::State::Insert);
    // The refused save wrote nothing.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from T_Auto_Response")).toInt(), 0);

    // Esc asks before the typed rule goes; No keeps it.
    MessageBox::clearShown();
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(shownTexts(), QStringList{AutoResponseWindow::kDiscardQuestion});
    QVERIFY(w->isVisible());
    QCOMPARE(w->state(), AutoResponseWindow::State::Insert);

    // Mended and saved: the main window's status bar says so.
    MessageBox::clearShown();
    begin->setText(QStringLiteral("1403/06/20"));
    // Once the begin date is mended, the same save goes through.
    child<QPushButton>(w, "BSave")->click();
    QCOMPARE(w->state(), AutoResponseWindow::State::Browse);
    QCOMPARE(main.statusBar()->currentMessage(), AutoResponseWindow::kSavedNote);
    // Nothing being typed: Esc closes at once.
    QTest::keyClick(w, Qt::Key_Escape);
    // In browse, Esc closes without any question box.
    QVERIFY(!w->isVisible());
    QVERIFY(shownTexts().isEmpty());
}

// Rule 2 gets three replies, each link pointing through last_insert_rowid() at the sendbox row
// just inserted. Rule 1 gets none.
void TestInboundWindows::secretaryRepliesOfARule()
{
    addRule(1, QStringLiteral("الف"));
    addRule(2, QStringLiteral("ب"));
    for (int i = 0; i < 3; ++i) {
        m_db->db().exec(QStringLiteral("insert into t_sms_sendbox(TO_NUM, SMS_TEXT) values('0912', 'x')"));
        m_db->db().exec(QStringLiteral("insert into T_Auto_Response_Dt(id, Secretary_id, Receive_Msg_id, Send_Msg_id) "
                                       "values(:i, 2, :i, last_insert_rowid())"),
                        {{":i", i + 1}});
    }
    AutoResponseWindow w(*m_data);
    w.show();
    // Before any rule is clicked the count reads 0.
    QCOMPARE(w.countLabel()->text(), QStringLiteral("تعداد پیام: 0"));
    const QModelIndex second = w.rulesGrid()->model()->index(1, 0);
    w.rulesGrid()->setCurrentIndex(second);
    // The current index is set and clicked is emitted, since a real click on the grid gives both.
    Q_EMIT w.rulesGrid()->clicked(second);
    QCOMPARE(w.repliesGrid()->model()->rowCount(), 3);
    QCOMPARE(w.countLabel()->text(), QStringLiteral("تعداد پیام: 3"));
    // The replies' stored ID stays hidden: the grid numbers its rows itself.
    QCOMPARE(shownFields(w.repliesGrid(), m_data->QT_sms_Sendbox->record()),
             (QStringList{"TO_NUM", "SMS_TEXT", "SEND_DT", "STS"}));
    QVERIFY(w.repliesGrid()->verticalHeader()->isVisible());
    QCOMPARE(w.repliesGrid()->model()->headerData(0, Qt::Vertical).toInt(), 1);
}

// The first delete is answered No and the rule stays; the second is answered Yes and it goes. With
// no rules left, edit and delete are greyed until a reopening finds a rule again.
void TestInboundWindows::secretaryDeleteAsks()
{
    addRule(1, QStringLiteral("الف"));
    AutoResponseWindow w(*m_data);
    w.show();
    MessageBox::setNextAnswer(MessageBox::Button::No);
    child<QPushButton>(&w, "BDelete")->click();
    QCOMPARE(shownTexts(), QStringList{AutoResponseWindow::kDeleteQuestion});
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 1);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    QVERIFY(child<QPushButton>(&w, "BEdit")->isEnabled());
    child<QPushButton>(&w, "BDelete")->click();
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from T_Auto_Response")).toInt(), 0);
    // Nothing left to edit or delete: both greyed, until a rule is there again.
    QVERIFY(!child<QPushButton>(&w, "BEdit")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "BDelete")->isEnabled());
    addRule(2, QStringLiteral("ب"));
    // Hiding and showing again reloads the rules, which picks up rule 2 added behind the window's
    // back.
    w.hide();
    w.show();
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 1);
    QVERIFY(child<QPushButton>(&w, "BEdit")->isEnabled());
    QVERIFY(child<QPushButton>(&w, "BDelete")->isEnabled());
}

// Clicking the filter radio alone does not reload; BNew does. With RadioGroup1Item1 chosen, one
// row shows, the single inactive rule 2. The new id is still 4, one past the largest id 3, not one
// past the rows shown.
void TestInboundWindows::secretaryStatusFilterOnNew()
{
    addRule(1, QStringLiteral("الف"));
    addRule(2, QStringLiteral("ب"), QStringLiteral("غیرفعال"));
    addRule(3, QStringLiteral("ج"));
    AutoResponseWindow w(*m_data);
    w.show();
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 3);
    child<QRadioButton>(&w, "RadioGroup1Item1")->click();
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 3); // choosing alone does not reload
    child<QPushButton>(&w, "BNew")->click();
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 1);
    QCOMPARE(w.shownRule().id, 4);
    child<QPushButton>(&w, "BCancel")->click();
    // The search box looks in both texts.
    auto* search = child<QLineEdit>(&w, "Edit1");
    // "پاسخ ج" appears only in rule 3's reply, and Return reloads with the all-status radio
    // chosen.
    search->setText(QStringLiteral("پاسخ ج"));
    child<QRadioButton>(&w, "RadioGroup1Item0")->click();
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 1);
    // Each opening clears the filter and the search.
    w.hide();
    // Reopening clears both the filter and the search, so all three rules show again.
    w.show();
    QCOMPARE(w.rulesGrid()->model()->rowCount(), 3);
}

void TestInboundWindows::secretaryPicture()
{
    addRule(1, QStringLiteral("*"));
    addRule(2, QStringLiteral("قیمت"), QStringLiteral("غیرفعال"));
    AutoResponseWindow w(*m_data);
    w.show();
    child<QPushButton>(&w, "BNew")->click();
    // The picture is taken in Insert state with one active and one inactive rule listed.
    QVERIFY(saveWindowPicture(&w, QStringLiteral("auto-response.png")));
}

// The controller reports on main's status bar. Three rounds of two ticks each run against a
// missing table and must give three finished cycles, a single error box and an error note in the
// status label. A clean cycle then clears the note and shows no new box.
void TestInboundWindows::cycleErrorIsBoxedOnceAndTheTickSurvives()
{
    QMainWindow main;
    main.setStatusBar(new QStatusBar(&main));
    PeriodicCycleController cycle(&main, RuntimeSettings::instance(), main.statusBar());
    cycle.setDataModule(m_data.get());
    QSignalSpy done(&cycle, &PeriodicCycleController::cycleDone);
    // With the rules table renamed, every cycle fails when it reaches the secretary's rules.
    m_db->db().exec(QStringLiteral("alter table T_Auto_Response rename to T_Auto_Response_away"));
    for (int i = 0; i < 3; ++i) {
        cycle.tick();
        cycle.tick(); // a tick while the cycle still runs passes
        QVERIFY(done.wait(10000));
    }
    // Three finished cycles, not six: each second tick came while a cycle was still running.
    QCOMPARE(done.size(), 3);
    // Three failing cycles in a row raise only one box.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY(cycle.statusLabel()->text().contains(QStringLiteral("خطا")));

    // Restoring the table lets the next cycle succeed.
    m_db->db().exec(QStringLiteral("alter table T_Auto_Response_away rename to T_Auto_Response"));
    cycle.tick();
    QVERIFY(done.wait(10000));
    QVERIFY(!cycle.statusLabel()->text().contains(QStringLiteral("خطا")));
    // The clean cycle clears the error note from the label but shows no box of its own.
    QCOMPARE(MessageBox::shown().size(), 1);
}

// Runs the slots through the project's GUI test entry point, which the window tests need
// offscreen.
VENOR_GUI_TEST_MAIN(TestInboundWindows)
#include "TestInboundWindows.moc"
