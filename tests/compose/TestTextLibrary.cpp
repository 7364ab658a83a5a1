/*
 * Tests the text library's functions, the database ones each against their own TempDatabase with
 * the full schema. The ground covered is key numbering on save, the type filter's SQL and binds,
 * and appending placeholder fields to a text. It also covers the refusals checked before a save,
 * the length-limit flag kept both in COMPANY and in RuntimeSettings, and the insert statement for
 * SQL Server. Each database test builds its own database, so rows never carry over from one test
 * to the next.
 */
#include "DataModule.h"
#include "RuntimeSettings.h"
#include "TempDatabase.h"
#include "TextLibrary.h"

#include <QTest>

using namespace venor;

// The stored texts and the length-limit flag on a fresh database.
class TestTextLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savingNumbersFromOneAndAlwaysAddsARow();
    void typeFilterListsOnlyThatType();
    void appendingFields_data();
    void appendingFields();
    void saveRefusals_data();
    void saveRefusals();
    void limitFlagIsStoredAndCopied();
    void sqlServerInsertComputesTheKeyInTheStatement();

private:
    // Every first-column value of sql's rows, as strings, in the order the query returns them.
    static QStringList column(TempDatabase& t, const QString& sql, const QVariantMap& binds = {})
    {
        QStringList values;
        QSqlQuery q = t.db().exec(sql, binds);
        while (q.next()) {
            values.append(q.value(0).toString());
        }
        return values;
    }
};

void TestTextLibrary::savingNumbersFromOneAndAlwaysAddsARow()
{
    TempDatabase t;
    textlibrary::save(t.db(), QStringLiteral("سلام {NTH2}"), QStringLiteral("تبریک"));
    QCOMPARE(t.scalar(QStringLiteral("SELECT TextID FROM P_SMS_TEXT")).toInt(), 1);
    // The same text saved again is a second row with the next key.
    textlibrary::save(t.db(), QStringLiteral("سلام {NTH2}"), QStringLiteral("تبریک"));
    // A row keyed 10, put in by hand, shows that the next key is the largest plus one (11), not
    // the row count plus one.
    t.db().exec(QStringLiteral("INSERT INTO P_SMS_TEXT (TextID, TextDsc, TextType) VALUES (10, 'x', 'هشدار')"));
    // Quotes, a semicolon and a comment marker must come back verbatim from the stored row.
    textlibrary::save(t.db(), QStringLiteral("it's \"quoted\"; --"), QStringLiteral("هشدار"));
    QCOMPARE(column(t, QStringLiteral("SELECT TextID FROM P_SMS_TEXT ORDER BY TextID")),
             (QStringList{"1", "2", "10", "11"}));
    QCOMPARE(t.scalar(QStringLiteral("SELECT TextDsc FROM P_SMS_TEXT WHERE TextID = 11")).toString(),
             QStringLiteral("it's \"quoted\"; --"));
}

void TestTextLibrary::typeFilterListsOnlyThatType()
{
    TempDatabase t;
    textlibrary::save(t.db(), QStringLiteral("a"), QStringLiteral("هشدار"));
    textlibrary::save(t.db(), QStringLiteral("b"), QStringLiteral("تبریک"));
    textlibrary::save(t.db(), QStringLiteral("c"), QStringLiteral("هشدار"));
    QVariantMap binds;
    QString sql = textlibrary::listSql(QStringLiteral("هشدار"), &binds);
    // The type goes in a bind named :p1. The statement ends with a space so the caller can append
    // ORDER BY directly.
    QCOMPARE(sql, QStringLiteral("SELECT * FROM P_SMS_TEXT where 1=1  and TextType=:p1 "));
    QCOMPARE(column(t, sql + QStringLiteral("ORDER BY 1"), binds).size(), 2);
    // An empty type and the all-types label both add no bind and no condition, so all three rows
    // come back.
    for (const QString& all : {QString(), QStringLiteral("همه")}) {
        binds.clear();
        sql = textlibrary::listSql(all, &binds);
        QVERIFY(binds.isEmpty());
        QCOMPARE(column(t, sql, binds).size(), 3);
    }
}

void TestTextLibrary::appendingFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QString>("expected");
    // Item 9 appends {SH_B}, 4 appends {NTH2}, 1 appends {INS_DT} and 13 appends {NB}. Each is
    // added after a space, even onto empty text, while items 0, -1 and 14 leave the text as it
    // was.
    QTest::newRow("policy number") << QStringLiteral("تولدت مبارک") << QList<int>{9}
                                   << QStringLiteral("تولدت مبارک {SH_B}");
    QTest::newRow("name twice") << QStringLiteral("سلام") << QList<int>{4, 4} << QStringLiteral("سلام {NTH2} {NTH2}");
    QTest::newRow("first and last") << QString() << QList<int>{1, 13} << QStringLiteral(" {INS_DT} {NB}");
    QTest::newRow("prompt and none insert nothing")
        << QStringLiteral("x") << QList<int>{0, -1, 14} << QStringLiteral("x");
}

void TestTextLibrary::appendingFields()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, items);
    QFETCH(QString, expected);
    for (int item : items) {
        text = textlibrary::appendField(text, item);
    }
    QCOMPARE(text, expected);
    // The field list has 13 entries, numbered from 1, with 0 left for the prompt.
    QCOMPARE(textlibrary::fields().size(), 13);
}

void TestTextLibrary::saveRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("refusal");
    // Empty text is refused first, whatever the type. Index 0 is the prompt and -1 a typed type
    // that is not in the list. Index 7, the last type, passes with an empty refusal.
    QTest::newRow("empty text") << QString() << 1 << QStringLiteral(".متن پیام نمی تواند خالی باشد");
    QTest::newRow("empty text and no type") << QString() << 0 << QStringLiteral(".متن پیام نمی تواند خالی باشد");
    QTest::newRow("prompt") << QStringLiteral("x") << 0 << QStringLiteral(".نوع پیام نمی تواند خالی باشد");
    QTest::newRow("typed, not an item") << QStringLiteral("x") << -1 << QStringLiteral(".نوع پیام نمی تواند خالی باشد");
    QTest::newRow("last type") << QStringLiteral("x") << 7 << QString();
}

void TestTextLibrary::saveRefusals()
{
    QFETCH(QString, text);
    QFETCH(int, typeIndex);
    QFETCH(QString, refusal);
    QCOMPARE(textlibrary::saveRefusal(text, typeIndex), refusal);
}

void TestTextLibrary::limitFlagIsStoredAndCopied()
{
    TempDatabase t;
    t.db().exec(QStringLiteral("INSERT INTO COMPANY (sms_user, En_MsgTextLimit) VALUES ('u', 1)"));
    DataModule data(t.db());
    RuntimeSettings settings;
    // storeLimit writes the flag both to the COMPANY row and to settings.sms_text_limit.
    // maxLengthFor turns 1 into 252 characters and any other value into 0, which means no limit.
    textlibrary::storeLimit(data, settings, false);
    QCOMPARE(t.scalar(QStringLiteral("SELECT En_MsgTextLimit FROM COMPANY")).toInt(), 0);
    QCOMPARE(settings.sms_text_limit, 0);
    QCOMPARE(textlibrary::maxLengthFor(settings.sms_text_limit), 0);
    textlibrary::storeLimit(data, settings, true);
    QCOMPARE(t.scalar(QStringLiteral("SELECT En_MsgTextLimit FROM COMPANY")).toInt(), 1);
    QCOMPARE(settings.sms_text_limit, 1);
    QCOMPARE(textlibrary::maxLengthFor(settings.sms_text_limit), 252);
    QCOMPARE(textlibrary::maxLengthFor(2), 0);
    // A second COMPANY row is not the system's: the flag is written into the first row only.
    t.db().exec(QStringLiteral("INSERT INTO COMPANY (sms_user, En_MsgTextLimit) VALUES ('other', 1)"));
    textlibrary::storeLimit(data, settings, false);
    QCOMPARE(t.scalar(QStringLiteral("SELECT En_MsgTextLimit FROM COMPANY WHERE sms_user = 'u'")).toInt(), 0);
    QCOMPARE(t.scalar(QStringLiteral("SELECT En_MsgTextLimit FROM COMPANY WHERE sms_user = 'other'")).toInt(), 1);
}

void TestTextLibrary::sqlServerInsertComputesTheKeyInTheStatement()
{
    // The new key is computed as the largest TextID plus one within the insert itself. The
    // expected string must match the statement exactly, double spaces included.
    QCOMPARE(textlibrary::insertSql(SqlDialect(SqlDialect::Kind::SqlServer)),
             QStringLiteral("INSERT INTO  P_SMS_TEXT (TextID, TextDsc , TextType) select isnull(max(TextID) ,0)+1 ,:P1 "
                            ", :P2 FROM P_SMS_TEXT"));
}

QTEST_GUILESS_MAIN(TestTextLibrary)
#include "TestTextLibrary.moc"
