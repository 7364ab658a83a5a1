// The inbox pull against the gateway simulator, on the embedded database.
#include "AutoResponseRepository.h"
#include "Clock.h"
#include "Error.h"
#include "InboxPull.h"
#include "InboxRepository.h"
#include "Jalali.h"
#include "Schema.h"
#include "ServiceSoapClient.h"
#include "SqlDialect.h"
#include "TempDatabase.h"
#include "sending/SimFixture.h"

#include <QTemporaryDir>

using namespace venor;

namespace
{
    // This is the same demo account and line as the cycle tests. rows() defaults to kLine.
    const QString kUser = QStringLiteral("bwmhp_0000");
    const QString kPass = QStringLiteral("bwmhp_0000#");
    const QString kLine = QStringLiteral("30001234567");

    // The fourth field is a dedicated-line type, so a pull with this account is never refused as
    // shared. The line can be overridden to test a change of line.
    PullAccount demoAccount(const QString& line = kLine)
    {
        return {kUser, kPass, line, QStringLiteral("اختصاصی")};
    }
} // namespace

class TestInboxPull : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh simulator, an empty database and a new client. cleanup releases them
    // in reverse order.
    void init()
    {
        m_fx.start();
        m_db = std::make_unique<TempDatabase>();
        m_client = std::make_unique<ServiceSoapClient>();
    }
    void cleanup()
    {
        m_client.reset();
        m_db.reset();
        m_fx.stop();
    }

    void emptyInboxTakesEveryMessageInOrder();
    void nothingNewFetchesNothingAndFillsTheBar();
    void firstRecordFailingStoresNothing();
    void changedLineStartsOver();
    void sharedLineAsksNothing_data();
    void sharedLineAsksNothing();
    void withoutClientAsksNothing();
    void countErrors_data();
    void countErrors();
    void fetchLoopEndsOnABadRecord_data();
    void fetchLoopEndsOnABadRecord();
    void longTextAndSenderAreCutAndTheInboxAdvances();
    void moreStoredThanTheGatewayHoldsKeepsTheBarSane();
    void onlyOnePullAtATime();
    void databaseErrorEndsThePullKeepingWhatWasStored();
    void statementsInTheOfficeDatabaseText();
    void storedOncePerLineAndId();
    void olderFileLosesCopiesAndRowsWithoutALine();
    void listStatementFilters_data();
    void listStatementFilters();

private:
    // Inbox rows are counted per TO_NUM, because stored messages and the pull position are both
    // kept per line.
    int rows(const QString& line = kLine)
    {
        return m_db->scalar(QStringLiteral("select count(*) from T_sms_Inbox where TO_NUM=:l"), {{":l", line}}).toInt();
    }
    // Counts only the GetNextRecWithID requests in the simulator log. The first message arrives
    // through GetFirstRec, so n new messages cost n-1 of these, for example 5 messages and 4
    // fetches.
    int fetchCalls() const
    {
        int n = 0;
        for (const auto& r : m_fx.log()) {
            n += r.body.contains("<GetNextRecWithID ");
        }
        return n;
    }
    // Senders are 0912000000 followed by i, texts are numbered the same way, and the receive time
    // is 2024-03-20 09:30:i. Because the second is i, the times are valid only for i up to 59. The
    // returned list holds the simulator's ids in injection order.
    QList<int> inject(int count, const QString& user = kUser)
    {
        QList<int> ids;
        for (int i = 0; i < count; ++i) {
            ids << m_fx.sim().injectInbound(user,
                                            QStringLiteral("0912000000") + QString::number(i),
                                            QStringLiteral("متن ") + QString::number(i),
                                            QDateTime(QDate(2024, 3, 20), QTime(9, 30, i)));
        }
        return ids;
    }
    // Sets a single fault. The code defaults to -5, and the text is set only when one is given, so
    // otherwise it keeps SimFault's default.
    void setFault(SimFault::Kind kind, const QString& target, int code = -5, const QString& text = {})
    {
        SimFault f;
        f.kind = kind;
        f.target = target;
        f.code = code;
        if (!text.isEmpty()) {
            f.text = text;
        }
        m_fx.sim().setFault(f);
    }

    test::SimFixture m_fx;
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<ServiceSoapClient> m_client;
};

void TestInboxPull::emptyInboxTakesEveryMessageInOrder()
{
    const QList<int> ids = inject(5);
    QList<QPair<int, int>> bar;
    // The callback records every (position, maximum) pair the pull reports.
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount(), [&](int pos, int max) {
        bar.append({pos, max});
    });
    QCOMPARE(r.text, InboxPull::kDoneText);
    QVERIFY(r.ok());
    QCOMPARE(r.stored, 5);
    QCOMPARE(fetchCalls(), 4); // the first came from GetFirstRec

    QSqlQuery q = m_db->db().exec(QStringLiteral("select Msg_ID, FROM_NUM, SMS_TEXT, TO_NUM, USER_ZEREV, Receive_DT, "
                                                 "Receive_SA from T_sms_Inbox order by ID"));
    // Rows in ID order match the injection order, so messages are stored in the order the gateway
    // gives them. Each row carries the line and user of the account that pulled it.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), ids[i]);
        QCOMPARE(q.value(1).toString(), QStringLiteral("0912000000") + QString::number(i));
        QCOMPARE(q.value(2).toString(), QStringLiteral("متن ") + QString::number(i));
        QCOMPARE(q.value(3).toString(), kLine);
        QCOMPARE(q.value(4).toString(), kUser);
        QCOMPARE(q.value(5).toString(), QStringLiteral("1403/01/01")); // 2024-03-20, Nowruz
        // Receive_SA holds the receive time as text, for example 09:30:03 when i is 3.
        QCOMPARE(q.value(6).toString(), QStringLiteral("09:30:0") + QString::number(i));
    }
    QVERIFY(!q.next());
    // Remote 5, local 1 after the first: a range of 5, filled at the end.
    QCOMPARE(bar.last(), qMakePair(5, 5));
}

void TestInboxPull::nothingNewFetchesNothingAndFillsTheBar()
{
    inject(3);
    QVERIFY(InboxPull::run(m_db->db(), m_client.get(), demoAccount()).ok());
    // The first pull's requests are cleared, so fetchCalls counts only the second pull's.
    m_fx.sim().clearRequests();
    QList<QPair<int, int>> bar;
    const PullResult again = InboxPull::run(m_db->db(), m_client.get(), demoAccount(), [&](int pos, int max) {
        bar.append({pos, max});
    });
    QCOMPARE(again.text, InboxPull::kDoneText);
    QCOMPARE(again.stored, 0);
    // Nothing is newer than the stored maximum, so no fetch is made, yet the bar is still reported
    // as full.
    QCOMPARE(fetchCalls(), 0);
    QCOMPARE(rows(), 3);
    QVERIFY(!bar.isEmpty());
    QCOMPARE(bar.last().first, bar.last().second);

    // Only the two new messages are stored, taking the line from 3 rows to 5.
    inject(2);
    QCOMPARE(InboxPull::run(m_db->db(), m_client.get(), demoAccount()).stored, 2);
    QCOMPARE(rows(), 5);
}

void TestInboxPull::firstRecordFailingStoresNothing()
{
    // The simulator holds nothing, so the first-record call fails. gatewayErrorText wraps the
    // gateway's text, and nothing is stored.
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
    QCOMPARE(r.status, PullResult::Status::GatewayError);
    QCOMPARE(r.text, InboxPull::gatewayErrorText(QStringLiteral("پیامی دریافت نشده است")));
    QVERIFY(r.text.startsWith(QStringLiteral("خطای زیر رخ داده است:\n")));
    QCOMPARE(rows(), 0);
}

void TestInboxPull::changedLineStartsOver()
{
    inject(3);
    // The position is the largest msg_id for the line (positionSql filters on to_num). A new line
    // therefore starts from nothing and takes all 3 messages again, while kLine keeps its own 3
    // rows.
    QVERIFY(InboxPull::run(m_db->db(), m_client.get(), demoAccount()).ok());
    const QString newLine = QStringLiteral("30009999999");
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount(newLine));
    QVERIFY(r.ok());
    QCOMPARE(r.stored, 3);
    QCOMPARE(rows(kLine), 3);
    QCOMPARE(rows(newLine), 3);
}

// Refusal depends on the fourth account field. It is expected only when that field begins with the
// shared word, not when the word comes later, not for a dedicated type, and never for the exempt
// account.
void TestInboxPull::sharedLineAsksNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<bool>("refused");
    QTest::newRow("shared line") << "shared_user"
                                 << "shared_pass"
                                 << "اشتراکی (خط 1000)" << true;
    QTest::newRow("exactly the six letters") << "shared_user"
                                             << "shared_pass"
                                             << "اشتراک" << true;
    QTest::newRow("exempt account") << "dazovoviruz"
                                    << "dazovoviruz#"
                                    << "اشتراکی (خط 1000)" << false;
    QTest::newRow("dedicated line") << "shared_user"
                                    << "shared_pass"
                                    << "اختصاصی" << false;
    QTest::newRow("word later in the text") << "shared_user"
                                            << "shared_pass"
                                            << "خط اشتراکی" << false;
}

void TestInboxPull::sharedLineAsksNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, shared);
    QFETCH(bool, refused);
    inject(2, user);
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), {user, password, QStringLiteral("1000"), shared});
    if (refused) {
        QCOMPARE(r.status, PullResult::Status::SharedLine);
        QCOMPARE(r.text, InboxPull::sharedLineText());
        QVERIFY(r.text.startsWith(QStringLiteral("قابلیت دریافت برای خط اشتراکی وجود ندارد\n"
                                                 "برای خرید خط اختصاصی به سایت شرکت مراجعه فرمایید\n")));
        // A refused pull sends no request at all.
        QVERIFY(m_fx.log().isEmpty());
    } else {
        QVERIFY2(r.ok(), qPrintable(r.text));
        QCOMPARE(rows(QStringLiteral("1000")), 2);
    }
}

void TestInboxPull::withoutClientAsksNothing()
{
    inject(2);
    // With a null client the pull returns NoClient before asking anything or storing a row.
    const PullResult r = InboxPull::run(m_db->db(), nullptr, demoAccount());
    QCOMPARE(r.status, PullResult::Status::NoClient);
    QCOMPARE(r.text, InboxPull::noClientText());
    QVERIFY(m_fx.log().isEmpty());
    QCOMPARE(rows(), 0);
}

// Each count code maps to a text the pull returns. -7 has no text, so with it the pull carries on
// and stores everything.
void TestInboxPull::countErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << -1 << "نام کاربري حساب کاربري مورد نظر خالی است";
    QTest::newRow("-2") << -2 << "رمز عبور حساب کاربري مورد نظر خالی است";
    QTest::newRow("-3") << -3 << "طول پارامترهاي ورودي از حد مجاز بیشتر است";
    QTest::newRow("-4") << -4 << "نام کاربري یا رمز عبور اشتباه است";
    QTest::newRow("-5") << -5 << "خطاي سیستمی";
    QTest::newRow("-7 has no text: the pull goes on") << -7 << QString();
}

void TestInboxPull::countErrors()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    inject(3);
    // Only the count request fails. GetFirstRec still succeeds, which is why one row is stored.
    setFault(SimFault::Kind::ErrorCode, QStringLiteral("GetRecSMSCount"), code);
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
    if (text.isEmpty()) {
        QVERIFY(r.ok());
        QCOMPARE(rows(), 3);
        return;
    }
    QCOMPARE(r.status, PullResult::Status::GatewayError);
    QCOMPARE(r.text, text);
    QCOMPARE(rows(), 1); // the first message was stored before the count was asked
    // The failing count ends the pull before any fetch.
    QCOMPARE(fetchCalls(), 0);
}

void TestInboxPull::fetchLoopEndsOnABadRecord_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // RepeatRecord makes the next record's id not above the one asked for. ErrorCode gives id 0
    // with the fault's text, so that row's expected message ends in it.
    QTest::newRow("id not above the one asked for")
        << int(SimFault::Kind::RepeatRecord) << "خطای زیر رخ داده است:\n.سرور پس از پیام شماره";
    QTest::newRow("id 0 in the middle") << int(SimFault::Kind::ErrorCode) << "خطای زیر رخ داده است:\nقطع موقت";
}

void TestInboxPull::fetchLoopEndsOnABadRecord()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    const QList<int> ids = inject(4);
    setFault(SimFault::Kind(kind), QStringLiteral("GetNextRecWithID"), -5, QStringLiteral("قطع موقت"));
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
    QCOMPARE(r.status, PullResult::Status::GatewayError);
    QVERIFY2(r.text.startsWith(expected), qPrintable(r.text));
    // One row was stored from GetFirstRec, and then the first fetch was rejected.
    QCOMPARE(rows(), 1);
    QCOMPARE(fetchCalls(), 1);
    // Nothing was stored twice, and the next pull goes on from where this one stopped.
    const PullResult next = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
    QVERIFY(next.ok());
    // The next pull starts from the stored maximum and stores the remaining 3. The count of
    // distinct ids shows that no message was kept twice.
    QCOMPARE(rows(), 4);
    QCOMPARE(m_db->scalar(QStringLiteral("select count(distinct Msg_ID) from T_sms_Inbox")).toInt(), 4);
    QCOMPARE(m_db->scalar(QStringLiteral("select max(Msg_ID) from T_sms_Inbox")).toInt(), ids.last());
}

void TestInboxPull::longTextAndSenderAreCutAndTheInboxAdvances()
{
    inject(1);
    // One message is stored first, so the long ones below arrive through GetNextRecWithID rather
    // than GetFirstRec.
    QVERIFY(InboxPull::run(m_db->db(), m_client.get(), demoAccount()).ok());
    // The 400-character text is cut to 250, and the 24-character sender is cut to 20.
    const QString longText = QString(400, QChar(u'ب'));
    const QString longSender = QStringLiteral("+98912345678901234567890");
    m_fx.sim().injectInbound(kUser, longSender, longText);
    // An emoji (two UTF-16 units) across the 250th place is left out whole, never cut in half.
    const QString emojiText = QString(249, QChar(u'ب')) + QStringLiteral("\U0001F600") + QStringLiteral("پایان");
    const int emoji = m_fx.sim().injectInbound(kUser, QStringLiteral("09120000008"), emojiText);
    const int after = m_fx.sim().injectInbound(kUser, QStringLiteral("09120000009"), QStringLiteral("بعدی"));
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
    QVERIFY2(r.ok(), qPrintable(r.text));
    QCOMPARE(r.stored, 3);
    QCOMPARE(
        m_db->scalar(QStringLiteral("select SMS_TEXT from T_sms_Inbox where Msg_ID=:m"), {{":m", emoji}}).toString(),
        emojiText.left(249));
    // The ids are taken as consecutive: the long message is two before `after`, and the emoji
    // message sits between them.
    QCOMPARE(m_db->scalar(QStringLiteral("select SMS_TEXT from T_sms_Inbox where Msg_ID=:m"), {{":m", after - 2}})
                 .toString(),
             longText.left(250));
    QCOMPARE(m_db->scalar(QStringLiteral("select FROM_NUM from T_sms_Inbox where Msg_ID=:m"), {{":m", after - 2}})
                 .toString(),
             longSender.left(20));
    // The stored maximum is `after`, so cutting fields did not hold the inbox back.
    QCOMPARE(m_db->scalar(QStringLiteral("select max(Msg_ID) from T_sms_Inbox")).toInt(), after);
}

void TestInboxPull::moreStoredThanTheGatewayHoldsKeepsTheBarSane()
{
    // Six local rows with Msg_ID 1 to 6 put the local count above what the gateway holds. The pull
    // still stores the 2 new messages.
    for (int i = 1; i <= 6; ++i) {
        m_db->db().exec(QStringLiteral("insert into T_sms_Inbox(TO_NUM, Msg_ID) values(:l, :m)"),
                        {{":l", kLine}, {":m", i}});
    }
    inject(2);
    QList<QPair<int, int>> bar;
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount(), [&](int pos, int max) {
        bar.append({pos, max});
    });
    QVERIFY(r.ok());
    QCOMPARE(r.stored, 2);
    // Every reported pair must keep a maximum of at least 1 and a position between 0 and that
    // maximum.
    for (const auto& [pos, max] : bar) {
        QVERIFY(max >= 1);
        QVERIFY(pos >= 0 && pos <= max);
    }
}

void TestInboxPull::onlyOnePullAtATime()
{
    inject(3);
    PullResult inner;
    bool asked = false;
    // The first progress call starts a second pull while the outer one is still running. The inner
    // pull gets Busy and stores nothing, and the outer pull stores all 3.
    const PullResult outer = InboxPull::run(m_db->db(), m_client.get(), demoAccount(), [&](int, int) {
        if (!asked) {
            asked = true;
            inner = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
        }
    });
    QVERIFY(outer.ok());
    QCOMPARE(inner.status, PullResult::Status::Busy);
    QCOMPARE(inner.text, InboxPull::busyText());
    QCOMPARE(rows(), 3);
}

void TestInboxPull::databaseErrorEndsThePullKeepingWhatWasStored()
{
    inject(3);
    // The trigger aborts any insert once the inbox has 2 rows, so the third store fails with the
    // trigger's text.
    m_db->db().exec(QStringLiteral("create trigger stop_third before insert on T_sms_Inbox "
                                   "when (select count(*) from T_sms_Inbox) >= 2 "
                                   "begin select raise(abort, 'disk full'); end"));
    const PullResult r = InboxPull::run(m_db->db(), m_client.get(), demoAccount());
    QCOMPARE(r.status, PullResult::Status::Failed);
    QVERIFY2(r.text.contains(QStringLiteral("disk full")), qPrintable(r.text));
    // The first message is kept at once; what the failure rolled back comes again next time.
    QVERIFY(r.stored >= 1);
    // The reported stored count equals the rows actually kept after the rollback.
    QCOMPARE(rows(), r.stored);
    m_db->db().exec(QStringLiteral("drop trigger stop_third"));
    // With the trigger gone, the next pull fetches what was missed, bringing the total to 3.
    QVERIFY(InboxPull::run(m_db->db(), m_client.get(), demoAccount()).ok());
    QCOMPARE(rows(), 3);
}

void TestInboxPull::statementsInTheOfficeDatabaseText()
{
    // These comparisons are exact, including double spaces and \r\n, so any change to the SQL
    // Server text breaks them.
    const SqlDialect server(SqlDialect::Kind::SqlServer);
    QCOMPARE(InboxRepository::positionSql(),
             QStringLiteral("select max(msg_id) as my_id from t_sms_inbox where to_num=:p1  "));
    // The arguments are 7 days, date filtering on, and from 1403/01/01. The days bind is :p2,
    // after the :p3 date.
    const BoundStatement week = InboxRepository::listStatement({7, true, QStringLiteral("1403/01/01"), {}}, server);
    QCOMPARE(week.sql,
             QStringLiteral(" select * from t_sms_inbox where 1=1 \r\n and dbo.fn_daydiff(receive_dt , "
                            "dbo.fn_miladi2shamsi(getdate()) ) <=:p2\r\n and receive_dt>=:p3\r\n order by id"));
    QCOMPARE(week.binds.value(QStringLiteral(":p2")).toInt(), 7);
    QCOMPARE(
        AutoResponseRepository::activeRulesSql(server),
        QStringLiteral("select * from t_auto_response where 1=1 and sts=:p1 \r\nand dbo.Fn_Miladi2shamsi(getdate()) "
                       "between begin_dt and end_dt"));
    QCOMPARE(
        AutoResponseRepository::unansweredSql(true, server),
        QStringLiteral(
            "select * from T_sms_Inbox where 1=1 \r\nand Msg_ID not in (select Receive_Msg_id from "
            "T_Auto_Response_Dt)\r\nand not exists (select 1 from T_Send_Ledger L where L.REPLY_TO = "
            "CAST(T_sms_Inbox.ID AS nvarchar(20)) and L.SUPERSEDED = 0)\r\nand not T_sms_Inbox.ID in (select INBOX_ID "
            "from T_Sms_Opt_Out)\r\n and SMS_TEXT =CAST(:p1 AS nvarchar(max))"));
    // The reply's log row gives back its own identity on both databases.
    QVERIFY(AutoResponseRepository::logReplySql(server).contains(QStringLiteral(" output inserted.ID values(")));
    // SqlDialect() with no arguments gives the statement ending in returning ID.
    QVERIFY(AutoResponseRepository::logReplySql(SqlDialect()).endsWith(QStringLiteral(" returning ID")));
}

// Today is 1403/01/01, and the rows are 0, 5, 20 and more than 200 days old. Esfand 10 to 29 is 19
// days, plus one more reaches 1403/01/01. So a week keeps ids 1 and 2, a month keeps 1 to 3, and 0
// days keeps all. Both date ends are inclusive: 1402/12/25 as an upper end keeps id 2.
void TestInboxPull::listStatementFilters_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("msgIds");
    QTest::newRow("a week") << 7 << false << ""
                            << "" << QList<int>{1, 2};
    QTest::newRow("a month") << 30 << false << ""
                             << "" << QList<int>{1, 2, 3};
    QTest::newRow("all") << 0 << false << ""
                         << "" << QList<int>{1, 2, 3, 4};
    QTest::newRow("from a date only") << 0 << true << "1402/12/01"
                                      << "" << QList<int>{1, 2, 3};
    QTest::newRow("up to a date only") << 0 << true << ""
                                       << "1402/12/25" << QList<int>{2, 3, 4};
    QTest::newRow("range") << 0 << true << "1402/12/01"
                           << "1402/12/20" << QList<int>{3};
    QTest::newRow("both ends empty") << 0 << true << ""
                                     << "" << QList<int>{1, 2, 3, 4};
    QTest::newRow("dates ignored unless checked") << 0 << false << "1402/12/01"
                                                  << "1402/12/25" << QList<int>{1, 2, 3, 4};
}

void TestInboxPull::listStatementFilters()
{
    QFETCH(int, days);
    QFETCH(bool, byDate);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, msgIds);
    // The fixed date is cleared again before the comparison, so a failing QCOMPARE does not leave
    // it set.
    Clock::setFixedToday(QDate(2024, 3, 20)); // 1403/01/01
    const QStringList dates{QStringLiteral("1403/01/01"),
                            QStringLiteral("1402/12/25"),
                            QStringLiteral("1402/12/10"),
                            QStringLiteral("1401/05/05")};
    for (int i = 0; i < dates.size(); ++i) {
        // Every row has line 'x', because listStatement selects by date only.
        m_db->db().exec(QStringLiteral("insert into T_sms_Inbox(TO_NUM, Receive_DT, Msg_ID) values('x', :d, :m)"),
                        {{":d", dates[i]}, {":m", i + 1}});
    }
    // 1402/12/25 is 5 days before 1403/01/01 in a 29-day Esfand.
    const BoundStatement s = InboxRepository::listStatement({days, byDate, from, to}, m_db->db().dialect());
    QSqlQuery q = m_db->db().exec(s.sql, s.binds);
    QList<int> got;
    while (q.next()) {
        // The statement is select *, so the id is read by column name.
        got << q.value(QStringLiteral("Msg_ID")).toInt();
    }
    Clock::setFixedToday({});
    QCOMPARE(got, msgIds);
}

void TestInboxPull::storedOncePerLineAndId()
{
    // store returns true for a new (line, id) pair and false for a duplicate. The same id on
    // another line is a new row. An empty line throws Error and stores nothing.
    InboxRepository inbox(m_db->db());
    const RecSMSType rec{1001, QStringLiteral("09121111111"), QDateTime(), QStringLiteral("سلام")};
    QVERIFY(inbox.store(rec, QStringLiteral("3000"), QStringLiteral("u")));
    QVERIFY(!inbox.store(rec, QStringLiteral("3000"), QStringLiteral("u")));
    QVERIFY(inbox.store(rec, QStringLiteral("4000"), QStringLiteral("u"))); // another line's message 1001
    // Never under no line.
    QVERIFY_THROWS_EXCEPTION(Error, inbox.store(rec, QString(), QStringLiteral("u")));
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from T_sms_Inbox")).toInt(), 2);
}

void TestInboxPull::olderFileLosesCopiesAndRowsWithoutALine()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("older-file");
    {
        // The table is made without the (TO_NUM, Msg_ID) key, so duplicates and NULL lines can be
        // put in before the upgrade.
        Database db = Database::openSqlite(dir.filePath(QStringLiteral("old.sqlite")), name);
        // The table as an earlier version made it, with what several cycles at once left in it.
        db.exec(QStringLiteral(
            "CREATE TABLE T_sms_Inbox (ID INTEGER PRIMARY KEY AUTOINCREMENT, FROM_NUM TEXT, TO_NUM TEXT, "
            "SMS_TEXT TEXT, Receive_DT TEXT, USER_ZEREV TEXT, Receive_SA TEXT, Msg_ID INTEGER)"));
        db.exec(QStringLiteral("CREATE INDEX IX_T_sms_Inbox_Msg ON T_sms_Inbox (TO_NUM, Msg_ID)"));
        // Inserted in order, these rows get IDs 1 to 7. The upgrade keeps the first of each (line,
        // id) pair, which is IDs 1, 4 and 5. It drops ID 2 (no line), ID 3 (repeats 1) and ID 6
        // (repeats 4), giving the 3 returned below, while ID 7 has already been deleted.
        const QList<std::pair<QVariant, int>> rows{{"3000", 1},
                                                   {QVariant(QMetaType(QMetaType::QString)), 1},
                                                   {"3000", 1},
                                                   {"3000", 2},
                                                   {"4000", 1},
                                                   {"3000", 2},
                                                   {"3000", 3}};
        for (const auto& [line, msg] : rows) {
            db.exec(QStringLiteral("insert into T_sms_Inbox (TO_NUM, Msg_ID) values (:l, :m)"),
                    {{":l", line}, {":m", msg}});
        }
        db.exec(QStringLiteral("delete from T_sms_Inbox where ID = 7")); // the newest id stays used

        QCOMPARE(schema::upgradeSqlite(db), 3);
        QCOMPARE(schema::upgradeSqlite(db), 0); // once only
        // createSqlite on the upgraded table must leave the kept rows as they are.
        schema::createSqlite(db);
        QStringList kept;
        QSqlQuery q =
            db.exec(QStringLiteral("select ID || ':' || TO_NUM || ':' || Msg_ID from T_sms_Inbox order by ID"));
        while (q.next()) {
            kept << q.value(0).toString();
        }
        QCOMPARE(kept, (QStringList{"1:3000:1", "4:3000:2", "5:4000:1"}));
        // Queries are released before the connection is closed and removed, as Qt warns when
        // queries on a connection still exist at removeDatabase.
        q = QSqlQuery();
        // The key holds from now on; ids go on after the largest ever used.
        QVERIFY_THROWS_EXCEPTION(
            Error, db.exec(QStringLiteral("insert into T_sms_Inbox (TO_NUM, Msg_ID) values ('3000', 2)")));
        QVERIFY_THROWS_EXCEPTION(Error,
                                 db.exec(QStringLiteral("insert into T_sms_Inbox (TO_NUM, Msg_ID) values (NULL, 9)")));
        // ID 7 was once used, so AUTOINCREMENT gives this new row ID 8.
        QCOMPARE(InboxRepository(db).store({9, {}, {}, {}}, QStringLiteral("3000"), {}), true);
        QSqlQuery id = db.exec(QStringLiteral("select max(ID) from T_sms_Inbox"));
        QVERIFY(id.next());
        QCOMPARE(id.value(0).toInt(), 8);
        id = QSqlQuery();
        db.db().close();
    }
    // The connection is removed only after the Database holding it has gone out of scope.
    QSqlDatabase::removeDatabase(name);
}

QTEST_GUILESS_MAIN(TestInboxPull)
#include "TestInboxPull.moc"
