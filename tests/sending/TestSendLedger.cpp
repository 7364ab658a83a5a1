/*
 * Exercises SendLedger, which lets a send of one text to one number, with an optional reply-to, be
 * claimed only once per day; each test runs against a throwaway TempDatabase. init fixes the day
 * through Clock and cleanup clears it, so the stored day strings match the values the checks
 * expect. Tests claim entries and move claims to sent, uncertain or released. They then read back
 * what blocks a new claim, what sentToday merges with the t_sms_sendbox log, and which claims
 * uncertain lists. Other tests cover damaged storage, two child processes racing for the same
 * keys, the SQL Server statement text, and recognising duplicate-key errors.
 */
#include "Clock.h"
#include "CorruptPage.h"
#include "DataModule.h"
#include "Error.h"
#include "SendLedger.h"
#include "SentLog.h"
#include "TempDatabase.h"

#include <QProcess>
#include <QSqlError>
#include <QTest>

using namespace venor;

namespace
{
    // Builds one LedgerEntry per number, all sharing the same text and reply-to; order and
    // repeated numbers are kept, which the batch with one number twice relies on.
    QList<LedgerEntry> entries(const QStringList& numbers, const QString& text, const QString& replyTo = {})
    {
        QList<LedgerEntry> list;
        for (const QString& n : numbers) {
            list.append({n, text, replyTo});
        }
        return list;
    }
} // namespace

class TestSendLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With the day fixed, every claim made here gets the day string '1403/01/15', which the SQL
    // checks below compare against.
    void init()
    {
        Clock::setFixedToday(QDate(2024, 4, 3));
    }
    // Clearing the fixed day keeps a test that moves the day forward from leaking into the next
    // one.
    void cleanup()
    {
        Clock::setFixedToday({});
    }

    void claimsEachKeyOnce_data();
    void claimsEachKeyOnce();
    void stateChangesDecideWhatBlocks();
    void resendSetsEarlierClaimsAside();
    void sentTodayCountsLedgerAndLog();
    void uncertainListsLostAndAbandonedClaims();
    void readErrorThrows_data();
    void readErrorThrows();
    void twoProcessesClaimEachEntryOnce();
    void sqlServerStatements();
    void duplicateKeyIsRecognised_data();
    void duplicateKeyIsRecognised();
};

// First a claim of 0912000001 and 0912000002 with "hello"; then the second batch.
void TestSendLedger::claimsEachKeyOnce_data()
{
    // Each row gives the second batch and, per entry in the same order, whether that entry should
    // be newly claimed.
    QTest::addColumn<QList<LedgerEntry>>("second");
    QTest::addColumn<QList<bool>>("claimed");
    QTest::newRow("same numbers and text")
        << entries({"0912000001", "0912000002"}, "hello") << QList<bool>{false, false};
    QTest::newRow("one new number") << entries({"0912000001", "0912000003"}, "hello") << QList<bool>{false, true};
    QTest::newRow("another text") << entries({"0912000001"}, "hello!") << QList<bool>{true};
    // The first copy claims the key and the second is blocked by the claim just made in the same
    // batch.
    QTest::newRow("the same number twice in one batch")
        << entries({"0912000004", "0912000004"}, "hello") << QList<bool>{true, false};
    // Two messages of one customer each get their answer; the same message only one.
    QTest::newRow("replies to two messages") << QList<LedgerEntry>{{"0912000001", "hello", "17"},
                                                                   {"0912000001", "hello", "18"},
                                                                   {"0912000001", "hello", "17"}}
                                             << QList<bool>{true, true, false};
    // Blank and whitespace-only numbers are not claimed, even though the first batch never used
    // them.
    QTest::newRow("empty number") << entries({"", "  "}, "hello") << QList<bool>{false, false};
}

void TestSendLedger::claimsEachKeyOnce()
{
    QFETCH(QList<LedgerEntry>, second);
    QFETCH(QList<bool>, claimed);
    TempDatabase t;
    SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    const qint64 campaign =
        ledger.openCampaign(SendLedger::CampaignKind::Send, QStringLiteral("list"), QStringLiteral("hello"), 2);
    QVERIFY(campaign > 0);
    // The first batch claims both keys, and the second batch is judged against them.
    const ClaimResult first = ledger.claim(campaign, entries({"0912000001", "0912000002"}, "hello"));
    QCOMPARE(first.claimed, 2);

    const ClaimResult r = ledger.claim(campaign, second);
    // claimIds holds one slot per entry, whether claimed or not, so isClaimed(i) lines up with the
    // expected flags by index.
    QCOMPARE(r.claimIds.size(), second.size());
    for (qsizetype i = 0; i < second.size(); ++i) {
        QVERIFY2(r.isClaimed(i) == claimed.at(i), qPrintable(QString::number(i)));
    }
    QCOMPARE(r.claimed, int(claimed.count(true)));
    QCOMPARE(r.resent, 0);
    // Pending rows for the day are the first batch's two plus each new claim; for example, 'one
    // new number' gives 2 + 1 = 3.
    QCOMPARE(
        t.scalar(QStringLiteral("select count(*) from T_Send_Ledger where STS = 'pending' and SEND_DAY = '1403/01/15'"))
            .toInt(),
        2 + r.claimed);
}

void TestSendLedger::stateChangesDecideWhatBlocks()
{
    TempDatabase t;
    SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    const QStringList numbers{"0912000001", "0912000002", "0912000003"};
    // The extra arguments are the resend flag, false here, and the reminder id 7, which the query
    // below finds in REMINDER_ID.
    const ClaimResult r = ledger.claim(1, entries(numbers, "hello"), false, 7);
    // markSent takes parallel lists of claim ids, response ids and sendbox ids, so the first claim
    // gets response 9001 and sendbox 55.
    ledger.markSent({r.claimIds.at(0)}, {QStringLiteral("9001")}, {55});
    ledger.markUncertain({r.claimIds.at(1)});
    ledger.release({r.claimIds.at(2)});

    QCOMPARE(t.scalar(QStringLiteral("select STS || '/' || RESPONSE_ID || '/' || SENDBOX_ID || '/' || REMINDER_ID from "
                                     "T_Send_Ledger where ID = :i"),
                      {{":i", r.claimIds.at(0)}})
                 .toString(),
             QStringLiteral("sent/9001/55/7"));
    // Sent and uncertain block the key; a refused claim does not.
    const ClaimResult again = ledger.claim(1, entries(numbers, "hello"));
    // A blocked entry gets the claim id 0 in its slot.
    QCOMPARE(again.claimIds.at(0), 0);
    QCOMPARE(again.claimIds.at(1), 0);
    QVERIFY(again.isClaimed(2));
    // The released row ends up with SUPERSEDED equal to its own ID, and the claim of the same key
    // just above still succeeded.
    QCOMPARE(t.scalar(QStringLiteral("select count(*) from T_Send_Ledger where STS = 'released' and SUPERSEDED = ID"))
                 .toInt(),
             1);
}

void TestSendLedger::resendSetsEarlierClaimsAside()
{
    TempDatabase t;
    SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    const ClaimResult first = ledger.claim(1, entries({"0912000001", "0912000002"}, "hello"));
    ledger.markSent(first.claimIds, {"a", "b"});
    ledger.markUncertain({}); // nothing to do

    // With resend true, the earlier sent claim on 0912000001 is set aside instead of blocking, and
    // 0912000003 is simply new, so claimed is 2 and resent is 1.
    const ClaimResult resent = ledger.claim(2, entries({"0912000001", "0912000003"}, "hello"), true);
    QCOMPARE(resent.claimed, 2);
    QCOMPARE(resent.resent, 1);
    // Both rows for the number stay in the table; only the newer one, under campaign 2, has
    // SUPERSEDED 0.
    QCOMPARE(t.scalar(QStringLiteral("select count(*) from T_Send_Ledger where MOB = '0912000001'")).toInt(), 2);
    QCOMPARE(t.scalar(QStringLiteral("select count(*) from T_Send_Ledger where MOB = '0912000001' and SUPERSEDED = 0"))
                 .toInt(),
             1);
    QCOMPARE(
        t.scalar(QStringLiteral("select CAMPAIGN_ID from T_Send_Ledger where MOB = '0912000001' and SUPERSEDED = 0"))
            .toInt(),
        2);
    // The new claim blocks like the old one did; resending again sets it aside in turn.
    QCOMPARE(ledger.claim(3, entries({"0912000001"}, "hello")).claimed, 0);
    // A plain claim of an active key gets nothing, while a resend replaces it and counts it in
    // resent.
    QCOMPARE(ledger.claim(3, entries({"0912000001"}, "hello"), true).resent, 1);
}

void TestSendLedger::sentTodayCountsLedgerAndLog()
{
    TempDatabase t;
    SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    // Of the four claims, the sent, uncertain and still-pending ones count as sent today, and the
    // released one, 0912000004, does not.
    const ClaimResult r = ledger.claim(1, entries({"0912000001", "0912000002", "0912000003", "0912000004"}, "hello"));
    ledger.markSent({r.claimIds.at(0)});
    ledger.markUncertain({r.claimIds.at(1)});
    ledger.release({r.claimIds.at(3)});
    // A workstation of the previous version logs only in t_sms_sendbox; yesterday's row does not count.
    t.db().exec(QStringLiteral(
        "insert into t_sms_sendbox (TO_NUM, SMS_TEXT, SEND_DT) values ('0912000009', 'old', '1403/01/15'), "
        "('0912000008', 'old', '1403/01/14')"));
    // Keys are built with SentLog::pairKey from number and text, so ledger rows and sendbox rows
    // meet in one set.
    const QSet<QString> expected{SentLog::pairKey("0912000001", "hello"),
                                 SentLog::pairKey("0912000002", "hello"),
                                 SentLog::pairKey("0912000003", "hello"),
                                 SentLog::pairKey("0912000009", "old")};
    QCOMPARE(ledger.sentToday(), expected);
    // The next day nothing of today counts.
    Clock::setFixedToday(QDate(2024, 4, 4));
    // SEND_DAY is part of what blocks a claim, so on the next day the same key can be claimed
    // again.
    QVERIFY(ledger.sentToday().isEmpty());
    QCOMPARE(ledger.claim(1, entries({"0912000001"}, "hello")).claimed, 1);
}

void TestSendLedger::uncertainListsLostAndAbandonedClaims()
{
    TempDatabase t;
    SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    // A second SendLedger with machine name PC-2 writes claims on the same database under another
    // workstation's name.
    SendLedger other(t.db(), QStringLiteral("PC-2"));
    const ClaimResult mine = ledger.claim(1, entries({"0912000001", "0912000002"}, "hello"));
    ledger.markUncertain({mine.claimIds.at(0)});
    // 0912000002: pending under this very process, under way: not listed.
    const ClaimResult theirs = other.claim(1, entries({"0912000003", "0912000004"}, "hello"));
    // 0912000003: pending on another workstation for ten minutes; 0912000004: for one minute.
    t.db().exec(
        QStringLiteral("update T_Send_Ledger set CLAIMED_DT = datetime(GETDATE(), '-10 minutes') where ID = :i"),
        {{":i", theirs.claimIds.at(0)}});
    // Ten minutes is past the age threshold and one minute is not, so only 0912000003 of the two
    // PC-2 claims is listed.
    t.db().exec(QStringLiteral("update T_Send_Ledger set CLAIMED_DT = datetime(GETDATE(), '-1 minutes') where ID = :i"),
                {{":i", theirs.claimIds.at(1)}});
    // 0912000005: pending, claimed a moment ago on this workstation by a process that has ended.
    QProcess ended;
    // Starting a short process and waiting for it to finish yields a process id that no longer
    // runs; writing that id into PROCESS_ID makes the claim look left behind on this machine.
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    const ClaimResult dead = ledger.claim(1, entries({"0912000005"}, "hello"));
    t.db().exec(QStringLiteral("update T_Send_Ledger set PROCESS_ID = :p where ID = :i"),
                {{":p", endedPid}, {":i", dead.claimIds.at(0)}});

    QStringList listed;
    // Each listed claim carries its number, text and day, and whether it is still pending; the
    // claim marked uncertain is listed without pending.
    for (const UncertainClaim& c : ledger.uncertain()) {
        listed << c.number + (c.stillPending ? QStringLiteral(" pending") : QString());
        QCOMPARE(c.text, QStringLiteral("hello"));
        QCOMPARE(c.day, QStringLiteral("1403/01/15"));
    }
    // Absent from the list are this process's own live pending claim, 0912000002, and the recent
    // PC-2 claim, 0912000004.
    QCOMPARE(listed, (QStringList{"0912000001", "0912000003 pending", "0912000005 pending"}));
    // Every claim here was made on the fixed day, so asking for another day lists nothing.
    QVERIFY(ledger.uncertain(QStringLiteral("1403/01/14")).isEmpty());
}

void TestSendLedger::readErrorThrows_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("damaged page of t_sms_sendbox") << "page";
    QTest::newRow("ledger table dropped") << "drop";
}

void TestSendLedger::readErrorThrows()
{
    QFETCH(QString, damage);
    TempDatabase t;
    SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    ledger.claim(1, entries({"0912000001"}, "hello"));
    // With the ledger table gone, sentToday must throw Error rather than return a set.
    if (damage == QLatin1String("drop")) {
        t.db().exec(QStringLiteral("drop table T_Send_Ledger"));
        QVERIFY_THROWS_EXCEPTION(Error, ledger.sentToday());
        return;
    }
    // Enough of today's rows for many pages.
    t.db().transaction([&] {
        // Padding i to seven digits makes each number unique; for example, i = 42 gives
        // 09130000042.
        for (int i = 0; i < 3000; ++i) {
            t.db().exec(QStringLiteral("insert into t_sms_sendbox (TO_NUM, SMS_TEXT, SEND_DT) values (:n, "
                                       "'a text long enough to fill pages', '1403/01/15')"),
                        {{":n", QStringLiteral("0913%1").arg(i, 7, 10, QLatin1Char('0'))}});
        }
    });
    // The test stops here if corruptMiddleOfTable reports that it could not damage the table.
    QVERIFY(corruptMiddleOfTable(t.db(), t.path(), QStringLiteral("t_sms_sendbox")));
    // A connection opened after the damage, as the program's would be.
    {
        Database db = Database::openSqlite(t.path(), QStringLiteral("after-damage"));
        {
            // SendLedger and SentLog must both report the failed read by throwing Error.
            SendLedger damaged(db, QStringLiteral("PC-1"));
            QVERIFY_THROWS_EXCEPTION(Error, damaged.sentToday());
            DataModule data(db);
            QVERIFY_THROWS_EXCEPTION(Error, SentLog(data).sentToday());
        }
        // The inner scope destroys the users of db before it is closed. The named connection is
        // removed only after its Database has left scope, because QSqlDatabase::removeDatabase
        // expects no live handles.
        db.db().close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("after-damage"));
}

void TestSendLedger::twoProcessesClaimEachEntryOnce()
{
    TempDatabase t;
    {
        // A ledger is built and dropped before the children start, so whatever its constructor
        // does to the database happens once and not in both children at the same time.
        SendLedger ledger(t.db(), QStringLiteral("PC-1"));
    }
    // Two processes over 0..299 and 100..399 in batches of 7: 200 numbers both try to claim.
    QProcess a;
    QProcess b;
    // The child program takes the database path, the first and last index and the batch size, and
    // prints one line per number it claimed.
    a.start(QStringLiteral(VENOR_LEDGER_CHILD), {t.path(), "0", "299", "7"});
    b.start(QStringLiteral(VENOR_LEDGER_CHILD), {t.path(), "100", "399", "7"});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
    QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
    const QStringList byA = QString::fromUtf8(a.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList byB = QString::fromUtf8(b.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> all(byA.cbegin(), byA.cend());
    const QSet<QString> setB(byB.cbegin(), byB.cend());
    // No number may be claimed by both processes. Their 300 + 300 attempts overlap on 200 numbers,
    // so together they must yield exactly 400 distinct claims.
    QVERIFY(!all.intersects(setB));
    all.unite(setB);
    QCOMPARE(all.size(), 400);
    // Matching list and set sizes also rule out one process printing the same number twice.
    QCOMPARE(byA.size() + byB.size(), 400);
    QCOMPARE(t.scalar(QStringLiteral("select count(*) from T_Send_Ledger")).toInt(), 400);
}

void TestSendLedger::sqlServerStatements()
{
    // The statements are compared as exact text for the SQL Server dialect, so no server
    // connection is needed.
    const SqlDialect server(SqlDialect::Kind::SqlServer);
    QCOMPARE(
        SendLedger::claimSql(server),
        QStringLiteral(
            "insert into T_Send_Ledger (MOB, TEXT_SHA, SEND_DAY, REPLY_TO, SUPERSEDED, STS, CAMPAIGN_ID, REMINDER_ID, "
            "MACHINE, PROCESS_ID, CLAIMED_DT, SMS_TEXT) output inserted.ID values (:MOB, :SHA, :DAY, :REPLY, 0, "
            "'pending', :CAMPAIGN, :REMINDER, :MACHINE, :PID, :NOW, CAST(:TEXT AS nvarchar(max)))"));
    // The day and moment of a claim are the server's, read once per batch.
    QCOMPARE(SendLedger::claimMomentSql(server), QStringLiteral("select dbo.FN_Miladi2shamsi(GETDATE()), GETDATE()"));
    QCOMPARE(
        SendLedger::sentTodaySql(server),
        QStringLiteral("select MOB, SMS_TEXT from T_Send_Ledger where SEND_DAY = dbo.FN_Miladi2shamsi(GETDATE()) and "
                       "SUPERSEDED = 0 union all select TO_NUM, SMS_TEXT from t_sms_sendbox where SEND_DT = "
                       "dbo.FN_Miladi2shamsi(GETDATE())"));
    // Only the age cutoff of uncertainSql is checked: claims older than five minutes.
    QVERIFY(SendLedger::uncertainSql(server).contains(QLatin1String("CLAIMED_DT < DATEADD(minute, -5, GETDATE())")));
    QCOMPARE(
        SendLedger::campaignSql(server),
        QStringLiteral(
            "insert into T_Send_Campaign (KIND, CREATED_DT, MACHINE, DESCRIPTION, SMS_TEXT, ROW_COUNT) output "
            "inserted.ID values (:KIND, GETDATE(), :MACHINE, :DESCRIPTION, CAST(:TEXT AS nvarchar(max)), :COUNT)"));
    // The digest of the exact UTF-8 text.
    QCOMPARE(SendLedger::textDigest(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Two texts that differ only by a trailing space get different digests, so the text is hashed
    // without trimming.
    QVERIFY(SendLedger::textDigest(QStringLiteral("سلام")) != SendLedger::textDigest(QStringLiteral("سلام ")));
}

void TestSendLedger::duplicateKeyIsRecognised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("duplicate");
    // Each row pairs a driver message with its native error code; the last three rows are other
    // failures that must not be taken for duplicates.
    QTest::newRow("SQL Server unique index")
        << "[FreeTDS][SQL Server]Cannot insert duplicate key row in object 'dbo.T_Send_Ledger' with unique index "
           "'UX_T_Send_Ledger_Key'. The duplicate key value is (0912000001, ...)."
        << "2601" << true;
    QTest::newRow("SQL Server unique constraint") << "Violation of UNIQUE KEY constraint"
                                                  << "2627" << true;
    QTest::newRow("SQLite") << "UNIQUE constraint failed: T_Send_Ledger.MOB, T_Send_Ledger.TEXT_SHA"
                            << "2067" << true;
    QTest::newRow("SQL Server deadlock") << "Transaction (Process ID 52) was deadlocked"
                                         << "1205" << false;
    QTest::newRow("SQLite NOT NULL") << "NOT NULL constraint failed: T_Send_Ledger.MOB"
                                     << "1299" << false;
    QTest::newRow("SQLite locked") << "database is locked"
                                   << "5" << false;
}

void TestSendLedger::duplicateKeyIsRecognised()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(bool, duplicate);
    // Only the driver text and the native code are set on the QSqlError, so isDuplicateKey has to
    // decide from those two.
    QCOMPARE(SendLedger::isDuplicateKey(QSqlError(QString(), text, QSqlError::StatementError, code)), duplicate);
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestSendLedger)
#include "TestSendLedger.moc"
