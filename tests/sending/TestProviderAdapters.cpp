// The HTTP form adapters against the simulator: form bytes, paths, URLs, answers and failures.
#include "Error.h"
#include "FormBody.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "SimFixture.h"

using namespace venor;

class TestProviderAdapters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fx.start();
    }
    void cleanup()
    {
        m_fx.stop();
    }

    void formEncoding_data();
    void formEncoding();
    void getRefId_data();
    void getRefId();
    void atlasSoftPostsOneFormPerNumber_data();
    void atlasSoftPostsOneFormPerNumber();
    void atlasSoftRejectedLoginGivesMinusOne();
    void atlasSoftFailureEndsTheSend();
    void atlasSoftNeedsOneTextPerNumber();
    void parsGreenPostsToTheUrlService();
    void parsGreenGatewayAnswers();
    void parsGreenFailureIsReportedPerNumber_data();
    void parsGreenFailureIsReportedPerNumber();
    void parsGreenQueryValuesCannotBreakTheUrl();
    void placeholdersSendNothing();

private:
    // Started in init and stopped in cleanup, so each test sees only its own requests in the
    // simulator's log.
    test::SimFixture m_fx;
};

void TestProviderAdapters::formEncoding_data()
{
    // Each row pairs one "name=value" line with the exact bytes FormBody makes. Letters, digits
    // and *-._ stay as they are, space becomes +, and every other byte, ~ and / included, is
    // percent-encoded from UTF-8 in upper-case hex.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("kept signs") << "a=Az09*-._" << QByteArray("a=Az09*-._");
    QTest::newRow("space is plus") << "message=a b" << QByteArray("message=a+b");
    QTest::newRow("reserved signs") << "from=p+&=#%~/" << QByteArray("from=p%2B%26%3D%23%25%7E%2F");
    QTest::newRow("persian as utf-8") << "message=سلام" << QByteArray("message=%D8%B3%D9%84%D8%A7%D9%85");
    // A line without "=" is encoded as a whole, so its "&" becomes %26 and cannot start a second
    // field.
    QTest::newRow("line without =") << " " << QByteArray("+");
    QTest::newRow("line without = is encoded whole") << "a&b" << QByteArray("a%26b");
    // An empty value still keeps its name and "=".
    QTest::newRow("empty value") << "date=" << QByteArray("date=");
    // A newline in a value is encoded as %0A, not dropped.
    QTest::newRow("new line") << "message=a\nb" << QByteArray("message=a%0Ab");
}

void TestProviderAdapters::formEncoding()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, encoded);
    // addLine chains into bytes(), so one line's encoding is checked in isolation.
    QCOMPARE(FormBody().addLine(line).bytes(), encoded);
}

void TestProviderAdapters::getRefId_data()
{
    // The reference is the value attribute that follows name="txtName". It is "-1" when there is
    // no such field or no value within reach, empty when the value is empty or the page ends
    // inside it, and otherwise the value up to 50 characters.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("id");
    QTest::newRow("six digits") << "<input name=\"txtName\" type=\"text\" value=\"482913\" />"
                                << "482913";
    QTest::newRow("no field") << "<html><body>Login failed</body></html>"
                              << "-1";
    QTest::newRow("empty page") << ""
                                << "-1";
    // References of any length are kept whole up to the log's 50 characters (they used to be
    // dropped from ten characters on).
    QTest::newRow("12 characters") << "<input name=\"txtName\" value=\"123456789012\" />"
                                   << "123456789012";
    QTest::newRow("9 characters") << "<input name=\"txtName\" value=\"123456789\" />"
                                  << "123456789";
    QTest::newRow("10 characters") << "<input name=\"txtName\" value=\"1234567890\" />"
                                   << "1234567890";
    // Sixty sevens come back as the first fifty.
    QTest::newRow("60 characters, past the window")
        << "<input name=\"txtName\" value=\"" + QString(60, u'7') + "\" />" << QString(50, u'7');
    // Here the value attribute starts more than 70 characters after the field name, so it is not
    // found and the result is "-1".
    QTest::newRow("value beyond 70 characters")
        << "<input name=\"txtName\" class=\"a-very-long-class-name-that-pushes-the-value\" value=\"42\" />"
        << "-1";
    // With no closing quote the result is empty: neither "-1" nor the text up to the end of the
    // page.
    QTest::newRow("page ends in the id") << "name=\"txtName\" value=\"42"
                                         << "";
    QTest::newRow("empty value") << "<input name=\"txtName\" value=\"\" />"
                                 << "";
    // Not the field's own name read by position.
    QTest::newRow("no value attribute") << "name=\"txtName\" />"
                                        << "-1";
    // Only the first txtName field is read.
    QTest::newRow("first field wins") << "name=\"txtName\" value=\"1\" name=\"txtName\" value=\"2\""
                                      << "1";
}

void TestProviderAdapters::getRefId()
{
    QFETCH(QString, page);
    QFETCH(QString, id);
    QCOMPARE(ProviderAdapters::getRefId(page), id);
}

void TestProviderAdapters::atlasSoftPostsOneFormPerNumber_data()
{
    // An empty date posts to the immediate page without a date field. A date posts to the dated
    // page, with slashes turned into dashes and the field appended last, so 1403/01/15 gives
    // "&date=1403-01-15".
    QTest::addColumn<QString>("sendDate");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("dateField");
    QTest::newRow("immediate") << "" << QByteArray("/sms1.aspx") << QByteArray();
    QTest::newRow("dated") << "1403/01/15" << QByteArray("/sms2.aspx") << QByteArray("&date=1403-01-15");
}

void TestProviderAdapters::atlasSoftPostsOneFormPerNumber()
{
    QFETCH(QString, sendDate);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, dateField);
    // Texts pair with numbers by position: the first text goes to the first number, the second to
    // the second.
    const AdapterResult result =
        ProviderAdapters::SendSms_AtlasSoft(RuntimeSettings::instance().account(),
                                            {QStringLiteral("سلام علی"), QStringLiteral("b&c")},
                                            {QStringLiteral("09121111112"), QStringLiteral("09121111113")},
                                            sendDate);
    // A fresh simulator answers these two forms with 100001 and 100002, in the order they were
    // sent.
    QCOMPARE(result.ids, (QStringList{"100001", "100002"}));
    QVERIFY(result.notices.isEmpty());

    const auto log = m_fx.log();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].method, QByteArray("POST"));
    QCOMPARE(log[0].target, path);
    QCOMPARE(log[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Compared byte for byte, which fixes the field order: username, password, from, to, message,
    // then date. The "#" in from becomes %23, and the space inside the text becomes +.
    QCOMPARE(log[0].body,
             QByteArray("username=4127&password=6917&from=bwmhp_0000%23&to=09121111112"
                        "&message=%D8%B3%D9%84%D8%A7%D9%85+%D8%B9%D9%84%DB%8C")
                 + dateField);
    QCOMPARE(log[1].body,
             QByteArray("username=4127&password=6917&from=bwmhp_0000%23&to=09121111113&message=b%26c") + dateField);
}

void TestProviderAdapters::atlasSoftRejectedLoginGivesMinusOne()
{
    // A password the simulator does not know gives "-1" as that number's id, not an exception.
    RuntimeSettings::instance().sms_pass = QStringLiteral("unknown");
    const AdapterResult result = ProviderAdapters::SendSms_AtlasSoft(
        RuntimeSettings::instance().account(), {QStringLiteral("t")}, {QStringLiteral("0912")}, {});
    QCOMPARE(result.ids, QStringList{"-1"});
}

void TestProviderAdapters::atlasSoftFailureEndsTheSend()
{
    SimFault fault;
    // Requests to the immediate page answer HTTP 500, and the very first one already fails.
    fault.kind = SimFault::Kind::Http500;
    fault.target = QStringLiteral("/sms1.aspx");
    fault.count = 0;
    m_fx.sim().setFault(fault);
    QVERIFY_THROWS_EXCEPTION(Error,
                             ProviderAdapters::SendSms_AtlasSoft(RuntimeSettings::instance().account(),
                                                                 {QStringLiteral("a"), QStringLiteral("b")},
                                                                 {QStringLiteral("1"), QStringLiteral("2")},
                                                                 {}));
    QCOMPARE(m_fx.log().size(), 1); // the second number was never tried
}

void TestProviderAdapters::atlasSoftNeedsOneTextPerNumber()
{
    // One text for two numbers is refused before any request, since the log stays empty.
    QVERIFY_THROWS_EXCEPTION(Error,
                             ProviderAdapters::SendSms_AtlasSoft(RuntimeSettings::instance().account(),
                                                                 {QStringLiteral("a")},
                                                                 {QStringLiteral("1"), QStringLiteral("2")},
                                                                 {}));
    QVERIFY(m_fx.log().isEmpty());
}

void TestProviderAdapters::parsGreenPostsToTheUrlService()
{
    // A second account whose password has no "#" is added both to the settings and to the
    // simulator, so the query below can be compared without escapes.
    RuntimeSettings::instance().sms_user = QStringLiteral("pg");
    RuntimeSettings::instance().sms_pass = QStringLiteral("6f1ed002-ab5d-4e5b");
    SimAccount account;
    account.user = QStringLiteral("pg");
    account.password = QStringLiteral("6f1ed002-ab5d-4e5b");
    account.credit = 10;
    m_fx.sim().addAccount(account);

    const AdapterResult result =
        ProviderAdapters::SendSms_ParsGreen(RuntimeSettings::instance().account(),
                                            QStringLiteral("سلام دنیا"),
                                            {QStringLiteral("09121111112"), QStringLiteral("09121111113")});
    QCOMPARE(result.ids.size(), 2);
    // Ids are positive and rise in the order of the numbers.
    QVERIFY(result.ids[0].toLongLong() > 0 && result.ids[1].toLongLong() > result.ids[0].toLongLong());
    QVERIFY(result.notices.isEmpty());

    const auto log = m_fx.log();
    QCOMPARE(log.size(), 2);
    // User, number and password travel in the query string, the password under the name signature.
    // There is one request per number.
    QCOMPARE(log[0].target, QByteArray("/UrlService/sendSMS.ashx?from=pg&to=09121111112&signature=6f1ed002-ab5d-4e5b"));
    QCOMPARE(log[1].target, QByteArray("/UrlService/sendSMS.ashx?from=pg&to=09121111113&signature=6f1ed002-ab5d-4e5b"));
    // The body begins with "+", a single encoded space, followed by &text= and the encoded text;
    // it is checked as sent.
    QCOMPARE(log[0].body, QByteArray("+&text=%D8%B3%D9%84%D8%A7%D9%85+%D8%AF%D9%86%DB%8C%D8%A7"));
    QCOMPARE(log[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestProviderAdapters::parsGreenGatewayAnswers()
{
    // With credit 1 and the first number blocked, the three answers differ: NotSend for the
    // blocked number, an id for the second, and User_NoCredit for the third. Gateway answers land
    // in ids by position.
    SimAccount* demo = m_fx.sim().account(QStringLiteral("bwmhp_0000"));
    demo->credit = 1;
    m_fx.sim().blockNumber(QStringLiteral("09350000000"));
    const AdapterResult result = ProviderAdapters::SendSms_ParsGreen(
        RuntimeSettings::instance().account(),
        QStringLiteral("t"),
        {QStringLiteral("09350000000"), QStringLiteral("09121111112"), QStringLiteral("09121111113")});
    QCOMPARE(result.ids.size(), 3);
    QCOMPARE(result.ids[0], QStringLiteral("NotSend"));
    QVERIFY(result.ids[1].toLongLong() > 0);
    QCOMPARE(result.ids[2], QStringLiteral("User_NoCredit"));
    QVERIFY(result.notices.isEmpty()); // answers are not failures
}

void TestProviderAdapters::parsGreenFailureIsReportedPerNumber_data()
{
    // Each fault kind is paired with the name of the network error it should raise on the client.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("errorName");
    QTest::newRow("connection dropped") << int(SimFault::Kind::DropConnection) << "RemoteHostClosedError";
    QTest::newRow("HTTP 500") << int(SimFault::Kind::Http500) << "InternalServerError";
}

void TestProviderAdapters::parsGreenFailureIsReportedPerNumber()
{
    QFETCH(int, kind);
    QFETCH(QString, errorName);
    SimFault fault;
    fault.kind = SimFault::Kind(kind);
    m_fx.sim().setFault(fault); // the first request only
    const AdapterResult result =
        ProviderAdapters::SendSms_ParsGreen(RuntimeSettings::instance().account(),
                                            QStringLiteral("t"),
                                            {QStringLiteral("09121111112"), QStringLiteral("09121111113")});
    QCOMPARE(result.ids.size(), 2);
    QCOMPARE(result.notices.size(), 1);
    // A failure notice is the error name, this fixed phrase and the error text. The failed
    // number's id slot holds that same text, so ids stay aligned one per number.
    const QString prefix = errorName + QStringLiteral(" error raised, with message : ");
    QVERIFY2(result.notices[0].startsWith(prefix), qPrintable(result.notices[0]));
    QCOMPARE(result.ids[0], result.notices[0].mid(prefix.size()));
    QVERIFY(!result.ids[0].isEmpty());
    // The second number is still sent after the first one failed.
    QVERIFY(result.ids[1].toLongLong() > 0);
}

void TestProviderAdapters::parsGreenQueryValuesCannotBreakTheUrl()
{
    // The default password ends in "#": written as it is it would cut the URL short.
    const AdapterResult result = ProviderAdapters::SendSms_ParsGreen(
        RuntimeSettings::instance().account(), QStringLiteral("t"), {QStringLiteral("0912&x=1")});
    // The "&" and "=" in the number and the "#" in the password are percent-encoded, so the query
    // keeps exactly three fields.
    QCOMPARE(m_fx.last().target,
             QByteArray("/UrlService/sendSMS.ashx?from=bwmhp_0000&to=0912%26x%3D1&signature=bwmhp_0000%23"));
    QVERIFY(result.ids[0].toLongLong() > 0); // the simulator read the whole signature
}

void TestProviderAdapters::placeholdersSendNothing()
{
    // Placeholder adapters make no request. The first returns a fixed success notice and no ids;
    // the voice one returns neither ids nor notices.
    const AdapterResult pgreen =
        ProviderAdapters::SendSmsPGreen(QStringLiteral("t"), {QStringLiteral("1"), QStringLiteral("2")}, true);
    QVERIFY(pgreen.ids.isEmpty());
    QCOMPARE(pgreen.notices, QStringList{QStringLiteral("تعداد 0 پیام ، با موفقیت ارسال شد")});
    const AdapterResult voice =
        ProviderAdapters::SendVoice_ZarinCall(QStringLiteral("t"), {QStringLiteral("1")}, QStringLiteral("1403/01/15"));
    QVERIFY(voice.ids.isEmpty());
    QVERIFY(voice.notices.isEmpty());
    // Neither placeholder reached the simulator.
    QVERIFY(m_fx.log().isEmpty());
}

QTEST_GUILESS_MAIN(TestProviderAdapters)
#include "TestProviderAdapters.moc"
