/*
 * Checks DataModule against a fresh temporary database: the SQL Server text it builds, the next
 * free keys of the auto-response and vote tables, opening every dataset with its column titles,
 * and company::load, which reads the first COMPANY row into RuntimeSettings and writes default SMS
 * values back when that row's user is NULL or empty. init gives each test its own TempDatabase, a
 * DataModule over it, reset runtime settings and a fixed today. cleanup destroys the module before
 * the database it was built on, then releases the clock.
 */
#include "Clock.h"
#include "CompanySettings.h"
#include "DataModule.h"
#include "Error.h"
#include "RuntimeSettings.h"
#include "TempDatabase.h"

#include <QTest>

using namespace venor;

class TestDataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void statementsOnSqlServer();
    void newRecordKeys();
    void datasetsOpenWithTheirTitles();
    void failingDatasetStaysClosed();
    void companyDefaults_data();
    void companyDefaults();
    void companyDefaultsAreLoadedAtTheNextStart();
    void companyDefaultsFillOnlyTheFirstRow();
    void companyWithoutRowsGetsOne();

private:
    std::unique_ptr<TempDatabase> m_t;
    // Built over m_t's database, so cleanup resets it before m_t.
    std::unique_ptr<DataModule> m_data;
};

void TestDataModule::init()
{
    m_t = std::make_unique<TempDatabase>();
    m_data = std::make_unique<DataModule>(m_t->db());
    RuntimeSettings::reset();
    // Pins today so any value that depends on the date is the same on every run.
    Clock::setFixedToday(QDate(2023, 12, 25));
}

void TestDataModule::cleanup()
{
    m_data.reset();
    m_t.reset();
    Clock::setFixedToday({});
}

// On SQL Server the statements are the office database's own, with the values as parameters.
void TestDataModule::statementsOnSqlServer()
{
    const SqlDialect ms(SqlDialect::Kind::SqlServer);
    // Compared character for character, spacing and letter case included, so any edit to the
    // statement text shows up here.
    QCOMPARE(DataModule::companySql(ms),
             QStringLiteral("SELECT SMS_USER , SMS_PASS, sms_company,isnull(En_MsgTextLimit,1) as En_MsgTextLimit , "
                            "SMS_SENDER  FROM COMPANY"));
}

void TestDataModule::newRecordKeys()
{
    // On empty tables each key starts at 1; once rows exist it is the stored maximum plus one, so
    // ID 7 gives 8, VOTE_ID 3 gives 4 and detail ID 12 gives 13.
    QCOMPARE(m_data->newAutoResponseId(), 1);
    QCOMPARE(m_data->newVoteId(), 1);
    QCOMPARE(m_data->newVoteDtId(), 1);
    m_t->db().exec(QStringLiteral("INSERT INTO T_Auto_Response (ID) VALUES (7)"));
    m_t->db().exec(QStringLiteral("INSERT INTO T_Sms_Vote (VOTE_ID) VALUES (3)"));
    m_t->db().exec(QStringLiteral("INSERT INTO T_Sms_Vote_Dt (ID, VOTE_ID) VALUES (12, 3)"));
    QCOMPARE(m_data->newAutoResponseId(), 8);
    QCOMPARE(m_data->newVoteId(), 4);
    QCOMPARE(m_data->newVoteDtId(), 13);
}

void TestDataModule::datasetsOpenWithTheirTitles()
{
    m_t->db().exec(QStringLiteral(
        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES (2, 1, 'علی', '09121234567', '1360/01/01')"));
    // Each dataset that has its own statement is opened; on failure the dataset's name is put
    // before the error text, so a broken statement is named directly.
    for (Dataset* ds : m_data->datasets()) {
        if (ds->initialStatement().isEmpty()) {
            continue; // QAqsat gets its statement from the instalment criterion
        }
        try {
            ds->open(m_data->database());
        } catch (const Error& e) {
            QFAIL(qPrintable(ds->name() + u": " + e.message()));
        }
        QVERIFY(ds->isOpen());
    }
    // With the single inserted account, the dataset has one row, the titles of two columns are
    // checked, and ParamText, which is not among the inserted columns, reads " - " for this row.
    Dataset& q = *m_data->QP_TTHesab;
    QCOMPARE(q.rowCount(), 1);
    QCOMPARE(q.headerData(q.columnIndex(QStringLiteral("NTH")), Qt::Horizontal).toString(),
             QStringLiteral("نام طرف حساب"));
    QCOMPARE(q.headerData(q.columnIndex(QStringLiteral("BlockSts")), Qt::Horizontal).toString(),
             QStringLiteral("لیست سیاه"));
    QCOMPARE(q.value(0, QStringLiteral("ParamText")).toString(), QStringLiteral(" - "));
}

void TestDataModule::failingDatasetStaysClosed()
{
    Dataset& q = *m_data->QP_TTHesab;
    // A successful open followed by a failing one must leave the dataset closed and empty, not
    // still showing the rows of the first statement.
    q.open(m_data->database());
    QVERIFY_THROWS_EXCEPTION(Error, q.open(m_data->database(), QStringLiteral("SELECT broken FROM nowhere")));
    QVERIFY(!q.isOpen());
    QCOMPARE(q.rowCount(), 0);
}

void TestDataModule::companyDefaults_data()
{
    QTest::addColumn<QVariant>("user");
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<QString>("customerCode");
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPass");
    QTest::addColumn<QString>("expectedCompany");
    QTest::addColumn<QVariant>("storedCompany");
    QTest::addColumn<int>("expectedLimit");
    // A typed null variant, bound as SQL NULL, unlike the empty string the second row binds.
    const QVariant null = QVariant(QMetaType(QMetaType::QString));
    // NULL user: the user becomes the prefix plus the customer code, the password the same with
    // '#' appended, the provider zerev and the limit 1, and these are written back to the row.
    QTest::newRow("NULL user: defaults") << null << null << null << "0000"
                                         << "bwmhp_0000"
                                         << "bwmhp_0000#"
                                         << "zerev" << QVariant(QStringLiteral("zerev")) << 1;
    // An empty user counts like NULL: the defaults replace even the stored provider and the stored
    // limit of 0.
    QTest::newRow("empty user, customer code 1234")
        << QVariant(QString()) << QVariant(QStringLiteral("payamresan")) << QVariant(0) << "1234"
        << "bwmhp_1234"
        << "bwmhp_1234#"
        << "zerev" << QVariant(QStringLiteral("zerev")) << 1;
    // A stored user keeps every stored value, a limit of 0 included.
    QTest::newRow("stored values, limit off")
        << QVariant(QStringLiteral("agent")) << QVariant(QStringLiteral("ParsGreen")) << QVariant(0) << "0000"
        << "agent"
        << "secret"
        << "ParsGreen" << QVariant(QStringLiteral("ParsGreen")) << 0;
    QTest::newRow("empty provider signs in to zerev, column stays empty")
        << QVariant(QStringLiteral("agent")) << QVariant(QString()) << null << "0000"
        << "agent"
        << "secret"
        << "zerev" << QVariant(QString()) << 1;
}

void TestDataModule::companyDefaults()
{
    QFETCH(QVariant, user);
    QFETCH(QVariant, company);
    QFETCH(QVariant, limit);
    QFETCH(QString, customerCode);
    // CGB_OMR is set to 5 so the final check shows load leaves columns other than the SMS ones
    // alone.
    m_t->db().exec(
        QStringLiteral(
            "INSERT INTO COMPANY (NAME, sms_user, sms_pass, sms_company, sms_sender, En_MsgTextLimit, CGB_OMR) "
            "VALUES ('نمایندگی', :u, 'secret', :c, '3000', :l, 5)"),
        {{QStringLiteral(":u"), user}, {QStringLiteral(":c"), company}, {QStringLiteral(":l"), limit}});
    RuntimeSettings settings;
    settings.CustomerCode = customerCode;
    company::load(*m_data, settings);

    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPass);
    QFETCH(QString, expectedCompany);
    QFETCH(QVariant, storedCompany);
    QFETCH(int, expectedLimit);
    QCOMPARE(settings.sms_user, expectedUser);
    QCOMPARE(settings.sms_pass, expectedPass);
    QCOMPARE(settings.sms_company, expectedCompany);
    QCOMPARE(settings.sms_text_limit, expectedLimit);
    // count(*) OVER () puts the table's row count on each row, showing load added no second row.
    QSqlQuery q = m_t->db().exec(
        QStringLiteral("SELECT sms_user, sms_pass, sms_company, CGB_OMR, count(*) OVER () FROM COMPANY"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), expectedUser);
    QCOMPARE(q.value(1).toString(), expectedPass);
    QCOMPARE(q.value(2).toString(), storedCompany.toString());
    QCOMPARE(q.value(3).toInt(), 5);
    QCOMPARE(q.value(4).toInt(), 1);
}

void TestDataModule::companyDefaultsAreLoadedAtTheNextStart()
{
    // Only a name and a sender, so the user is NULL and the first load writes the defaults.
    m_t->db().exec(QStringLiteral("INSERT INTO COMPANY (NAME, sms_sender) VALUES ('نمایندگی', '3000')"));
    RuntimeSettings first;
    company::load(*m_data, first);
    QCOMPARE(first.sms_sender, QString()); // the defaults leave the sender empty
    // The second load finds the user written by the first and reads the row's own values, its
    // sender included.
    RuntimeSettings second;
    company::load(*m_data, second);
    QCOMPARE(second.sms_user, QStringLiteral("bwmhp_0000"));
    QCOMPARE(second.sms_sender, QStringLiteral("3000"));
    QCOMPARE(second.sms_company, QStringLiteral("zerev"));
}

void TestDataModule::companyDefaultsFillOnlyTheFirstRow()
{
    // A second row without a user is not the system's; a quote in the customer code is a value.
    m_t->db().exec(
        QStringLiteral("INSERT INTO COMPANY (NAME, sms_user) VALUES ('first', ''), ('second', ''), ('third', NULL)"));
    RuntimeSettings settings;
    settings.CustomerCode = QStringLiteral("12'3");
    company::load(*m_data, settings);
    QCOMPARE(settings.sms_user, QStringLiteral("bwmhp_12'3"));
    QSqlQuery q =
        m_t->db().exec(QStringLiteral("SELECT NAME, sms_user, sms_pass, sms_company FROM COMPANY ORDER BY ID"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("bwmhp_12'3"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("bwmhp_12'3#"));
    // The second and third rows keep their empty and NULL users and get no provider.
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString());
    QVERIFY(q.value(3).isNull());
    QVERIFY(q.next());
    QVERIFY(q.value(1).isNull());
    // On SQL Server the update goes through a CTE over TOP (1), so only one row of COMPANY is
    // changed.
    QCOMPARE(DataModule::updateCompanySql(SqlDialect(SqlDialect::Kind::SqlServer), QStringLiteral("sms_user = :u")),
             QStringLiteral("WITH first_row AS (SELECT TOP (1) * FROM COMPANY) UPDATE first_row SET sms_user = :u"));
}

void TestDataModule::companyWithoutRowsGetsOne()
{
    // With no COMPANY row, load inserts one holding the defaults; its sender and limit stay NULL
    // while the setting still reads a limit of 1.
    RuntimeSettings settings;
    company::load(*m_data, settings);
    QSqlQuery q = m_t->db().exec(QStringLiteral(
        "SELECT sms_user, sms_pass, sms_company, sms_sender, En_MsgTextLimit, count(*) OVER () FROM COMPANY"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("bwmhp_0000"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("bwmhp_0000#"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("zerev"));
    QVERIFY(q.value(3).isNull());
    QVERIFY(q.value(4).isNull());
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(settings.sms_text_limit, 1);
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "TestDataModule.moc"
