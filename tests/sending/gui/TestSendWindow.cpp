// The send action in the main window against the simulator: the ribbon button, the refusals,
// the confirmation, the progress per batch, stopping after a batch, the duplicate question and
// the scheduled-send panel.
#include "GuiTestMain.h"
#include "HttpCaller.h"
#include "MessageEditorPane.h"
#include "ScheduledSendBox.h"
#include "SendAction.h"
#include "app/MainWindowFixture.h"
#include "sending/SimFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace venor;
using test::MainWindowFixture;

class TestSendWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusalsBeforeTheConfirmation_data();
    void refusalsBeforeTheConfirmation();
    void answeringNoLeavesProgressAndCreditAlone();
    void listIsSentWithProgressPerBatch();
    void stopAfterThisBatch();
    void windowKeepsRunningWhileTheGatewayIsSlow_data();
    void windowKeepsRunningWhileTheGatewayIsSlow();
    void workerFailureReachesTheErrorBox();
    void clickDuringTheSendIsNotRunAfterIt();
    void duplicateQuestionSkipsTheSentNumbers();
    void scheduledPanelDates();
    void scheduledSendReachesAtlasSoftWithItsDate();
    void scheduledSendThroughZerevIsHeldNotSent();

private:
    // The party list as `rows` numbers with their texts, as a criterion would have opened it.
    void openList(int rows);
    void setText(const QString& text, int structure = 1);
    void pressSend()
    {
        m_fx.window->findChild<QToolButton*>(QStringLiteral("Image5"))->click();
    }
    QList<int> callSizes()
    {
        QList<int> sizes;
        for (const SimSendCall& c : m_sim.sim().sendCalls()) {
            sizes << int(c.numbers.size());
        }
        return sizes;
    }
    bool creditWasAsked()
    {
        for (const SimLoggedRequest& r : m_sim.log()) {
            if (r.body.contains("GetRemainingCredit")) {
                return true;
            }
        }
        return false;
    }

    // The main window at 1366x768 with the progress box over its middle, as the operator sees it.
    void saveProgressPicture(QWidget* box)
    {
        QWidget* window = m_fx.window.get();
        window->resize(1366, 768);
        if (auto* tabs = window->findChild<QTabWidget*>()) {
            tabs->setCurrentIndex(0);
        }
        QPixmap shot = window->grab();
        const QPixmap over = box->grab();
        QPainter painter(&shot);
        painter.drawPixmap((shot.width() - over.width()) / 2, (shot.height() - over.height()) / 2, over);
        painter.setPen(Qt::darkGray);
        painter.drawRect((shot.width() - over.width()) / 2,
                         (shot.height() - over.height()) / 2,
                         over.width() - 1,
                         over.height() - 1);
        painter.end();
        QString dir = qEnvironmentVariable("VENOR_SCREENSHOT_DIR");
        shot.save(QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir)
                      .filePath(QStringLiteral("send-progress.png")));
    }

    MainWindowFixture m_fx;
    test::SimFixture m_sim;
};

void TestSendWindow::init()
{
    m_fx.start();
    m_fx.show();
    m_sim.start();
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_company = QStringLiteral("zerev");
    s.user_sts = 1;
    s.InternetLineNumber = QStringLiteral("30001234567");
    MessageBox::clearShown();
}

void TestSendWindow::cleanup()
{
    m_fx.stop();
    m_sim.stop();
}

void TestSendWindow::openList(int rows)
{
    DataModule* data = m_fx.window->dataModule();
    data->QP_TTHesab->open(data->database(),
                           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                          "SELECT 'x' AS NTH, '0912' || substr('0000000' || i, -7) AS MOB, '' AS TT, "
                                          "'t' || i AS ParamText, 0 AS BlockSts FROM n")
                               .arg(rows - 1));
}

void TestSendWindow::setText(const QString& text, int structure)
{
    m_fx.window->editorPane()->memo()->setPlainText(text);
    m_fx.window->editorPane()->structureGroup()->button(structure)->setChecked(true);
}

void TestSendWindow::refusalsBeforeTheConfirmation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty text") << "" << 1 << SendCore::kEmptyText;
    QTest::newRow("no structure") << "سلام" << 0 << SendCore::kNoStructure;
}

void TestSendWindow::refusalsBeforeTheConfirmation()
{
    QFETCH(QString, text);
    QFETCH(int, structure);
    QFETCH(QString, message);
    m_fx.window->editorPane()->memo()->setPlainText(text);
    m_fx.window->editorPane()->structureGroup()->button(structure)->setChecked(true);
    openList(3);
    MessageBox::clearShown();
    pressSend();
    QCOMPARE(MainWindowFixture::shownTexts(), QStringList{message}); // no confirmation asked
    QVERIFY(m_sim.log().isEmpty());
}

void TestSendWindow::answeringNoLeavesProgressAndCreditAlone()
{
    setText(QStringLiteral("سلام")); // the structure re-runs the criterion: the list comes after
    openList(3);
    QProgressBar* gauge = m_fx.window->editorPane()->gauge();
    gauge->setMaximum(10);
    gauge->setValue(7);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::No);
    pressSend();
    // The question names the numbers, the message parts and the gateway.
    QCOMPARE(MainWindowFixture::shownTexts(),
             QStringList{SendCore::kConfirm + QStringLiteral("\n3 شماره، 3 بخش پیام، از درگاه «zerev»")});
    QCOMPARE(gauge->value(), 7);
    QVERIFY(m_fx.window->hasUnsentText()); // closing would ask
    QVERIFY(m_sim.log().isEmpty()); // nothing sent, no credit asked
}

void TestSendWindow::listIsSentWithProgressPerBatch()
{
    setText(QStringLiteral("سلام")); // the structure re-runs the criterion: the list comes after
    openList(200);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    pressSend();
    QCOMPARE(callSizes(), (QList<int>{80, 80, 40}));
    QCOMPARE(m_fx.window->editorPane()->gauge()->value(), 200);
    QCOMPARE(m_fx.window->editorPane()->gauge()->maximum(), 200);
    QCOMPARE(MainWindowFixture::shownTexts(),
             (QStringList{SendCore::kConfirm + QStringLiteral("\n200 شماره، 200 بخش پیام، از درگاه «zerev»"),
                          SendCore::kListSent}));
    QCOMPARE(m_fx.window->sendAction()->progressBox()->batchLabel()->text(), QStringLiteral("ارسال دسته 3 از 3 ..."));
    QVERIFY(!m_fx.window->sendAction()->progressBox()->isVisible());
    QVERIFY(creditWasAsked()); // the credit check ends the send
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 200);
    // The text went out: closing does not ask about it, until it is changed.
    QVERIFY(!m_fx.window->hasUnsentText());
    m_fx.window->editorPane()->memo()->appendPlainText(QStringLiteral("!"));
    QVERIFY(m_fx.window->hasUnsentText());
}

// "توقف" during the first batch: the batch on its way is finished and logged, no other batch goes,
// none is sent twice, and the ledger holds exactly the first batch's claims, all sent.
void TestSendWindow::stopAfterThisBatch()
{
    setText(QStringLiteral("سلام")); // the structure re-runs the criterion: the list comes after
    openList(200);
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("SendBulkSMS")};
    slow.delayMs = 400;
    m_sim.sim().setFault(slow);
    SendProgressBox* box = m_fx.window->sendAction()->progressBox();
    bool shownDuringSend = false;
    QTimer::singleShot(150, box, [box, &shownDuringSend, this] {
        shownDuringSend = box->isVisible();
        saveProgressPicture(box);
        box->stopButton()->click();
    });
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    pressSend();
    QVERIFY(shownDuringSend);
    QVERIFY(!box->isVisible());
    QCOMPARE(box->stopButton()->text(), QStringLiteral("توقف"));
    QCOMPARE(callSizes(), QList<int>{80});
    const QStringList shown = MainWindowFixture::shownTexts();
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[1].contains(QStringLiteral("1 از 3")));
    QCOMPARE(m_fx.window->editorPane()->gauge()->value(), 80);
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 80);
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM T_Send_Ledger")).toInt(), 80);
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM T_Send_Ledger WHERE STS = 'sent'")).toInt(), 80);
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(DISTINCT TO_NUM) FROM t_sms_sendbox")).toInt(), 80);
}

// A send of any size runs on a worker behind the progress box: the window's timers keep firing
// while the gateway takes its time, and the window's own thread never waits for the gateway.
void TestSendWindow::windowKeepsRunningWhileTheGatewayIsSlow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("scheduled"); // through AtlasSoft, which holds the date
    QTest::newRow("one batch") << 3 << false;
    QTest::newRow("three batches") << 200 << false;
    QTest::newRow("scheduled send") << 2 << true;
}

void TestSendWindow::windowKeepsRunningWhileTheGatewayIsSlow()
{
    QFETCH(int, rows);
    QFETCH(bool, scheduled);
    if (scheduled) {
        RuntimeSettings::instance().sms_company = QStringLiteral("AtlasSoft");
    }
    setText(QStringLiteral("سلام"));
    openList(rows);
    SimFault slow{SimFault::Kind::Delay, scheduled ? QStringLiteral("/sms2.aspx") : QStringLiteral("SendBulkSMS")};
    slow.delayMs = 600;
    m_sim.sim().setFault(slow);
    SendProgressBox* box = m_fx.window->sendAction()->progressBox();
    int ticks = 0;
    bool boxSeen = false;
    bool guiThreadWaited = false;
    QTimer timer(m_fx.window.get());
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        boxSeen = boxSeen || box->isVisible();
        guiThreadWaited = guiThreadWaited || HttpCaller::isBusy();
    });
    timer.start();
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    QElapsedTimer clock;
    clock.start();
    if (scheduled) {
        m_fx.window->findChild<QToolButton*>(QStringLiteral("Image14"))->click();
        m_fx.window->scheduledSendBox()->dateBox()->setText(QStringLiteral("1403/01/20"));
        m_fx.window->scheduledSendBox()->sendButton()->click();
    } else {
        pressSend();
    }
    const qint64 took = clock.elapsed();
    timer.stop();
    QVERIFY(took >= 600);
    QVERIFY2(ticks > took / 20 / 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
    QVERIFY(boxSeen);
    QVERIFY(!guiThreadWaited); // neither during the send nor in the credit check after it
    QVERIFY(!box->isVisible());
    QCOMPARE(m_fx.db->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), rows);
    if (!scheduled) {
        QCOMPARE(MainWindowFixture::shownTexts().value(1), SendCore::kListSent);
        QVERIFY(creditWasAsked());
    }
}

// A failure thrown on the worker (here the list's table is gone when the worker reads it again)
// ends the send in the window's error box with the database's text; the program goes on.
void TestSendWindow::workerFailureReachesTheErrorBox()
{
    setText(QStringLiteral("سلام"));
    Database& db = m_fx.window->dataModule()->database();
    db.exec(QStringLiteral("CREATE TABLE gone_list (MOB TEXT, ParamText TEXT, BlockSts INT)"));
    db.exec(QStringLiteral("INSERT INTO gone_list VALUES ('09120000001', 't', 0)"));
    DataModule* data = m_fx.window->dataModule();
    data->QP_TTHesab->open(db, QStringLiteral("SELECT 'x' AS NTH, MOB, '' AS TT, ParamText, BlockSts FROM gone_list"));
    db.exec(QStringLiteral("DROP TABLE gone_list"));
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    pressSend();
    const QList<MessageBox::Shown> shown = MessageBox::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().kind, MessageBox::Kind::Error);
    QVERIFY2(shown.last().text.contains(QStringLiteral("gone_list")), qPrintable(shown.last().text));
    QVERIFY(callSizes().isEmpty());
    QVERIFY(!m_fx.window->sendAction()->progressBox()->isVisible());
}

// The progress box is modal: a press of the send button while the gateway takes its time is not
// kept for later, so no second send starts when the first one ends.
void TestSendWindow::clickDuringTheSendIsNotRunAfterIt()
{
    setText(QStringLiteral("سلام"));
    openList(3);
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("SendBulkSMS")};
    slow.delayMs = 500;
    m_sim.sim().setFault(slow);
    auto* sendButton = m_fx.window->findChild<QToolButton*>(QStringLiteral("Image5"));
    m_fx.window->findChild<QTabWidget*>()->setCurrentIndex(0); // the ribbon's send page
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.window.get()));
    QVERIFY(sendButton->isVisible());
    // Through the window system, as a real click comes (a widget-level click skips the modal check).
    const auto clickSend = [this, sendButton] {
        const QPoint at = sendButton->mapTo(m_fx.window.get(), sendButton->rect().center());
        QTest::mouseClick(m_fx.window->windowHandle(), Qt::LeftButton, {}, at);
    };
    QTimer::singleShot(150, sendButton, clickSend);
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    pressSend();
    QTest::qWait(300);
    QCOMPARE(callSizes(), QList<int>{3});
    QVERIFY2(MainWindowFixture::shownTexts().size() == 2, qPrintable(MainWindowFixture::shownTexts().join(u'|')));
    // The same click once the send has ended asks again (answered no here).
    MessageBox::clearShown();
    clickSend();
    QCOMPARE(MainWindowFixture::shownTexts().size(), 1);
    QVERIFY(MainWindowFixture::shownTexts().first().startsWith(SendCore::kConfirm));
    QCOMPARE(callSizes(), QList<int>{3});
}

void TestSendWindow::duplicateQuestionSkipsTheSentNumbers()
{
    setText(QStringLiteral("سلام")); // the structure re-runs the criterion: the list comes after
    openList(3);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    pressSend();
    m_sim.sim().clearSendCalls();
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    MessageBox::setNextChoice(0); // skip those numbers
    pressSend();
    const QStringList shown = MainWindowFixture::shownTexts();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown[1], SendCore::duplicateQuestion({3, 3}));
    QVERIFY(callSizes().isEmpty());
}

void TestSendWindow::scheduledPanelDates()
{
    ScheduledSendBox* panel = m_fx.window->scheduledSendBox();
    m_fx.window->findChild<QToolButton*>(QStringLiteral("Image14"))->click();
    QVERIFY(panel->isVisible());
    QLineEdit* date = panel->dateBox();
    QCOMPARE(date->objectName(), QStringLiteral("Edit8"));

    // Enter normalises the date and moves to "ارسال" without pressing it.
    date->setFocus();
    QTest::keyClicks(date, QStringLiteral("1403/1/6"));
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(date->text(), QStringLiteral("1403/01/06"));
    QVERIFY(m_sim.log().isEmpty());
    saveWindowPicture(m_fx.window.get(), QStringLiteral("scheduled-panel.png"));

    MessageBox::clearShown();
    date->setText(QStringLiteral("1403/01/05")); // yesterday
    panel->sendButton()->click();
    date->setText(QString());
    panel->sendButton()->click();
    QCOMPARE(MainWindowFixture::shownTexts(), (QStringList{ScheduledSendBox::kPastDate, ScheduledSendBox::kEmptyDate}));
    QVERIFY(panel->isVisible());

    // Today is accepted; answering no still closes the panel and empties the date.
    setText(QStringLiteral("سلام")); // the structure re-runs the criterion: the list comes after
    openList(3);
    date->setText(QStringLiteral("1403/01/06"));
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::No);
    panel->sendButton()->click();
    QCOMPARE(MainWindowFixture::shownTexts().size(), 1);
    QVERIFY(MainWindowFixture::shownTexts().first().startsWith(SendCore::kConfirm));
    QVERIFY(MainWindowFixture::shownTexts().first().contains(
        QStringLiteral("زمان ارسال: 1403/01/06"))); // the date is named
    QVERIFY(!panel->isVisible());
    QVERIFY(date->text().isEmpty());

    // Cancel closes it too.
    m_fx.window->findChild<QToolButton*>(QStringLiteral("Image14"))->click();
    date->setText(QStringLiteral("1403/02/01"));
    m_fx.window->findChild<QPushButton*>(QStringLiteral("BitBtn11"))->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(date->text().isEmpty());
    QVERIFY(m_sim.log().isEmpty());
}

void TestSendWindow::scheduledSendReachesAtlasSoftWithItsDate()
{
    RuntimeSettings::instance().sms_company = QStringLiteral("AtlasSoft");
    setText(QStringLiteral("سلام")); // the structure re-runs the criterion: the list comes after
    openList(2);
    m_fx.window->findChild<QToolButton*>(QStringLiteral("Image14"))->click();
    m_fx.window->scheduledSendBox()->dateBox()->setText(QStringLiteral("1403/01/20"));
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_fx.window->scheduledSendBox()->sendButton()->click();
    const auto log = m_sim.log();
    QCOMPARE(log.size(), 2);
    for (const SimLoggedRequest& r : log) {
        QCOMPARE(r.target, QByteArray("/sms2.aspx"));
        QVERIFY(r.body.endsWith("&date=1403-01-20"));
    }
    QVERIFY(!m_fx.window->scheduledSendBox()->isVisible());
    // The gateway holds the date; the program lists the send among its schedules and never sends it.
    QSqlQuery q = m_fx.window->dataModule()->database().exec(QStringLiteral(
        "SELECT STS, HELD_BY_GATEWAY, DUE_DATE, ROW_COUNT, (SELECT count(*) FROM T_Schedule_Row) FROM T_Schedule"));
    QVERIFY(q.next());
    QCOMPARE(QStringList({q.value(0).toString(),
                          q.value(1).toString(),
                          q.value(2).toString(),
                          q.value(3).toString(),
                          q.value(4).toString()})
                 .join(u' '),
             QStringLiteral("sent 1 1403/01/20 2 0"));
}

// A gateway that takes no date: the list is stored for the program to send when it is due and
// nothing goes out now; the box lists it.
void TestSendWindow::scheduledSendThroughZerevIsHeldNotSent()
{
    setText(QStringLiteral("{NTH2} عزیز"), 2);
    openList(3);
    ScheduledSendBox* box = m_fx.window->scheduledSendBox();
    m_fx.window->findChild<QToolButton*>(QStringLiteral("Image14"))->click();
    box->dateBox()->setText(QStringLiteral("1403/01/20"));
    box->timeBox()->setText(QStringLiteral("25:00"));
    MessageBox::clearShown();
    box->sendButton()->click();
    QVERIFY2(MainWindowFixture::shownTexts().value(0).contains(QStringLiteral("ساعت ارسال باید")),
             qPrintable(MainWindowFixture::shownTexts().join(u'|')));
    QVERIFY(box->isVisible());

    box->timeBox()->setText(QStringLiteral("۹:۰۵"));
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    box->sendButton()->click();
    const QStringList shown = MainWindowFixture::shownTexts();
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[0].startsWith(SendCore::kConfirm));
    QVERIFY2(shown[0].contains(QStringLiteral("زمان ارسال: 1403/01/20 09:05")), qPrintable(shown[0]));
    QVERIFY2(shown[1].contains(QStringLiteral("برای 3 شماره ثبت شد و در 1403/01/20 ساعت 09:05 ارسال می شود")),
             qPrintable(shown[1]));
    QVERIFY(m_sim.log().isEmpty()); // nothing sent, not even the credit check
    QVERIFY(!box->isVisible());
    Database& db = m_fx.window->dataModule()->database();
    QSqlQuery q = db.exec(QStringLiteral("SELECT STS, PROVIDER_KEY, ROW_COUNT FROM T_Schedule"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString(),
             QStringLiteral("pending zerev 3"));
}

VENOR_GUI_TEST_MAIN(TestSendWindow)
#include "TestSendWindow.moc"
