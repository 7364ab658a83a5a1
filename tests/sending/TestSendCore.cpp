// The send core over real HTTP against the simulator: batches of 80, masked and short numbers,
// per-row and fixed texts, the keys without a send, the log, failures part-way, the duplicate
// guard and stopping between batches.
#include "Dataset.h"
#include "Error.h"
#include "SendFixture.h"
#include "SentLog.h"

using namespace venor;
using test::SendFixture;
using test::SendRecorder;
using Outcome = SendSummary::Outcome;

// Each test starts the fixture itself, often with a gateway key, and cleanup stops it. Tests that
// loop over keys or cases stop it before starting again.
class TestSendCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        m_fx.stop();
    }

    void listIsCutIntoBatchesOf80_data();
    void listIsCutIntoBatchesOf80();
    void maskedAndShortNumbers();
    void eachNumberGetsTheTextTheGridShows_data();
    void eachNumberGetsTheTextTheGridShows();
    void rowsThatCannotGoOutAsShown();
    void aRepeatedRowGoesOutOnce();
    void longRowTextsReachTheGatewayWhole();
    void fixedTextWithAPlaceholderIsRefused_data();
    void fixedTextWithAPlaceholderIsRefused();
    void scheduledDateReachesAtlasSoftOnly();
    void keysWithoutASend_data();
    void keysWithoutASend();
    void advancedListShowsItsMessageAfterEachBatch();
    void numberRangeSendsNothing();
    void singleSend_data();
    void singleSend();
    void shortIdListIsLoggedWithEmptyReferences();
    void refusedBatchEndsTheSend();
    void failureInBatchThreeOfFive();
    void atlasSoftFailurePartWayLogsWhatWasSent();
    void failurePagesAreNotCalledASuccess();
    void duplicateGuard_data();
    void duplicateGuard();
    void yesterdaysSendsAreNotDuplicates();
    void stopAfterABatch();
    void hostileTextIsLoggedUnchanged_data();
    void hostileTextIsLoggedUnchanged();
    void tooLongForTheLogIsRefusedBeforeSending();
    void unreadableListEndsBeforeSending();
    void dryRunSendsAndLogsNothing();
    void payamresanIsSentButNotLogged();

private:
    SendFixture m_fx;
};

void TestSendCore::listIsCutIntoBatchesOf80_data()
{
    // Rows are cut into calls of at most 80 numbers, and the last call takes what remains: 161
    // rows give 80, 80 and 1. An empty list makes no call at all.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("calls");
    QTest::newRow("160 rows: two calls") << 160 << QList<int>{80, 80};
    QTest::newRow("161 rows: one number last") << 161 << QList<int>{80, 80, 1};
    QTest::newRow("79 rows") << 79 << QList<int>{79};
    QTest::newRow("empty list: no call") << 0 << QList<int>{};
    QTest::newRow("exactly 80") << 80 << QList<int>{80};
}

void TestSendCore::listIsCutIntoBatchesOf80()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, calls);
    m_fx.start();
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(SendFixture::rows(rows), QStringLiteral("سلام"), rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    QCOMPARE(m_fx.callSizes(), calls);
    // batches counts the calls made, and handedOver the numbers that got a message, one per row
    // here.
    QCOMPARE(s.batches, int(calls.size()));
    QCOMPARE(s.handedOver, rows);
    QCOMPARE(m_fx.logCount(), rows);
    // Each claim of the ledger is sent and linked to its own log row.
    QCOMPARE(
        m_fx.db
            ->scalar(QStringLiteral("SELECT count(*) FROM T_Send_Ledger L JOIN t_sms_sendbox S ON S.ID = L.SENDBOX_ID "
                                    "AND S.TO_NUM = L.MOB AND S.RESPONSE_ID = L.RESPONSE_ID WHERE L.STS = 'sent'"))
            .toInt(),
        rows);
    // An empty list says so instead of reporting the messages sent.
    QCOMPARE(s.messages,
             QStringList{rows == 0 ? QStringLiteral(".لیست گیرندگان خالی است؛ پیامی ارسال نشد") : SendCore::kListSent});
    // Progress moves once per batch, to the rows done so far.
    QList<int> done;
    // Running sums of the call sizes: 161 rows give progress values of 80, 160 and 161.
    int sum = 0;
    for (int n : calls) {
        done << (sum += n);
    }
    QCOMPARE(rec.rowsDone, done);
}

void TestSendCore::maskedAndShortNumbers()
{
    m_fx.start();
    // Four rows: a blocked one, a 9-character one, an ordinary one, and one of exactly 10
    // characters.
    QList<SendRow> rows = SendFixture::rows(4);
    rows[0].blockSts = 1; // 11 digits, black-listed
    rows[1].mob = QStringLiteral("091212345"); // 9 characters
    rows[3].mob = QStringLiteral("0912123456"); // exactly 10 characters: a number like any other
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(rows, QStringLiteral("متن"), rec);
    const auto calls = m_fx.sim.sim().sendCalls();
    QCOMPARE(calls.size(), 1);
    // Masked and empty slots keep their places, so the gateway's ids still match by position.
    QCOMPARE(calls[0].numbers, (QStringList{"09120000***", "", rows[2].mob, "0912123456"}));
    // masked counts blocked rows, sent with their last three digits hidden; emptySlots counts
    // numbers shorter than 10 characters, sent as empty strings.
    QCOMPARE(s.masked, 1);
    QCOMPARE(s.emptySlots, 1);
    // Masked and empty slots received nothing: neither counted as handed over nor logged as sent.
    QCOMPARE(s.handedOver, 2);
    const QStringList log = m_fx.logRows();
    QCOMPARE(log.size(), 2);
    // Log rows read number|text|reference|...; the first logged row is the third input row, since
    // the first two got nothing.
    QVERIFY(log[0].startsWith(rows[2].mob + QStringLiteral("|متن|")));
    QVERIFY(log[1].startsWith(QStringLiteral("0912123456|متن|")));
    // The log line ends with the sender number and the gateway user.
    QVERIFY(log[0].endsWith(QStringLiteral("|30001234567|bwmhp_0000")));
    // The summary names both.
    QVERIFY(s.messages.last().contains(QStringLiteral("1 شماره در لیست سیاه")));
    QVERIFY(s.messages.last().contains(QStringLiteral("1 شماره کوتاه تر از 10")));
    // Undeliverable numbers are not charged: two messages of 16.9 for the two real numbers.
    QCOMPARE(m_fx.sim.sim().account(QStringLiteral("bwmhp_0000"))->credit, 100000 - 2 * GatewaySimulator::kPartPrice);
}

// Each number receives exactly the text the grid shows: a parametric list goes out grouped by
// text to the gateways that take one text per batch, and row by row to AtlasSoft; a fixed text is
// the editor's text for everyone.
void TestSendCore::eachNumberGetsTheTextTheGridShows_data()
{
    // sentTexts is the sequence of texts the gateway received, and calls the number of numbers in
    // each call.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("parametric");
    QTest::addColumn<QStringList>("sentTexts");
    QTest::addColumn<QList<int>>("calls");
    const QStringList own{"سلام علی", "سلام رضا", "سلام علی"};
    // A text's batch leaves once it holds the text's last row: "سلام رضا" has one row, and goes first.
    QTest::newRow("zerev, parametric") << "zerev" << true << QStringList{"سلام رضا", "سلام علی"} << QList<int>{1, 2};
    QTest::newRow("payamresan, parametric")
        << "payamresan" << true << QStringList{"سلام رضا", "سلام علی"} << QList<int>{1, 2};
    // Per-row sending: one call per row, each with that row's own text, in row order.
    QTest::newRow("AtlasSoft, parametric") << "AtlasSoft" << true << own << QList<int>{1, 1, 1};
    // A fixed text goes out once, in one call of three numbers.
    QTest::newRow("zerev, fixed") << "zerev" << false << QStringList{"سلام"} << QList<int>{3};
}

void TestSendCore::eachNumberGetsTheTextTheGridShows()
{
    QFETCH(QString, key);
    QFETCH(bool, parametric);
    QFETCH(QStringList, sentTexts);
    QFETCH(QList<int>, calls);
    m_fx.start(key);
    QList<SendRow> rows = SendFixture::rows(3);
    rows[0].paramText = QStringLiteral("سلام علی");
    rows[1].paramText = QStringLiteral("سلام رضا");
    rows[2].paramText = QStringLiteral("سلام علی");
    ListRowSource source(rows);
    SendRequest r;
    // The parametric editor text holds a placeholder, but what reaches the gateway is each row's
    // paramText, as the per-number check below shows.
    r.text = parametric ? QStringLiteral("سلام {NTH2}") : QStringLiteral("سلام");
    r.rows = &source;
    r.parametric = parametric;
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    QCOMPARE(s.handedOver, 3);
    QCOMPARE(m_fx.callSizes(), calls);
    QStringList sent;
    QHash<QString, QString> textOf; // number -> text the gateway received for it
    for (const SimSendCall& c : m_fx.sim.sim().sendCalls()) {
        for (qsizetype i = 0; i < c.numbers.size(); ++i) {
            // When a call carries one text per number, they pair by position; otherwise the call's
            // single text applies to every number in it.
            textOf.insert(c.numbers.at(i), c.texts.size() == c.numbers.size() ? c.texts.at(i) : c.texts.value(0));
        }
        // Only single-text calls, and the per-row calls, are gathered into the sequence compared
        // with sentTexts.
        if (c.texts.size() == 1 || key == QLatin1String("AtlasSoft")) {
            sent << c.texts;
        }
    }
    QCOMPARE(sent, sentTexts);
    for (const SendRow& row : std::as_const(rows)) {
        QCOMPARE(textOf.value(row.mob), parametric ? row.paramText : r.text);
    }
    if (key != QLatin1String("payamresan")) { // payamresan is not logged
        // Each logged row's text must equal what the gateway received for that number.
        for (const QString& line : m_fx.logRows()) {
            const QString number = line.section(u'|', 0, 0);
            QCOMPARE(line.section(u'|', 1, 1), textOf.value(number));
        }
        QCOMPARE(m_fx.logCount(), 3);
    }
}

// A row's own text that comes out empty is never sent, and is counted; a row whose text still
// holds a placeholder, or is longer than the log keeps, refuses the whole send before anything
// goes, naming the row.
void TestSendCore::rowsThatCannotGoOutAsShown()
{
    m_fx.start();
    QList<SendRow> rows = SendFixture::rows(3);
    // Row 1 gets an empty text. With parametric on, its number is left out of every call and
    // counted in emptyTexts.
    rows[1].paramText.clear();
    SendRecorder rec;
    ListRowSource source(rows);
    SendRequest r;
    r.text = QStringLiteral("{NTH2}");
    r.rows = &source;
    r.parametric = true;
    SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    QCOMPARE(s.emptyTexts, 1);
    QCOMPARE(s.handedOver, 2);
    // The last summary message counts the skipped row.
    QVERIFY(s.messages.last().contains(QStringLiteral("1 ردیف")));
    QStringList numbers;
    for (const SimSendCall& c : m_fx.sim.sim().sendCalls()) {
        numbers << c.numbers;
        QVERIFY(!c.texts.value(0).isEmpty());
    }
    QVERIFY(!numbers.contains(rows[1].mob));
    m_fx.stop();

    struct Case
    {
        QString text;
        QString expected;
    };
    // Two refusals, each placed at row index 90 of 100: a leftover placeholder is named in the
    // error, and a text one character over the log's limit is named by its length, 401. Both
    // errors name the row as 91, counting from 1.
    for (const Case& c : {Case{QStringLiteral("قسط {QEST_AMT} ریال"), QStringLiteral("{QEST_AMT}")},
                          Case{QString(SentLog::kTextLength + 1, u'a'), QStringLiteral("401")}}) {
        m_fx.start();
        rows = SendFixture::rows(100);
        rows[90].paramText = c.text;
        ListRowSource all(rows);
        r.rows = &all;
        // Row 91 lies in the second batch of 80, yet the refusal comes before the first batch,
        // since the simulator's log stays empty.
        s = m_fx.send(r, rec);
        QCOMPARE(s.outcome, Outcome::Refused);
        QVERIFY2(s.error.contains(c.expected), qPrintable(s.error));
        QVERIFY2(s.error.contains(QStringLiteral("ردیف 91")), qPrintable(s.error));
        QVERIFY(m_fx.sim.log().isEmpty());
        m_fx.stop();
    }
}

// The grid shows at most 250 characters of a row's text, but the send reads the list's statement
// again and hands the whole text over; it is never cut on its way to the customer.
void TestSendCore::longRowTextsReachTheGatewayWhole()
{
    m_fx.start();
    // 300 copies of one letter, more than the 250 characters the grid shows.
    const QString text(300, QChar(0x0633));
    Dataset& list = *m_fx.data->QP_TTHesab;
    // The list is opened from a statement with the text bound as a parameter, so the send reads
    // the text from the dataset, not from grid cells.
    list.open(m_fx.db->db(),
              QStringLiteral("select '09121111112' as MOB, :t as ParamText, 0 as BlockSts"),
              {{QStringLiteral(":t"), text}});
    DatasetRowSource rows(list);
    SendRequest r;
    r.text = QStringLiteral("{NTH2}");
    r.rows = &rows;
    r.parametric = true;
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    // The gateway and the log both receive all 300 characters.
    QCOMPARE(m_fx.sim.sim().sendCalls().value(0).texts, QStringList{text});
    QCOMPARE(m_fx.logRows().value(0).section(u'|', 1, 1), text);
}

void TestSendCore::fixedTextWithAPlaceholderIsRefused_data()
{
    // structure 1 is a fixed text and 2 a parametric one; named is what the refusal must contain,
    // or empty when the text is allowed. A fixed text with any brace is refused, a parametric one
    // may hold placeholders, and an empty text is refused with kEmptyText.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("named"); // empty: allowed
    QTest::newRow("fixed with a placeholder") << "{NTH2} عزیز سلام" << 1 << "{NTH2}";
    QTest::newRow("fixed with a lone brace") << "سلام } خداحافظ" << 1 << "}";
    QTest::newRow("fixed without braces") << "سلام" << 1 << "";
    QTest::newRow("parametric with a placeholder") << "{NTH2} عزیز" << 2 << "";
    QTest::newRow("empty") << "" << 1 << SendCore::kEmptyText;
}

void TestSendCore::fixedTextWithAPlaceholderIsRefused()
{
    QFETCH(QString, text);
    QFETCH(int, structure);
    QFETCH(QString, named);
    const QString refusal = SendCore::checkText(text, structure);
    QCOMPARE(refusal.isEmpty(), named.isEmpty());
    QVERIFY(refusal.contains(named));
}

// The same number with the same text twice in one list goes out once.
void TestSendCore::aRepeatedRowGoesOutOnce()
{
    m_fx.start();
    QList<SendRow> rows = SendFixture::rows(3);
    // Appends a copy of row 1, so the fourth row repeats both its number and its text.
    rows.append(rows[1]);
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(rows, QStringLiteral("t"), rec);
    // The repeat is counted, left out of the single call of 3, and not logged.
    QCOMPARE(s.repeated, 1);
    QCOMPARE(m_fx.callSizes(), QList<int>{3});
    QCOMPARE(m_fx.logCount(), 3);
}

void TestSendCore::scheduledDateReachesAtlasSoftOnly()
{
    // A scheduled date sends the per-row form to its dated page with a date field. For the SOAP
    // gateway the request still goes to the service path.
    for (const QString& key : {QStringLiteral("AtlasSoft"), QStringLiteral("zerev")}) {
        m_fx.start(key);
        ListRowSource rows(SendFixture::rows(1));
        SendRequest r;
        r.text = QStringLiteral("t");
        r.rows = &rows;
        r.scheduledDate = QStringLiteral("1403/01/20");
        SendRecorder rec;
        m_fx.send(r, rec);
        const QByteArray target = m_fx.sim.last().target;
        if (key == QLatin1String("AtlasSoft")) {
            QCOMPARE(target, QByteArray("/sms2.aspx"));
            // 1403/01/20 reaches the form as 1403-01-20.
            QVERIFY(m_fx.sim.last().body.endsWith("&date=1403-01-20"));
        } else {
            QCOMPARE(target, QByteArray("/service.asmx"));
        }
        m_fx.stop();
    }
}

void TestSendCore::keysWithoutASend_data()
{
    // The spelling of the key decides the outcome: "ParsGreen" sends single messages (see
    // singleSend), but its list, and every row here, hands nothing to a gateway.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");
    QTest::newRow("ParsGreen list") << "ParsGreen" << int(SendMode::Parties);
    QTest::newRow("parsgreen list") << "parsgreen" << int(SendMode::OtherGroup);
    QTest::newRow("Zerev list") << "Zerev" << int(SendMode::Parties);
    QTest::newRow("Zerev single") << "Zerev" << int(SendMode::Single);
    QTest::newRow("parsgreen single") << "parsgreen" << int(SendMode::Single);
}

// Keys that hand nothing to a gateway say so, instead of reporting a success.
void TestSendCore::keysWithoutASend()
{
    QFETCH(QString, key);
    QFETCH(int, mode);
    m_fx.start(key);
    ListRowSource rows(SendFixture::rows(3));
    SendRequest r;
    r.mode = SendMode(mode);
    r.text = QStringLiteral("t");
    r.singleNumber = QStringLiteral("09121111112");
    r.rows = &rows;
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::NothingSent);
    // The error names the key as configured.
    QVERIFY(s.error.contains(key));
    QVERIFY(!s.messages.contains(SendCore::kListSent));
    QVERIFY(m_fx.sim.log().isEmpty());
    QCOMPARE(m_fx.logCount(), 0);
}

void TestSendCore::advancedListShowsItsMessageAfterEachBatch()
{
    m_fx.start();
    SendRecorder rec;
    // 200 rows in Advanced mode make three batches. The list-sent notice goes to the recorder
    // after each batch, and the summary carries no messages.
    SendSummary s = m_fx.sendList(SendFixture::rows(200), QStringLiteral("t"), rec, SendMode::Advanced);
    QCOMPARE(rec.notices, QStringList(3, SendCore::kListSent));
    QVERIFY(s.messages.isEmpty());

    // An empty list says so, as every list does.
    SendRecorder empty;
    // With no rows there is no batch and no notice; the summary holds the one empty-list message.
    s = m_fx.sendList({}, QStringLiteral("t"), empty, SendMode::Advanced);
    QVERIFY(empty.notices.isEmpty());
    QCOMPARE(s.messages.size(), 1);
}

void TestSendCore::numberRangeSendsNothing()
{
    m_fx.start();
    ListRowSource rows(SendFixture::rows(3));
    SendRequest r;
    // NumberRange mode sends nothing and reports kNumberRange as its error.
    r.mode = SendMode::NumberRange;
    r.text = QStringLiteral("t");
    r.rows = &rows;
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::NothingSent);
    QCOMPARE(s.error, SendCore::kNumberRange);
    QVERIFY(m_fx.sim.log().isEmpty());
}

void TestSendCore::singleSend_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<double>("credit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged"); // RESPONSE_ID, or "-" for no log row
    QTest::newRow("zerev") << "zerev"
                           << "bwmhp_0000#" << 100000.0 << SendCore::kSingleSent << "500000001";
    // With a wrong password the gateway returns an empty result. It is shown as kSendFailed plus
    // the gateway's explanation on a new line, and nothing is logged.
    QTest::newRow("zerev, empty result") << "zerev"
                                         << "wrong" << 100000.0
                                         << SendCore::kSendFailed + "\nنام کاربری یا رمز عبور اشتباه است"
                                         << "-";
    QTest::newRow("AtlasSoft") << "AtlasSoft"
                               << "bwmhp_0000#" << 100000.0 << SendCore::successNotice("100001") << "100001";
    QTest::newRow("ParsGreen") << "ParsGreen"
                               << "bwmhp_0000#" << 100000.0 << SendCore::successNotice("500000001") << "500000001";
    // With credit 0 the gateway answers User_NoCredit. It is shown as kNoCredit and still logged
    // as the reference.
    QTest::newRow("ParsGreen, no credit") << "ParsGreen"
                                          << "bwmhp_0000#" << 0.0 << SendCore::kNoCredit << "User_NoCredit";
    // Sent, but never written to the log.
    QTest::newRow("payamresan") << "payamresan"
                                << "bwmhp_0000#" << 100000.0 << SendCore::kSingleSent << "-";
    // This key sends nothing and reports kSendFailed.
    QTest::newRow("ParsGreen_old sends nothing") << "ParsGreen_old"
                                                 << "bwmhp_0000#" << 100000.0 << SendCore::kSendFailed << "-";
}

void TestSendCore::singleSend()
{
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(double, credit);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    m_fx.start(key);
    RuntimeSettings::instance().sms_user = QStringLiteral("bwmhp_0000");
    RuntimeSettings::instance().sms_pass = password;
    // Credit is set for each row, so only the zero-credit row runs dry.
    m_fx.sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = credit;
    SendRequest r;
    r.mode = SendMode::Single;
    r.text = QStringLiteral("سلام");
    r.singleNumber = QStringLiteral("09121111112");
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    QCOMPARE(s.messages, QStringList{message});
    // Only a failure is shown when nothing went: no "0 messages sent" notice before it.
    if (message == SendCore::kSendFailed) {
        QCOMPARE(rec.notices, QStringList{});
    }
    if (logged == QLatin1String("-")) {
        QCOMPARE(m_fx.logCount(), 0);
    } else {
        QCOMPARE(m_fx.logRows().size(), 1);
        QCOMPARE(m_fx.logRows().first().section(u'|', 2, 2), logged);
        QCOMPARE(m_fx.lastLoggedId, 1);
    }
}

void TestSendCore::shortIdListIsLoggedWithEmptyReferences()
{
    m_fx.start();
    // FewerIds makes SendBulkSMS answer one id short: three numbers get two ids.
    m_fx.sim.sim().setFault({SimFault::Kind::FewerIds, QStringLiteral("SendBulkSMS")});
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(SendFixture::rows(3), QStringLiteral("t"), rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    // The number without an id is not counted as handed over. It is still logged, with an empty
    // reference in the third field.
    QCOMPARE(s.handedOver, 2);
    QCOMPARE(s.withoutId, 1);
    const QStringList log = m_fx.logRows();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[2].section(u'|', 2, 2), QString());
    QCOMPARE(s.messages.size(), 2);
    // A second message counts the one number left without an id.
    QVERIFY(s.messages[1].contains(QStringLiteral("1 شماره")));
}

void TestSendCore::refusedBatchEndsTheSend()
{
    m_fx.start();
    SendRecorder rec;
    // Called between batches with the number of batches done. After the first, the account's
    // credit drops to 0, so the gateway refuses the next batch.
    rec.between = [this](int batch) {
        if (batch == 1) {
            m_fx.sim.sim().account(QStringLiteral("bwmhp_0000"))->credit = 0; // the gateway says no credit
        }
    };
    const SendSummary s = m_fx.sendList(SendFixture::rows(200), QStringLiteral("t"), rec);
    QCOMPARE(s.outcome, Outcome::Failed);
    // The second call of 80 is refused and counted in refused, and no third call is made. Only the
    // first batch is logged.
    QCOMPARE(m_fx.callSizes(), (QList<int>{80, 80}));
    QCOMPARE(s.refused, 80);
    QCOMPARE(m_fx.logCount(), 80);
    QVERIFY(s.error.contains(QStringLiteral("اعتبار کافی نیست")));
}

void TestSendCore::failureInBatchThreeOfFive()
{
    m_fx.start();
    SendRecorder rec;
    // The fault is armed after two batches, so the third call fails.
    rec.between = [this](int batch) {
        if (batch == 2) {
            m_fx.sim.sim().setFault({SimFault::Kind::Http500, QStringLiteral("SendBulkSMS")});
        }
    };
    const SendSummary s = m_fx.sendList(SendFixture::rows(400), QStringLiteral("t"), rec);
    QCOMPARE(s.outcome, Outcome::Failed);
    // batches is the planned count, 5 for 400 rows; batchesSent counts those completed.
    QCOMPARE(s.batches, 5);
    QCOMPARE(s.batchesSent, 2);
    QCOMPARE(m_fx.logCount(), 160);
    QCOMPARE(m_fx.sim.log().size(), 3); // nothing after the failing request, and no second try
    QVERIFY(s.error.contains(QStringLiteral("HTTP 500")));
    // failureMessage starts with the error and adds what went out: 160 numbers in 2 batches.
    const QString box = SendCore::failureMessage(s);
    QVERIFY(box.startsWith(s.error));
    QVERIFY(box.contains(QStringLiteral("160 شماره در 2 دسته")));
}

void TestSendCore::atlasSoftFailurePartWayLogsWhatWasSent()
{
    m_fx.start(QStringLiteral("AtlasSoft"));
    // after = 83 lets 83 form requests through and fails request 84. With one request per number,
    // that is 80 + 3 numbers sent and logged.
    SimFault fault{SimFault::Kind::Http500, QStringLiteral("/sms1.aspx")};
    fault.after = 83; // the fourth number of the second batch fails
    m_fx.sim.sim().setFault(fault);
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(SendFixture::rows(200), QStringLiteral("t"), rec);
    QCOMPARE(s.outcome, Outcome::Failed);
    QCOMPARE(m_fx.sim.log().size(), 84);
    QCOMPARE(m_fx.logCount(), 83);
    QCOMPARE(s.handedOver, 83);
}

void TestSendCore::failurePagesAreNotCalledASuccess()
{
    m_fx.start(QStringLiteral("AtlasSoft"));
    RuntimeSettings::instance().sms_pass = QStringLiteral("unknown"); // pages without a reference
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(SendFixture::rows(3), QStringLiteral("t"), rec);
    // Pages without a reference count as not confirmed. Those numbers are not handed over, but
    // they are logged with "-1" and named in a second message.
    QCOMPARE(s.notConfirmed, 3);
    QCOMPARE(s.handedOver, 0);
    QCOMPARE(m_fx.logRows()[0].section(u'|', 2, 2), QStringLiteral("-1")); // kept in the log
    QCOMPARE(s.messages.size(), 2);
    QVERIFY(s.messages[1].contains(QStringLiteral("3 پیام را تأیید نکرد")));
}

void TestSendCore::duplicateGuard_data()
{
    // Three rows are sent today with a text, then five rows come with the same text. Skipping
    // sends the 2 new numbers and skips 3, sending all sends 5, and cancelling sends none.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("sentNow");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("outcome");
    QTest::newRow("skip those numbers") << int(DuplicateChoice::SkipSent) << 2 << 3 << int(Outcome::Completed);
    QTest::newRow("send to everyone") << int(DuplicateChoice::SendAll) << 5 << 0 << int(Outcome::Completed);
    QTest::newRow("cancel") << int(DuplicateChoice::Cancel) << 0 << 0 << int(Outcome::Cancelled);
}

void TestSendCore::duplicateGuard()
{
    QFETCH(int, answer);
    QFETCH(int, sentNow);
    QFETCH(int, skipped);
    QFETCH(int, outcome);
    for (const QString& key : {QStringLiteral("zerev"), QStringLiteral("AtlasSoft")}) {
        m_fx.start(key);
        SendRecorder first;
        // The first send of three rows finds nothing earlier and asks nothing.
        m_fx.sendList(SendFixture::rows(3), QStringLiteral("t"), first);
        QVERIFY(first.asked.isEmpty());
        // Clears the recorded calls, so callSizes counts only the second send; the log keeps the
        // first three rows.
        m_fx.sim.sim().clearSendCalls();

        SendRecorder rec;
        rec.answer = DuplicateChoice(answer);
        QList<SendRow> again = SendFixture::rows(5);
        const SendSummary s = m_fx.sendList(again, QStringLiteral("t"), rec);
        QCOMPARE(rec.asked.size(), 1);
        // The question is asked once for the whole list: 3 already sent, out of 5 rows.
        QCOMPARE(rec.asked[0].alreadySent, 3);
        QCOMPARE(rec.asked[0].rows, 5);
        QCOMPARE(int(s.outcome), outcome);
        int numbers = 0;
        for (int n : m_fx.callSizes()) {
            numbers += n;
        }
        QCOMPARE(numbers, sentNow);
        QCOMPARE(s.skipped, skipped);
        // The log holds the first three rows plus the numbers sent now.
        QCOMPARE(m_fx.logCount(), 3 + sentNow);
        m_fx.stop();
    }
}

// The guard counts today's sends only: a number that got the same text yesterday is sent
// without a question.
void TestSendCore::yesterdaysSendsAreNotDuplicates()
{
    m_fx.start();
    // A log row with the same text and user, dated another day, is written directly into the
    // table.
    m_fx.db->db().exec(
        QStringLiteral("INSERT INTO t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, USER_ZEREV, RESPONSE_ID) "
                       "VALUES ('30001234567', '09120000000', 't', '1403/01/14', 'bwmhp_0000', '1')"));
    SendRecorder rec;
    const SendSummary s = m_fx.sendList(SendFixture::rows(1), QStringLiteral("t"), rec);
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(s.handedOver, 1);
}

void TestSendCore::stopAfterABatch()
{
    m_fx.start();
    SendRecorder rec;
    // Asks to stop after batch 1. Of the 3 batches for 200 rows, only the first 80 go out and are
    // logged, and the message reports 1 of 3 and 80 numbers.
    rec.stopAfterBatch = 1;
    const SendSummary s = m_fx.sendList(SendFixture::rows(200), QStringLiteral("t"), rec);
    QCOMPARE(s.outcome, Outcome::Stopped);
    QCOMPARE(m_fx.callSizes(), QList<int>{80});
    QCOMPARE(m_fx.logCount(), 80);
    QCOMPARE(s.messages.size(), 1);
    QVERIFY(s.messages[0].contains(QStringLiteral("1 از 3")));
    QVERIFY(s.messages[0].contains(QStringLiteral("80 شماره")));
}

void TestSendCore::hostileTextIsLoggedUnchanged_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // Quotes, an SQL comment, CR and LF, a character outside the Basic Multilingual Plane, and
    // Persian text, all in one text.
    const QString hostile = QStringLiteral("it's ok';-- DROP TABLE t_sms_sendbox; \"x\"\r\nسلام 😀\nخط دوم");
    QTest::newRow("zerev") << "zerev" << hostile;
    QTest::newRow("AtlasSoft") << "AtlasSoft" << hostile;
    QTest::newRow("ParsGreen single") << "ParsGreen" << hostile;
}

void TestSendCore::hostileTextIsLoggedUnchanged()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    m_fx.start(key);
    QList<SendRow> rows = SendFixture::rows(2);
    rows[0].paramText = text;
    rows[1].paramText = text;
    ListRowSource source(rows);
    SendRequest r;
    // The "ParsGreen" row runs as a single send; the others send the two-row list.
    r.mode = key == QLatin1String("ParsGreen") ? SendMode::Single : SendMode::Parties;
    r.singleNumber = rows[0].mob;
    r.text = text;
    r.rows = &source;
    SendRecorder rec;
    m_fx.send(r, rec);
    // Every stored text must equal the input character for character.
    QSqlQuery q = m_fx.db->db().exec(QStringLiteral("SELECT SMS_TEXT FROM t_sms_sendbox"));
    int n = 0;
    while (q.next()) {
        QCOMPARE(q.value(0).toString(), text);
        ++n;
    }
    // One log row for the single send, two for the list.
    QCOMPARE(n, r.mode == SendMode::Single ? 1 : 2);
}

void TestSendCore::tooLongForTheLogIsRefusedBeforeSending()
{
    m_fx.start(QStringLiteral("AtlasSoft"));
    QList<SendRow> rows = SendFixture::rows(100);
    // Row index 90 is one character too long for the log, and the form adapter's send is refused
    // before any request.
    rows[90].paramText = QString(SentLog::kTextLength + 1, u'a');
    SendRecorder rec;
    SendSummary s = m_fx.sendList(rows, QStringLiteral("t"), rec);
    QCOMPARE(s.outcome, Outcome::Refused);
    QVERIFY(s.error.contains(QStringLiteral("401")));
    QVERIFY(m_fx.sim.log().isEmpty());
    m_fx.stop();

    m_fx.start();
    // An editor text of 401 characters is refused, and one of 400 is sent: 400 is the longest text
    // the log keeps.
    s = m_fx.sendList(SendFixture::rows(1), QString(401, u'a'), rec);
    QCOMPARE(s.outcome, Outcome::Refused);
    s = m_fx.sendList(SendFixture::rows(1), QString(400, u'a'), rec);
    QCOMPARE(s.outcome, Outcome::Completed);
}

void TestSendCore::unreadableListEndsBeforeSending()
{
    m_fx.start();
    // Closing the dataset makes the row source unreadable, so the send fails with an error before
    // any request.
    m_fx.data->QP_TTHesab->close();
    DatasetRowSource rows(*m_fx.data->QP_TTHesab);
    SendRequest r;
    r.text = QStringLiteral("t");
    r.rows = &rows;
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::Failed);
    QVERIFY(!s.error.isEmpty());
    QVERIFY(m_fx.sim.log().isEmpty());
}

void TestSendCore::dryRunSendsAndLogsNothing()
{
    m_fx.start(QStringLiteral("AtlasSoft"));
    // 81 rows with the first one blocked, in a dry run. The recorder still sees two batches, the
    // first starting with the masked number and the second holding the one remaining row. No
    // request is made and no log row is written.
    QList<SendRow> rows = SendFixture::rows(81);
    rows[0].blockSts = 1;
    ListRowSource source(rows);
    SendRequest r;
    r.text = QStringLiteral("t");
    r.rows = &source;
    r.dryRun = true;
    SendRecorder rec;
    const SendSummary s = m_fx.send(r, rec);
    QCOMPARE(s.outcome, Outcome::Completed);
    QCOMPARE(rec.batches.size(), 2);
    QCOMPARE(rec.batches[0].numbers.first(), QStringLiteral("09120000***"));
    QCOMPARE(rec.batches[1].texts, QStringList{"t80"});
    QVERIFY(m_fx.sim.log().isEmpty());
    QCOMPARE(m_fx.logCount(), 0);
}

void TestSendCore::payamresanIsSentButNotLogged()
{
    m_fx.start(QStringLiteral("payamresan"));
    SendRecorder rec;
    // Not in the sent log, but claimed in the send ledger like every send: a second send of the
    // same text today is questioned, and sent again only when the operator says so.
    m_fx.sendList(SendFixture::rows(100), QStringLiteral("t"), rec);
    SendSummary s = m_fx.sendList(SendFixture::rows(100), QStringLiteral("t"), rec);
    // The identical second send is questioned once. The recorder's default answer cancels it, so
    // no calls are added.
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(s.outcome, Outcome::Cancelled);
    QCOMPARE(m_fx.callSizes(), (QList<int>{80, 20}));
    rec.answer = DuplicateChoice::SendAll;
    s = m_fx.sendList(SendFixture::rows(100), QStringLiteral("t"), rec);
    QCOMPARE(s.handedOver, 100);
    // resent counts numbers sent again after the question. The log stays empty throughout.
    QCOMPARE(s.resent, 100);
    QCOMPARE(m_fx.callSizes(), (QList<int>{80, 20, 80, 20}));
    QCOMPARE(m_fx.logCount(), 0);
}

QTEST_GUILESS_MAIN(TestSendCore)
#include "TestSendCore.moc"
