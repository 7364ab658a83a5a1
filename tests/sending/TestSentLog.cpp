// The sent-message log: one row per number in order, the server's date, the gateway's references
// (missing ones empty, long ones cut to the column), hostile texts stored exactly.
#include "Clock.h"
#include "DataModule.h"
#include "SentLog.h"
#include "TempDatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace venor;

class TestSentLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void insertOnSqlServer();
    void hostileTextIsStoredExactly_data();
    void hostileTextIsStoredExactly();
    void sentMessagesAreLoggedInOrder();
    void emptyListStillRefreshesTheNewestId();
    void missingReferenceIdsAreLoggedEmpty();

private:
    std::unique_ptr<TempDatabase> m_t;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<SentLog> m_log;
};

void TestSentLog::init()
{
    m_t = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_t->db());
    m_log = std::make_unique<SentLog>(*m_data);
    Clock::setFixedToday(QDate(2023, 12, 25));
}

void TestSentLog::cleanup()
{
    m_log.reset();
    m_data.reset();
    m_t.reset();
    Clock::setFixedToday({});
}

// On SQL Server the statement is the office database's own, with the values as parameters.
void TestSentLog::insertOnSqlServer()
{
    const SqlDialect ms(SqlDialect::Kind::SqlServer);
    QCOMPARE(SentLog::insertSendedMsgSql(ms),
             QStringLiteral(
                 "insert into t_sms_sendbox([FROM_NUM],[TO_NUM],[SMS_TEXT],[SEND_DT],[USER_ZEREV],[RESPONSE_ID]) "
                 "values(:FROM_NUM,:TO_NUM,:SMS_TEXT,dbo.FN_Miladi2shamsi(GETDATE()),:USER_ZEREV,:RESPONSE_ID )"));
}

void TestSentLog::hostileTextIsStoredExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "it's O'Brien's";
    QTest::newRow("statement end and comment") << "x'); DELETE FROM t_sms_sendbox;--";
    QTest::newRow("pattern characters") << "100% _off_ [a-z]";
    QTest::newRow("Persian") << "مشتری گرامی {NTH2}، تولدتان مبارک";
    QTest::newRow("emoji") << "🎂🎉 تبریک";
    QTest::newRow("line breaks") << "line one\r\nline two";
    QTest::newRow("400 characters") << QString(400, QChar(0x0633));
    QTest::newRow("empty") << "";
}

void TestSentLog::hostileTextIsStoredExactly()
{
    QFETCH(QString, text);
    // Each column gets as much of the text as the server's column holds.
    const auto fit = [&text](int length) { return text.left(length); };
    m_log->insert_sended_msg0(fit(20), {fit(20)}, fit(400), fit(100), {fit(50)});
    QSqlQuery q =
        m_t->db().exec(QStringLiteral("SELECT FROM_NUM, TO_NUM, SMS_TEXT, USER_ZEREV, RESPONSE_ID FROM t_sms_sendbox"));
    QVERIFY(q.next());
    int i = 0;
    for (const int length : {20, 20, 400, 100, 50}) {
        QCOMPARE(q.value(i++).toString(), fit(length));
    }
    QVERIFY(!q.next());
}

void TestSentLog::sentMessagesAreLoggedInOrder()
{
    m_log->insert_sended_msg0(
        QStringLiteral("3000123"),
        {QStringLiteral("09121111111"), QStringLiteral("09122222222"), QStringLiteral("09123333333")},
        QStringLiteral("متن"),
        QStringLiteral("bwmhp_0000"),
        {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")});
    QSqlQuery q = m_t->db().exec(
        QStringLiteral("SELECT ID, TO_NUM, RESPONSE_ID, SEND_DT, SMS_TEXT, USER_ZEREV FROM t_sms_sendbox ORDER BY ID"));
    QStringList to, ids;
    qint64 lastId = 0;
    while (q.next()) {
        lastId = q.value(0).toLongLong();
        to << q.value(1).toString();
        ids << q.value(2).toString();
        QCOMPARE(q.value(3).toString(), QStringLiteral("1402/10/04"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("متن"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("bwmhp_0000"));
    }
    QCOMPARE(to, QStringList({"09121111111", "09122222222", "09123333333"}));
    QCOMPARE(ids, QStringList({"11", "12", "13"}));
    QCOMPARE(m_log->now_sended_msg_id, lastId);
}

void TestSentLog::emptyListStillRefreshesTheNewestId()
{
    m_t->db().exec(QStringLiteral("INSERT INTO t_sms_sendbox (TO_NUM) VALUES ('x'), ('y')"));
    m_log->insert_sended_msg0(QStringLiteral("1"), {}, QStringLiteral("t"), QStringLiteral("u"), {});
    QCOMPARE(m_log->now_sended_msg_id, 2);
    QCOMPARE(m_t->scalar(QStringLiteral("SELECT count(*) FROM t_sms_sendbox")).toInt(), 2);
}

// The gateway took the whole list even when it answered with fewer ids: every number is logged,
// those without an id with an empty reference, and a reference is cut to RESPONSE_ID's width.
void TestSentLog::missingReferenceIdsAreLoggedEmpty()
{
    const QString longId(60, u'7');
    m_log->insert_sended_msg0(QStringLiteral("1"),
                              {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                              QStringLiteral("t"),
                              QStringLiteral("u"),
                              {longId, QStringLiteral("9")});
    QSqlQuery q = m_t->db().exec(QStringLiteral("SELECT TO_NUM, RESPONSE_ID FROM t_sms_sendbox ORDER BY ID"));
    QStringList rows;
    while (q.next()) {
        rows << q.value(0).toString() + u'=' + q.value(1).toString();
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("a=") + QString(50, u'7'), "b=9", "c="}));
    QCOMPARE(m_log->now_sended_msg_id, 3);
}

QTEST_GUILESS_MAIN(TestSentLog)
#include "TestSentLog.moc"
