/*
 * Qt Test cases for the Jalali calendar helpers: Gregorian-to-Jalali conversion, leap years,
 * turning typed dates into zero-padded yyyy/mm/dd, splitting a date into year, month and day with
 * numbered result codes, and day differences. Each data-driven test pairs a _data slot, which
 * registers named rows, with a slot of the same name that fetches one row and compares. The clock
 * test pins today through Clock and must lift the pin with an empty date before it ends. The
 * two-century loop checks continuity and round trips instead of single values.
 */
#include "Clock.h"
#include "Error.h"
#include "Jalali.h"

#include <QTest>

using namespace venor;

class TestJalali : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void miladiToShamsi_data();
    void miladiToShamsi();
    void todayFollowsTheClock();
    void everyDayFrom1900To2100();
    void leapYears_data();
    void leapYears();
    void addZeroToDate_data();
    void addZeroToDate();
    void dateToYMD_data();
    void dateToYMD();
    void nonNumericPartThrows_data();
    void nonNumericPartThrows();
    void normalDateOfTypedText_data();
    void normalDateOfTypedText();
    void dayDiff_data();
    void dayDiff();
};

void TestJalali::miladiToShamsi_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<QString>("jalali");
    // MiladiToShamsi gives month and day without padding, e.g. 4 rather than 04; the rows pin new
    // years falling on both 20 and 21 March.
    QTest::newRow("25 Dec 2023") << QDate(2023, 12, 25) << "1402/10/4";
    QTest::newRow("new year 1403") << QDate(2024, 3, 20) << "1403/1/1";
    // 20 March 2025 is day 366 of 1403, so it is the 30th of month 12, a day only leap years have;
    // the next row shows 1404 starting one day later.
    QTest::newRow("last day of leap 1403") << QDate(2025, 3, 20) << "1403/12/30";
    QTest::newRow("new year 1404") << QDate(2025, 3, 21) << "1404/1/1";
    QTest::newRow("31 Dec 2024") << QDate(2024, 12, 31) << "1403/10/11";
    QTest::newRow("1 Jan 2025") << QDate(2025, 1, 1) << "1403/10/12";
    QTest::newRow("2 Jan 2025") << QDate(2025, 1, 2) << "1403/10/13";
    QTest::newRow("1 Jan 2024") << QDate(2024, 1, 1) << "1402/10/11";
    QTest::newRow("1 Jan 2026") << QDate(2026, 1, 1) << "1404/10/11";
    QTest::newRow("1 Jan 2027") << QDate(2027, 1, 1) << "1405/10/11";
    QTest::newRow("1 Jan 2021 (after leap 1399 starts)") << QDate(2021, 1, 1) << "1399/10/12";
    // 19 March 2029 is the 29th of month 12 and the next day is 1408/1/1, so 1407 is a common
    // year, matching the leap list below.
    QTest::newRow("new year 1408 on 20 March") << QDate(2029, 3, 20) << "1408/1/1";
    QTest::newRow("19 March 2029") << QDate(2029, 3, 19) << "1407/12/29";
    // Month 6 has 31 days and month 7 starts the next day, 23 September 2023.
    QTest::newRow("first day of month 7") << QDate(2023, 9, 23) << "1402/7/1";
    QTest::newRow("last day of month 6") << QDate(2023, 9, 22) << "1402/6/31";
    QTest::newRow("new year 1375") << QDate(1996, 3, 20) << "1375/1/1";
    QTest::newRow("new year 1279") << QDate(1900, 3, 21) << "1279/1/1";
    QTest::newRow("12 Dec 2026") << QDate(2026, 12, 12) << "1405/9/21";
}

void TestJalali::miladiToShamsi()
{
    QFETCH(QDate, gregorian);
    QFETCH(QString, jalali);
    QCOMPARE(MiladiToShamsi(gregorian), jalali);
}

void TestJalali::todayFollowsTheClock()
{
    // The no-argument MiladiToShamsi and todayJalali read this pinned day instead of the system
    // date.
    Clock::setFixedToday(QDate(2023, 12, 25));
    QCOMPARE(MiladiToShamsi(), QStringLiteral("1402/10/4"));
    // todayJalali pads month and day to two digits, unlike MiladiToShamsi, so the same day reads
    // 1402/10/04 here.
    QCOMPARE(todayJalali(), QStringLiteral("1402/10/04"));
    // A default-constructed, invalid QDate lifts the pin; the last comparison checks that the
    // no-argument form then follows QDate::currentDate.
    Clock::setFixedToday({});
    QCOMPARE(MiladiToShamsi(), MiladiToShamsi(QDate::currentDate()));
}

// Every Gregorian day of two centuries maps to the next Jalali day, the conversion runs back to
// the same Gregorian day, and each year starts between 19 and 22 March with 365 or 366 days.
void TestJalali::everyDayFrom1900To2100()
{
    const QDate first(1900, 1, 1);
    const QDate last(2100, 12, 31);
    // Starting from 31 December 1899 gives the first iteration a predecessor, so 1 January 1900 is
    // checked like every other day.
    JalaliDate previous = jalali::fromGregorian(first.addDays(-1));
    for (QDate g = first; g <= last; g = g.addDays(1)) {
        const JalaliDate j = jalali::fromGregorian(g);
        // Three cases: the same month must advance the day by one, a new month in the same year
        // must start at day 1 after the previous month's last day, and anything else must be the
        // first day of the next year.
        if (j.year == previous.year && j.month == previous.month) {
            QCOMPARE(j.day, previous.day + 1);
        } else if (j.year == previous.year) {
            QCOMPARE(j.month, previous.month + 1);
            QCOMPARE(j.day, 1);
            // monthLength must agree with the point where the conversion rolls over, so both
            // functions are checked against each other.
            QCOMPARE(previous.day, jalali::monthLength(previous.year, previous.month));
        } else {
            QCOMPARE(j.year, previous.year + 1);
            QCOMPARE(j.month, 1);
            QCOMPARE(j.day, 1);
            QCOMPARE(previous.month, 12);
            QCOMPARE(previous.day, jalali::monthLength(previous.year, 12));
            QCOMPARE(g.month(), 3);
            // QVERIFY2 prints the ISO date of the first Jalali new year that falls outside 19 to
            // 22 March.
            QVERIFY2(g.day() >= 19 && g.day() <= 22, qPrintable(g.toString(Qt::ISODate)));
        }
        // QFAIL is used instead of QCOMPARE so the failure message names the Gregorian date whose
        // round trip broke.
        if (jalali::toGregorian(j.year, j.month, j.day) != g) {
            QFAIL(qPrintable(QStringLiteral("round trip fails on %1").arg(g.toString(Qt::ISODate))));
        }
        previous = j;
    }
}

void TestJalali::leapYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    // Leap years mostly come four apart, but 1370 to 1375 and 1403 to 1408 are five apart, so a
    // plain every-fourth-year rule fails these rows.
    const QList<int> leaps = {1370, 1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403, 1408, 1412};
    for (int y = 1370; y <= 1412; ++y) {
        // addRow names each row after its year, one row for each year from 1370 to 1412, 43 in
        // all.
        QTest::addRow("%d", y) << y << leaps.contains(y);
    }
}

void TestJalali::leapYears()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(jalali::isLeapYear(year), leap);
    // toGregorian returns an invalid QDate for the 30th of month 12 of a common year, so validity
    // has to follow the leap flag.
    QCOMPARE(jalali::toGregorian(year, 12, 30).isValid(), leap);
}

void TestJalali::addZeroToDate_data()
{
    // An empty expected value means AddZeroToDate refuses the input by returning an empty string;
    // only non-numeric parts throw, as nonNumericPartThrows shows.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("already normal") << "1402/10/04"
                                    << "1402/10/04";
    QTest::newRow("short month and day") << "1402/1/5"
                                         << "1402/01/05";
    // A one- or two-digit year gets 1300 added: 2 becomes 1302 and 99 becomes 1399.
    QTest::newRow("two-digit year") << "2/1/1"
                                    << "1302/01/01";
    QTest::newRow("year 99") << "99/12/30"
                             << "1399/12/30";
    QTest::newRow("month 13") << "1402/13/01"
                              << "";
    // Month 7 has 30 days, so its 31st is refused while the 31st of month 6 passes unchanged.
    QTest::newRow("day 31 in month 7") << "1402/07/31"
                                       << "";
    QTest::newRow("day 31 in month 6") << "1402/06/31"
                                       << "1402/06/31";
    QTest::newRow("no day") << "1402/10"
                            << "";
    QTest::newRow("trailing slash") << "1402/10/"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("day 0") << "1402/10/0"
                           << "";
    // A Persian keyboard types Persian digits; others type the Arabic-Indic ones.
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۴۰۲/۱/۵") << "1402/01/05";
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٤٠٢/١٢/٣٠") << "1402/12/30";
    // Latin and Persian digits may be mixed in one date; the Persian month 13 is still caught by
    // the range check.
    QTest::newRow("mixed digits, Persian month 13") << QString::fromUtf8("1402/۱۳/01") << "";
    // Year 0 is refused instead of becoming 1300, three-digit years are refused, and four-digit
    // years pass as written, even 1000.
    QTest::newRow("year 0") << "0/1/5"
                            << "";
    QTest::newRow("three-digit year") << "140/1/5"
                                      << "";
    QTest::newRow("year 999") << "999/12/01"
                              << "";
    QTest::newRow("year 1000") << "1000/1/1"
                               << "1000/01/01";
}

void TestJalali::addZeroToDate()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(AddZeroToDate(input), expected);
}

void TestJalali::dateToYMD_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("minYear");
    QTest::addColumn<int>("maxYear");
    // Result codes: 0 valid, 1 a third slash, 2 empty year, 3 missing month or second slash, 4
    // empty day, 5 year outside minYear to maxYear, 6 month out of range, 7 impossible day.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("valid") << "1402/10/5" << 0 << 9999 << 0 << 1402 << 10 << 5;
    QTest::newRow("third slash") << "1402/10/05/1" << 0 << 9999 << 1 << 0 << 0 << 0;
    QTest::newRow("no year") << "/10/05" << 0 << 9999 << 2 << 0 << 0 << 0;
    QTest::newRow("no month") << "1402//05" << 0 << 9999 << 3 << 0 << 0 << 0;
    QTest::newRow("no second slash") << "1402/10" << 0 << 9999 << 3 << 0 << 0 << 0;
    QTest::newRow("no day") << "1402/10/" << 0 << 9999 << 4 << 0 << 0 << 0;
    QTest::newRow("no slash at all") << "14020105" << 0 << 9999 << 3 << 0 << 0 << 0;
    QTest::newRow("year too small") << "1300/01/01" << 1350 << 1450 << 5 << 0 << 0 << 0;
    QTest::newRow("year too large") << "1500/01/01" << 1350 << 1450 << 5 << 0 << 0 << 0;
    QTest::newRow("month 0") << "1402/0/01" << 0 << 9999 << 6 << 0 << 0 << 0;
    // Month 13 and day 40 are both wrong, yet code 7 is returned, so the day's code wins over the
    // month's.
    QTest::newRow("month and day both bad: day wins") << "1402/13/40" << 0 << 9999 << 7 << 0 << 0 << 0;
    QTest::newRow("day 31 of month 12") << "1402/12/31" << 0 << 9999 << 7 << 0 << 0 << 0;
    // The year is given back as 1305 after padding, and that value lies within 1300 to 1400.
    QTest::newRow("two-digit year gets 1300") << "5/1/1" << 1300 << 1400 << 0 << 1305 << 1 << 1;
}

void TestJalali::dateToYMD()
{
    QFETCH(QString, input);
    QFETCH(int, minYear);
    QFETCH(int, maxYear);
    QFETCH(int, code);
    // The outputs start at -1 so the failing rows prove DateToYMD writes zeros into them rather
    // than leaving them untouched.
    int y = -1, m = -1, d = -1;
    QCOMPARE(DateToYMD(input, y, m, d, minYear, maxYear), code);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QCOMPARE(y, year);
    QCOMPARE(m, month);
    QCOMPARE(d, day);
}

void TestJalali::nonNumericPartThrows_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("letter in month") << "1402/1a/05";
    // A leading sign or an inner blank counts as non-numeric, just like a letter.
    QTest::newRow("sign") << "-1402/1/05";
    QTest::newRow("blank") << "1402/ 1/05";
    QTest::newRow("Persian digits with a Latin letter") << QString::fromUtf8("۱۴۰۲/۱a/۵");
}

void TestJalali::nonNumericPartThrows()
{
    QFETCH(QString, input);
    int y, m, d;
    // Non-numeric parts make both functions throw ConversionError instead of returning a code or
    // an empty string.
    QVERIFY_THROWS_EXCEPTION(ConversionError, DateToYMD(input, y, m, d, 0, 9999));
    QVERIFY_THROWS_EXCEPTION(ConversionError, AddZeroToDate(input));
}

void TestJalali::normalDateOfTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<bool>("toldWhy"); // a part that is no number is told; an impossible day is not
    QTest::newRow("loose") << "1402/1/5"
                           << "1402/01/05" << false;
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۴۰۲/۱۲/۲۹") << "1402/12/29" << false;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٤٠٢/٣/٧") << "1402/03/07" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("month 13") << "1402/13/01"
                              << "" << false;
    QTest::newRow("letter in month") << "1402/1a/05"
                                     << "" << true;
}

void TestJalali::normalDateOfTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, normal);
    QFETCH(bool, toldWhy);
    QString whyNot;
    // normalDate gives the padded date or an empty string; the reason is filled only for text that
    // is not a number, while an impossible date such as month 13 comes back empty with no reason.
    QCOMPARE(normalDate(typed, &whyNot), normal);
    QCOMPARE(!whyNot.isEmpty(), toldWhy);
    QCOMPARE(normalDate(typed), normal); // without a place for the reason it is only left out
}

void TestJalali::dayDiff_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("days");
    QTest::newRow("same day") << "1402/10/04"
                              << "1402/10/04" << true << 0;
    // 1402 is common, so its month 12 has 29 days: 28 to 29, then 1/1, 1/2, 1/3 makes 4.
    QTest::newRow("across the year end") << "1402/12/28"
                                         << "1403/01/03" << true << 4;
    // 1403 is leap, so month 12 has a 30th day and the same span takes 5.
    QTest::newRow("across leap year end") << "1403/12/28"
                                          << "1404/01/03" << true << 5;
    // The result is the second date minus the first, so reversing the order gives -4.
    QTest::newRow("backwards") << "1403/01/03"
                               << "1402/12/28" << true << -4;
    // Month 6 has a 31st day, so the 30th to 7/01 takes 2 days.
    QTest::newRow("month 6 to 7") << "1402/06/30"
                                  << "1402/07/01" << true << 2;
    // Month 5 has 31 days: 21 days from the 10th to the 31st, plus 1 to reach 6/1, gives 22.
    QTest::newRow("short form") << "1402/05/10"
                                << "1402/6/1" << true << 22;
    QTest::newRow("no Esfand 30 in a common year") << "1402/12/28"
                                                   << "1402/12/30" << false << 0;
    QTest::newRow("Esfand 30 of a leap year") << "1403/12/28"
                                              << "1403/12/30" << true << 2;
    QTest::newRow("blank") << " "
                           << "1402/10/04" << false << 0;
    QTest::newRow("letters") << "abc"
                             << "1402/10/04" << false << 0;
}

void TestJalali::dayDiff()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, ok);
    QFETCH(int, days);
    int result = 0;
    QCOMPARE(jalaliDayDiff(a, b, result), ok);
    // The count is checked only on success, so its value after a refusal is left unspecified.
    if (ok) {
        QCOMPARE(result, days);
    }
}

QTEST_GUILESS_MAIN(TestJalali)
#include "TestJalali.moc"
