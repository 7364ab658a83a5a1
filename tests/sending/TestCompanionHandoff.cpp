// The hand-off to the companion program: what T_Outbox receives, the pending rule of this
// workstation and today, one transaction per list, and the program started beside us (a
// stand-in built with the tests marks the rows it finds as sent).
#include "Clock.h"
#include "CompanionHandoff.h"
#include "DataModule.h"
#include "Error.h"
#include "SendRows.h"
#include "TempDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace venor;
using Outcome = HandoffResult::Outcome;

namespace
{
    const QString kHere = QStringLiteral("PC-1");
    // The fixed day 2024-04-03, as InsDate writes it.
    const QString kToday = QStringLiteral("14030115");
} // namespace

class TestCompanionHandoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listRowsAreQueuedInOrder();
    void singleNumberIsQueuedAsTyped();
    void pendingRows_data();
    void pendingRows();
    void companionMarksTheRowsSoTheNextHandoffGoesThrough();
    void numberRangeQueuesNothingButStartsTheProgram();
    void missingProgramLeavesTheRowsQueued();
    void failedInsertLeavesNothingQueued();
    void tooLongForTheOutboxIsRefused();

private:
    HandoffResult run(SendMode mode,
                      const QList<SendRow>& rows,
                      const QString& folder = QStringLiteral(VENOR_COMPANION_DIR),
                      const QString& text = QStringLiteral("متن"))
    {
        ListRowSource source(rows);
        return CompanionHandoff(*m_data).run(mode, text, QStringLiteral("0912"), &source, kHere, folder);
    }
    // Rows of T_Outbox as "MsgID|MsgText|MsgMobNum|MsgType|MsgSts|InsDate|InsUser|SendSts".
    QStringList outbox()
    {
        // SendSts comes back empty when it is NULL.
        QSqlQuery q = m_t->db().exec(QStringLiteral("SELECT MsgID, MsgText, MsgMobNum, MsgType, MsgSts, InsDate, "
                                                    "InsUser, SendSts FROM T_Outbox ORDER BY MsgID"));
        QStringList out;
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < 8; ++i) {
                f << q.value(i).toString();
            }
            out << f.join(u'|');
        }
        return out;
    }
    int runs()
    {
        QFile file(m_runs);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

    std::unique_ptr<TempDatabase> m_t;
    std::unique_ptr<DataModule> m_data;
    QString m_runs;
};

void TestCompanionHandoff::init()
{
    // Matches kToday, so rows queued here count as today's.
    Clock::setFixedToday(QDate(2024, 4, 3)); // 1403/01/15
    m_t = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_t->db());
    m_runs = m_t->folder() + QStringLiteral("/runs.txt");
    qputenv("VENOR_COMPANION_DB", m_t->path().toUtf8());
    qputenv("VENOR_COMPANION_USER", kHere.toUtf8());
    qputenv("VENOR_COMPANION_RUNS", m_runs.toUtf8());
}

void TestCompanionHandoff::cleanup()
{
    m_data.reset();
    m_t.reset();
    Clock::setFixedToday({});
    qunsetenv("VENOR_COMPANION_USER");
}

void TestCompanionHandoff::listRowsAreQueuedInOrder()
{
    // Unset so the rows stay pending and can be read exactly as queued.
    qunsetenv("VENOR_COMPANION_USER"); // the stand-in leaves them pending
    const QList<SendRow> rows{{QStringLiteral("09121111111"), QStringLiteral("سلام علی"), 0},
                              {QStringLiteral("09122222222"), QStringLiteral("سلام رضا"), 1},
                              {QStringLiteral("091233333"), QStringLiteral("سلام مینا"), 0}};
    const HandoffResult r = run(SendMode::Instalments, rows);
    QCOMPARE(r.outcome, Outcome::Queued);
    QCOMPARE(r.queued, 3);
    // Progress counts every row, including the two queued empty.
    QCOMPARE(r.progress, 3);
    QVERIFY(r.programStarted);
    QVERIFY(r.messages.isEmpty());
    // The black-listed row and the 9-character number are queued empty, with their own ids.
    QCOMPARE(outbox(),
             (QStringList{"1|سلام علی|09121111111|AqsatMsg|1|14030115|PC-1|",
                          "2|||AqsatMsg|1|14030115|PC-1|",
                          "3|||AqsatMsg|1|14030115|PC-1|"}));
    // One hand-off, one start of the program.
    QCOMPARE(runs(), 1);
}

void TestCompanionHandoff::singleNumberIsQueuedAsTyped()
{
    qunsetenv("VENOR_COMPANION_USER");
    // Single mode takes no rows; the typed number and text are queued as given.
    const HandoffResult r = run(SendMode::Single, {});
    QCOMPARE(r.queued, 1);
    QCOMPARE(r.progress, 1);
    QCOMPARE(outbox(), QStringList{"1|متن|0912|SingleMsg|1|14030115|PC-1|"}); // no length or black-list test
}

void TestCompanionHandoff::pendingRows_data()
{
    QTest::addColumn<QString>("insDate");
    QTest::addColumn<QString>("insUser");
    QTest::addColumn<QVariant>("sendSts");
    QTest::addColumn<QVariant>("msgSts");
    QTest::addColumn<bool>("blocks");
    // Only a row from today, from this workstation and with SendSts NULL or 0 while MsgSts is 1
    // holds up a new hand-off.
    QTest::newRow("today, here, unsent") << kToday << kHere << QVariant() << QVariant(1) << true;
    QTest::newRow("today, here, SendSts 0") << kToday << kHere << QVariant(0) << QVariant(1) << true;
    QTest::newRow("yesterday's rows") << "14030114" << kHere << QVariant() << QVariant(1) << false;
    QTest::newRow("another workstation's rows") << kToday << "PC-2" << QVariant() << QVariant(1) << false;
    QTest::newRow("marked sent") << kToday << kHere << QVariant(1) << QVariant(1) << false;
    QTest::newRow("cleared by the companion") << kToday << kHere << QVariant() << QVariant(0) << false;
}

void TestCompanionHandoff::pendingRows()
{
    QFETCH(QString, insDate);
    QFETCH(QString, insUser);
    QFETCH(QVariant, sendSts);
    QFETCH(QVariant, msgSts);
    QFETCH(bool, blocks);
    qunsetenv("VENOR_COMPANION_USER");
    // The existing row takes MsgID 7, so a queued row must take 8, the next id after the largest.
    m_t->db().exec(
        QStringLiteral("INSERT INTO T_Outbox (MsgID, MsgText, MsgMobNum, MsgType, MsgSts, SendSts, InsDate, InsUser)"
                       " VALUES (7, 'x', '09120000000', 'NormalMsg', :m, :s, :d, :u)"),
        {{QStringLiteral(":m"), msgSts},
         {QStringLiteral(":s"), sendSts},
         {QStringLiteral(":d"), insDate.toInt()},
         {QStringLiteral(":u"), insUser}});
    const HandoffResult r = run(SendMode::Parties, {{QStringLiteral("09121111111"), QStringLiteral("t"), 0}});
    QCOMPARE(r.outcome, blocks ? Outcome::Pending : Outcome::Queued);
    QCOMPARE(r.messages, blocks ? QStringList{CompanionHandoff::kPending} : QStringList{});
    // When blocked, nothing is added beside the existing row.
    QCOMPARE(outbox().size(), blocks ? 1 : 2);
    if (!blocks) {
        QVERIFY(outbox().last().startsWith(QStringLiteral("8|t|09121111111|NormalMsg|")));
    }
    QVERIFY(r.programStarted); // started either way, so the operator can deal with the waiting list
}

void TestCompanionHandoff::companionMarksTheRowsSoTheNextHandoffGoesThrough()
{
    QCOMPARE(run(SendMode::Parties, {{QStringLiteral("09121111111"), QStringLiteral("t"), 0}}).outcome,
             Outcome::Queued);
    QVERIFY(outbox().first().endsWith(QStringLiteral("|1"))); // marked by the stand-in

    qunsetenv("VENOR_COMPANION_USER"); // from now on the companion leaves the list waiting
    QCOMPARE(run(SendMode::Parties, {{QStringLiteral("09121111112"), QStringLiteral("t"), 0}}).outcome,
             Outcome::Queued);
    const HandoffResult third = run(SendMode::Parties, {{QStringLiteral("09121111113"), QStringLiteral("t"), 0}});
    // The second list was left pending and belongs to this workstation today, so the third is
    // refused and the outbox stays at two rows.
    QCOMPARE(third.outcome, Outcome::Pending);
    QCOMPARE(outbox().size(), 2);
    // The program was started for all three hand-offs, the refused one included.
    QCOMPARE(runs(), 3);
}

void TestCompanionHandoff::numberRangeQueuesNothingButStartsTheProgram()
{
    // A number range queues nothing and reports no progress, yet the program is still started.
    const HandoffResult r = run(SendMode::NumberRange, {{QStringLiteral("09121111111"), QStringLiteral("t"), 0}});
    QCOMPARE(r.outcome, Outcome::NumberRange);
    QCOMPARE(r.messages, QStringList{QStringLiteral("err!!")});
    QCOMPARE(r.progress, 0);
    QVERIFY(outbox().isEmpty());
    QCOMPARE(runs(), 1);
}

void TestCompanionHandoff::missingProgramLeavesTheRowsQueued()
{
    // The test's own folder holds no companion program, so starting it fails after the rows are
    // queued.
    const HandoffResult r =
        run(SendMode::Parties, {{QStringLiteral("09121111111"), QStringLiteral("t"), 0}}, m_t->folder());
    QVERIFY(!r.programStarted);
    QCOMPARE(r.messages, QStringList{CompanionHandoff::kStartFailed});
    QCOMPARE(outbox().size(), 1);
}

// A list is queued whole or not at all: a half list would wait and block the next hand-off.
void TestCompanionHandoff::failedInsertLeavesNothingQueued()
{
    CompanionHandoff handoff(*m_data);
    const QList<OutboxPair> pairs{{QStringLiteral("a"), QStringLiteral("09121111111")},
                                  {QStringLiteral("b"), QStringLiteral("0912111111122222")}}; // too long for MsgMobNum
    // The second number cannot be stored. The throw must undo the first insert too, because the
    // pairs go in as one transaction.
    QVERIFY_THROWS_EXCEPTION(Error, handoff.Add2Outbox(pairs, QStringLiteral("NormalMsg"), kHere));
    QVERIFY(outbox().isEmpty());
    // With nothing left behind, the next hand-off is not blocked.
    QVERIFY(!handoff.hasPending(kHere));
}

void TestCompanionHandoff::tooLongForTheOutboxIsRefused()
{
    // 251 characters is too long for the outbox text, so the list is refused before any row is
    // written.
    const HandoffResult r = run(SendMode::Parties, {{QStringLiteral("09121111111"), QString(251, u'a'), 0}});
    QCOMPARE(r.outcome, Outcome::Refused);
    // The error names the length it found.
    QVERIFY(r.error.contains(QStringLiteral("251")));
    QVERIFY(!r.programStarted);
    QVERIFY(outbox().isEmpty());
    // runs.txt was never written, so the program did not start.
    QCOMPARE(runs(), 0);
}

QTEST_GUILESS_MAIN(TestCompanionHandoff)
#include "TestCompanionHandoff.moc"
