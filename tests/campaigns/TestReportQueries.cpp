/*
 * Tests for reports::load, which builds the report tab's figures for the 30 days ending at a given
 * today: sent messages per day stacked by status, received per day, the five most used
 * auto-response rules and the results of the latest poll. Each test builds its own fixture, fills
 * tables directly and loads the figures for the fixed kToday. daysAgo turns a Gregorian offset
 * from kToday into a padded Jalali date, the same form the fixture stores.
 */
#include "AutoResponseRepository.h"
#include "CampaignFixture.h"
#include "DemoAgency.h"
#include "Jalali.h"
#include "PollStore.h"
#include "ReportQueries.h"

#include <QTest>

using namespace venor;

namespace
{
    // A fixed today keeps the 30-day window independent of the system clock; it is passed to both
    // load and generateDemoAgency.
    const QDate kToday(2023, 12, 25);

    QString daysAgo(int days)
    {
        // AddZeroToDate pads the converted date, e.g. 1402/10/4 becomes 1402/10/04; a negative
        // offset such as -1 gives tomorrow.
        return AddZeroToDate(MiladiToShamsi(kToday.addDays(-days)));
    }
} // namespace

class TestReportQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDatabaseGivesEmptyFigures();
    void sentAreStackedByStatusPerDay();
    void receivedPerDay();
    void topFiveRules();
    void latestPollResults();
    void demoAgencyFillsEveryChart();
};

// The demo agency's first start shows a bar in every chart of the reports tab.
void TestReportQueries::demoAgencyFillsEveryChart()
{
    CampaignFixture fx;
    DemoAgencyOptions options;
    options.parties = 200;
    options.today = kToday;
    generateDemoAgency(fx.db(), options);
    const reports::Figures f = reports::load(fx.db(), kToday);
    QVERIFY(f.sentTotal > 0);
    QVERIFY(f.receivedTotal > 0);
    QCOMPARE(f.topRules.size(), 5);
    QVERIFY(!f.pollTitle.isEmpty());
    int votes = 0;
    for (const auto& [option, count] : f.pollResults) {
        votes += count;
    }
    QVERIFY(votes > 0);
    // Index 29, the last of the 30 days, is today.
    QVERIFY(f.sent[reports::bucketOf(QStringLiteral("SentToMobile"))].last() > 0); // today too
    int fourWeeksBack = 0; // the 28th day before today, the history's first
    for (const QList<int>& bucket : f.sent) {
        fourWeeksBack += bucket.at(2);
    }
    QVERIFY(fourWeeksBack > 0);
}

void TestReportQueries::emptyDatabaseGivesEmptyFigures()
{
    CampaignFixture fx;
    const reports::Figures f = reports::load(fx.db(), kToday);
    // Thirty day labels, oldest first: index 0 is 29 days back and index 29 is today.
    QCOMPARE(f.days.size(), 30);
    QCOMPARE(f.days.first(), daysAgo(29));
    QCOMPARE(f.days.last(), daysAgo(0));
    QCOMPARE(f.sentTotal, 0);
    QCOMPARE(f.receivedTotal, 0);
    QVERIFY(f.topRules.isEmpty());
    QVERIFY(f.pollTitle.isEmpty());
    QVERIFY(f.pollResults.isEmpty());
}

void TestReportQueries::sentAreStackedByStatusPerDay()
{
    CampaignFixture fx;
    fx.sent(QStringLiteral("a"), daysAgo(0), QStringLiteral("1"), QStringLiteral("SentToMobile"));
    fx.sent(QStringLiteral("b"), daysAgo(0), QStringLiteral("2"), QStringLiteral("SentToMobile"));
    // A message stored with no status goes to the bucket of an empty status.
    fx.sent(QStringLiteral("c"), daysAgo(0), QStringLiteral("3"));
    fx.sent(QStringLiteral("d"), daysAgo(29), QStringLiteral("4"), QStringLiteral("Pending"));
    fx.sent(QStringLiteral("e"), daysAgo(29), QStringLiteral("5"), QStringLiteral("Unknown word"));
    // Only days 0 through 29 back count, so the messages of 30 days ago and of tomorrow are left
    // out and the total is 5 of 7.
    fx.sent(QStringLiteral("f"), daysAgo(30), QStringLiteral("6"), QStringLiteral("Pending")); // too old
    fx.sent(QStringLiteral("g"), daysAgo(-1), QStringLiteral("7"), QStringLiteral("Pending")); // tomorrow
    const reports::Figures f = reports::load(fx.db(), kToday);
    const QStringList buckets = reports::statusBuckets();
    QCOMPARE(buckets.size(), f.sent.size());
    QCOMPARE(f.sent[reports::bucketOf(QStringLiteral("SentToMobile"))][29], 2);
    QCOMPARE(f.sent[reports::bucketOf(QString())][29], 1);
    QCOMPARE(f.sent[reports::bucketOf(QStringLiteral("Pending"))][0], 1);
    QCOMPARE(f.sent[reports::bucketOf(QStringLiteral("Unknown word"))][0], 1);
    // A status the buckets do not know falls into the catch-all bucket shown under this label.
    QCOMPARE(buckets.at(reports::bucketOf(QStringLiteral("Unknown word"))), QStringLiteral("سایر"));
    QCOMPARE(f.sentTotal, 5);
}

void TestReportQueries::receivedPerDay()
{
    CampaignFixture fx;
    fx.receive(QStringLiteral("a"), QStringLiteral("x"), daysAgo(1));
    fx.receive(QStringLiteral("b"), QStringLiteral("y"), daysAgo(1));
    fx.receive(QStringLiteral("c"), QStringLiteral("y"), daysAgo(31));
    const reports::Figures f = reports::load(fx.db(), kToday);
    // One day back is index 28; the message from 31 days back is outside the window.
    QCOMPARE(f.received[28], 2);
    QCOMPARE(f.receivedTotal, 2);
}

void TestReportQueries::topFiveRules()
{
    CampaignFixture fx;
    // Rule n gets n linked replies, so the counts run 1 to 6 and the top five are rule6 down to
    // rule2.
    for (int rule = 1; rule <= 6; ++rule) {
        fx.db().exec(QStringLiteral("insert into T_Auto_Response (ID, Receive_Text) values (:id, :t)"),
                     {{QStringLiteral(":id"), rule}, {QStringLiteral(":t"), QStringLiteral("rule%1").arg(rule)}});
        for (int reply = 0; reply < rule; ++reply) {
            AutoResponseRepository(fx.db()).link(rule, reply, reply);
        }
    }
    const reports::Figures f = reports::load(fx.db(), kToday);
    QCOMPARE(f.topRules.size(), 5);
    QCOMPARE(f.topRules.first(), (QPair<QString, int>{QStringLiteral("rule6"), 6}));
    QCOMPARE(f.topRules.last(), (QPair<QString, int>{QStringLiteral("rule2"), 2}));
}

void TestReportQueries::latestPollResults()
{
    CampaignFixture fx;
    // Both polls share a period; "new" is created second and so is the latest poll, and the
    // competition created after it must not replace it.
    for (const QString& title : {QStringLiteral("old"), QStringLiteral("new")}) {
        const qint64 id = polls::createHeader(
            fx.db(), CampaignKind::Poll, title, QStringLiteral("1402/10/01"), QStringLiteral("1402/10/30"));
        const polls::Header h{id, title, QStringLiteral("1402/10/01"), QStringLiteral("1402/10/30")};
        polls::addOption(
            fx.db(), CampaignKind::Poll, &h, title + QStringLiteral(" yes"), title + QStringLiteral("1"), false);
    }
    // A newer competition is not a poll.
    polls::createHeader(fx.db(),
                        CampaignKind::Competition,
                        QStringLiteral("comp"),
                        QStringLiteral("1402/10/01"),
                        QStringLiteral("1402/10/30"));
    fx.receive(QStringLiteral("a"), QStringLiteral("new1"), QStringLiteral("1402/10/02"));
    fx.receive(QStringLiteral("b"), QStringLiteral("new1"), QStringLiteral("1402/10/03"));
    const reports::Figures f = reports::load(fx.db(), kToday);
    QCOMPARE(f.pollTitle, QStringLiteral("new"));
    // Both answers of "new1" fall inside the period and count for the option "new yes".
    QCOMPARE(f.pollResults, (QList<QPair<QString, int>>{{QStringLiteral("new yes"), 2}}));
}

QTEST_GUILESS_MAIN(TestReportQueries)
#include "TestReportQueries.moc"
