// The inbox's insert and the automatic replies' link insert, as the inbox pull and the message
// secretary run them: in the office database's own form on SQL Server, every value bound.
#include "AutoResponseRepository.h"
#include "Error.h"
#include "InboxRepository.h"
#include "TempDatabase.h"

#include <QTest>

using namespace venor;

namespace
{

    // One received message stored as the gateway reports it; receiveDate is the Gregorian date.
    void insertReceived(Database& db,
                        const QString& fromNum,
                        const QString& toNum,
                        const QString& smsText,
                        const QString& user,
                        const QString& receiveDate,
                        const QString& receiveTime,
                        qint64 msgId)
    {
        // The statement text comes from the repository in the connection's own dialect, so one
        // helper serves whichever server the temporary database is. Every value, msgId included,
        // is bound by name rather than pasted into the SQL, which is what lets the hostile-text
        // rows come back unchanged.
        db.exec(InboxRepository::insertSql(db.dialect()),
                {{QStringLiteral(":FROM_NUM"), fromNum},
                 {QStringLiteral(":TO_NUM"), toNum},
                 {QStringLiteral(":SMS_TEXT"), smsText},
                 {QStringLiteral(":USER_ZEREV"), user},
                 {QStringLiteral(":Receive_DT"), receiveDate},
                 {QStringLiteral(":Receive_SA"), receiveTime},
                 {QStringLiteral(":Msg_ID"), msgId}});
    }

} // namespace

// init gives each test a fresh TempDatabase and cleanup drops it, so rows from one test never
// reach the next. This holds for each data row of hostileTextIsStoredExactly too, and for the
// Msg_ID 7 row.
class TestInboxStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before every test function and before each data row, so each one starts on empty
        // tables.
        m_t = std::make_unique<TempDatabase>();
    }
    void cleanup()
    {
        // Closes this test's temporary database before the next init opens another.
        m_t.reset();
    }
    void statementsOnSqlServer();
    void hostileTextIsStoredExactly_data();
    void hostileTextIsStoredExactly();
    void receivedMessageDateIsConverted();
    void autoResponseLinksCountFromOne();

private:
    // Owned by the test object and null between cleanup and the next init.
    std::unique_ptr<TempDatabase> m_t;
};

// Compares the exact SQL Server text, spacing included, so any change to either statement's form
// shows up here.
void TestInboxStore::statementsOnSqlServer()
{
    // Built from the kind alone, apart from the temporary database, so these texts are checked
    // without any SQL Server connection.
    const SqlDialect ms(SqlDialect::Kind::SqlServer);
    // Only the received date passes through dbo.fn_miladi2shamsi on the server; the other six
    // values go in as bound.
    QCOMPARE(
        InboxRepository::insertSql(ms),
        QStringLiteral(
            "insert into t_sms_inbox(FROM_NUM,TO_NUM,SMS_TEXT,USER_ZEREV,Receive_DT,Receive_SA,Msg_ID) "
            "values(:FROM_NUM,:TO_NUM,:SMS_TEXT,:USER_ZEREV,dbo.fn_miladi2shamsi(:Receive_DT),:Receive_SA,:Msg_ID )"));
    // The new id comes from the same insert…select as the table's largest id plus one, with isnull
    // giving 0 on an empty table. The first link therefore gets 1.
    QCOMPARE(AutoResponseRepository::linkSql(ms),
             QStringLiteral("insert into T_Auto_Response_Dt(id,Secretary_id ,Receive_Msg_id ,Send_Msg_id) select "
                            "isnull(max(id) , 0)+1  "
                            ",:Secretary_id,:Receive_Msg_id,:Send_Msg_id from T_Auto_Response_Dt"));
}

// Each row holds text that would break or change a statement if pasted into it. The rows cover
// quotes, a statement end with a comment marker, pattern characters, Persian letters, characters
// outside the basic plane, CR LF, a 400-character run and the empty string.
void TestInboxStore::hostileTextIsStoredExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "it's O'Brien's";
    QTest::newRow("statement end and comment") << "x'); DELETE FROM t_sms_sendbox;--";
    QTest::newRow("pattern characters") << "100% _off_ [a-z]";
    QTest::newRow("Persian") << "مشتری گرامی {NTH2}، تولدتان مبارک";
    QTest::newRow("emoji") << "🎂🎉 تبریک";
    QTest::newRow("line breaks") << "line one\r\nline two";
    // 400 characters, longer than every column written, so each column must receive exactly its
    // own prefix.
    QTest::newRow("400 characters") << QString(400, QChar(0x0633));
    QTest::newRow("empty") << "";
}

void TestInboxStore::hostileTextIsStoredExactly()
{
    QFETCH(QString, text);
    // Each column gets as much of the text as the server's column holds.
    const auto fit = [&text](int length) { return text.left(length); };
    // The lengths 20, 20, 250, 100 and 20 are the ones the loop below checks, one per selected
    // column; the message id 7 only has to fit Msg_ID.
    insertReceived(m_t->db(), fit(20), fit(20), fit(250), fit(100), QStringLiteral("2023-12-25"), fit(20), 7);
    QSqlQuery q =
        m_t->db().exec(QStringLiteral("SELECT FROM_NUM, TO_NUM, SMS_TEXT, USER_ZEREV, Receive_SA FROM T_sms_Inbox"));
    QVERIFY(q.next());
    // i moves with the length list, so the i-th selected column is compared to the text cut at the
    // i-th length. In the 400-character row, for example, SMS_TEXT must hold exactly the first 250
    // characters.
    int i = 0;
    for (const int length : {20, 20, 250, 100, 20}) {
        QCOMPARE(q.value(i++).toString(), fit(length));
    }
}

// Checks two things on one stored row: the date conversion, and that Msg_ID keeps the largest
// 32-bit value, 2147483647, unchanged.
void TestInboxStore::receivedMessageDateIsConverted()
{
    insertReceived(m_t->db(),
                   QStringLiteral("09120000000"),
                   QStringLiteral("3000123"),
                   QStringLiteral("1"),
                   QStringLiteral("u"),
                   QStringLiteral("2025-03-20T10:11:12"),
                   QStringLiteral("10:11:12"),
                   2147483647LL);
    QSqlQuery q = m_t->db().exec(QStringLiteral("SELECT Receive_DT, Msg_ID FROM T_sms_Inbox"));
    QVERIFY(q.next());
    // 2025-03-20T10:11:12 goes in and 1403/12/30 comes out, with no time part in the stored date.
    QCOMPARE(q.value(0).toString(), QStringLiteral("1403/12/30"));
    // Read back as a 64-bit value, so any narrowing on the way in or out would change the number
    // compared.
    QCOMPARE(q.value(1).toLongLong(), 2147483647LL);
    // Msg_ID is an int on the server: a larger gateway number is refused, not stored.
    QVERIFY_THROWS_EXCEPTION(Error,
                             insertReceived(m_t->db(),
                                            QStringLiteral("09120000000"),
                                            QStringLiteral("3000123"),
                                            QStringLiteral("1"),
                                            QStringLiteral("u"),
                                            QStringLiteral("2025-03-20"),
                                            QStringLiteral("10:11:12"),
                                            4200000001LL));
}

// Two links written on an empty table must get ids 1 and 2 from the max-plus-one rule.
void TestInboxStore::autoResponseLinksCountFromOne()
{
    // The checks below show the three arguments landing in Secretary_id, Receive_Msg_id and
    // Send_Msg_id, in that order.
    AutoResponseRepository(m_t->db()).link(3, 40, 500);
    AutoResponseRepository(m_t->db()).link(3, 41, 501);
    QSqlQuery q = m_t->db().exec(
        QStringLiteral("SELECT id, Secretary_id, Receive_Msg_id, Send_Msg_id FROM T_Auto_Response_Dt ORDER BY id"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 3);
    QCOMPARE(q.value(2).toInt(), 40);
    QCOMPARE(q.value(3).toInt(), 500);
    QVERIFY(q.next());
    // The second link gets 2 because the first link's 1 is already the largest id.
    QCOMPARE(q.value(0).toInt(), 2);
}

// Runs the test slots without creating a widget application.
QTEST_GUILESS_MAIN(TestInboxStore)
#include "TestInboxStore.moc"
