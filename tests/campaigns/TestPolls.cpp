/*
 * Tests for poll and competition campaigns through the polls store functions and the PollBoard
 * window model. init gives each test a new fixture and cleanup drops it, so every test starts with
 * empty tables; headerChecks relies on this when it expects id 1. The helpers create a header
 * through polls::createHeader, read a header back from T_Sms_Vote so checks see the stored,
 * normalised dates, and collect one column of a Dataset. The board tests go open, then
 * createHeader or select, then read options, answers and results, and check the database tables
 * underneath.
 */
#include "CampaignFixture.h"
#include "Dataset.h"
#include "Error.h"
#include "PollBoard.h"
#include "PollStore.h"

#include <QTest>

using namespace venor;

// Lets CampaignKind be used as a column type in answerTextOverlap_data.
Q_DECLARE_METATYPE(venor::CampaignKind)

class TestPolls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void headerChecks_data();
    void headerChecks();
    void answerTextOverlap_data();
    void answerTextOverlap();
    void answerTextBoundAsLongTextOnSqlServer();
    void optionNeedsHeaderAndTexts();
    void firstOpeningListsEveryDateMovingUsesThePeriod();
    void kindsNeverMix();
    void deletingPollKeepsItsAnswers();
    void deletingAnswerAndOption();
    void votesCountEachNumberOnceWithinPeriod();
    void headerWithoutDatesListsEveryAnswer();

private:
    qint64
    header(CampaignKind kind, const QString& begin, const QString& end, const QString& title = QStringLiteral("t"))
    {
        return polls::createHeader(m_fx->db(), kind, title, begin, end);
    }
    polls::Header stored(qint64 voteId)
    {
        // Reading straight from the table shows what was stored, e.g. a padded begin date, not
        // what was passed in.
        QSqlQuery q = m_fx->db().exec(
            QStringLiteral("select VOTE_ID, VOTE_TITLE, BEGIN_DT, END_DT from T_Sms_Vote where VOTE_ID=:v"),
            {{QStringLiteral(":v"), voteId}});
        q.next();
        return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }
    QStringList column(Dataset* list, const QString& name)
    {
        // fetchAll is called before counting rows, so the loop reads the whole result.
        list->fetchAll();
        QStringList values;
        for (int r = 0; r < list->rowCount(); ++r) {
            values << list->value(r, name).toString();
        }
        return values;
    }

    std::unique_ptr<CampaignFixture> m_fx;
};

void TestPolls::answerTextBoundAsLongTextOnSqlServer()
{
    // An answer of more than 127 characters reaches SQL Server as ntext, which = refuses.
    const QString sql = polls::overlapCount(SqlDialect(SqlDialect::Kind::SqlServer), QStringLiteral("x"), {}, {}).sql;
    // With the SqlServer dialect the bound answer is cast to nvarchar(max); the default dialect
    // leaves the parameter bare, followed by a space.
    QVERIFY2(sql.contains(QStringLiteral("SMS_OPTION_SYNONYM=CAST(:p1 AS nvarchar(max))")), qPrintable(sql));
    QVERIFY(polls::overlapCount(SqlDialect(), QStringLiteral("x"), {}, {})
                .sql.contains(QStringLiteral("SMS_OPTION_SYNONYM=:p1 ")));
}

void TestPolls::init()
{
    m_fx = std::make_unique<CampaignFixture>();
}

void TestPolls::cleanup()
{
    m_fx.reset();
}

void TestPolls::headerChecks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    // Holds the expected Error message, empty when the header must be accepted; storedBegin is the
    // begin date as it should be stored.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("storedBegin");

    QTest::newRow("empty title") << "  "
                                 << "1402/01/01"
                                 << "1402/01/31" << polls::titleEmptyMessage() << "";
    QTest::newRow("start after end") << "a"
                                     << "1402/05/01"
                                     << "1402/04/30" << polls::startAfterEndMessage() << "";
    // A begin date without an end gets the start-after-end message, while an end without a begin,
    // or an impossible date, gets the period-required message.
    QTest::newRow("start without end") << "a"
                                       << "1402/05/01"
                                       << "" << polls::startAfterEndMessage() << "";
    QTest::newRow("end without start") << "a"
                                       << ""
                                       << "1402/05/01" << polls::periodRequiredMessage() << "";
    QTest::newRow("no such date") << "a"
                                  << "1402/13/01"
                                  << "1402/12/29" << polls::periodRequiredMessage() << "";
    QTest::newRow("loose dates normalised") << "a"
                                            << "1402/1/5"
                                            << "1402/2/1"
                                            << ""
                                            << "1402/01/05";
    QTest::newRow("Persian digits") << "a" << QString::fromUtf8("۱۴۰۲/۱/۵") << "1402/02/01"
                                    << ""
                                    << "1402/01/05";
}

void TestPolls::headerChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, refusal);
    QFETCH(QString, storedBegin);
    // An accepted header must have no expected refusal and must store the padded begin; a refused
    // one must carry the expected message and leave T_Sms_Vote empty.
    try {
        const qint64 id = header(CampaignKind::Poll, begin, end, title);
        QVERIFY2(refusal.isEmpty(), "a refused header was stored");
        QCOMPARE(id, 1); // the first header of an empty table
        QCOMPARE(stored(id).begin, storedBegin);
    } catch (const Error& e) {
        QCOMPARE(e.message(), refusal);
        QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_Sms_Vote")).toInt(), 0);
    }
}

void TestPolls::answerTextOverlap_data()
{
    QTest::addColumn<CampaignKind>("firstKind");
    QTest::addColumn<CampaignKind>("secondKind");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("sameHeader");
    QTest::addColumn<bool>("refused");

    const auto poll = CampaignKind::Poll;
    const auto comp = CampaignKind::Competition;
    // The first header always runs 1402/01/01-1402/01/31 and has an option with answer "1".
    QTest::newRow("B overlaps A") << poll << poll << "1402/01/20"
                                  << "1402/02/10" << false << true;
    QTest::newRow("C after A") << poll << poll << "1402/02/01"
                               << "1402/02/28" << false << false;
    // The second period starts on the first's last day and is still refused, so both ends of a
    // period count as inside it.
    QTest::newRow("touching on the last day") << poll << poll << "1402/01/31"
                                              << "1402/02/10" << false << true;
    // Adding the same answer text twice to one header is refused; begin and end are unused in this
    // row.
    QTest::newRow("same poll twice") << poll << poll << ""
                                     << "" << true << true;
    QTest::newRow("competition blocks a poll") << comp << poll << "1402/01/15"
                                               << "1402/01/16" << false << true;
    // The competition shares only 1402/01/01 with the poll and is refused, so the check spans both
    // kinds.
    QTest::newRow("poll blocks a competition") << poll << comp << "1401/12/01"
                                               << "1402/01/01" << false << true;
    // Ending on 1401/12/29, the day before the poll starts, leaves no shared day, so it is
    // accepted.
    QTest::newRow("competition before") << poll << comp << "1401/12/01"
                                        << "1401/12/29" << false << false;
}

void TestPolls::answerTextOverlap()
{
    QFETCH(CampaignKind, firstKind);
    QFETCH(CampaignKind, secondKind);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(bool, sameHeader);
    QFETCH(bool, refused);

    const polls::Header a = stored(header(firstKind, QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31")));
    polls::addOption(m_fx->db(), firstKind, &a, QStringLiteral("بله"), QStringLiteral("1"), false);
    // With sameHeader the second option goes to the first header itself, and no second header is
    // created.
    const polls::Header b = sameHeader ? a : stored(header(secondKind, begin, end));
    try {
        polls::addOption(m_fx->db(), secondKind, &b, QStringLiteral("آری"), QStringLiteral("1"), true);
        QVERIFY(!refused);
    } catch (const Error& e) {
        QVERIFY(refused);
        QCOMPARE(e.message(), polls::answerTakenMessage());
    }
    // A refused option must leave only the first option in T_Sms_Vote_Dt.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_Sms_Vote_Dt")).toInt(), refused ? 1 : 2);
}

void TestPolls::optionNeedsHeaderAndTexts()
{
    QVERIFY_THROWS_EXCEPTION(
        Error,
        polls::addOption(
            m_fx->db(), CampaignKind::Competition, nullptr, QStringLiteral("a"), QStringLiteral("1"), false));
    // The call is repeated because QVERIFY_THROWS_EXCEPTION does not give access to the caught
    // message.
    try {
        polls::addOption(
            m_fx->db(), CampaignKind::Competition, nullptr, QStringLiteral("a"), QStringLiteral("1"), false);
    } catch (const Error& e) {
        QCOMPARE(e.message(), polls::noHeaderMessage(CampaignKind::Competition));
    }
    const polls::Header h =
        stored(header(CampaignKind::Poll, QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31")));
    // An empty option text and a synonym of only a blank both give the empty-option message, so
    // blank text counts as empty.
    for (const auto& [option, synonym] :
         {std::pair{QString(), QStringLiteral("1")}, std::pair{QStringLiteral("a"), QStringLiteral(" ")}}) {
        try {
            polls::addOption(m_fx->db(), CampaignKind::Poll, &h, option, synonym, false);
            QFAIL("an option without texts was stored");
        } catch (const Error& e) {
            QCOMPARE(e.message(), polls::optionEmptyMessage());
        }
    }
    // The return value is the new option's ID, 1 in an empty table, and the stored row must point
    // at the header's VOTE_ID.
    QCOMPARE(polls::addOption(m_fx->db(), CampaignKind::Poll, &h, QStringLiteral("a"), QStringLiteral("1"), false), 1);
    QCOMPARE(m_fx->scalar(QStringLiteral("select VOTE_ID from T_Sms_Vote_Dt where ID=1")).toLongLong(), h.voteId);
}

// The answers of the first poll after opening are those of any date; moving away and back
// applies the poll's period.
void TestPolls::firstOpeningListsEveryDateMovingUsesThePeriod()
{
    const polls::Header p1 =
        stored(header(CampaignKind::Poll, QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31")));
    polls::addOption(m_fx->db(), CampaignKind::Poll, &p1, QStringLiteral("بله"), QStringLiteral("1"), false);
    const polls::Header p2 =
        stored(header(CampaignKind::Poll, QStringLiteral("1402/03/01"), QStringLiteral("1402/03/31")));
    polls::addOption(m_fx->db(), CampaignKind::Poll, &p2, QStringLiteral("خیر"), QStringLiteral("2"), false);
    m_fx->receive(QStringLiteral("09120000001"), QStringLiteral("1"), QStringLiteral("1402/01/10"));
    m_fx->receive(QStringLiteral("09120000002"), QStringLiteral("1"), QStringLiteral("1402/02/01"));
    m_fx->receive(QStringLiteral("09120000003"), QStringLiteral("2"), QStringLiteral("1402/03/05"));

    PollBoard board(m_fx->data(), CampaignKind::Poll);
    // Opening selects row 0; both answers of "1" are listed although 1402/02/01 lies outside the
    // first poll's period.
    board.open();
    QCOMPARE(board.currentRow(), 0);
    QCOMPARE(column(board.options(), QStringLiteral("SMS_OPTION")), QStringList{QStringLiteral("بله")});
    QCOMPARE(column(board.answers(), QStringLiteral("FROM_NUM")),
             (QStringList{QStringLiteral("09120000001"), QStringLiteral("09120000002")}));

    // The second poll shows its own option and only the answer of "2" sent within its period.
    board.select(1);
    QCOMPARE(column(board.options(), QStringLiteral("SMS_OPTION")), QStringList{QStringLiteral("خیر")});
    QCOMPARE(column(board.answers(), QStringLiteral("FROM_NUM")), QStringList{QStringLiteral("09120000003")});

    // Coming back to the first poll now applies its period, so the answer of 1402/02/01 drops out.
    board.select(0);
    QCOMPARE(column(board.answers(), QStringLiteral("FROM_NUM")), QStringList{QStringLiteral("09120000001")});
}

void TestPolls::kindsNeverMix()
{
    header(CampaignKind::Poll, QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"), QStringLiteral("poll"));
    header(
        CampaignKind::Competition, QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"), QStringLiteral("comp"));
    PollBoard polls(m_fx->data(), CampaignKind::Poll);
    PollBoard competitions(m_fx->data(), CampaignKind::Competition);
    // The two windows share the header dataset: each opening filters it to its own kind.
    for (int round = 0; round < 2; ++round) {
        polls.open();
        QCOMPARE(column(polls.headers(), QStringLiteral("VOTE_TITLE")), QStringList{QStringLiteral("poll")});
        competitions.open();
        QCOMPARE(column(competitions.headers(), QStringLiteral("VOTE_TITLE")), QStringList{QStringLiteral("comp")});
    }
    // A header created on the board becomes the current one, with no options yet.
    competitions.createHeader(QStringLiteral("comp2"), QStringLiteral("1402/02/01"), QStringLiteral("1402/02/05"));
    QCOMPARE(competitions.currentHeader()->title, QStringLiteral("comp2"));
    QCOMPARE(competitions.options()->rowCount(), 0);
    // Creating the competition must not leak into the poll window when it is opened again.
    polls.open();
    QCOMPARE(column(polls.headers(), QStringLiteral("VOTE_TITLE")), QStringList{QStringLiteral("poll")});
}

void TestPolls::deletingPollKeepsItsAnswers()
{
    PollBoard board(m_fx->data(), CampaignKind::Poll);
    board.open();
    // With no headers stored, the board has no current row.
    QCOMPARE(board.currentRow(), -1);
    board.createHeader(QStringLiteral("a"), QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"));
    board.addOption(QStringLiteral("x"), QStringLiteral("1"), false);
    board.addOption(QStringLiteral("y"), QStringLiteral("2"), false);
    board.createHeader(QStringLiteral("b"), QStringLiteral("1402/02/01"), QStringLiteral("1402/02/28"));
    board.addOption(QStringLiteral("z"), QStringLiteral("3"), false);
    m_fx->receive(QStringLiteral("09120000001"), QStringLiteral("1"), QStringLiteral("1402/01/10"));

    board.select(0);
    // Deleting header a removes its two options, leaving one in T_Sms_Vote_Dt, but the inbox row
    // that answered it stays; b becomes current.
    board.deleteHeader();
    QCOMPARE(column(board.headers(), QStringLiteral("VOTE_TITLE")), QStringList{QStringLiteral("b")});
    QCOMPARE(board.currentHeader()->title, QStringLiteral("b"));
    QCOMPARE(column(board.options(), QStringLiteral("SMS_OPTION")), QStringList{QStringLiteral("z")});
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_Sms_Vote_Dt")).toInt(), 1);
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_sms_Inbox")).toInt(), 1);

    board.deleteHeader();
    // Deleting the last header leaves no current row and no options, after which deleting or
    // adding an option throws Error.
    QCOMPARE(board.currentRow(), -1);
    QCOMPARE(board.options()->rowCount(), 0);
    QVERIFY_THROWS_EXCEPTION(Error, board.deleteHeader());
    QVERIFY_THROWS_EXCEPTION(Error, board.addOption(QStringLiteral("x"), QStringLiteral("1"), false));
}

void TestPolls::deletingAnswerAndOption()
{
    PollBoard board(m_fx->data(), CampaignKind::Competition);
    board.open();
    board.createHeader(QStringLiteral("a"), QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"));
    board.addOption(QStringLiteral("x"), QStringLiteral("1"), true);
    board.addOption(QStringLiteral("y"), QStringLiteral("2"), false);
    m_fx->receive(QStringLiteral("09120000001"), QStringLiteral("1"), QStringLiteral("1402/01/10"));
    m_fx->receive(QStringLiteral("09120000002"), QStringLiteral("2"), QStringLiteral("1402/01/11"));
    board.select(0);
    QCOMPARE(board.answers()->rowCount(), 2);

    // Deleting an answer removes the message itself from T_sms_Inbox, not only from the list.
    board.deleteAnswer(0);
    QCOMPARE(column(board.answers(), QStringLiteral("FROM_NUM")), QStringList{QStringLiteral("09120000002")});
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from T_sms_Inbox")).toInt(), 1);

    board.deleteOption(0);
    QCOMPARE(column(board.options(), QStringLiteral("SMS_OPTION")), QStringList{QStringLiteral("y")});
    // After option x is deleted, the results list option y with the one vote sent as "2".
    QCOMPARE(column(board.results(), QStringLiteral("VOTES")), QStringList{QStringLiteral("1")});
}

// One vote per number: its first answer within the period, whatever it sends later.
void TestPolls::votesCountEachNumberOnceWithinPeriod()
{
    PollBoard board(m_fx->data(), CampaignKind::Poll);
    board.open();
    board.createHeader(QStringLiteral("a"), QStringLiteral("1402/01/01"), QStringLiteral("1402/01/31"));
    board.addOption(QStringLiteral("A"), QStringLiteral("1"), false);
    board.addOption(QStringLiteral("B"), QStringLiteral("2"), false);
    board.addOption(QStringLiteral("C"), QStringLiteral("3"), false);
    m_fx->receive(QStringLiteral("n1"), QStringLiteral("1"), QStringLiteral("1402/01/05"));
    m_fx->receive(QStringLiteral("n1"), QStringLiteral("2"), QStringLiteral("1402/01/06")); // changed mind: ignored
    m_fx->receive(QStringLiteral("n2"), QStringLiteral("2"), QStringLiteral("1402/01/10"));
    m_fx->receive(QStringLiteral("n3"), QStringLiteral("1"), QStringLiteral("1401/12/29")); // before the period
    m_fx->receive(QStringLiteral("n3"), QStringLiteral("3"), QStringLiteral("1402/01/02"));
    m_fx->receive(QStringLiteral("n4"), QStringLiteral("2"), QStringLiteral("1402/02/01")); // after the period
    // "hello" matches no option, so n5's later "3" is its first answer and counts; n3's answer
    // before the period is skipped the same way.
    m_fx->receive(QStringLiteral("n5"), QStringLiteral("hello"), QStringLiteral("1402/01/03")); // no answer
    m_fx->receive(QStringLiteral("n5"), QStringLiteral("3"), QStringLiteral("1402/01/04"));
    board.select(0);
    QCOMPARE(column(board.results(), QStringLiteral("SMS_OPTION")), (QStringList{"A", "B", "C"}));
    // A gets n1, B gets n2 (n1's change and n4's late answer are ignored), C gets n3 and n5: 1, 1,
    // 2.
    QCOMPARE(column(board.results(), QStringLiteral("VOTES")), (QStringList{"1", "1", "2"}));
}

// A header stored without dates (by an older program) lists its answers of every date.
void TestPolls::headerWithoutDatesListsEveryAnswer()
{
    // An empty BEGIN_DT and a NULL END_DT both stand for no date here.
    m_fx->db().exec(QStringLiteral("insert into T_Sms_Vote (VOTE_ID, VOTE_TITLE, BEGIN_DT, END_DT, IS_COMPETITION)"
                                   " values (1, 'old', '', NULL, 0)"));
    m_fx->db().exec(QStringLiteral("insert into T_Sms_Vote (VOTE_ID, VOTE_TITLE, BEGIN_DT, END_DT, IS_COMPETITION)"
                                   " values (2, 'new', '1402/01/01', '1402/01/02', 0)"));
    m_fx->db().exec(QStringLiteral("insert into T_Sms_Vote_Dt (ID, VOTE_ID, SMS_OPTION, SMS_OPTION_SYNONYM, IS_Correct)"
                                   " values (1, 1, 'x', 'old answer', 0)"));
    m_fx->receive(QStringLiteral("n1"), QStringLiteral("old answer"), QStringLiteral("1390/01/01"));
    m_fx->receive(QStringLiteral("n2"), QStringLiteral("old answer"), QStringLiteral("1403/01/01"));
    PollBoard board(m_fx->data(), CampaignKind::Poll);
    board.open();
    // Header 1 is reached by moving away and back, the path that applies a period, and its answers
    // from 1390 and 1403 are still both listed.
    board.select(1);
    board.select(0);
    QCOMPARE(board.answers()->rowCount(), 2);
    QCOMPARE(column(board.results(), QStringLiteral("VOTES")), QStringList{QStringLiteral("2")});
}

QTEST_GUILESS_MAIN(TestPolls)
#include "TestPolls.moc"
