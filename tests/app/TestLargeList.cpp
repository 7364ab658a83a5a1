#include "CategoryAccordion.h"
#include "GuiTestMain.h"
#include "ListCounter.h"
#include "MainWindowFixture.h"
#include "MessageEditorPane.h"
#include "RecipientListPane.h"
#include "RecipientSelectionController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

using namespace venor;
using venor::test::MainWindowFixture;

// The ready-to-send list when it is long, or cannot be read to its end: the grid shows its first
// rows and reads on as it scrolls, the counters come from the database, a stop button ends a
// count, and a read error partway closes the list with the database's message.
class TestLargeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_f.start();
    }
    void cleanup()
    {
        m_f.stop();
    }

    void longListScrollsToItsEndAndMatchesTheCounts();
    void stoppingACountClosesTheList();
    void readErrorPartwayClosesTheListWithTheDatabasesMessage();

private:
    MainWindowFixture m_f;

    QString label(const QString& name) const
    {
        return m_f.window->findChild<QLabel*>(name)->text();
    }
    QStringList counters() const
    {
        return {label("lbl_cnt"), label("lbl_nov"), label("lbl_blk")};
    }
    static QStringList counters(int n, int invalid, int black)
    {
        return {QString::number(n),
                QStringLiteral("موبایل نامعتبر: %1").arg(invalid),
                QStringLiteral("لیست سیاه: %1").arg(black)};
    }
    Dataset* shown() const
    {
        return m_f.window->listPane()->dataset();
    }

    // Marketers 1..n, every 1000th with a number of 10 characters, every 5000th black-listed.
    void marketers(int n)
    {
        m_f.db->db().exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                         "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) SELECT 3, i, 'marketer ' || i, "
                                         "CASE WHEN i % 1000 = 0 THEN '091' || substr('0000000' || i, -7) ELSE '0912' "
                                         "|| substr('0000000' || i, -7) END, "
                                         "'1360/05/05' FROM k")
                              .arg(n));
        m_f.db->db().exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) "
                                         "SELECT MOB, 'x', '1402/01/01', 1 FROM P_TTHESAB WHERE CTH % 5000 = 0"));
    }
    void showPartyGroup()
    {
        m_f.show();
        m_f.window->accordion()->expand(0);
        m_f.window->radioButton(2)->click(); // marketers, as it starts
    }
};

void TestLargeList::longListScrollsToItsEndAndMatchesTheCounts()
{
    marketers(200000);
    showPartyGroup();
    QTableView* grid = m_f.window->listPane()->grid();
    // The grid has its first screen, not the whole list.
    QCOMPARE(grid->model()->rowCount(), Dataset::kFirstRows);
    QTRY_COMPARE_WITH_TIMEOUT(counters(), counters(200000, 200, 40), 60000);
    QVERIFY(!m_f.window->listPane()->isCounting());
    QVERIFY(MessageBox::shown().size() <= 1); // at most the start-up's internet warning

    // Scrolling to the end reads the rest; the rows are as many as the database counted.
    for (int guard = 0; shown()->canFetchMore() && guard < 10000; ++guard) {
        grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    grid->scrollToBottom();
    QCOMPARE(grid->model()->rowCount(), 200000);
    QCOMPARE(QString::number(grid->model()->rowCount()), label("lbl_cnt"));
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    const QString last = grid->model()->index(199999, shown()->columnIndex("MOB")).data().toString();
    QCOMPARE(last.size() == 11 || last.size() == 10, true);
    // Row numbers of seven digits fit their column.
    QVERIFY(grid->verticalHeader()->width() >= grid->fontMetrics().horizontalAdvance(QStringLiteral("1000000")));
    m_f.window->resize(1366, 768);
    grid->scrollToBottom();
    QVERIFY(saveWindowPicture(m_f.window.get(), QStringLiteral("large-list-at-its-end.png")));
}

void TestLargeList::stoppingACountClosesTheList()
{
    marketers(20000);
    showPartyGroup();
    QTRY_COMPARE(counters(), counters(20000, 20, 4));
    RecipientSelectionController* selection = m_f.window->selection();
    selection->counter()->start(*shown());
    QVERIFY(selection->counter()->isRunning());
    selection->stopCounting();
    QVERIFY(!shown()->isOpen());
    QCOMPARE(m_f.window->listPane()->grid()->model()->rowCount(), 0);
    QCOMPARE(counters(), counters(0, 0, 0));
    QTest::qWait(300); // the stopped count never answers
    QCOMPARE(counters(), counters(0, 0, 0));
}

void TestLargeList::readErrorPartwayClosesTheListWithTheDatabasesMessage()
{
    // 600 instalments due tomorrow; one of them holds a remaining amount that is not a number.
    marketers(1);
    m_f.db->db().exec(
        QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 600) "
                       "INSERT INTO P_AQSAT (SUDUR_ID, CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST) "
                       "SELECT 0, 3, 1, '1403/01/07', 'دریافتنی', 'جاری', 1000 + i, CASE WHEN i = 400 THEN 'abc' ELSE "
                       "500 END FROM k"));
    m_f.show();
    const QStringList before = counters();
    m_f.window->editorPane()->memo()->setPlainText(QStringLiteral("{QEST_REM}"));
    m_f.window->editorPane()->setStructureChoice(2);
    MessageBox::clearShown();
    m_f.window->accordion()->expand(2); // exactly 1 day ahead
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QVERIFY2(MessageBox::shown().first().text.contains(QStringLiteral("money")),
             qPrintable(MessageBox::shown().first().text));
    QVERIFY(!shown()->isOpen());
    QCOMPARE(m_f.window->listPane()->grid()->model()->rowCount(), 0);
    QCOMPARE(counters(), before);
    QVERIFY(!m_f.window->listPane()->isCounting());
}

VENOR_GUI_TEST_MAIN(TestLargeList)
#include "TestLargeList.moc"
