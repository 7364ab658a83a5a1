// The schedule window offscreen: pending, sent and cancelled schedules with their counts; a
// pending one cancelled or moved, the others only listed; the store from the send action; a
// picture at 1366x768.
#include "Clock.h"
#include "DataModule.h"
#include "GatewaySession.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "ScheduleWindow.h"
#include "SendRows.h"
#include "TempDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace venor;

// Checks the schedule window offscreen over a temporary database seeded with four schedules: one
// pending, one sent by another workstation, one cancelled and one held by the gateway. init writes
// them through ScheduleStore, fixes today's date and opens the window at 1366x768. cleanup tears
// everything down in reverse order. MessageBox recording lets each test read the texts the window
// showed and script the Yes/No answers ahead of each click. The store-from-send test relies on the
// seeded ids: its first stored schedule gets id 5 and its single-number schedule gets id 6.
class TestScheduleWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsEveryStateWithCounts();
    void cancelAndMoveOnlyPending();
    void storeFromSendKeepsEachRowsText();

private:
    // Builds a draft for key zerev on PC-1 with `rows` numbers, all carrying the same text, and
    // returns the id the store assigns; in init these ids come out as 1 to 3 in call order.
    qint64 add(const QString& date, const QString& time, int rows, const QString& text = QStringLiteral("سلام"))
    {
        ScheduleDraft d;
        d.dueDate = date;
        d.dueTime = time;
        d.key = QStringLiteral("zerev");
        d.machine = QStringLiteral("PC-1");
        d.text = text;
        for (int i = 0; i < rows; ++i) {
            // Numbers are distinct per row, e.g. i=2 gives 09120000002.
            d.rows.append({QStringLiteral("0912000000%1").arg(i), text});
        }
        return ScheduleStore(m_db->db()).add(d, QStringLiteral("1403/01/15 09:00:00"));
    }
    QString cellText(int row, int column)
    {
        // Columns follow the order listed in listsEveryStateWithCounts: id, date, time, state,
        // rows, sent, skipped, black-listed.
        return m_window->grid()->item(row, column)->text();
    }
    QPushButton* button(const char* name)
    {
        // Controls are found by object name, so these tests depend on the window keeping these
        // names.
        return m_window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QLineEdit* edit(const char* name)
    {
        return m_window->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<ScheduleWindow> m_window;
};

void TestScheduleWindow::init()
{
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    // A fixed today keeps the past-date refusal for 1403/01/14 the same on every run; setToday
    // below gives the window the same day as text.
    Clock::setFixedToday(QDate(2024, 4, 3)); // 1403/01/15
    m_db = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_db->db());
    add(QStringLiteral("1403/01/20"), QStringLiteral("10:30"), 3); // 1: pending
    add(QStringLiteral("1403/01/16"), QStringLiteral("09:00"), 2); // 2: sent
    add(QStringLiteral("1403/01/18"), QStringLiteral("08:00"), 4); // 3: cancelled
    ScheduleStore store(m_db->db());
    // claim moves schedule 2 to sending for PC-2; finish then records it as sent with one number
    // sent and one masked, which the grid shows as 1 sent and 1 black-listed.
    QVERIFY(store.claim(2, QStringLiteral("PC-2"), QStringLiteral("1403/01/16 09:00:10")));
    Schedule sent = *store.find(2);
    sent.state = ScheduleStore::kSent;
    sent.sent = 1;
    sent.masked = 1;
    store.finish(sent, QStringLiteral("1403/01/16 09:00:20"));
    // Schedule 3 is still pending here, so cancel succeeds.
    QVERIFY(store.cancel(3, QStringLiteral("1403/01/15 10:00:00")));
    ScheduleDraft atlas;
    atlas.dueDate = QStringLiteral("1403/01/25");
    atlas.key = QStringLiteral("AtlasSoft");
    atlas.machine = QStringLiteral("PC-1");
    atlas.text = QStringLiteral("پیام زمان دار درگاه");
    // This schedule has no rows of its own and no time; the grid shows its listedRows and sent
    // values (5 and 5) and an empty time.
    atlas.heldByGateway = true;
    atlas.listedRows = 5;
    atlas.sent = 5;
    store.add(atlas, QStringLiteral("1403/01/15 11:00:00")); // 4: held by the gateway

    m_window = std::make_unique<ScheduleWindow>(*m_data);
    m_window->setToday(QStringLiteral("1403/01/15"));
    m_window->resize(1366, 768);
    m_window->show();
    // The store is read after show, so all four schedules are in the grid before any test runs.
    m_window->reload();
}

void TestScheduleWindow::cleanup()
{
    // The window uses the data module, which uses the temporary database, so they are released in
    // that order.
    m_window.reset();
    m_data.reset();
    m_db.reset();
    MessageBox::setRecording(false);
    Clock::setFixedToday({});
}

void TestScheduleWindow::listsEveryStateWithCounts()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("ارسالهای زمان دار"));
    QCOMPARE(m_window->grid()->rowCount(), 4);
    // The newest due first: id, date, time, state, rows, sent, skipped, black-listed.
    const QStringList expected{QStringLiteral("4|1403/01/25||ارسال شد (زمان بندی در درگاه)|5|5|0|0"),
                               QStringLiteral("1|1403/01/20|10:30|در انتظار|3|0|0|0"),
                               QStringLiteral("3|1403/01/18|08:00|لغو شد|4|0|0|0"),
                               QStringLiteral("2|1403/01/16|09:00|ارسال شد|2|1|0|1")};
    // Rows are ordered by due date descending: 1403/01/25, /20, /18, /16, which gives ids 4, 1, 3,
    // 2.
    for (int row = 0; row < 4; ++row) {
        QStringList cells;
        for (int c = 0; c < 8; ++c) {
            cells << cellText(row, c);
        }
        QCOMPARE(cells.join(u'|'), expected.at(row));
    }
    // Selecting the pending schedule enables its controls for the picture.
    m_window->select(1);
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("schedules.png")));
}

void TestScheduleWindow::cancelAndMoveOnlyPending()
{
    // Only a pending schedule of the program can be changed; the others are greyed.
    for (const qint64 id : {2, 3, 4}) {
        // Schedule 4 is included: held by the gateway, it shows as sent, not pending, so it cannot
        // be changed either.
        m_window->select(id);
        QVERIFY2(!button("BtnCancelSchedule")->isEnabled() && !button("BtnMoveSchedule")->isEnabled(),
                 qPrintable(QString::number(id)));
    }
    QVERIFY(saveWindowPicture(m_window.get(), QStringLiteral("schedules-held-by-gateway.png")));
    m_window->select(1);
    QVERIFY(button("BtnCancelSchedule")->isEnabled());
    // Selecting a pending schedule fills the move fields with its current due date and time.
    QCOMPARE(edit("EditMoveDate")->text(), QStringLiteral("1403/01/20"));
    QCOMPARE(edit("EditMoveTime")->text(), QStringLiteral("10:30"));

    // A day before today and a time that is no time are refused; the schedule stays.
    edit("EditMoveDate")->setText(QStringLiteral("1403/01/14"));
    // First refusal: the date is a day before today.
    button("BtnMoveSchedule")->click();
    edit("EditMoveDate")->setText(QStringLiteral("1403/1/22"));
    edit("EditMoveTime")->setText(QStringLiteral("7"));
    // Second refusal: 1403/1/22 is accepted as a date, but "7" is not a time, so this box is about
    // the time.
    button("BtnMoveSchedule")->click();
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral("تاریخ ارسال نمی تواند کوچکتر از تاریخ روز باشد..!"));
    QVERIFY(MessageBox::shown().at(1).text.contains(QStringLiteral("ساعت ارسال باید")));
    // Persian digits are read as 14:05, and the unpadded date is stored as 1403/01/22.
    edit("EditMoveTime")->setText(QStringLiteral("۱۴:۰۵"));
    button("BtnMoveSchedule")->click();
    QCOMPARE(ScheduleStore(m_db->db()).find(1)->dueDate + u' ' + ScheduleStore(m_db->db()).find(1)->dueTime,
             QStringLiteral("1403/01/22 14:05"));
    // A successful move reloads the list but keeps schedule 1 selected.
    QCOMPARE(m_window->selectedId(), 1); // the list was read again, the selection kept

    // Cancelling asks first; No keeps it.
    MessageBox::clearShown();
    // The scripted answer applies to the next question only, so each click below sets its own
    // answer.
    MessageBox::setNextAnswer(MessageBox::Button::No);
    button("BtnCancelSchedule")->click();
    QCOMPARE(ScheduleStore(m_db->db()).find(1)->state, ScheduleStore::kPending);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    button("BtnCancelSchedule")->click();
    QCOMPARE(ScheduleStore(m_db->db()).find(1)->state, ScheduleStore::kCancelled);
    // Once cancelled, the schedule is no longer pending and its controls are disabled.
    QVERIFY(!button("BtnCancelSchedule")->isEnabled());
    QVERIFY(!edit("EditMoveDate")->isEnabled());

    // Sent meanwhile by another workstation: the window says so instead of changing it.
    const qint64 other = add(QStringLiteral("1403/01/30"), QStringLiteral("12:00"), 1);
    m_window->reload();
    m_window->select(other);
    // The claim comes after selection, so the window still holds it as pending and the button
    // stays enabled; the click must re-read the store, show kNotPending and leave the schedule in
    // sending.
    QVERIFY(ScheduleStore(m_db->db()).claim(other, QStringLiteral("PC-2"), QStringLiteral("1403/01/30 12:00:00")));
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    button("BtnCancelSchedule")->click();
    QCOMPARE(MessageBox::shown().last().text, ScheduleWindow::kNotPending);
    QCOMPARE(ScheduleStore(m_db->db()).find(other)->state, ScheduleStore::kSending);
}

void TestScheduleWindow::storeFromSendKeepsEachRowsText()
{
    Account account;
    account.key = QStringLiteral("zerev");
    GatewaySession session(account);
    // The third field is the list's black-list flag; row b carries 1.
    ListRowSource rows({{QStringLiteral("09120000001"), QStringLiteral("a عزیز"), 0},
                        {QStringLiteral("09120000002"), QStringLiteral("b عزیز"), 1}});
    MessageBox::clearShown();
    // The text has a placeholder, but each list row already holds its filled text, and that
    // per-row text is what is stored.
    QVERIFY(ScheduleWindow::storeFromSend(m_window.get(),
                                          *m_data,
                                          session.gateway(),
                                          QStringLiteral("1403/01/15"),
                                          {},
                                          QStringLiteral("{NTH2} عزیز"),
                                          true,
                                          {},
                                          &rows));
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown().at(0).text.contains(QStringLiteral("برای 2 شماره ثبت شد")),
             qPrintable(MessageBox::shown().at(0).text));
    // This is the first schedule stored after the four seeded ones, hence id 5; at(1) is the
    // second number.
    const QList<ScheduleStore::DueRow> stored = ScheduleStore(m_db->db()).rows(5);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(1).text, QStringLiteral("b عزیز"));
    QCOMPARE(stored.at(1).blockSts, 0); // the black-list flag of the list is not kept: read again when due

    // A text whose placeholder the list did not fill is refused, nothing stored.
    ListRowSource raw({{QStringLiteral("09120000003"), QStringLiteral("{NTH2} عزیز"), 0}});
    MessageBox::clearShown();
    QVERIFY(ScheduleWindow::storeFromSend(m_window.get(),
                                          *m_data,
                                          session.gateway(),
                                          QStringLiteral("1403/01/15"),
                                          {},
                                          QStringLiteral("{NTH2} عزیز"),
                                          true,
                                          {},
                                          &raw));
    // The refusal names the placeholder the list did not fill, and no schedule with id 6 is
    // created.
    QVERIFY(MessageBox::shown().at(0).text.contains(QStringLiteral("{NTH2}")));
    QVERIFY(!ScheduleStore(m_db->db()).find(6));

    // The single number: an empty one is refused, a typed one kept with Persian digits read.
    MessageBox::clearShown();
    // A number of only spaces counts as empty: refused, nothing stored, so the next accepted call
    // still takes id 6.
    QVERIFY(ScheduleWindow::storeFromSend(m_window.get(),
                                          *m_data,
                                          session.gateway(),
                                          QStringLiteral("1403/01/15"),
                                          {},
                                          QStringLiteral("سلام"),
                                          false,
                                          QStringLiteral("  "),
                                          nullptr));
    QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral(".شماره گیرنده خالی است؛ ارسال زمان دار ثبت نشد"));
    QVERIFY(ScheduleWindow::storeFromSend(m_window.get(),
                                          *m_data,
                                          session.gateway(),
                                          QStringLiteral("1403/01/15"),
                                          {},
                                          QStringLiteral("سلام"),
                                          false,
                                          QStringLiteral("۰۹۱۲۰۰۰۰۰۰۹"),
                                          nullptr));
    // The Persian digits of the typed number are stored as ASCII digits.
    QCOMPARE(ScheduleStore(m_db->db()).rows(6).value(0).mob, QStringLiteral("09120000009"));
}

// The test's main comes from a macro defined elsewhere in the project.
VENOR_GUI_TEST_MAIN(TestScheduleWindow)
#include "TestScheduleWindow.moc"
