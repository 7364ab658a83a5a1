// Saving the account settings of COMPANY, without a window.
#include "AccountSettings.h"
#include "DataModule.h"
#include "Error.h"
#include "RuntimeSettings.h"
#include "TempDatabase.h"

#include <QTest>

using namespace venor;
using Check = AccountSettings::Check;

// Runs each test on a fresh temporary database and on a RuntimeSettings record preloaded with a
// zerev account. Because that record is one process-wide instance, it is reset both before and
// after every test, so no test sees another's account.
class TestAccountSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void providerList();
    void providerKey_data();
    void providerKey();
    void check_data();
    void check();
    void storedListSpellingIsNoChange();
    void saveWritesTheRowAndTheSettings();
    void saveIntoAnEmptyTableAddsTheRow();
    void saveWritesOnlyTheFirstRow();
    void failedWriteLeavesTheSettings();

private:
    std::unique_ptr<TempDatabase> m_t;
    std::unique_ptr<DataModule> m_data;
};

void TestAccountSettings::init()
{
    // The data module works on the temporary database, so it is made after m_t and must be
    // released before it.
    m_t = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_t->db());
    // reset comes before the fields are filled so that values left by an earlier test, clients
    // included, do not carry over.
    RuntimeSettings::reset();
    RuntimeSettings& s = RuntimeSettings::instance();
    s.sms_user = QStringLiteral("bwmhp_0000");
    s.sms_pass = QStringLiteral("bwmhp_0000#");
    s.sms_company = QStringLiteral("zerev");
    s.sms_sender = QStringLiteral("3000");
}

void TestAccountSettings::cleanup()
{
    // The order matters: the data module uses m_t's database, so it is destroyed first.
    m_data.reset();
    m_t.reset();
    RuntimeSettings::reset();
}

void TestAccountSettings::providerList()
{
    // Fifteen items: the prompt at index 0, then the providers, with Zerev first and MaxSms last.
    QCOMPARE(AccountSettings::kProviderItems.size(), 15);
    QCOMPARE(AccountSettings::kProviderItems.first(), QStringLiteral("انتخاب نمایید.."));
    QCOMPARE(AccountSettings::kProviderItems.at(1), QStringLiteral("Zerev"));
    QCOMPARE(AccountSettings::kProviderItems.last(), QStringLiteral("MaxSms"));
}

void TestAccountSettings::providerKey_data()
{
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QString>("key");
    // In these rows providerKey lower-cases Zerev and Payamresan, while ParsGreen, PayamResanUrl
    // and an unknown typed name pass unchanged; a key typed as stored stays as it is.
    QTest::newRow("Zerev") << "Zerev"
                           << "zerev";
    QTest::newRow("Payamresan") << "Payamresan"
                                << "payamresan";
    QTest::newRow("ParsGreen as listed") << "ParsGreen"
                                         << "ParsGreen";
    QTest::newRow("PayamResanUrl is another gateway") << "PayamResanUrl"
                                                      << "PayamResanUrl";
    QTest::newRow("typed key kept") << "zerev"
                                    << "zerev";
    QTest::newRow("typed other") << "MyGateway"
                                 << "MyGateway";
}

void TestAccountSettings::providerKey()
{
    QFETCH(QString, listText);
    QFETCH(QString, key);
    QCOMPARE(AccountSettings::providerKey(listText), key);
}

void TestAccountSettings::check_data()
{
    QTest::addColumn<AccountValues>("edited");
    QTest::addColumn<Check>("result");
    // The baseline matches what init stored, except that the provider has its list spelling Zerev
    // against the stored key zerev, and it still counts as no change.
    const AccountValues same{
        QStringLiteral("bwmhp_0000"), QStringLiteral("bwmhp_0000#"), QStringLiteral("Zerev"), QStringLiteral("3000")};
    QTest::newRow("as loaded") << same << Check::NoChange;
    AccountValues typedKey = same;
    typedKey.company = QStringLiteral("zerev");
    QTest::newRow("key typed as stored") << typedKey << Check::NoChange;
    AccountValues user = same;
    user.user = QStringLiteral("other");
    QTest::newRow("user name") << user << Check::AskToConfirm;
    AccountValues sender = same;
    // A trailing blank counts as a change, because the sender is compared without trimming.
    sender.sender = QStringLiteral("3000 ");
    QTest::newRow("sender, compared exactly") << sender << Check::AskToConfirm;
    AccountValues provider = same;
    provider.company = QStringLiteral("Payamresan");
    QTest::newRow("provider") << provider << Check::AskToConfirm;
    AccountValues prompt = same;
    // Choosing the prompt item counts the same as leaving the provider empty.
    prompt.company = QStringLiteral("انتخاب نمایید..");
    QTest::newRow("the prompt item") << prompt << Check::NoProvider;
    AccountValues none = same;
    none.company.clear();
    QTest::newRow("no provider") << none << Check::NoProvider;
}

void TestAccountSettings::storedListSpellingIsNoChange()
{
    // A row holding the list's spelling shows it in the list; saving it unedited changes nothing.
    for (const QString& stored : {QStringLiteral("Zerev"), QStringLiteral("Payamresan"), QStringLiteral("ParsGreen")}) {
        RuntimeSettings& s = RuntimeSettings::instance();
        s.sms_company = stored;
        // current builds the shown values from the settings, so checking them against those same
        // settings must report no change for each list spelling.
        QCOMPARE(AccountSettings::check(AccountSettings::current(s), s), Check::NoChange);
    }
}

void TestAccountSettings::check()
{
    QFETCH(AccountValues, edited);
    QFETCH(Check, result);
    QCOMPARE(AccountSettings::check(edited, RuntimeSettings::instance()), result);
}

void TestAccountSettings::saveWritesTheRowAndTheSettings()
{
    // The row has a NAME so the test can show that save rewrites the account columns and leaves
    // NAME alone.
    m_t->db().exec(QStringLiteral(
        "INSERT INTO COMPANY (NAME, sms_user, sms_pass, sms_company) VALUES ('agency', 'a', 'b', 'zerev')"));
    // Quotes and an SQL fragment in the values check that save passes them as data: the table
    // survives and the text comes back unchanged.
    const AccountValues edited{QStringLiteral("o'brien"),
                               QStringLiteral("p'); DROP TABLE COMPANY;--"),
                               QStringLiteral("Payamresan"),
                               QStringLiteral("30001234")};
    AccountSettings::save(*m_data, edited, RuntimeSettings::instance());
    QSqlQuery q =
        m_t->db().exec(QStringLiteral("SELECT sms_user, sms_pass, sms_company, sms_sender, NAME FROM COMPANY"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), edited.user);
    QCOMPARE(q.value(1).toString(), edited.pass);
    // The list spelling Payamresan is stored as the key payamresan, alike in the table, in the
    // settings and in the data module's company query.
    QCOMPARE(q.value(2).toString(), QStringLiteral("payamresan"));
    QCOMPARE(q.value(3).toString(), edited.sender);
    QCOMPARE(q.value(4).toString(), QStringLiteral("agency"));
    const RuntimeSettings& s = RuntimeSettings::instance();
    QCOMPARE(s.sms_user, edited.user);
    QCOMPARE(s.sms_company, QStringLiteral("payamresan"));
    QCOMPARE(s.sms_sender, edited.sender);
    // save must also refresh the data module's QCompany, not only the database row.
    QCOMPARE(m_data->QCompany->value(0, QStringLiteral("sms_company")).toString(), QStringLiteral("payamresan"));
    // Saved values compare equal: pressing the button again has nothing to save.
    QCOMPARE(AccountSettings::check(edited, s), Check::NoChange);
}

void TestAccountSettings::saveIntoAnEmptyTableAddsTheRow()
{
    // With no COMPANY row, save inserts one instead of failing, and an empty sender is accepted.
    AccountSettings::save(
        *m_data, {QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Zerev"), {}}, RuntimeSettings::instance());
    QCOMPARE(m_t->scalar(QStringLiteral("SELECT count(*) FROM COMPANY")).toInt(), 1);
    QCOMPARE(m_t->scalar(QStringLiteral("SELECT sms_company FROM COMPANY")).toString(), QStringLiteral("zerev"));
}

void TestAccountSettings::saveWritesOnlyTheFirstRow()
{
    // With two rows ordered by ID, only the first row (agency) gets the new user; branch keeps b.
    m_t->db().exec(QStringLiteral("INSERT INTO COMPANY (NAME, sms_user) VALUES ('agency', 'a'), ('branch', 'b')"));
    AccountSettings::save(
        *m_data, {QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Zerev"), {}}, RuntimeSettings::instance());
    QCOMPARE(
        m_t->scalar(QStringLiteral(
                        "SELECT group_concat(NAME || '=' || sms_user, ',') FROM (SELECT * FROM COMPANY ORDER BY ID)"))
            .toString(),
        QStringLiteral("agency=u,branch=b"));
}

void TestAccountSettings::failedWriteLeavesTheSettings()
{
    // Dropping the table makes the write fail, so save has to throw Error.
    m_t->db().exec(QStringLiteral("DROP TABLE COMPANY"));
    QVERIFY_THROWS_EXCEPTION(
        Error,
        AccountSettings::save(*m_data,
                              {QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Zerev"), {}},
                              RuntimeSettings::instance()));
    // The settings still hold the user set in init: they change only after a successful write.
    QCOMPARE(RuntimeSettings::instance().sms_user, QStringLiteral("bwmhp_0000"));
}

QTEST_GUILESS_MAIN(TestAccountSettings)
#include "TestAccountSettings.moc"
