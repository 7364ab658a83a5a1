// The reminders window offscreen: adding with its Persian checks, enabling, deleting, the preview
// of today's list (nothing sent) and the run history; pictures at 1366x768.
#include "Child.h"
#include "DataModule.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "ReminderCycleController.h"
#include "ReminderWindow.h"
#include "RuntimeSettings.h"
#include "TabChain.h"
#include "TempDatabase.h"
#include "reminders/ReminderFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

using namespace venor;
using namespace venor::test;

// Drives ReminderWindow through its button handlers over a fresh agency database with today fixed
// at 1403/01/01. MessageBox records each box and answers it, so no dialog blocks.
class TestReminderWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addChecksAndStores();
    void previewListsTodayAndSendsNothing();
    void enableDeleteAndHistory();
    void editingKeepsAChoiceTheListNoLongerOffers();
    void unreadableQuietHoursAreBoxedOnce();
    void textBoxIsRightToLeft();
    void tabGoesRightToLeftTopToBottom();
    void escapeAsksBeforeDiscardingATypedReminder();

private:
    // Looks up the window's child of type T by object name.
    template <typename T> T* find(const char* name)
    {
        return test::child<T>(m_window.get(), name);
    }
    // Fills the editor the way an operator would, then saves. The criterion is chosen by the int
    // value of the enum stored as item data, so the order of the combo's items does not matter.
    // Save may reject the input and leave the editor open, which addChecksAndStores relies on.
    void add(const QString& name, ReminderCriterion c, int days, const QString& text)
    {
        m_window->BtnNewClick();
        find<QLineEdit>("EditName")->setText(name);
        auto* combo = find<QComboBox>("ComboCriterion");
        combo->setCurrentIndex(combo->findData(int(c)));
        find<QSpinBox>("SpinDays")->setValue(days);
        find<QPlainTextEdit>("MemoText")->setPlainText(text);
        m_window->BtnSaveClick();
    }

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<ReminderWindow> m_window;
};

void TestReminderWindow::init()
{
    // Boxes are captured into MessageBox::shown() instead of being shown; the list is cleared for
    // each test.
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    RuntimeSettings::reset();
    m_db = std::make_unique<TempDatabase>();
    fillAgency(m_db->db());
    m_data = std::make_unique<DataModule>(m_db->db());
    m_window = std::make_unique<ReminderWindow>(*m_data, RuntimeSettings::instance());
    // The day is set before show(), so the first preview and history already use 1403/01/01.
    m_window->setToday(jalaliDay(1403, 1, 1));
    // 1366x768 is the size the saved pictures and the cutColumns checks expect.
    m_window->resize(1366, 768);
    m_window->show();
}

void TestReminderWindow::cleanup()
{
    // Torn down in reverse order: the window first, then the data module it uses, then the
    // database under both.
    m_window.reset();
    m_data.reset();
    m_db.reset();
    MessageBox::setRecording(false);
}

void TestReminderWindow::addChecksAndStores()
{
    // The editor stays disabled until New or Edit is clicked.
    QVERIFY(!find<QLineEdit>("EditName")->isEnabled());
    add(QString(), ReminderCriterion::Birthday, 0, QStringLiteral("تولدت مبارک"));
    // An empty name yields exactly one warning and stores nothing.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Warning);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral(".نام یادآوری را وارد کنید"));
    QVERIFY(find<QLineEdit>("EditName")->isEnabled()); // still editing
    QVERIFY(m_window->reminders().isEmpty());

    find<QLineEdit>("EditName")->setText(QStringLiteral("تبریک تولد"));
    // Only the name was missing; the rest of the earlier input is still in the editor, so this
    // save succeeds.
    m_window->BtnSaveClick();
    QCOMPARE(m_window->reminders().size(), 1);
    QCOMPARE(m_window->reminders().first().name, QStringLiteral("تبریک تولد"));
    QCOMPARE(find<QTableWidget>("GridReminders")->rowCount(), 1);
    // A successful save closes the editor again.
    QVERIFY(!find<QLineEdit>("EditName")->isEnabled());

    // Edit: the days and the time change, the id stays; Persian digits count as digits.
    m_window->BtnEditClick();
    // The days are changed first so the failed save below can be seen not to lose them.
    find<QSpinBox>("SpinDays")->setValue(3);
    MessageBox::clearShown();
    find<QLineEdit>("EditTime")->setText(QStringLiteral("25:00"));
    // 25:00 is refused with a single box, and the editor stays open for another try.
    m_window->BtnSaveClick();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral(".ساعت ارسال معتبر نیست"));
    // Persian digits for 7:30, stored as QTime(7, 30).
    find<QLineEdit>("EditTime")->setText(QStringLiteral("۷:۳۰"));
    m_window->BtnSaveClick();
    // Still one reminder, so the edit updated it instead of adding another.
    QCOMPARE(m_window->reminders().size(), 1);
    QCOMPARE(m_window->reminders().first().daysAhead, 3);
    QCOMPARE(m_window->reminders().first().sendTime, QTime(7, 30));
}

void TestReminderWindow::previewListsTodayAndSendsNothing()
{
    // The text starts with a placeholder for the party's field.
    add(QStringLiteral("تبریک نوروز و تولد"),
        ReminderCriterion::Birthday,
        0,
        QStringLiteral("{NTH2} عزیز، تولدت مبارک"));
    auto* structure = find<QComboBox>("ComboStructure");
    // A new reminder gets structure 1. The edit below switches it to 2 by item data, the same way
    // add() picks the criterion.
    QCOMPARE(m_window->reminders().first().structure, 1);
    m_window->BtnEditClick();
    structure->setCurrentIndex(structure->findData(2));
    m_window->BtnSaveClick();
    add(QStringLiteral("سررسید بیمه نامه"),
        ReminderCriterion::PolicyExpiry,
        30,
        QStringLiteral("بیمه نامه {SH_B} رو به پایان است"));
    // The preview works on the selected reminder, here the first row.
    find<QTableWidget>("GridReminders")->setCurrentCell(0, 0);
    m_window->BtnPreviewClick();
    auto* grid = find<QTableWidget>("GridPreview");
    // Four rows are listed, but the label counts 2 to be sent; the black-listed and invalid
    // numbers are among the rows, each with its fate in column 2.
    QCOMPARE(grid->rowCount(), 4);
    QStringList fates;
    for (int i = 0; i < grid->rowCount(); ++i) {
        fates << grid->item(i, 0)->text() + u' ' + grid->item(i, 2)->text();
    }
    QVERIFY(fates.contains(QStringLiteral("09120000005 لیست سیاه")));
    QVERIFY(fates.contains(QStringLiteral("0912000006 شماره نامعتبر")));
    QVERIFY(fates.contains(QStringLiteral("09120000001 ارسال")));
    QVERIFY(find<QLabel>("LabelPreviewCounts")->text().contains(QStringLiteral("2 پیام ارسال می شود")));
    // The preview writes neither the send log nor a run row.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM T_Reminder_Run")).toInt(), 0);
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("reminders-preview.png")));

    m_window->BtnEditClick();
    // add() never touches the time, so the reminder kept the editor's default of 09:00.
    QCOMPARE(find<QLineEdit>("EditTime")->text(), QStringLiteral("09:00"));
    // A birthday has no insurance line, instalment kind or state, or group.
    for (const char* name : {"ComboLine", "ComboKind", "ComboState", "ComboGroup"}) {
        // The reminder's name is passed as the failure message, so a failed check says which combo
        // was wrong.
        QVERIFY2(!find<QComboBox>(name)->isEnabled(), name);
    }
    QVERIFY(find<QComboBox>("ComboStructure")->isEnabled());
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("reminders-editing.png")));
    // Cancel leaves the stored reminder as it was.
    m_window->BtnCancelClick();
}

void TestReminderWindow::editingKeepsAChoiceTheListNoLongerOffers()
{
    // Stored for a group whose members have all been deleted since: the group list lacks it.
    Reminder r;
    r.name = QStringLiteral("تولد اعضای گروه");
    r.criterion = ReminderCriterion::OtherGroupBirthday;
    r.group = QStringLiteral("گروه قدیمی");
    r.text = QStringLiteral("تولدتان مبارک");
    r.sendTime = QTime(9, 0);
    // Stored straight through ReminderStore, not the window; reload() then brings it into the
    // window's list.
    ReminderStore(m_db->db()).save(r);
    m_window->reload();
    m_window->BtnEditClick();
    // The editor still selects the stored group, although the group combo's list no longer offers
    // it.
    QCOMPARE(find<QComboBox>("ComboGroup")->currentData().toString(), QStringLiteral("گروه قدیمی"));
    m_window->BtnSaveClick();
    QCOMPARE(ReminderStore(m_db->db()).all().first().group, QStringLiteral("گروه قدیمی")); // not widened to every group
}

void TestReminderWindow::unreadableQuietHoursAreBoxedOnce()
{
    QTemporaryDir folder;
    // The settings file is written into a temporary folder whose QuietStart value cannot be read
    // as a time.
    QFile ini(folder.filePath(QStringLiteral("Reminders.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Reminders]\nQuietStart=late\n");
    ini.close();
    ReminderCycleController controller(m_window.get(), RuntimeSettings::instance());
    // The controller reads Reminders.ini from the folder given here.
    controller.setDataModule(m_data.get(), folder.path());
    controller.tick();
    // The first tick reports the bad key once, naming QuietStart.
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown().first().text.contains(QStringLiteral("QuietStart")),
             qPrintable(MessageBox::shown().first().text));
    // A second tick with the same bad file adds no second box.
    controller.tick();
    QCOMPARE(MessageBox::shown().size(), 1);
}

void TestReminderWindow::textBoxIsRightToLeft()
{
    m_window->BtnNewClick();
    auto* memo = find<QPlainTextEdit>("MemoText");
    // The first strong character, the N of {NTH2}, is left to right, so detecting the direction
    // from the text alone would lay the block out left to right.
    memo->setPlainText(QStringLiteral("{NTH2} عزیز، قسط {QEST_DT} شما نزدیک است"));
    // Laid out right to left against the right edge, though the text starts with a placeholder.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.textDirection(), Qt::RightToLeft);
    }
    QTextCursor start(memo->document());
    const QRect startOfText = memo->cursorRect(start);
    // The cursor at the start of the text is drawn in the right half of the viewport, so the line
    // begins at the right edge.
    QVERIFY2(startOfText.x() > memo->viewport()->width() / 2, qPrintable(QString::number(startOfText.x())));
}

void TestReminderWindow::tabGoesRightToLeftTopToBottom()
{
    m_window->BtnNewClick(); // the editor's controls take focus
    // An empty list means no tab step jumps against right-to-left, top-to-bottom reading order.
    QCOMPARE(readingOrderBreaks(m_window.get()), QStringList());
    // Two fields a row, the right one first (the time right after the days beside it), whichever
    // of them the chosen event greys.
    const QStringList editor{"EditName",
                             "ComboCriterion",
                             "SpinDays",
                             "EditTime",
                             "ComboLine",
                             "ComboGroup",
                             "ComboKind",
                             "ComboState",
                             "ComboStructure",
                             "CheckEnabled",
                             "MemoText",
                             "BtnSave",
                             "BtnCancel"};
    QStringList order;
    // Tab stops outside the editor are filtered out, so only the editor's relative order is
    // compared.
    for (const QString& name : objectNames(tabStops(m_window.get(), false))) {
        if (editor.contains(name)) {
            order << name;
        }
    }
    QCOMPARE(order, editor);
}

void TestReminderWindow::escapeAsksBeforeDiscardingATypedReminder()
{
    // Counts only question boxes carrying the window's discard question, so warnings and other
    // questions are ignored.
    const auto questions = [] {
        int n = 0;
        for (const auto& shown : MessageBox::shown()) {
            n += shown.kind == MessageBox::Kind::Question && shown.text == ReminderWindow::discardQuestion();
        }
        return n;
    };
    m_window->BtnNewClick();
    find<QLineEdit>("EditName")->setText(QStringLiteral("نیمه کاره"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape); // answered No: the typing goes on
    QCOMPARE(questions(), 1);
    QVERIFY(m_window->isVisible());
    // The typed name is kept and the editor stays open.
    QCOMPARE(find<QLineEdit>("EditName")->text(), QStringLiteral("نیمه کاره"));
    QVERIFY(find<QLineEdit>("EditName")->isEnabled());

    // Only the next question is answered Yes.
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(questions(), 2);
    QVERIFY(!m_window->isVisible());
    // The half-typed reminder was discarded, not saved.
    QVERIFY(m_window->reminders().isEmpty()); // thrown away, as answered

    // Nothing typed: Esc closes without a question.
    m_window->show();
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(questions(), 2);
    QVERIFY(!m_window->isVisible());
}

void TestReminderWindow::enableDeleteAndHistory()
{
    add(QStringLiteral("اقساط"),
        ReminderCriterion::Instalments,
        3,
        QStringLiteral("قسط شما سه روز دیگر سررسید می شود"));
    const int id = m_window->reminders().first().id;
    ReminderStore store(m_db->db());
    // The first claim of a reminder and day succeeds; it is recorded for workstation WS1.
    QVERIFY(
        store.claim(id, QStringLiteral("1403/01/01"), QStringLiteral("WS1"), QStringLiteral("1403/01/01 09:00:00")));
    ReminderRun run;
    run.reminderId = id;
    run.day = QStringLiteral("1403/01/01");
    // Recorded as a failed run that sent 80 messages, with 80 uncertain.
    run.status = ReminderStore::kFailed;
    run.sent = 80;
    run.uncertain = 80;
    run.error = QStringLiteral("ارتباط با درگاه قطع شد");
    store.finish(run, QStringLiteral("1403/01/01 09:01:00"));
    m_window->reload();
    auto* history = find<QTableWidget>("GridHistory");
    QCOMPARE(history->rowCount(), 1);
    // Column 1 shows the status and column 6 one of the counts, both 80 here.
    QCOMPARE(history->item(0, 1)->text(), QStringLiteral("ناموفق"));
    QCOMPARE(history->item(0, 6)->text(), QStringLiteral("80"));
    find<QTabWidget>("TabsBottom")->setCurrentIndex(1);

    // A run left running (its program ended midway) is freed by the operator only.
    auto* release = find<QPushButton>("BtnRelease");
    // A failed run has nothing to release.
    QVERIFY(!release->isEnabled());
    // A failed run can be claimed again: WS2 takes it, and the same history row now shows it
    // running.
    QVERIFY(
        store.claim(id, QStringLiteral("1403/01/01"), QStringLiteral("WS2"), QStringLiteral("1403/01/01 10:00:00")));
    m_window->reload();
    QCOMPARE(history->item(0, 1)->text(), QStringLiteral("در حال اجرا"));
    QVERIFY(release->isEnabled());
    // Answering No keeps the run running.
    MessageBox::setNextAnswer(MessageBox::Button::No);
    m_window->BtnReleaseClick();
    QCOMPARE(store.run(id, QStringLiteral("1403/01/01"))->status, ReminderStore::kRunning);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_window->BtnReleaseClick();
    // Answering Yes releases it as failed, and the button turns off again.
    QCOMPARE(store.run(id, QStringLiteral("1403/01/01"))->status, ReminderStore::kFailed);
    QCOMPARE(history->item(0, 1)->text(), QStringLiteral("ناموفق"));
    QVERIFY(!release->isEnabled());

    // Enable toggles: the first click disables the reminder, and the second click below turns it
    // back on.
    m_window->BtnEnableClick();
    QVERIFY(!m_window->reminders().first().enabled);
    // At 1366x768 the grids show "غیرفعال" and every caption whole.
    QCOMPARE(cutColumns(find<QTableWidget>("GridReminders")), QStringList());
    QCOMPARE(cutColumns(find<QTableWidget>("GridHistory")), QStringList());
    QCOMPARE(find<QTableWidget>("GridReminders")->item(0, 4)->text(), QStringLiteral("غیرفعال"));
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("reminders-history.png")));
    m_window->BtnEnableClick();
    QVERIFY(m_window->reminders().first().enabled);

    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::No);
    m_window->BtnDeleteClick();
    // Deletion asks first; answering No keeps the reminder.
    QCOMPARE(m_window->reminders().size(), 1);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    m_window->BtnDeleteClick();
    QVERIFY(m_window->reminders().isEmpty());
    // Deleting a reminder also removes its run rows.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM T_Reminder_Run")).toInt(), 0);
}

VENOR_GUI_TEST_MAIN(TestReminderWindow)
#include "TestReminderWindow.moc"
