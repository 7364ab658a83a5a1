/*
 * Tests sent::search and sent::updateStatuses over t_sms_sendbox rows written through
 * CampaignFixture, with today fixed so that ages measured in days stay the same on every run.
 * FakeSource implements DeliveryStatusSource: it records each batch of reference ids it is asked
 * about and answers with a set word, with fewer words than ids, or with an Error on a chosen
 * batch. Each test writes rows with m_fx->sent, runs a search or an update, and compares three
 * things: the batches asked, the UpdateResult counters, and the STS column read back in ID order.
 * The last two tests check statusSourceFor for each provider and run the real SOAP client against
 * the simulator.
 */
#include "../sending/SimFixture.h"
#include "CampaignFixture.h"
#include "Clock.h"
#include "Dataset.h"
#include "DeliveryStatusUpdate.h"
#include "Error.h"
#include "Jalali.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"

#include <QTest>

using namespace venor;

namespace
{

    // Answers every id with a fixed word (or fewer words than ids) and keeps the batches it was asked.
    class FakeSource : public DeliveryStatusSource
    {
    public:
        // The batch is recorded before the failure check, so a batch that throws still counts in
        // batches. failAt is compared with the zero-based index of that batch. The answer is
        // ids.size() - dropLast copies of word: three ids with dropLast 1 give two words.
        QStringList statuses(const QStringList& ids) override
        {
            batches.append(ids);
            if (failAt >= 0 && batches.size() - 1 == failAt) {
                throw Error(QStringLiteral("gateway down"));
            }
            QStringList words;
            for (qsizetype i = 0; i < ids.size() - dropLast; ++i) {
                words << word;
            }
            return words;
        }
        QList<QStringList> batches;
        // Tests compare the stored STS against this member instead of repeating the text.
        QString word = QStringLiteral("SentToComunicationCenter");
        // The number of trailing ids that get no word in the answer.
        int dropLast = 0;
        // The zero-based index of the batch that throws; -1 means no batch ever throws.
        int failAt = -1;
    };

    const QDate kToday(2023, 12, 25); // 1402/10/04

    // Builds the Jalali date string for kToday minus the given number of days. Because of this,
    // row ages are measured from the fixed clock.
    QString daysAgo(int days)
    {
        return AddZeroToDate(MiladiToShamsi(kToday.addDays(-days)));
    }

} // namespace

class TestSentHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void searchFilters_data();
    void searchFilters();
    void batchesOfTen_data();
    void batchesOfTen();
    void updateSkipsFinalAndSimCardRows();
    void updateIsNarrowedLikeTheSearch();
    void fewerStatusesLeaveTheRestUnchanged();
    void everyRowOfAnIdGetsItsStatus();
    void failureKeepsEarlierBatches();
    void onlyZerevIsAsked_data();
    void onlyZerevIsAsked();
    void againstTheSimulator();

private:
    // Reads the STS of every row in ID order and reports NULL as '-', so rows the update never
    // touched show up in comparisons.
    QStringList statusesById()
    {
        QStringList out;
        QSqlQuery q = m_fx->db().exec(QStringLiteral("select coalesce(STS, '-') from t_sms_sendbox order by ID"));
        while (q.next()) {
            out << q.value(0).toString();
        }
        return out;
    }

    // Created anew in init and destroyed in cleanup, so each test starts from a fixture of its
    // own.
    std::unique_ptr<CampaignFixture> m_fx;
};

void TestSentHistory::init()
{
    // Today is fixed before the fixture exists, so the dates written by daysAgo and the day limits
    // used by the code under test fall on the same day.
    Clock::setFixedToday(kToday);
    m_fx = std::make_unique<CampaignFixture>();
}

void TestSentHistory::cleanup()
{
    m_fx.reset();
    // Putting the clock and the runtime settings back stops one test's state from leaking into the
    // next.
    Clock::setFixedToday({});
    RuntimeSettings::reset();
}

void TestSentHistory::searchFilters_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("days"); // -1: no limit
    QTest::addColumn<QString>("from"); // with to: the date range is on
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");

    // Fixture: n0 today SentToMobile, n3 3 days ago Pending, n20 NULL, n100 FailedToMobile,
    // n400 Pending.
    QTest::newRow("all") << "" << -1 << ""
                         << "" << QStringList{"n0", "n3", "n20", "n100", "n400"};
    // A limit of 0 days keeps only the row written today.
    QTest::newRow("today") << "" << 0 << ""
                           << "" << QStringList{"n0"};
    QTest::newRow("week") << "" << 7 << ""
                          << "" << QStringList{"n0", "n3"};
    QTest::newRow("month") << "" << 30 << ""
                           << "" << QStringList{"n0", "n3", "n20"};
    // A 365-day limit takes in the 100-day-old row but not the 400-day-old one.
    QTest::newRow("year") << "" << 365 << ""
                          << "" << QStringList{"n0", "n3", "n20", "n100"};
    QTest::newRow("pending") << "Pending" << -1 << ""
                             << "" << QStringList{"n3", "n400"};
    // The status and the day limit combine: n400 is Pending but older than 7 days.
    QTest::newRow("pending this week") << "Pending" << 7 << ""
                                       << "" << QStringList{"n3"};
    // Both ends of the range are included, since n3 and n100 sit exactly on them; n0 is newer than
    // the upper end.
    QTest::newRow("range") << "" << -1 << daysAgo(100) << daysAgo(3) << QStringList{"n3", "n20", "n100"};
    // With only a lower end, every row from 20 days ago up to today matches.
    QTest::newRow("range from only") << "" << -1 << daysAgo(20) << "" << QStringList{"n0", "n3", "n20"};
}

void TestSentHistory::searchFilters()
{
    QFETCH(QString, status);
    QFETCH(int, days);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, numbers);
    m_fx->sent(QStringLiteral("n0"), daysAgo(0), QStringLiteral("1"), QStringLiteral("SentToMobile"));
    m_fx->sent(QStringLiteral("n3"), daysAgo(3), QStringLiteral("2"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("n20"), daysAgo(20), QStringLiteral("3"));
    m_fx->sent(QStringLiteral("n100"), daysAgo(100), QStringLiteral("4"), QStringLiteral("FailedToMobile"));
    m_fx->sent(QStringLiteral("n400"), daysAgo(400), QStringLiteral("5"), QStringLiteral("Pending"));

    sent::Filter filter;
    filter.status = status;
    // A negative value means no limit, so dayLimit keeps its default.
    if (days >= 0) {
        filter.dayLimit = days;
    }
    // The date range is on when either end is given, which is what makes a from-only range
    // possible.
    filter.byDates = !from.isEmpty() || !to.isEmpty();
    filter.from = from;
    filter.to = to;
    // The statement is built for the fixture's dialect and run with its binds as is. QCOMPARE also
    // checks the order of the results, so rows must come back in the order they were written.
    const SqlStatement s = sent::search(m_fx->db().dialect(), filter);
    QSqlQuery q = m_fx->db().exec(s.sql, s.binds);
    QStringList got;
    while (q.next()) {
        got << q.value(QStringLiteral("TO_NUM")).toString();
    }
    QCOMPARE(got, numbers);
}

void TestSentHistory::batchesOfTen_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("25") << 25 << QList<int>{10, 10, 5};
    // Twenty rows fill two batches exactly, and the update still asks a third, empty batch, which
    // r.requests counts as well.
    QTest::newRow("20 ends with an empty batch") << 20 << QList<int>{10, 10, 0};
    QTest::newRow("3") << 3 << QList<int>{3};
    QTest::newRow("none") << 0 << QList<int>{};
}

void TestSentHistory::batchesOfTen()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, sizes);
    for (int i = 0; i < rows; ++i) {
        m_fx->sent(QStringLiteral("0912%1").arg(i), daysAgo(0), QStringLiteral("id%1").arg(i));
    }
    FakeSource source;
    QList<int> progress;
    // The callback runs once per row with the running count. total equals the number of rows
    // selected, so for 25 rows the last call is (25, 25).
    const sent::UpdateResult r = sent::updateStatuses(m_fx->db(), &source, {}, [&](int done, int total) {
        QCOMPARE(total, rows);
        progress << done;
    });
    QList<int> asked;
    QStringList order;
    for (const QStringList& batch : source.batches) {
        asked << int(batch.size());
        order << batch;
    }
    QCOMPARE(asked, sizes);
    QCOMPARE(r.requests, int(sizes.size()));
    QCOMPARE(r.selected, rows);
    QCOMPARE(order.size(), rows);
    QCOMPARE(progress.size(), rows);
    // Every row changes, because each one starts with no status.
    QCOMPARE(r.rowsChanged, rows);
    if (rows > 0) {
        // The first id asked is id0, so ids are sent in the order the rows were written.
        QCOMPARE(order.first(), QStringLiteral("id0"));
        QCOMPARE(progress.last(), rows);
        QCOMPARE(r.changed.value(source.word), rows);
    }
}

void TestSentHistory::updateSkipsFinalAndSimCardRows()
{
    m_fx->sent(QStringLiteral("a"), daysAgo(0), QStringLiteral("final"), QStringLiteral("SentToMobile"));
    m_fx->sent(QStringLiteral("b"), daysAgo(0), QStringLiteral("pending"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("c"), daysAgo(0), QStringLiteral("atlas"), {}, QStringLiteral("PrivateSimCard"));
    m_fx->sent(QStringLiteral("d"), daysAgo(0), QStringLiteral("fresh"));
    FakeSource source;
    sent::updateStatuses(m_fx->db(), &source, {});
    // Only the Pending row and the row without a status are asked. Row a is final with
    // SentToMobile, and row c, written with PrivateSimCard, keeps its NULL, which shows as '-'.
    QCOMPARE(source.batches.value(0), (QStringList{"pending", "fresh"}));
    QCOMPARE(statusesById(), (QStringList{"SentToMobile", source.word, "-", source.word}));
}

void TestSentHistory::updateIsNarrowedLikeTheSearch()
{
    m_fx->sent(QStringLiteral("a"), daysAgo(0), QStringLiteral("today"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("b"), daysAgo(10), QStringLiteral("old"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("c"), daysAgo(0), QStringLiteral("other"), QStringLiteral("FailedToMobile"));
    FakeSource source;
    sent::Filter filter;
    filter.status = QStringLiteral("Pending");
    filter.dayLimit = 7;
    sent::updateStatuses(m_fx->db(), &source, filter);
    // The update narrows its rows with the same filter as the search: Pending within 7 days leaves
    // only "today", because "old" is 10 days back.
    QCOMPARE(source.batches.value(0), QStringList{QStringLiteral("today")});

    // "Delivered to the handset" selects nothing: those rows are final.
    source.batches.clear();
    // The filter is reset so that the earlier day limit does not carry into the second run.
    filter = {};
    filter.status = QStringLiteral("SentToMobile");
    const sent::UpdateResult r = sent::updateStatuses(m_fx->db(), &source, filter);
    // Naming a final status in the filter still selects nothing, so no batch is asked.
    QCOMPARE(r.selected, 0);
    QVERIFY(source.batches.isEmpty());
}

void TestSentHistory::fewerStatusesLeaveTheRestUnchanged()
{
    for (int i = 0; i < 3; ++i) {
        m_fx->sent(QStringLiteral("n%1").arg(i), daysAgo(0), QStringLiteral("id%1").arg(i), QStringLiteral("Pending"));
    }
    FakeSource source;
    source.dropLast = 1;
    const sent::UpdateResult r = sent::updateStatuses(m_fx->db(), &source, {});
    // Three ids get two words; the third row keeps Pending and is not counted in rowsChanged.
    QCOMPARE(statusesById(), (QStringList{source.word, source.word, "Pending"}));
    QCOMPARE(r.rowsChanged, 2);
}

// The status is stored by reference id over the whole table.
void TestSentHistory::everyRowOfAnIdGetsItsStatus()
{
    m_fx->sent(QStringLiteral("a"), daysAgo(0), QStringLiteral("same"));
    m_fx->sent(QStringLiteral("b"), daysAgo(40), QStringLiteral("same"), QStringLiteral("Pending"));
    m_fx->sent(QStringLiteral("c"), daysAgo(0), QStringLiteral("already"), QStringLiteral("SentToComunicationCenter"));
    FakeSource source;
    sent::Filter filter;
    // A limit of 0 selects only today's rows a and c. Row b is 40 days old but shares the id
    // "same", so it receives the word too.
    filter.dayLimit = 0;
    const sent::UpdateResult r = sent::updateStatuses(m_fx->db(), &source, filter);
    QCOMPARE(statusesById(), (QStringList{source.word, source.word, source.word}));
    QCOMPARE(r.rowsChanged, 2); // the third row had that status already
}

void TestSentHistory::failureKeepsEarlierBatches()
{
    for (int i = 0; i < 15; ++i) {
        m_fx->sent(QStringLiteral("n%1").arg(i), daysAgo(0), QStringLiteral("id%1").arg(i));
    }
    FakeSource source;
    source.failAt = 1;
    QVERIFY_THROWS_EXCEPTION(Error, sent::updateStatuses(m_fx->db(), &source, {}));
    QCOMPARE(source.batches.size(), 2); // nothing asked after the failure, nothing asked twice
    // The first batch of ten is written before the second batch of five throws, so those ten rows
    // keep their new status.
    QCOMPARE(m_fx->scalar(QStringLiteral("select count(*) from t_sms_sendbox where STS is not null")).toInt(), 10);
}

void TestSentHistory::onlyZerevIsAsked_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("asked");
    QTest::newRow("zerev") << "zerev" << true;
    QTest::newRow("AtlasSoft") << "AtlasSoft" << false;
    QTest::newRow("payamresan") << "payamresan" << false;
    QTest::newRow("ParsGreen") << "ParsGreen" << false;
    // statusSourceFor returns a source only for "zerev", and the match is case sensitive.
    QTest::newRow("letter case matters") << "Zerev" << false;
}

void TestSentHistory::onlyZerevIsAsked()
{
    QFETCH(QString, provider);
    QFETCH(bool, asked);
    RuntimeSettings settings;
    settings.sms_company = provider;
    QCOMPARE(bool(sent::statusSourceFor(settings)), asked);
    if (!asked) {
        m_fx->sent(QStringLiteral("a"), daysAgo(0), QStringLiteral("x"));
        // With a null source, the rows are still selected, but no request is made and STS stays
        // NULL.
        const sent::UpdateResult r = sent::updateStatuses(m_fx->db(), sent::statusSourceFor(settings).get(), {});
        QCOMPARE(r.selected, 1);
        QCOMPARE(r.requests, 0);
        QCOMPARE(statusesById(), QStringList{QStringLiteral("-")});
    }
}

// Messages sent through the simulator get the words it answers; an answer one word short leaves
// the last id as it was.
void TestSentHistory::againstTheSimulator()
{
    test::SimFixture sim;
    sim.start();
    sim.sim().setStatusStepMs(0);
    RuntimeSettings& s = RuntimeSettings::instance();
    ServiceSoapClient client;
    QString error;
    const QStringList numbers{
        QStringLiteral("09120000005"), QStringLiteral("09120000001"), QStringLiteral("09120000000")};
    // One reference id comes back for each of the three numbers; the rows are written with them in
    // the same order.
    const QStringList ids = client.SendBulkSMS(s.sms_user, s.sms_pass, numbers, QStringLiteral("سلام"), error);
    QCOMPARE(ids.size(), 3);
    for (int i = 0; i < 3; ++i) {
        m_fx->sent(numbers[i], daysAgo(0), ids[i]);
    }
    // The fault makes the simulator answer GetSMSStatus with fewer words than ids, and
    // clearRequests makes the following count cover only the update.
    sim.sim().setFault({SimFault::Kind::FewerIds, QStringLiteral("GetSMSStatus")});
    sim.sim().clearRequests();
    const auto source = sent::statusSourceFor(s);
    sent::updateStatuses(m_fx->db(), source.get(), {});
    // All three ids went out in one request; the third row, left without a word, stays NULL.
    QCOMPARE(statusesById(), (QStringList{"SentToMobile", "FailedToMobile", "-"}));
    QCOMPARE(sim.sim().requests().size(), 1);

    const sent::UpdateResult r = sent::updateStatuses(m_fx->db(), source.get(), {});
    QCOMPARE(r.selected, 2); // the delivered one is final
    QCOMPARE(statusesById(), (QStringList{"SentToMobile", "FailedToMobile", "FailedToComunicationCenter"}));
    // changed maps each new word to the number of rows that took it. The FailedToMobile row was
    // asked again but kept its word, so it has no entry.
    QCOMPARE(r.changed, (QMap<QString, int>{{QStringLiteral("FailedToComunicationCenter"), 1}}));
    sim.stop();
}

QTEST_GUILESS_MAIN(TestSentHistory)
#include "TestSentHistory.moc"
