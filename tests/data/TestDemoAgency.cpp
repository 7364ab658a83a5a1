/*
 * Tests the demo-agency generator by building agencies in temporary databases for the fixed day
 * kToday, then checking the stored rows with SQL counts. The checks cover: the seed decides the
 * content, the summary matches the tables, the message history stays inside its window, the
 * awkward rows and per-criterion recipients exist, references resolve, dates are normalised, the
 * company row waits for defaults, a populated database is refused, and progress is reported. One
 * 400-party agency is built in initTestCase, shared by the read-only checks and deleted in
 * cleanupTestCase. Checks needing another size or seed build their own. cleanup clears Clock's
 * fixed day after every test, because everyCriterionFindsRecipients sets it.
 */
#include "Clock.h"
#include "DemoAgency.h"
#include "Error.h"
#include "Jalali.h"
#include "TempDatabase.h"

#include <QCryptographicHash>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>

using namespace venor;

namespace
{

    // 1402/12/25: a week from the Jalali year's end, so the date windows run across it.
    const QDate kToday(2024, 3, 15);

    // Tables fed to contentHash in this order. The SMS history tables are not listed, so seed
    // comparisons ignore the message traffic.
    const QStringList kTables{
        QStringLiteral("P_TTHESAB"),
        QStringLiteral("P_TBIMEH"),
        QStringLiteral("SUDUR"),
        QStringLiteral("COMPANY"),
        QStringLiteral("P_AQSAT"),
        QStringLiteral("T_SMS_BlackList"),
        QStringLiteral("P_SMS_TEXT"),
        QStringLiteral("P_Others_sms"),
    };

    // Hashes each listed table's name, then every row's values in rowid order. Two databases match
    // only if they hold the same values inserted in the same order.
    QByteArray contentHash(Database& db)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& table : kTables) {
            hash.addData(table.toUtf8());
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    // A null is hashed as a marker starting with a control byte, so it differs
                    // from a stored text null.
                    hash.addData(v.isNull() ? QByteArrayLiteral("\x01null") : v.toString().toUtf8());
                    // The zero byte after each value keeps neighbouring values apart, so "ab","c"
                    // and "a","bc" hash differently.
                    hash.addData(QByteArray(1, '\0'));
                }
            }
        }
        return hash.result();
    }

    // Jalali date of kToday shifted by days, zero-padded as yyyy/mm/dd. With the day noted above,
    // jalaliIn(0) is "1402/12/25", and padding lets these texts be compared as strings.
    QString jalaliIn(int days)
    {
        const JalaliDate d = jalali::fromGregorian(kToday.addDays(days));
        return QStringLiteral("%1/%2/%3")
            .arg(d.year, 4, 10, QLatin1Char('0'))
            .arg(d.month, 2, 10, QLatin1Char('0'))
            .arg(d.day, 2, 10, QLatin1Char('0'));
    }

    // Drops the five-character "yyyy/" prefix, so "1402/12/25" gives "12/25". This matches
    // substr(TT, 6, 5) on a 10-character birth date regardless of its year.
    QString monthDayIn(int days)
    {
        return jalaliIn(days).mid(5);
    }

    // One generated agency shared by the read-only checks.
    struct Agency
    {
        // Owns the temporary database the agency is written into; it lives as long as the Agency.
        TempDatabase temp;
        // The generator's own tally, which summaryCountsTheStoredRows checks against the tables.
        DemoAgencySummary summary;

        // Defaults match the shared agency (400 parties, seed 1), so Agency(400, 1) should rebuild
        // it exactly. Fixing today to kToday makes every generated date relative to the same day.
        explicit Agency(int parties = 400, quint32 seed = 1)
        {
            DemoAgencyOptions options;
            options.parties = parties;
            options.seed = seed;
            options.today = kToday;
            summary = generateDemoAgency(temp.db(), options);
        }
        // Reads the first column of a single-value query as an integer; binds use names such as
        // ":md".
        qint64 count(const QString& sql, const QVariantMap& binds = {})
        {
            return temp.scalar(sql, binds).toLongLong();
        }
    };

} // namespace

class TestDemoAgency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Clears the fixed day so a day set by one test never leaks into the next.
    void cleanup()
    {
        Clock::setFixedToday({});
    }

    void sameSeedSameAgency();
    void summaryCountsTheStoredRows();
    void historyIsConsistent();
    void instalmentsScaleWithTheHolders();
    void awkwardRowsArePresent_data();
    void awkwardRowsArePresent();
    void everyCriterionFindsRecipients_data();
    void everyCriterionFindsRecipients();
    void instalmentViewCarriesTheParty();
    void policiesReferToExistingRows();
    void storedDatesAreNormalJalaliTexts();
    void companyRowAwaitsTheDefaults();
    void refusesADatabaseThatHoldsParties();
    void progressIsToldAsThePartiesAreWritten();

private:
    // Owned by the test object. It is created once because generation is costly, so tests using it
    // must only read.
    Agency* m_agency = nullptr;
};

void TestDemoAgency::initTestCase()
{
    m_agency = new Agency();
}

void TestDemoAgency::cleanupTestCase()
{
    delete m_agency;
}

// Same seed must give a byte-identical hash; a different seed must change something in the hashed
// tables.
void TestDemoAgency::sameSeedSameAgency()
{
    Agency again(400, 1);
    Agency other(400, 2);
    const QByteArray first = contentHash(m_agency->temp.db());
    QCOMPARE(contentHash(again.temp.db()), first);
    QVERIFY(contentHash(other.temp.db()) != first);
}

// CG splits P_TTHESAB into companies (1), holders (2) and marketers (3). Each summary field must
// equal its table's row count, and COMPANY holds exactly one row.
void TestDemoAgency::summaryCountsTheStoredRows()
{
    const DemoAgencySummary& s = m_agency->summary;
    Agency& a = *m_agency;
    QCOMPARE(s.parties(), 400);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 1"), s.companies);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 2"), s.holders);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 3"), s.marketers);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_TBIMEH"), s.lines);
    QCOMPARE(a.count("SELECT COUNT(*) FROM SUDUR"), s.policies);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_AQSAT"), s.instalments);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_SMS_BlackList"), s.blackList);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_SMS_TEXT"), s.texts);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_Others_sms"), s.others);
    QCOMPARE(a.count("SELECT COUNT(*) FROM COMPANY"), 1);
    QCOMPARE(a.count("SELECT COUNT(*) FROM t_sms_sendbox"), s.sent);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_sms_Inbox"), s.received);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_Auto_Response_Dt"), s.replies);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_Sms_Vote"), s.polls);
}

// Four weeks of traffic that the windows can read as their own: days up to today, final
// delivery statuses, each reply linked to the message it answers and sent to its sender the same
// day, poll answers within the poll's period, no black-listed number reached.
void TestDemoAgency::historyIsConsistent()
{
    // Days -27 through 0 inclusive make the 28-day window. Both ends pass through AddZeroToDate so
    // string comparison with the stored dates orders like the dates themselves.
    Agency& a = *m_agency;
    const QString today = AddZeroToDate(MiladiToShamsi(kToday));
    const QString first = AddZeroToDate(MiladiToShamsi(kToday.addDays(-27)));
    const QVariantMap period{{":first", first}, {":today", today}};
    QVERIFY(a.summary.sent > 100);
    QVERIFY(a.summary.received > 30);
    QVERIFY(a.summary.replies > 5);
    QCOMPARE(a.count("SELECT COUNT(*) FROM t_sms_sendbox WHERE SEND_DT < :first OR SEND_DT > :today", period), 0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_sms_Inbox WHERE Receive_DT < :first OR Receive_DT > :today", period), 0);
    // The window's last day must carry traffic, not only its earlier days.
    QVERIFY(a.count("SELECT COUNT(*) FROM t_sms_sendbox WHERE SEND_DT = :today", period) > 0);
    // NOT IN is never true for null, so null statuses are counted by the separate OR.
    QCOMPARE(
        a.count(
            "SELECT COUNT(*) FROM t_sms_sendbox WHERE STS NOT IN ('SentToMobile', 'FailedToMobile') OR STS IS NULL"),
        0);
    QVERIFY(a.count("SELECT COUNT(*) FROM t_sms_sendbox WHERE STS = 'FailedToMobile'") > 0);
    // COUNT(DISTINCT) skips nulls, so matching the sent total means every sent row has its own
    // non-null RESPONSE_ID.
    QCOMPARE(a.count("SELECT COUNT(DISTINCT RESPONSE_ID) FROM t_sms_sendbox"), a.summary.sent);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_sms_Inbox WHERE Msg_ID < 900000000"), 0); // above the simulator's ids
    // Any black-list row counts here, whatever its Sts.
    QCOMPARE(a.count("SELECT COUNT(*) FROM t_sms_sendbox WHERE TO_NUM IN (SELECT MOB FROM T_SMS_BlackList)"), 0);
    // Every reply detail must join to an inbox row, a sent row and a rule. The reply goes to the
    // sender on the receive day, with the rule's response text, for a message equal to the rule's
    // receive text.
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_Auto_Response_Dt d JOIN T_sms_Inbox i ON i.ID = d.Receive_Msg_id"
                     " JOIN t_sms_sendbox s ON s.ID = d.Send_Msg_id JOIN T_Auto_Response r ON r.ID = d.Secretary_id"
                     " WHERE s.TO_NUM = i.FROM_NUM AND s.SEND_DT = i.Receive_DT AND s.SMS_TEXT = r.Response_Text"
                     " AND i.SMS_TEXT = r.Receive_Text"),
             a.summary.replies);
    // At least one received message equals a poll option synonym, so the period check below is not
    // vacuous.
    QVERIFY(a.count("SELECT COUNT(*) FROM T_sms_Inbox i JOIN T_Sms_Vote_Dt o ON o.SMS_OPTION_SYNONYM = i.SMS_TEXT")
            > 0);
    QCOMPARE(
        a.count(
            "SELECT COUNT(*) FROM T_sms_Inbox i JOIN T_Sms_Vote_Dt o ON o.SMS_OPTION_SYNONYM = i.SMS_TEXT"
            " JOIN T_Sms_Vote v ON v.VOTE_ID = o.VOTE_ID WHERE i.Receive_DT < v.BEGIN_DT OR i.Receive_DT > v.END_DT"),
        0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM T_Auto_Response WHERE Receive_Text = '*'"), 0); // none answers every text
}

// A 3000-party agency with seed 7 gives enough holders for the ratio to be stable. Holder
// instalments per holder with a policy must lie strictly between 4.5 and 6.5, and the message
// prints the ratio on failure.
void TestDemoAgency::instalmentsScaleWithTheHolders()
{
    Agency big(3000, 7);
    const double holdersWithPolicies = big.count("SELECT COUNT(DISTINCT CTH) FROM SUDUR");
    const double holderInstalments = big.count("SELECT COUNT(*) FROM P_AQSAT WHERE CG = 2");
    QVERIFY2(holderInstalments / holdersWithPolicies > 4.5 && holderInstalments / holdersWithPolicies < 6.5,
             qPrintable(QString::number(holderInstalments / holdersWithPolicies)));
    QVERIFY(big.summary.holders > 2500);
    // holders / 10 is integer division; for example 2600 holders allow at most 259 marketers.
    QVERIFY(big.summary.marketers >= 5 && big.summary.marketers < big.summary.holders / 10);
}

// Each row is one count query and its binds. The test needs a positive count, proving the
// generator writes at least one record of that irregular shape.
void TestDemoAgency::awkwardRowsArePresent_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("binds");
    const QVariantMap none;
    const QVariantMap tomorrow{{":md", monthDayIn(1)}};
    QTest::newRow("mobile of 9") << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(MOB) = 9" << none;
    QTest::newRow("mobile of 10") << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(MOB) = 10" << none;
    QTest::newRow("mobile of 11") << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(MOB) = 11" << none;
    QTest::newRow("mobile of 12") << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(MOB) = 12" << none;
    QTest::newRow("no mobile") << "SELECT COUNT(*) FROM P_TTHESAB WHERE MOB IS NULL" << none;
    QTest::newRow("company without mobile") << "SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 1 AND MOB IS NULL" << none;
    QTest::newRow("no birth date") << "SELECT COUNT(*) FROM P_TTHESAB WHERE TT IS NULL AND CG <> 1" << none;
    // The lower bound of 1 and the blank exclusion keep the one-space value out; empty and blank
    // have rows of their own.
    QTest::newRow("birth date shorter")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(TT) BETWEEN 1 AND 9 AND TT <> ' '" << none;
    QTest::newRow("birth date longer") << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(TT) > 10" << none;
    QTest::newRow("birth date blank") << "SELECT COUNT(*) FROM P_TTHESAB WHERE TT = ' '" << none;
    QTest::newRow("birth date empty") << "SELECT COUNT(*) FROM P_TTHESAB WHERE TT = ''" << none;
    // Short birth dates whose text still ends in tomorrow's mm/dd. They match a suffix test but
    // fail the 10-character check that usable applies below.
    QTest::newRow("short birth date on tomorrow's day")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE length(TT) <> 10 AND TT LIKE '%' || :md" << tomorrow;
    QTest::newRow("birthday tomorrow, mobile too short")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE substr(TT, 6, 5) = :md AND length(MOB) < 10" << tomorrow;
    QTest::newRow("birthday tomorrow, no mobile")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE substr(TT, 6, 5) = :md AND MOB IS NULL" << tomorrow;
    QTest::newRow("no gender") << "SELECT COUNT(*) FROM P_TTHESAB WHERE Jensiat IS NULL AND CG <> 1" << none;
    QTest::newRow("no sub-group") << "SELECT COUNT(*) FROM P_TTHESAB WHERE Secondry_grp IS NULL" << none;
    QTest::newRow("no region") << "SELECT COUNT(*) FROM P_TTHESAB WHERE Location IS NULL" << none;
    QTest::newRow("policy without number") << "SELECT COUNT(*) FROM SUDUR WHERE SH_B IS NULL" << none;
    QTest::newRow("policy without line name") << "SELECT COUNT(*) FROM SUDUR WHERE NB IS NULL" << none;
    QTest::newRow("policy without end") << "SELECT COUNT(*) FROM SUDUR WHERE QURTULUSH IS NULL" << none;
    QTest::newRow("policy with blank end") << "SELECT COUNT(*) FROM SUDUR WHERE QURTULUSH = ' '" << none;
    QTest::newRow("policy without marketer") << "SELECT COUNT(*) FROM SUDUR WHERE Pursant_Codu IS NULL" << none;
    QTest::newRow("blank due date") << "SELECT COUNT(*) FROM P_AQSAT WHERE TA_QEST = ' '" << none;
    QTest::newRow("no due date") << "SELECT COUNT(*) FROM P_AQSAT WHERE TA_QEST IS NULL" << none;
    QTest::newRow("amount with a fraction") << "SELECT COUNT(*) FROM P_AQSAT WHERE MAB_QEST = 1500.5" << none;
    QTest::newRow("whole amount") << "SELECT COUNT(*) FROM P_AQSAT WHERE MAB_QEST = 2500000" << none;
    // Instalment rows the view shows without a policy number.
    QTest::newRow("instalment without policy") << "SELECT COUNT(*) FROM V_AQSAT_STS WHERE SH_B IS NULL" << none;
    QTest::newRow("black-listed party")
        << "SELECT COUNT(*) FROM T_SMS_BlackList B JOIN P_TTHESAB T ON T.MOB = B.MOB WHERE B.Sts = 1" << none;
    QTest::newRow("black-list row of state 0")
        << "SELECT COUNT(*) FROM T_SMS_BlackList B JOIN P_TTHESAB T ON T.MOB = B.MOB WHERE B.Sts = 0" << none;
    // Black-list numbers that belong to no party.
    QTest::newRow("black-listed number of nobody")
        << "SELECT COUNT(*) FROM T_SMS_BlackList B WHERE NOT EXISTS (SELECT 1 FROM P_TTHESAB T WHERE T.MOB = B.MOB)"
        << none;
    QTest::newRow("reserved number range") << "SELECT COUNT(*) FROM P_Others_sms WHERE Group_Name = 'Domain'" << none;
    QTest::newRow("other recipient without birth date") << "SELECT COUNT(*) FROM P_Others_sms WHERE TT IS NULL" << none;
}

void TestDemoAgency::awkwardRowsArePresent()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, binds);
    QVERIFY(m_agency->count(sql, binds) > 0);
}

// Each row names one recipient criterion with its binds, and the test needs at least one match.
// len, getdate, Fn_Daydiff and fn_miladi2shamsi are functions of the database in use, beside
// SQLite's length.
void TestDemoAgency::everyCriterionFindsRecipients_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("binds");
    const QVariantMap none;
    // A recipient is usable with a mobile of at least 10 characters and a full 10-character birth
    // date.
    const QString usable = QStringLiteral(" AND len(T.MOB) >= 10 AND len(T.TT) = 10");
    const QString birthdayOn =
        QStringLiteral("SELECT COUNT(*) FROM P_TTHESAB T WHERE substr(T.TT, 6, 5) = :md") + usable;
    QTest::newRow("birthday today") << birthdayOn << QVariantMap{{":md", monthDayIn(0)}};
    QTest::newRow("birthday tomorrow") << birthdayOn << QVariantMap{{":md", monthDayIn(1)}};
    QTest::newRow("birthday tomorrow, marketer") << birthdayOn + " AND CG = 3" << QVariantMap{{":md", monthDayIn(1)}};
    // Seven days after 12/25 lies past the Jalali year's end, so the generator must place
    // birthdays after the change of year.
    QTest::newRow("birthday in a week, next year") << birthdayOn << QVariantMap{{":md", monthDayIn(7)}};
    QTest::newRow("birthday yesterday") << birthdayOn << QVariantMap{{":md", monthDayIn(-1)}};
    QTest::newRow("birthday on 12/29") << birthdayOn << QVariantMap{{":md", "12/29"}};
    QTest::newRow("birthday on 12/30") << birthdayOn << QVariantMap{{":md", "12/30"}};
    QTest::newRow("birthday on 01/01") << birthdayOn << QVariantMap{{":md", "01/01"}};

    const QString ending = QStringLiteral("SELECT COUNT(*) FROM SUDUR S JOIN P_TTHESAB T ON T.CG = 2 AND T.CTH = S.CTH"
                                          " WHERE len(T.MOB) >= 10 AND S.QURTULUSH BETWEEN :from AND :to");
    QTest::newRow("policy ends today") << ending << QVariantMap{{":from", jalaliIn(0)}, {":to", jalaliIn(0)}};
    QTest::newRow("policy ends within a week") << ending << QVariantMap{{":from", jalaliIn(1)}, {":to", jalaliIn(7)}};
    QTest::newRow("policy ends within 30 days") << ending << QVariantMap{{":from", jalaliIn(0)}, {":to", jalaliIn(30)}};
    // Starting at 1403/01/01 keeps only ends that fall after the year change within the 30-day
    // window.
    QTest::newRow("policy ends next Jalali year")
        << ending << QVariantMap{{":from", "1403/01/01"}, {":to", jalaliIn(30)}};
    QTest::newRow("policy ends on the year's last day")
        << ending << QVariantMap{{":from", "1402/12/29"}, {":to", "1402/12/29"}};
    // Life lines are the P_TBIMEH rows whose CGB equals COMPANY's CGB_OMR; S.CB is matched against
    // the text column CB_STR.
    QTest::newRow("life policy ends within 30 days")
        << ending + " AND S.CB IN (SELECT CB_STR FROM P_TBIMEH WHERE CGB = (SELECT CGB_OMR FROM COMPANY))"
        << QVariantMap{{":from", jalaliIn(0)}, {":to", jalaliIn(30)}};
    QTest::newRow("policy of another line ends within 30 days")
        << ending + " AND S.CB NOT IN (SELECT CB FROM P_TBIMEH WHERE CGB = (SELECT CGB_OMR FROM COMPANY))"
        << QVariantMap{{":from", jalaliIn(0)}, {":to", jalaliIn(30)}};
    QTest::newRow("policy ended yesterday") << ending << QVariantMap{{":from", jalaliIn(-1)}, {":to", jalaliIn(-1)}};
    const QString issued = QStringLiteral("SELECT COUNT(*) FROM SUDUR S JOIN P_TTHESAB T ON T.CG = 2 AND T.CTH = S.CTH"
                                          " WHERE len(T.MOB) >= 10 AND S.TA_SUDUR >= :base");
    // TA_SUDUR on or after base, compared as zero-padded text.
    QTest::newRow("policy issued today") << issued << QVariantMap{{":base", jalaliIn(0)}};
    QTest::newRow("policy issued this month") << issued << QVariantMap{{":base", jalaliIn(-30)}};

    const QString groups = QStringLiteral("SELECT COUNT(*) FROM P_TTHESAB T WHERE len(T.MOB) >= 10 AND CG = :cg");
    QTest::newRow("insurance companies") << groups << QVariantMap{{":cg", 1}};
    QTest::newRow("policy holders") << groups << QVariantMap{{":cg", 2}};
    QTest::newRow("marketers") << groups << QVariantMap{{":cg", 3}};
    const QString adv =
        QStringLiteral("SELECT COUNT(*) FROM P_TTHESAB T WHERE len(T.MOB) >= 10 AND CG = 2 AND Jensiat = :g");
    QTest::newRow("insured women") << adv << QVariantMap{{":g", QStringLiteral("زن")}};
    QTest::newRow("insured men") << adv << QVariantMap{{":g", QStringLiteral("مرد")}};
    // Subtracting 2 makes the count positive only with at least three distinct non-null
    // sub-groups; regions below work the same way.
    QTest::newRow("several sub-groups")
        << "SELECT COUNT(DISTINCT Secondry_grp) - 2 FROM P_TTHESAB WHERE Secondry_grp IS NOT NULL" << none;
    QTest::newRow("several regions") << "SELECT COUNT(DISTINCT Location) - 2 FROM P_TTHESAB WHERE Location IS NOT NULL"
                                     << none;
    // Party per line through the three roles of a policy, for a life line.
    const QString lifeLine =
        QStringLiteral("(SELECT MIN(CB_STR) FROM P_TBIMEH WHERE CGB = (SELECT CGB_OMR FROM COMPANY))");
    // A policy names its holder in CTH, its marketer in Pursant_Codu and its insurer in
    // INS_COM_CD; each row follows one role back to P_TTHESAB by CG.
    QTest::newRow("holders of a life line")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 2 AND CTH IN (SELECT CTH FROM SUDUR WHERE CB = " + lifeLine + ")"
        << none;
    QTest::newRow("marketers of a life line")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 3 AND CTH IN (SELECT Pursant_Codu FROM SUDUR WHERE CB = "
               + lifeLine + ")"
        << none;
    QTest::newRow("insurers of a life line")
        << "SELECT COUNT(*) FROM P_TTHESAB WHERE CG = 1 AND CTH IN (SELECT INS_COM_CD FROM SUDUR WHERE CB = " + lifeLine
               + ")"
        << none;

    const QString instalments =
        QStringLiteral("SELECT COUNT(*) FROM V_AQSAT_STS WHERE NOE_AQSAT LIKE :kind AND VAZ LIKE :state");
    // Three kind fragments times four state fragments give twelve rows. Each fragment is wrapped
    // in % so it may sit anywhere in the stored text.
    for (const char* kind : {"در", "پر", "عمر"}) {
        for (const char* state : {"معوق", "جار", "تسو", "باطل"}) {
            QTest::addRow("instalments %s %s", kind, state)
                << instalments
                << QVariantMap{{":kind", QString("%" + QString::fromUtf8(kind) + "%")},
                               {":state", QString("%" + QString::fromUtf8(state) + "%")}};
        }
    }
    // Null and blank due dates are removed first, and the rest is measured in days from today. Row
    // bounds 0..0 mean due today, and -1000..-1 mean overdue.
    const QString due = QStringLiteral("SELECT COUNT(*) FROM V_AQSAT_STS WHERE TA_QEST IS NOT NULL AND TA_QEST <> ' '"
                                       " AND Fn_Daydiff(fn_miladi2shamsi(getdate()), TA_QEST) BETWEEN :lo AND :hi");
    QTest::newRow("instalment due today") << due << QVariantMap{{":lo", 0}, {":hi", 0}};
    QTest::newRow("instalment due tomorrow") << due << QVariantMap{{":lo", 1}, {":hi", 1}};
    // Six to 30 days ahead of 12/25 falls past the Jalali year's end.
    QTest::newRow("instalment due next Jalali year") << due << QVariantMap{{":lo", 6}, {":hi", 30}};
    QTest::newRow("instalment already due") << due << QVariantMap{{":lo", -1000}, {":hi", -1}};
    QTest::newRow("payable to a marketer")
        << "SELECT COUNT(*) FROM V_AQSAT_STS WHERE CG = 3 AND NOE_AQSAT LIKE '%پر%'" << none;

    // Minus 1 needs at least two groups besides the 'Domain' range.
    QTest::newRow("other-recipient groups")
        << "SELECT COUNT(DISTINCT Group_Name) - 1 FROM P_Others_sms WHERE Group_Name <> 'Domain'" << none;
    QTest::newRow("stored text with placeholders")
        << "SELECT COUNT(*) FROM P_SMS_TEXT WHERE TextDsc LIKE '%{NTH2}%' AND TextDsc LIKE '%{TT}%'" << none;
}

// The day is fixed before counting, so rows that take today inside SQL, like the due-date rows,
// measure from kToday.
void TestDemoAgency::everyCriterionFindsRecipients()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, binds);
    Clock::setFixedToday(kToday);
    QVERIFY(m_agency->count(sql, binds) > 0);
}

// The view's count equals P_AQSAT's, so it neither drops nor duplicates instalments. Every view
// row carries a party name, and most carry an 11-character mobile.
void TestDemoAgency::instalmentViewCarriesTheParty()
{
    Agency& a = *m_agency;
    QCOMPARE(a.count("SELECT COUNT(*) FROM V_AQSAT_STS"), a.summary.instalments);
    QCOMPARE(a.count("SELECT COUNT(*) FROM V_AQSAT_STS WHERE NTH IS NULL"), 0);
    QVERIFY(a.count("SELECT COUNT(*) FROM V_AQSAT_STS WHERE len(MOB) = 11") > a.summary.instalments / 2);
    QVERIFY(a.count("SELECT COUNT(*) FROM V_AQSAT_STS WHERE SH_B IS NOT NULL AND NB IS NOT NULL") > 0);
    // Settled and void instalments have nothing left to pay.
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_AQSAT WHERE (VAZ LIKE '%تسو%' OR VAZ LIKE '%باطل%') AND MAN_QEST <> 0"),
             0);
    // The remaining amount never exceeds the instalment amount.
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_AQSAT WHERE MAN_QEST > MAB_QEST"), 0);
}

// Every foreign key in SUDUR and P_AQSAT must resolve to a row of the right CG or table; only a
// null marketer or policy id is allowed.
void TestDemoAgency::policiesReferToExistingRows()
{
    Agency& a = *m_agency;
    QCOMPARE(
        a.count("SELECT COUNT(*) FROM SUDUR S WHERE NOT EXISTS (SELECT 1 FROM P_TTHESAB WHERE CG = 2 AND CTH = S.CTH)"),
        0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM SUDUR S WHERE Pursant_Codu IS NOT NULL"
                     " AND NOT EXISTS (SELECT 1 FROM P_TTHESAB WHERE CG = 3 AND CTH = S.Pursant_Codu)"),
             0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM SUDUR S WHERE NOT EXISTS (SELECT 1 FROM P_TTHESAB WHERE CG = 1 AND CTH = "
                     "S.INS_COM_CD)"),
             0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM SUDUR S WHERE NOT EXISTS (SELECT 1 FROM P_TBIMEH WHERE CB_STR = S.CB)"), 0);
    // A policy's stored line name must agree with the line table.
    QCOMPARE(a.count("SELECT COUNT(*) FROM SUDUR S JOIN P_TBIMEH B ON B.CB_STR = S.CB WHERE S.NB <> B.NB"), 0);
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_AQSAT A WHERE SUDUR_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM SUDUR "
                     "WHERE ID = A.SUDUR_ID)"),
             0);
    // CB_STR must be CB as text, so joins on either column find the same lines.
    QCOMPARE(a.count("SELECT COUNT(*) FROM P_TBIMEH WHERE CB_STR <> CAST(CB AS TEXT)"), 0);
}

void TestDemoAgency::storedDatesAreNormalJalaliTexts()
{
    Agency& a = *m_agency;
    // AddZeroToDate must return each value unchanged, proving it is already normalised. A failing
    // check returns only from the lambda, so later columns still run.
    const auto checkColumn = [&](const QString& sql) {
        QSqlQuery q = a.temp.db().exec(sql);
        int rows = 0;
        while (q.next()) {
            const QString text = q.value(0).toString();
            QVERIFY2(AddZeroToDate(text) == text, qPrintable(sql + QStringLiteral(": ") + text));
            ++rows;
        }
        // Requiring rows stops a column of only nulls or blanks from passing unchecked.
        QVERIFY2(rows > 0, qPrintable(sql));
    };
    checkColumn("SELECT TA_SUDUR FROM SUDUR");
    checkColumn("SELECT QURTULUSH FROM SUDUR WHERE QURTULUSH IS NOT NULL AND QURTULUSH <> ' '");
    checkColumn("SELECT TA_QEST FROM P_AQSAT WHERE TA_QEST IS NOT NULL AND TA_QEST <> ' '");
    checkColumn("SELECT TT FROM P_TTHESAB WHERE length(TT) = 10");
    checkColumn("SELECT InsDate FROM T_SMS_BlackList");
    // Null ends never compare true, so only real end dates must fall after the issue date.
    QCOMPARE(a.count("SELECT COUNT(*) FROM SUDUR WHERE QURTULUSH <> ' ' AND QURTULUSH <= TA_SUDUR"), 0);
}

void TestDemoAgency::companyRowAwaitsTheDefaults()
{
    QSqlQuery q = m_agency->temp.db().exec(
        "SELECT sms_user, sms_pass, sms_company, sms_sender, En_MsgTextLimit, CGB_OMR FROM COMPANY");
    QVERIFY(q.next());
    // The first five selected settings must still be null; the message names the failing column.
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(q.value(i).isNull(), qPrintable(q.record().fieldName(i)));
    }
    QVERIFY(!q.value(5).isNull());
    // At least two life lines and two other lines exist, so both sides of the life filter have
    // choices.
    QVERIFY(m_agency->count("SELECT COUNT(*) FROM P_TBIMEH WHERE CGB = :g", {{":g", q.value(5)}}) >= 2);
    QVERIFY(m_agency->count("SELECT COUNT(*) FROM P_TBIMEH WHERE CGB <> :g", {{":g", q.value(5)}}) >= 2);
}

// Generating again into a 60-party agency must throw Error and leave the hashed tables exactly as
// they were.
void TestDemoAgency::refusesADatabaseThatHoldsParties()
{
    Agency small(60, 3);
    const QByteArray before = contentHash(small.temp.db());
    DemoAgencyOptions options;
    options.today = kToday;
    QVERIFY_THROWS_EXCEPTION(Error, generateDemoAgency(small.temp.db(), options));
    QCOMPARE(contentHash(small.temp.db()), before);
}

void TestDemoAgency::progressIsToldAsThePartiesAreWritten()
{
    TempDatabase temp;
    DemoAgencyOptions options;
    options.parties = 1000;
    options.today = kToday;
    QList<int> written;
    // The callback checks total on every call; a failing QCOMPARE returns only from the lambda.
    options.progress = [&written](int done, int total) {
        QCOMPARE(total, 1000);
        written << done;
    };
    generateDemoAgency(temp.db(), options);
    // 1000 parties must give at least nine reports, never going back, with the last between 900
    // and 1000.
    QVERIFY2(written.size() >= 9, qPrintable(QString::number(written.size())));
    QVERIFY(std::is_sorted(written.begin(), written.end()));
    QVERIFY(written.last() <= 1000 && written.last() >= 900);
}

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestDemoAgency)
#include "TestDemoAgency.moc"
