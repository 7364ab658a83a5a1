/*
 * Tests the competition winner draw at three levels: the seeded index picker winners::pick, the
 * eligibility rule winners::eligible, and PollBoard::drawWinners. drawWinners parses the count and
 * seed, draws, stores each draw as numbered winner rows and refuses bad requests with an Error.
 * Each test gets a fresh CampaignFixture database and a competition PollBoard from init, with
 * today pinned so the stored draw date can be checked. cleanup releases both and unpins the clock.
 * Tests add the header and options through competition() before feeding answers with receive().
 */
#include "CampaignFixture.h"
#include "Clock.h"
#include "Dataset.h"
#include "Error.h"
#include "PollBoard.h"
#include "WinnerDraw.h"

#include <QSet>
#include <QTest>

using namespace venor;

class TestWinnerDraw : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pickIsAFixedFunctionOfTheSeed();
    void pickDrawsDistinctIndices_data();
    void pickDrawsDistinctIndices();
    void eligibleAreNumbersWhoseFirstAnswerIsCorrect();
    void sameSeedSameWinnersAndEveryDrawIsKept();
    void refusals_data();
    void refusals();

private:
    // A competition 1402/01/01-1402/01/31 with options "1" (correct), "2" (correct), "3" (wrong).
    void competition(bool withCorrect = true)
    {
        // With withCorrect false no option is marked correct; the refusals test uses this to reach
        // the no-correct-option message.
        m_board->createHeader(QStringLiteral("c"), QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"));
        m_board->addOption(QStringLiteral("a"), QStringLiteral("1"), withCorrect);
        m_board->addOption(QStringLiteral("b"), QStringLiteral("2"), withCorrect);
        m_board->addOption(QStringLiteral("c"), QStringLiteral("3"), false);
    }
    // Reduces candidates to their numbers, in the list's own order, so whole pools and winner
    // lists compare as string lists.
    QStringList numbers(const QList<winners::Candidate>& list)
    {
        QStringList out;
        for (const auto& c : list) {
            out << c.number;
        }
        return out;
    }

    std::unique_ptr<CampaignFixture> m_fx;
    std::unique_ptr<PollBoard> m_board;
};

void TestWinnerDraw::init()
{
    m_fx = std::make_unique<CampaignFixture>();
    m_board = std::make_unique<PollBoard>(m_fx->data(), CampaignKind::Competition);
    m_board->open();
    // Pins today, so drawWinners stamps a known draw date that DRAW_DT is checked against.
    Clock::setFixedToday(QDate(2023, 4, 10));
}

void TestWinnerDraw::cleanup()
{
    // The board is released before the fixture whose data it was opened on, and the pinned date is
    // cleared so later tests see the real clock.
    m_board.reset();
    m_fx.reset();
    Clock::setFixedToday({});
}

// A stored seed must give the same winners in every later version of the program: the values
// are pinned.
void TestWinnerDraw::pickIsAFixedFunctionOfTheSeed()
{
    QCOMPARE(winners::pick(12345, 10, 3), winners::pick(12345, 10, 3));
    QCOMPARE(winners::pick(12345, 10, 3), (QList<int>{6, 0, 7}));
    // Seeds one apart must give a different draw.
    QVERIFY(winners::pick(12345, 10, 3) != winners::pick(12346, 10, 3));
}

void TestWinnerDraw::pickDrawsDistinctIndices_data()
{
    QTest::addColumn<int>("population");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("expected");
    // The expected size is min(k, population): asking 4 of 3 yields 3 and an empty population
    // yields none, so pick clamps instead of refusing.
    QTest::newRow("some of many") << 1000 << 7 << 7;
    QTest::newRow("all") << 5 << 5 << 5;
    QTest::newRow("more than there are") << 3 << 4 << 3;
    QTest::newRow("none to draw from") << 0 << 2 << 0;
}

void TestWinnerDraw::pickDrawsDistinctIndices()
{
    QFETCH(int, population);
    QFETCH(int, k);
    QFETCH(int, expected);
    // The seeds take in both ends of the quint32 range as well as 1.
    for (quint32 seed : {0u, 1u, 4294967295u}) {
        const QList<int> picked = winners::pick(seed, population, k);
        QCOMPARE(picked.size(), expected);
        // A set drops repeats, so an equal size proves the indices are distinct.
        QCOMPARE(QSet<int>(picked.begin(), picked.end()).size(), expected);
        for (int i : picked) {
            QVERIFY(i >= 0 && i < population);
        }
    }
}

void TestWinnerDraw::eligibleAreNumbersWhoseFirstAnswerIsCorrect()
{
    competition();
    m_fx->receive(QStringLiteral("0912b"), QStringLiteral("2"), QStringLiteral("1402/01/02")); // right
    m_fx->receive(QStringLiteral("0912a"), QStringLiteral("1"), QStringLiteral("1402/01/03")); // right
    m_fx->receive(QStringLiteral("0912a"), QStringLiteral("1"), QStringLiteral("1402/01/04")); // again: one entry
    m_fx->receive(QStringLiteral("0912c"), QStringLiteral("3"), QStringLiteral("1402/01/02")); // wrong first...
    m_fx->receive(QStringLiteral("0912c"), QStringLiteral("1"), QStringLiteral("1402/01/03")); // ...then right
    m_fx->receive(QStringLiteral("0912d"), QStringLiteral("1"), QStringLiteral("1402/02/01")); // too late
    m_fx->receive(QStringLiteral("0912e"), QStringLiteral("3"), QStringLiteral("1401/12/29")); // wrong, before
    m_fx->receive(QStringLiteral("0912e"), QStringLiteral("2"), QStringLiteral("1402/01/01")); // first within: right
    // Only the first answer inside the period counts. 0912c's first answer is wrong, so its later
    // right one is ignored, and 0912d answered after the end. 0912e's wrong answer before the
    // start is skipped, so its first answer within is right. 0912a's repeat makes no second entry.
    const QList<winners::Candidate> pool = winners::eligible(m_fx->db(), m_board->currentHeader()->voteId);
    QCOMPARE(numbers(pool), (QStringList{"0912a", "0912b", "0912e"}));
    // 0912a's entry carries the date of its first answer, not the repeat's.
    QCOMPARE(pool.first().receiveDate, QStringLiteral("1402/01/03"));
}

void TestWinnerDraw::sameSeedSameWinnersAndEveryDrawIsKept()
{
    competition();
    // Texts cycle "1", "2", "3" by i%3, so six of the twenty numbers (i = 2, 5, ..., 17) give the
    // wrong "3" and fourteen are eligible.
    for (int i = 0; i < 20; ++i) {
        m_fx->receive(QStringLiteral("0912%1").arg(i, 3, 10, QLatin1Char('0')),
                      QString::number(1 + i % 3),
                      QStringLiteral("1402/01/10"));
    }
    const winners::Draw first = m_board->drawWinners(QStringLiteral("3"), QStringLiteral("777"));
    // Persian digits parse to the same count and seed, so this draw repeats the first one while
    // still getting its own drawId.
    const winners::Draw again = m_board->drawWinners(QString::fromUtf8("۳"), QString::fromUtf8("۷۷۷"));
    QCOMPARE(first.seed, 777u);
    QCOMPARE(numbers(again.winners), numbers(first.winners));
    QCOMPARE(first.drawId, 1);
    QCOMPARE(again.drawId, 2);
    for (const auto& w : first.winners) {
        QVERIFY2(w.text != QLatin1String("3"), "a wrong answer won");
    }
    // With an empty seed the board picks one itself; the seed it used comes back in fresh.seed and
    // is stored like any other.
    const winners::Draw fresh = m_board->drawWinners(QStringLiteral("2"), QString());
    QCOMPARE(fresh.winners.size(), 2);

    // Newest draw first, by rank; the seed is kept with every row.
    Dataset* list = m_board->winners();
    list->fetchAll();
    // 3 + 3 + 2 winners over the three draws. Rows 0 and 1 are the fresh draw, so row 2 is the
    // second draw's rank 1.
    QCOMPARE(list->rowCount(), 8);
    QCOMPARE(list->value(0, QStringLiteral("DRAW_ID")).toInt(), 3);
    QCOMPARE(list->value(0, QStringLiteral("DRAW_SEED")).toString(), QString::number(fresh.seed));
    QCOMPARE(list->value(2, QStringLiteral("DRAW_SEED")).toString(), QStringLiteral("777"));
    QCOMPARE(list->value(2, QStringLiteral("WIN_RANK")).toInt(), 1);
    QCOMPARE(list->value(2, QStringLiteral("FROM_NUM")).toString(), again.winners.first().number);
    // DRAW_DT is the pinned today written in the Persian calendar.
    QCOMPARE(list->value(2, QStringLiteral("DRAW_DT")).toString(), QStringLiteral("1402/01/21"));

    // "0" is a seed like any other, not an empty one: the same "0" draws the same winners.
    const winners::Draw zero = m_board->drawWinners(QStringLiteral("3"), QStringLiteral("0"));
    const winners::Draw zeroAgain = m_board->drawWinners(QStringLiteral("3"), QString::fromUtf8("۰"));
    QCOMPARE(zero.seed, 0u);
    QCOMPARE(zeroAgain.seed, 0u);
    QCOMPARE(numbers(zeroAgain.winners), numbers(zero.winners));
    list->fetchAll();
    // The newest row now belongs to the second zero-seed draw.
    QCOMPARE(list->value(0, QStringLiteral("DRAW_SEED")).toString(), QStringLiteral("0"));
}

void TestWinnerDraw::refusals_data()
{
    QTest::addColumn<bool>("withCorrect");
    QTest::addColumn<int>("answers");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no correct option") << false << 5 << "1"
                                       << "" << winners::noCorrectOptionMessage();
    // Two numbers answer the correct "1", so two are eligible where three are asked.
    QTest::newRow("fewer eligible than asked") << true << 2 << "3"
                                               << "" << winners::tooFewMessage(2, 3);
    QTest::newRow("no answers") << true << 0 << "1"
                                << "" << winners::tooFewMessage(0, 1);
    QTest::newRow("zero winners") << true << 5 << "0"
                                  << "" << winners::countInvalidMessage();
    QTest::newRow("not a number") << true << 5 << "سه"
                                  << "" << winners::countInvalidMessage();
    // One above the largest quint32, so the seed cannot be held.
    QTest::newRow("seed too large") << true << 5 << "1"
                                    << "4294967296" << winners::seedInvalidMessage();
}

void TestWinnerDraw::refusals()
{
    QFETCH(bool, withCorrect);
    QFETCH(int, answers);
    QFETCH(QString, count);
    QFETCH(QString, seed);
    QFETCH(QString, message);
    competition(withCorrect);
    for (int i = 0; i < answers; ++i) {
        m_fx->receive(QStringLiteral("0912%1").arg(i), QStringLiteral("1"), QStringLiteral("1402/01/10"));
    }
    try {
        m_board->drawWinners(count, seed);
        QFAIL("the draw was not refused");
    } catch (const Error& e) {
        QCOMPARE(e.message(), message);
    }
    // A refused draw leaves no winner row behind.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_Sms_Vote_Winner")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestWinnerDraw)
#include "TestWinnerDraw.moc"
