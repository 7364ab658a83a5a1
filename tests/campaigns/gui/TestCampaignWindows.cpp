/*
 * Widget-level tests for the poll and competition window, the sent-messages history window with
 * its campaigns view and status update, and the reports tab. init pins today and switches
 * MessageBox to recording, so each box lands in shown() and questions take the answer given by
 * setNextAnswer. It also builds a fresh CampaignFixture database; cleanup undoes all of this and
 * resets RuntimeSettings. Exports are steered into a temporary directory through
 * FileDialog::setNextFileName and a DesktopExport opener that opens nothing, then read back with
 * XlsxReadBack. Status updates run against the gateway simulator from SimFixture, with faults
 * injected to slow or refuse GetSMSStatus.
 */
#include "../../export/XlsxReadBack.h"
#include "../../sending/SimFixture.h"
#include "../CampaignFixture.h"
#include "CampaignWindow.h"
#include "CampaignsWindow.h"
#include "Child.h"
#include "Clock.h"
#include "Dataset.h"
#include "DateBox.h"
#include "DeliveryStatusUpdate.h"
#include "DesktopExport.h"
#include "FileDialog.h"
#include "GuiTestMain.h"
#include "HttpCaller.h"
#include "Jalali.h"
#include "MessageBox.h"
#include "PollBoard.h"
#include "ReportsTab.h"
#include "RuntimeSettings.h"
#include "SendLedger.h"
#include "SentHistory.h"
#include "SentHistoryWindow.h"
#include "SentLog.h"
#include "ServiceSoapClient.h"
#include "TabChain.h"
#include "TextDirection.h"
#include "WindowJob.h"
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStatusBar>

#include <QAbstractProxyModel>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace venor;
using venor::test::child;

// QTest data columns need a registered metatype, so CampaignKind can be a column in
// captionsFollowTheKind_data.
Q_DECLARE_METATYPE(venor::CampaignKind)

namespace
{
    const QDate kToday(2023, 4, 10); // 1402/01/21

    // Precondition: the model is a Dataset, as the boards' headers(), options() and results() are
    // here. Values are read by field name, row by row, as strings.
    QStringList column(QAbstractItemModel* model, const QString& field)
    {
        auto* dataset = qobject_cast<Dataset*>(model);
        QStringList values;
        for (int r = 0; r < dataset->rowCount(); ++r) {
            values << dataset->value(r, field).toString();
        }
        return values;
    }
} // namespace

class TestCampaignWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void campaignsViewCountsEachSendsStatuses();
    void captionsFollowTheKind_data();
    void captionsFollowTheKind();
    void creatingAHeaderThroughTheBoxes();
    void refusalsKeepTheBoxes();
    void mistypedDateHalfTypedPollAndSavedNote();
    void correctOptionsAreHighlighted();
    void movingInTheGridFollowsTheHeader();
    void deletingAHeaderAsksFirst();
    void drawingWinners();
    void exportsCarryTheirSheetNames_data();
    void exportsCarryTheirSheetNames();
    void sentHistoryFilters();
    void sentHistoryShowsStatusesInPersian();
    void maskedNumbersShowTheirMaskLast_data();
    void maskedNumbersShowTheirMaskLast();
    void sentHistoryUpdateAgainstTheSimulator();
    void sentHistoryUpdateKeepsTheWindowRunning();
    void sentHistoryUpdateWithAtlasSoftAsksNothing();
    void sentHistoryUpdateRefusedByTheGateway();
    void reportsTabEmptyAndFilled();
    void screenshots();

private:
    // Builds a header over the whole first month with options "1" and "2" correct and "3" wrong,
    // then seven answers from distinct numbers inside that period. The texts give four votes for
    // "1", two for "2" and one for "3", so six answers are correct. select(0) makes the header
    // current, so the option and answer grids follow it.
    void pollWithAnswers(CampaignWindow& window)
    {
        PollBoard* board = window.board();
        board->createHeader(
            QStringLiteral("نظر سنجی خدمات"), QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"));
        board->addOption(QStringLiteral("عالی"), QStringLiteral("1"), true);
        board->addOption(QStringLiteral("خوب"), QStringLiteral("2"), true);
        board->addOption(QStringLiteral("ضعیف"), QStringLiteral("3"), false);
        const QStringList texts{"1", "1", "2", "3", "1", "2", "1"};
        for (int i = 0; i < texts.size(); ++i) {
            // The number pads i to four digits and the day is ten plus i, so the answers fall on
            // days 10 to 16.
            m_fx->receive(QStringLiteral("0912000%1").arg(i, 4, 10, QLatin1Char('0')),
                          texts[i],
                          QStringLiteral("1402/01/1%1").arg(i));
        }
        board->select(0);
    }

    std::unique_ptr<CampaignFixture> m_fx;
};

void TestCampaignWindows::init()
{
    Clock::setFixedToday(kToday);
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    m_fx = std::make_unique<CampaignFixture>();
}

void TestCampaignWindows::cleanup()
{
    m_fx.reset();
    MessageBox::clearShown();
    Clock::setFixedToday({});
    // Undoes settings a test changes, such as sms_company.
    RuntimeSettings::reset();
}

void TestCampaignWindows::captionsFollowTheKind_data()
{
    QTest::addColumn<CampaignKind>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("newHeader");
    QTest::addColumn<QString>("addOption");
    QTest::addColumn<bool>("draws");
    QTest::addColumn<QStringList>("headerWords"); // create, period, delete, delete option
    QTest::newRow("poll") << CampaignKind::Poll << "FTVote"
                          << "سیستم هوشمند نظر سنجی پیام کوتاه"
                          << "افزودن نظر سنجی جدید"
                          << "ثبت گزینه نظر سنجی" << false
                          << QStringList{"ثبت نظر سنجی", "بازه زمانی اعتبار سنجی:", "حذف نظرسنجی", "حذف گزینه نظرسنجی"};
    QTest::newRow("competition") << CampaignKind::Competition << "FCompetition"
                                 << "سیستم هوشمند مسابقه پیام کوتاه"
                                 << "افزودن مسابقه جدید"
                                 << "ثبت گزینه مسابقه" << true
                                 << QStringList{"ثبت مسابقه", "بازه زمانی مسابقه:", "حذف مسابقه", "حذف گزینه مسابقه"};
}

void TestCampaignWindows::captionsFollowTheKind()
{
    QFETCH(CampaignKind, kind);
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(QString, newHeader);
    QFETCH(QString, addOption);
    QFETCH(bool, draws);
    QFETCH(QStringList, headerWords);
    CampaignWindow window(m_fx->data(), kind);
    QCOMPARE(window.objectName(), objectName);
    QCOMPARE(window.windowTitle(), title);
    // One window class serves both kinds: only its captions and the draw group change with the
    // kind.
    QCOMPARE(child<QGroupBox>(&window, QStringLiteral("GroupBox1"))->title(), newHeader);
    QCOMPARE(child<QPushButton>(&window, QStringLiteral("BitBtn2"))->text(), addOption);
    QCOMPARE(child<QPushButton>(&window, QStringLiteral("BitBtn1"))->text(), headerWords.at(0));
    QCOMPARE(child<QLabel>(&window, QStringLiteral("Label2"))->text(), headerWords.at(1));
    QCOMPARE(child<QPushButton>(&window, QStringLiteral("BitBtn4"))->text(), headerWords.at(2));
    QCOMPARE(child<QPushButton>(&window, QStringLiteral("BitBtn6"))->text(), headerWords.at(3));
    // The delete-message caption is the same for both kinds, trailing spaces included, since the
    // comparison is exact.
    QCOMPARE(child<QPushButton>(&window, QStringLiteral("BitBtn8"))->text(), QStringLiteral("حذف پیام    "));
    // The draw group exists only for a competition.
    QCOMPARE(window.findChild<QGroupBox*>(QStringLiteral("GroupBoxDraw")) != nullptr, draws);
}

void TestCampaignWindows::creatingAHeaderThroughTheBoxes()
{
    CampaignWindow window(m_fx->data(), CampaignKind::Poll);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* title = child<QLineEdit>(&window, QStringLiteral("Edit1"));
    auto* begin = child<QLineEdit>(&window, QStringLiteral("Edit2"));
    auto* end = child<QLineEdit>(&window, QStringLiteral("Edit3"));
    // The period's two boxes say which end is which.
    QCOMPARE(child<QLabel>(&window, QStringLiteral("LabelFrom"))->text(), QStringLiteral("از"));
    QCOMPARE(child<QLabel>(&window, QStringLiteral("LabelTo"))->text(), QStringLiteral("تا"));
    // Nothing to delete yet: the delete buttons are greyed.
    for (const char* name : {"BitBtn4", "BitBtn6", "BitBtn8"}) {
        // The failing button's name is given as the message.
        QVERIFY2(!child<QPushButton>(&window, QString::fromLatin1(name))->isEnabled(), name);
    }
    title->setFocus();
    title->setText(QStringLiteral("رضایت"));
    // Return moves focus to the next box rather than saving.
    QTest::keyClick(title, Qt::Key_Return);
    QVERIFY(begin->hasFocus());
    begin->setText(QString::fromUtf8("۱۴۰۲/۱/۵"));
    QTest::keyClick(begin, Qt::Key_Return);
    QVERIFY(end->hasFocus());
    // Leaving the box normalises Persian digits and a one-digit month and day to the padded Latin
    // form.
    QCOMPARE(begin->text(), QStringLiteral("1402/01/05"));
    QTest::keyClicks(end, QStringLiteral("1402/2/1"));
    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("BitBtn1")), Qt::LeftButton);
    QVERIFY(MessageBox::shown().isEmpty());
    // The end date was typed with a one-digit month and is stored padded.
    QCOMPARE(column(window.board()->headers(), QStringLiteral("END_DT")), QStringList{QStringLiteral("1402/02/01")});
    // A saved header clears its three boxes for the next one.
    QVERIFY(title->text().isEmpty() && begin->text().isEmpty() && end->text().isEmpty());
    QVERIFY(child<QPushButton>(&window, QStringLiteral("BitBtn4"))->isEnabled()); // a header to delete
    QVERIFY(!child<QPushButton>(&window, QStringLiteral("BitBtn6"))->isEnabled()); // no option yet

    auto* option = child<QLineEdit>(&window, QStringLiteral("Edit4"));
    option->setFocus();
    option->setText(QStringLiteral("بله"));
    QTest::keyClick(option, Qt::Key_Return);
    QVERIFY(child<QLineEdit>(&window, QStringLiteral("Edit5"))->hasFocus());
    QTest::keyClicks(child<QLineEdit>(&window, QStringLiteral("Edit5")), QStringLiteral("1"));
    child<QCheckBox>(&window, QStringLiteral("CheckBox1"))->setChecked(true);
    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("BitBtn2")), Qt::LeftButton);
    QCOMPARE(column(window.board()->options(), QStringLiteral("SMS_OPTION")), QStringList{QStringLiteral("بله")});
    // Saving an option also unticks the correct box.
    QVERIFY(!child<QCheckBox>(&window, QStringLiteral("CheckBox1"))->isChecked());
    QVERIFY(child<QPushButton>(&window, QStringLiteral("BitBtn6"))->isEnabled());
    // With nothing typed, Esc closes the window without asking.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestCampaignWindows::refusalsKeepTheBoxes()
{
    CampaignWindow window(m_fx->data(), CampaignKind::Competition);
    window.show();
    child<QLineEdit>(&window, QStringLiteral("Edit1"))->setText(QStringLiteral("x"));
    child<QLineEdit>(&window, QStringLiteral("Edit2"))->setText(QStringLiteral("1402/05/01"));
    child<QLineEdit>(&window, QStringLiteral("Edit3"))->setText(QStringLiteral("1402/04/30"));
    // The click handlers are called directly; a start after the end is refused with exactly one
    // box.
    window.BitBtn1Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, polls::startAfterEndMessage());
    // The title stays in its box so the user can mend the dates.
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Edit1"))->text(), QStringLiteral("x"));

    // No competition yet: an option is refused instead of being stored under no header.
    child<QLineEdit>(&window, QStringLiteral("Edit4"))->setText(QStringLiteral("a"));
    child<QLineEdit>(&window, QStringLiteral("Edit5"))->setText(QStringLiteral("1"));
    window.BitBtn2Click();
    QCOMPARE(MessageBox::shown().last().text, polls::noHeaderMessage(CampaignKind::Competition));
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Edit4"))->text(), QStringLiteral("a"));
    // T_Sms_Vote_Dt stays empty after the refusal.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_Sms_Vote_Dt")).toInt(), 0);
}

void TestCampaignWindows::mistypedDateHalfTypedPollAndSavedNote()
{
    QMainWindow main; // the window the poll window was opened from holds the status bar
    // Heap-allocated with main as its parent, so main deletes it; the parent also gives the saved
    // note a status bar to go to.
    auto* window = new CampaignWindow(m_fx->data(), CampaignKind::Competition, &main);
    window->resize(1366, 768);
    window->show();
    // At this size no widget may break the reading order that readingOrderBreaks checks.
    QCOMPARE(venor::test::readingOrderBreaks(window), QStringList());
    auto* title = child<QLineEdit>(window, QStringLiteral("Edit1"));
    auto* begin = child<QLineEdit>(window, QStringLiteral("Edit2"));
    title->setText(QStringLiteral("جام"));
    begin->setText(QStringLiteral("1403/0620"));
    // Emitting editingFinished runs the date check without moving focus.
    Q_EMIT begin->editingFinished();
    QCOMPARE(begin->text(), QStringLiteral("1403/0620")); // kept for mending, not cleared
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, dateBox::notADateMessage(QStringLiteral("1403/0620")));

    // Esc asks before the half-typed competition goes; No keeps it.
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(MessageBox::shown().last().text, CampaignWindow::discardQuestion(CampaignKind::Competition));
    QVERIFY(window->isVisible());
    QCOMPARE(title->text(), QStringLiteral("جام"));

    begin->setText(QStringLiteral("1403/06/20"));
    child<QLineEdit>(window, QStringLiteral("Edit3"))->setText(QStringLiteral("1403/07/20"));
    window->BitBtn1Click();
    // The saved note goes to the parent's status bar, not to a box.
    QCOMPARE(main.statusBar()->currentMessage(),
             CampaignWindow::savedNote(CampaignKind::Competition, QStringLiteral("جام")));
    // The count is kept to show that the second Esc opens no box.
    const qsizetype boxes = MessageBox::shown().size();
    QTest::keyClick(window, Qt::Key_Escape); // nothing typed now: closes at once
    QVERIFY(!window->isVisible());
    QCOMPARE(MessageBox::shown().size(), boxes);
}

void TestCampaignWindows::correctOptionsAreHighlighted()
{
    CampaignWindow window(m_fx->data(), CampaignKind::Competition);
    window.show();
    pollWithAnswers(window);
    QAbstractItemModel* shown = child<QTableView>(&window, QStringLiteral("DBGrid2"))->model();
    QCOMPARE(shown->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Rows 0 and 1 are the correct options "1" and "2"; the wrong "3" has no background value
        // at all.
        const QVariant background = shown->index(row, 0).data(Qt::BackgroundRole);
        QCOMPARE(background.isValid(), row < 2);
        if (row < 2) {
            QCOMPARE(background.value<QColor>(), QColor(175, 248, 5));
        }
    }
    // Votes per option, drawn as one bar series.
    auto* view = child<QChartView>(&window, QStringLiteral("ChartVotes"));
    QCOMPARE(view->chart()->series().size(), 1);
    // Four, two and one votes, from the seven texts in pollWithAnswers.
    QCOMPARE(column(window.board()->results(), QStringLiteral("VOTES")), (QStringList{"4", "2", "1"}));
}

void TestCampaignWindows::movingInTheGridFollowsTheHeader()
{
    CampaignWindow window(m_fx->data(), CampaignKind::Poll);
    window.show();
    pollWithAnswers(window);
    // A second header a month later, with one wrong option and no answers in its period.
    window.board()->createHeader(QStringLiteral("دوم"), QStringLiteral("1402/02/01"), QStringLiteral("1402/02/31"));
    window.board()->addOption(QStringLiteral("x"), QStringLiteral("9"), false);
    auto* headers = child<QTableView>(&window, QStringLiteral("DBGrid1"));
    // Choosing a row in the headers grid moves the board's current row, and the option and answer
    // datasets follow it.
    headers->setCurrentIndex(headers->model()->index(0, 1));
    QCOMPARE(window.board()->currentRow(), 0);
    QCOMPARE(window.board()->options()->rowCount(), 3);
    QCOMPARE(window.board()->answers()->rowCount(), 7);
    headers->setCurrentIndex(headers->model()->index(1, 1));
    QCOMPARE(window.board()->currentRow(), 1);
    QCOMPARE(column(window.board()->options(), QStringLiteral("SMS_OPTION")), QStringList{QStringLiteral("x")});
    // All seven answers fall in the first header's period, none in the second.
    QCOMPARE(window.board()->answers()->rowCount(), 0);
}

void TestCampaignWindows::deletingAHeaderAsksFirst()
{
    CampaignWindow window(m_fx->data(), CampaignKind::Poll);
    window.show();
    pollWithAnswers(window);
    // The next recorded question is answered No, so the header stays.
    MessageBox::setNextAnswer(MessageBox::Button::No);
    window.BitBtn4Click();
    QCOMPARE(MessageBox::shown().last().kind, MessageBox::Kind::Question);
    QCOMPARE(MessageBox::shown().last().text, polls::deleteHeaderQuestion());
    QCOMPARE(window.board()->headers()->rowCount(), 1);
    MessageBox::setNextAnswer(MessageBox::Button::Yes);
    window.BitBtn4Click();
    QCOMPARE(window.board()->headers()->rowCount(), 0);
    // Deleting the header removes its rows from T_Sms_Vote_Dt, but the seven received messages
    // stay in T_sms_Inbox.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_Sms_Vote_Dt")).toInt(), 0);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_sms_Inbox")).toInt(), 7);
}

void TestCampaignWindows::drawingWinners()
{
    CampaignWindow window(m_fx->data(), CampaignKind::Competition);
    window.resize(1366, 768);
    window.show();
    pollWithAnswers(window);
    // Edit6 carries the winner count and Edit7 the seed for drawClick.
    child<QLineEdit>(&window, QStringLiteral("Edit6"))->setText(QStringLiteral("2"));
    child<QLineEdit>(&window, QStringLiteral("Edit7"))->setText(QStringLiteral("99"));
    window.drawClick();
    QCOMPARE(MessageBox::shown().last().kind, MessageBox::Kind::Information);
    // The information box reports the seed that was used.
    QVERIFY(MessageBox::shown().last().text.contains(QStringLiteral("99")));
    QCOMPARE(child<QTableView>(&window, QStringLiteral("DBGrid4"))->model()->rowCount(), 2);
    // At 1366x768 every grid shows its captions ("تاریخ قرعه کشی") and short values whole.
    for (const char* grid : {"DBGrid1", "DBGrid2", "DBGrid3", "DBGrid4"}) {
        QCOMPARE(cutColumns(child<QTableView>(&window, QString::fromLatin1(grid))), QStringList());
    }
    child<QLineEdit>(&window, QStringLiteral("Edit6"))->setText(QStringLiteral("7"));
    window.drawClick();
    // Six of the seven answers are correct, so asking for seven is refused with the counts 6 and
    // 7.
    QCOMPARE(MessageBox::shown().last().text, winners::tooFewMessage(6, 7));
}

void TestCampaignWindows::exportsCarryTheirSheetNames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("firstCaption");
    // The data row count; the sheet adds a caption row above them, hence rows + 1 below.
    QTest::addColumn<int>("rows");
    QTest::newRow("headers") << "BitBtn3"
                             << "لیست_نظر_سنجی_ها"
                             << "شماره نظر سنجی" << 1;
    QTest::newRow("options") << "BitBtn5"
                             << "لیست_نظر_سنجی_ها"
                             << "ردیف" << 3;
    QTest::newRow("answers") << "BitBtn7"
                             << "پیامهای دریافتی"
                             << "فرستنده" << 7;
    QTest::newRow("results") << "BitBtnResults"
                             << "نتایج_مسابقه"
                             << "گزینه نظر سنجی/مسابقه" << 3;
    QTest::newRow("winners") << "BitBtnWinners"
                             << "برندگان_مسابقه"
                             << "شماره قرعه کشی" << 2;
    QTest::newRow("sent list") << "Bxls"
                               << "Venor_SendSmsList"
                               << "ردیف" << 1;
}

void TestCampaignWindows::exportsCarryTheirSheetNames()
{
    QFETCH(QString, button);
    QFETCH(QString, sheet);
    QFETCH(QString, firstCaption);
    QFETCH(int, rows);
    CampaignWindow competition(m_fx->data(), CampaignKind::Competition);
    competition.show();
    pollWithAnswers(competition);
    // Two winners give the winners export its two rows, and the one sent message gives the sent
    // list its row.
    competition.board()->drawWinners(QStringLiteral("2"), QStringLiteral("5"));
    m_fx->sent(QStringLiteral("0912"), AddZeroToDate(MiladiToShamsi(kToday)), QStringLiteral("a"));
    SentHistoryWindow history(m_fx->data());
    history.show();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.xlsx"));
    // The opener returns true without opening anything; it is cleared right after the click so
    // later tests get the real one.
    DesktopExport::setOpener([](const QUrl&) { return true; });
    FileDialog::setNextFileName(file);
    // The sent list's Bxls button lives on the history window, every other button on the
    // competition window.
    QWidget* owner = button == QLatin1String("Bxls") ? static_cast<QWidget*>(&history) : &competition;
    child<QPushButton>(owner, button)->click();
    DesktopExport::setOpener(nullptr);
    // A successful export shows only the saved-file box.
    QCOMPARE(MessageBox::shown().size(), 1); // where the file went, and nothing else
    QCOMPARE(MessageBox::shown().first().text, DesktopExport::savedMessage(file));
    test::XlsxReadBack book;
    QVERIFY(book.load(file));
    QCOMPARE(book.sheetName, sheet);
    QCOMPARE(book.cells.value(QStringLiteral("A1")).text, firstCaption);
    QCOMPARE(book.lastRowWithValue, rows + 1);
}

// One row per campaign with its counts by delivery status and its rate, a chart of the chosen one
// and the export of its messages; opened from the sent-messages window.
void TestCampaignWindows::campaignsViewCountsEachSendsStatuses()
{
    // A send of three numbers through the ledger: claimed, logged and linked as the send does.
    SendLedger ledger(m_fx->db(), QStringLiteral("WS1"));
    const QStringList numbers{"09120000001", "09120000002", "09120000003"};
    const qint64 campaign =
        ledger.openCampaign(SendLedger::CampaignKind::Send, QStringLiteral("تولد امروز"), QStringLiteral("t"), 3);
    const ClaimResult claim =
        ledger.claim(campaign, {{numbers[0], "t", {}}, {numbers[1], "t", {}}, {numbers[2], "t", {}}});
    const QList<qint64> rows =
        SentLog(m_fx->db())
            .log_sended_msg2(QStringLiteral("3000"), numbers, {"t", "t", "t"}, QStringLiteral("u"), {"11", "12", "13"});
    // markSent ties each claim to its logged sendbox row and gateway id; the campaigns view counts
    // statuses through these links.
    ledger.markSent(claim.claimIds, {"11", "12", "13"}, rows);
    // Gateway statuses are then written straight into the table: the third number failed, the
    // other two reached the phone.
    m_fx->db().exec(QStringLiteral(
        "UPDATE t_sms_sendbox SET STS = CASE TO_NUM WHEN '09120000003' THEN 'FailedToMobile' ELSE 'SentToMobile' END"));

    SentHistoryWindow history(m_fx->data());
    history.show();
    // The check is queued before the click that opens the view and runs once the event loop turns,
    // finding the view by name. The guard accepts the view even when a check returns early.
    QTimer::singleShot(0, [&] {
        auto* view = history.findChild<CampaignsWindow*>(QStringLiteral("FCampaigns"));
        QVERIFY(view);
        const auto close = qScopeGuard([view] { view->accept(); }); // a failed check must not leave it open
        view->resize(1366, 768);
        const QTableWidget* grid = view->grid();
        QCOMPARE(grid->rowCount(), 1);
        const QStringList captions = CampaignsWindow::captions();
        auto cell = [&](const QString& caption) { return grid->item(0, int(captions.indexOf(caption)))->text(); };
        QCOMPARE(cell(QStringLiteral("شرح")), QStringLiteral("تولد امروز"));
        QCOMPARE(cell(QStringLiteral("تعداد شماره")), QStringLiteral("3"));
        QCOMPARE(cell(QStringLiteral("تحویل به درگاه")), QStringLiteral("3"));
        QCOMPARE(cell(sent::statusCaption(QStringLiteral("SentToMobile"))), QStringLiteral("2"));
        QCOMPARE(cell(sent::statusCaption(QStringLiteral("FailedToMobile"))), QStringLiteral("1"));
        // Two of three delivered: 2/3 shown as 66.7 with one decimal and a Persian percent sign.
        QCOMPARE(cell(QStringLiteral("نرخ تحویل")), QStringLiteral("66.7٪"));
        auto* chart = view->findChild<QChartView*>(QStringLiteral("ChartCampaign"));
        QVERIFY(chart && !chart->chart()->series().isEmpty());
        saveWindowPicture(view, QStringLiteral("campaigns.png"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("campaign.xlsx"));
        DesktopExport::setOpener([](const QUrl&) { return true; });
        FileDialog::setNextFileName(file);
        view->exportChosen();
        DesktopExport::setOpener(nullptr);
        QCOMPARE(MessageBox::shown().value(0).text, DesktopExport::savedMessage(file));
        test::XlsxReadBack book;
        QVERIFY(book.load(file));
        QCOMPARE(book.lastRowWithValue, 4); // the header and the three messages
        QCOMPARE(book.cells.value(QStringLiteral("A2")).text, numbers[0]);
    });
    // This click opens the view that the queued check looks for.
    child<QPushButton>(&history, QStringLiteral("BCampaigns"))->click();
}

void TestCampaignWindows::sentHistoryFilters()
{
    const QString today = AddZeroToDate(MiladiToShamsi(kToday));
    // Five days back: inside last week but not today.
    const QString lastWeek = AddZeroToDate(MiladiToShamsi(kToday.addDays(-5)));
    m_fx->sent(QStringLiteral("09120000003"), today, QStringLiteral("a"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("09120000001"), today, QStringLiteral("b"), QStringLiteral("SentToMobile"));
    m_fx->sent(QStringLiteral("09120000002"), lastWeek, QStringLiteral("c"), QStringLiteral("Pending"));
    SentHistoryWindow window(m_fx->data());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* count = child<QLabel>(&window, QStringLiteral("Label1"));
    QCOMPARE(count->text(), QStringLiteral("2")); // today's messages of every status
    QCOMPARE(child<QPlainTextEdit>(&window, QStringLiteral("DBMemo2"))->toPlainText(),
             QStringLiteral("رسیده به مخابرات(نامعلوم)"));

    child<QRadioButton>(&window, QStringLiteral("RadioGroup2_1"))->click(); // last week
    // Last week takes in the older message as well, giving three rows.
    QCOMPARE(count->text(), QStringLiteral("3"));
    child<QRadioButton>(&window, QStringLiteral("RadioGroup1_5"))->click(); // Pending
    // Pending keeps today's Pending message and the older one.
    QCOMPARE(count->text(), QStringLiteral("2"));

    auto* byDates = child<QCheckBox>(&window, QStringLiteral("CheckBox1"));
    byDates->click();
    QVERIFY(child<QLineEdit>(&window, QStringLiteral("Edit1"))->isEnabled());
    // Ticking the date check enables the date boxes and clears the period choice.
    QVERIFY(!child<QRadioButton>(&window, QStringLiteral("RadioGroup2_1"))->isChecked());
    child<QLineEdit>(&window, QStringLiteral("Edit1"))->setText(today);
    child<QPushButton>(&window, QStringLiteral("BSearch"))->click();
    // From today with Pending, only today's Pending message is left.
    QCOMPARE(count->text(), QStringLiteral("1"));

    // Title click sorts ascending by that column.
    auto* grid = window.grid();
    child<QRadioButton>(&window, QStringLiteral("RadioGroup2_5"))->click(); // every date
    // Choosing a period again unticks the date check.
    QVERIFY(!byDates->isChecked());
    child<QRadioButton>(&window, QStringLiteral("RadioGroup1_6"))->click(); // every status
    // The grid shows a proxy over a Dataset; the column index comes from the source's field name.
    const int toNum = qobject_cast<Dataset*>(qobject_cast<QAbstractProxyModel*>(grid->model())->sourceModel())
                          ->columnIndex(QStringLiteral("TO_NUM"));
    window.DBGrid1TitleClick(toNum);
    QCOMPARE(grid->model()->index(0, toNum).data().toString(), QStringLiteral("09120000001"));
    // Ascending by TO_NUM puts ...0001 first and ...0003 last.
    QCOMPARE(grid->model()->index(2, toNum).data().toString(), QStringLiteral("09120000003"));

    // Reopening starts with an empty status filter.
    window.hide();
    window.show();
    // The count of 3 means all three messages show again.
    QCOMPARE(count->text(), QStringLiteral("3"));
}

// The grid, the status box and the export speak the status filter's words; the table keeps the
// gateway's words, and a word the filter does not know is shown as it is.
void TestCampaignWindows::sentHistoryShowsStatusesInPersian()
{
    const QString today = AddZeroToDate(MiladiToShamsi(kToday));
    m_fx->sent(QStringLiteral("09120000001"), today, QStringLiteral("a"), QStringLiteral("SentToMobile"));
    m_fx->sent(QStringLiteral("09120000002"), today, QStringLiteral("b"), QStringLiteral("FailedToMobile"));
    m_fx->sent(QStringLiteral("09120000003"), today, QStringLiteral("c"), QStringLiteral("Queued"));
    m_fx->sent(QStringLiteral("09120000004"), today, QStringLiteral("d"));
    // The fourth message has no status and is shown and exported as empty.
    const QStringList expected{
        QStringLiteral("رسیده به گوشی"), QStringLiteral("نرسیده به گوشی"), QStringLiteral("Queued"), QString()};
    SentHistoryWindow window(m_fx->data());
    window.resize(1366, 768);
    window.show();
    QAbstractItemModel* model = window.grid()->model();
    auto* list = qobject_cast<Dataset*>(qobject_cast<QAbstractProxyModel*>(model)->sourceModel());
    const int sts = list->columnIndex(QStringLiteral("STS"));
    QStringList shown;
    for (int r = 0; r < model->rowCount(); ++r) {
        shown << model->index(r, sts).data().toString();
    }
    QCOMPARE(shown, expected);
    QCOMPARE(child<QPlainTextEdit>(&window, QStringLiteral("DBMemo2"))->toPlainText(), expected.first());
    // The third row's unknown word shows unchanged in the status box.
    window.grid()->setCurrentIndex(model->index(2, sts));
    QCOMPARE(child<QPlainTextEdit>(&window, QStringLiteral("DBMemo2"))->toPlainText(), QStringLiteral("Queued"));
    // The translation is for display only; the table keeps the gateway's word.
    QCOMPARE(m_fx->scalar(QStringLiteral("select STS from t_sms_sendbox where TO_NUM='09120000001'")).toString(),
             QStringLiteral("SentToMobile"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sent.xlsx"));
    DesktopExport::setOpener([](const QUrl&) { return true; });
    FileDialog::setNextFileName(file);
    child<QPushButton>(&window, QStringLiteral("Bxls"))->click();
    DesktopExport::setOpener(nullptr);
    test::XlsxReadBack book;
    QVERIFY(book.load(file));
    QString stsColumn;
    // Scans the caption row, A1 to Z1, for the status caption.
    for (QChar c = u'A'; c <= u'Z'; c = QChar(c.unicode() + 1)) {
        if (book.cells.value(QString(c) + u'1').text == QStringLiteral("وضعیت")) {
            stsColumn = c;
        }
    }
    QVERIFY2(!stsColumn.isEmpty(), "no status column in the sheet");
    QStringList exported;
    // Rows 2 to 5 hold the four messages under the caption row.
    for (int r = 2; r <= 5; ++r) {
        exported << book.cells.value(stsColumn + QString::number(r)).text;
    }
    QCOMPARE(exported, expected);
}

void TestCampaignWindows::maskedNumbersShowTheirMaskLast_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("wrapped");
    // Masked numbers and numbers starting with + are wrapped; whole local numbers, texts and bare
    // stars are left as they are.
    QTest::newRow("black-listed, masked") << "09214997***" << true;
    QTest::newRow("international, masked") << "+98921499***" << true;
    QTest::newRow("international") << "+989214997123" << true;
    QTest::newRow("a whole number") << "09214997123" << false;
    QTest::newRow("a text with a star") << "بله *" << false;
    QTest::newRow("only stars") << "***" << false;
    QTest::newRow("empty") << "" << false;
}

// A black-listed number goes out masked ("09214997***"); a right-to-left cell would show the mask
// first ("***09214997"). The grid shows it digits first; the stored value and the export stay.
void TestCampaignWindows::maskedNumbersShowTheirMaskLast()
{
    QFETCH(QString, stored);
    QFETCH(bool, wrapped);
    // A wrapped value sits between U+202A and U+202C.
    QCOMPARE(numberForDisplay(stored), wrapped ? QChar(0x202A) + stored + QChar(0x202C) : stored);
    if (stored.isEmpty()) {
        // An empty value is only checked through numberForDisplay and is not stored.
        return;
    }
    m_fx->sent(stored, AddZeroToDate(MiladiToShamsi(kToday)), QStringLiteral("a"), QStringLiteral("SentToMobile"));
    SentHistoryWindow window(m_fx->data());
    window.show();
    QAbstractItemModel* model = window.grid()->model();
    auto* list = qobject_cast<Dataset*>(qobject_cast<QAbstractProxyModel*>(model)->sourceModel());
    const QModelIndex cell = model->index(0, list->columnIndex(QStringLiteral("TO_NUM")));
    QCOMPARE(cell.data().toString(), stored); // the model, and so the export, keeps the stored value
    auto* delegate = qobject_cast<QStyledItemDelegate*>(window.grid()->itemDelegate());
    QVERIFY(delegate);
    // Only the delegate's display text is wrapped.
    QCOMPARE(delegate->displayText(cell.data(), QLocale()), numberForDisplay(stored));
}

void TestCampaignWindows::sentHistoryUpdateAgainstTheSimulator()
{
    test::SimFixture sim;
    sim.start();
    // A zero step makes the simulator's statuses final at once, so one update pass settles them.
    sim.sim().setStatusStepMs(0);
    RuntimeSettings& s = RuntimeSettings::instance();
    ServiceSoapClient client;
    QString error;
    const QStringList numbers{QStringLiteral("09120000005"), QStringLiteral("09120000001")};
    // The ids the simulator returns are stored with each message, so the status query can match
    // them.
    const QStringList ids = client.SendBulkSMS(s.sms_user, s.sms_pass, numbers, QStringLiteral("سلام"), error);
    const QString today = AddZeroToDate(MiladiToShamsi(kToday));
    m_fx->sent(numbers[0], today, ids[0]);
    m_fx->sent(numbers[1], today, ids[1]);
    SentHistoryWindow window(m_fx->data());
    window.show();
    // Boxes from the setup are cleared so only the update's boxes are counted.
    MessageBox::clearShown();
    child<QPushButton>(&window, QStringLiteral("BitBtn2"))->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, sent::doneMessage());
    auto* gauge = child<QProgressBar>(&window, QStringLiteral("Gauge1"));
    QCOMPARE(gauge->value(), gauge->maximum());
    // One step per message, two in all, and the bar ends full.
    QCOMPARE(gauge->maximum(), 2);
    QCOMPARE(m_fx->scalar(QStringLiteral("select STS from t_sms_sendbox where TO_NUM='09120000001'")).toString(),
             QStringLiteral("FailedToMobile"));
    sim.stop();
}

// The status update asks the gateway on a worker behind the progress box: with the gateway slow
// to answer, a timer of the window keeps firing and the window's thread never waits for it.
void TestCampaignWindows::sentHistoryUpdateKeepsTheWindowRunning()
{
    test::SimFixture sim;
    sim.start();
    sim.sim().setStatusStepMs(0);
    m_fx->sent(QStringLiteral("09120000005"), AddZeroToDate(MiladiToShamsi(kToday)), QStringLiteral("500000001"));
    SimFault slow{SimFault::Kind::Delay, QStringLiteral("GetSMSStatus")};
    slow.delayMs = 600;
    // Each GetSMSStatus answer is delayed 600 ms.
    sim.sim().setFault(slow);
    SentHistoryWindow window(m_fx->data());
    window.show();
    int ticks = 0;
    bool boxSeen = false;
    bool windowThreadWaited = false;
    // The timer belongs to the window and runs on its thread, so it ticks only while that thread
    // is free to run events.
    QTimer timer(&window);
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        for (JobProgressBox* box : window.findChildren<JobProgressBox*>()) {
            boxSeen = boxSeen || box->isVisible();
        }
        // Records whether an HTTP call was ever reported busy when the window's thread ran a tick.
        windowThreadWaited = windowThreadWaited || HttpCaller::isBusy();
    });
    timer.start();
    MessageBox::clearShown();
    QElapsedTimer clock;
    clock.start();
    window.BitBtn2Click();
    const qint64 took = clock.elapsed();
    timer.stop();
    QVERIFY(took >= 600);
    // Ticks every 20 ms over took ms; more than a third of them must arrive, so more than 10 for a
    // 600 ms wait.
    QVERIFY2(ticks > took / 20 / 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
    // The progress box must have been visible at some tick.
    QVERIFY(boxSeen);
    QVERIFY(!windowThreadWaited);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, sent::doneMessage());
    sim.stop();
}

void TestCampaignWindows::sentHistoryUpdateWithAtlasSoftAsksNothing()
{
    // With this provider the update asks the gateway nothing and says so in one box.
    RuntimeSettings::instance().sms_company = QStringLiteral("AtlasSoft");
    m_fx->sent(QStringLiteral("0912"), AddZeroToDate(MiladiToShamsi(kToday)), QStringLiteral("a"));
    SentHistoryWindow window(m_fx->data());
    window.show();
    MessageBox::clearShown();
    window.BitBtn2Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, sent::noStatusesText(QStringLiteral("AtlasSoft")));
    // No status is written.
    QVERIFY(m_fx->scalar(QStringLiteral("select STS from t_sms_sendbox")).isNull());
}

void TestCampaignWindows::sentHistoryUpdateRefusedByTheGateway()
{
    test::SimFixture sim;
    sim.start();
    m_fx->sent(QStringLiteral("09120000005"), AddZeroToDate(MiladiToShamsi(kToday)), QStringLiteral("500000001"));
    SimFault refusal;
    refusal.kind = SimFault::Kind::ErrorCode;
    refusal.target = QStringLiteral("GetSMSStatus");
    // The gateway's refusal text is passed through to the box.
    refusal.text = QStringLiteral("حساب کاربری غیرفعال است");
    sim.sim().setFault(refusal);
    SentHistoryWindow window(m_fx->data());
    window.show();
    MessageBox::clearShown();
    window.BitBtn2Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, sent::statusRefusedText(refusal.text));
    // A refusal also leaves STS null.
    QVERIFY(m_fx->scalar(QStringLiteral("select STS from t_sms_sendbox")).isNull());
    sim.stop();
}

void TestCampaignWindows::reportsTabEmptyAndFilled()
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("a"));
    auto* page = new QWidget;
    tabs.addTab(page, QStringLiteral("b"));
    // Index 1 is the tab holding page; the other tab is current at first.
    auto* reports = new ReportsTab(&tabs, 1, page);
    reports->setDataModule(&m_fx->data());
    // With no data the tab shows a note.
    QVERIFY(!reports->note()->text().isEmpty());
    // While its tab is not current it asks no height.
    QCOMPARE(reports->minimumHeight(), 0);
    tabs.setCurrentIndex(1);
    // Making its tab current gives it room for the charts.
    QVERIFY(reports->minimumHeight() > 200);

    m_fx->sent(QStringLiteral("0912"),
               AddZeroToDate(MiladiToShamsi(kToday)),
               QStringLiteral("a"),
               QStringLiteral("SentToMobile"));
    // refresh reports true once there is data, and the note then clears.
    QVERIFY(reports->refresh());
    QVERIFY(reports->note()->text().isEmpty());
    auto* sentChart = child<QChartView>(reports, QStringLiteral("ChartSentPerDay"));
    QVERIFY(!sentChart->chart()->series().isEmpty());
    // The legend names the status in the filter's words.
    auto* stacked = qobject_cast<QAbstractBarSeries*>(sentChart->chart()->series().first());
    QVERIFY(stacked);
    QStringList legend;
    for (QBarSet* set : stacked->barSets()) {
        legend << set->label();
    }
    QCOMPARE(legend, QStringList{sent::statusCaption(QStringLiteral("SentToMobile"))});
}

void TestCampaignWindows::screenshots()
{
    {
        CampaignWindow window(m_fx->data(), CampaignKind::Competition);
        window.show();
        pollWithAnswers(window);
        // The draw fills the winners grid for the picture; FormShow runs before the capture.
        window.board()->drawWinners(QStringLiteral("2"), QStringLiteral("1234"));
        window.FormShow();
        QTest::qWait(100); // charts lay their axes out on the next events
        QVERIFY(saveWindowPicture(&window, QStringLiteral("competition-window.png")));
    }
    {
        CampaignWindow window(m_fx->data(), CampaignKind::Poll);
        window.show();
        QTest::qWait(100); // charts lay their axes out on the next events
        QVERIFY(saveWindowPicture(&window, QStringLiteral("poll-window-empty.png")));
    }
    {
        const QString today = AddZeroToDate(MiladiToShamsi(kToday));
        // Twelve messages today; those with i%3 nonzero, eight of them, are SentToMobile and the
        // rest have no status.
        for (int i = 0; i < 12; ++i) {
            // The second one was black-listed: masked as it went out.
            m_fx->sent(i == 1 ? QStringLiteral("09214997***")
                              : QStringLiteral("0912000%1").arg(i, 4, 10, QLatin1Char('0')),
                       today,
                       QStringLiteral("5000%1").arg(i),
                       i % 3 ? QVariant(QStringLiteral("SentToMobile")) : QVariant());
        }
        SentHistoryWindow window(m_fx->data());
        window.show();
        QTest::qWait(100); // charts lay their axes out on the next events
        QVERIFY(saveWindowPicture(&window, QStringLiteral("sent-history-window.png")));
    }
    {
        QTabWidget tabs;
        tabs.setLayoutDirection(Qt::RightToLeft);
        auto* page = new QWidget;
        tabs.addTab(page, QStringLiteral("  گزارشات و آمار نموداری  "));
        auto* reports = new ReportsTab(&tabs, 0, page);
        auto* layout = new QHBoxLayout(page);
        layout->addWidget(reports);
        // Every other day over 30 days, fifteen days in all, each with (d%7)+2 messages
        // alternating Pending and SentToMobile and one received message.
        for (int d = 0; d < 30; d += 2) {
            const QString day = AddZeroToDate(MiladiToShamsi(kToday.addDays(-d)));
            for (int i = 0; i < (d % 7) + 2; ++i) {
                m_fx->sent(QStringLiteral("0912"),
                           day,
                           QStringLiteral("r"),
                           i % 2 ? QVariant(QStringLiteral("SentToMobile")) : QVariant(QStringLiteral("Pending")));
            }
            m_fx->receive(QStringLiteral("0935"), QStringLiteral("سلام"), day);
        }
        // The data module is set only after the rows are in.
        reports->setDataModule(&m_fx->data());
        tabs.resize(1366, 340);
        tabs.show();
        QTest::qWait(100); // charts lay their axes out on the next events
        QVERIFY(saveWindowPicture(&tabs, QStringLiteral("reports-tab.png")));
    }
}

VENOR_GUI_TEST_MAIN(TestCampaignWindows)
#include "TestCampaignWindows.moc"
