#include "Jalali.h"

#include "DigitFolding.h"

#include "Clock.h"
#include "Error.h"

#include <array>
#include <atomic>
#include <iterator>

namespace venor
{

    namespace
    {

        // Years (Jalali) where the 33-year leap pattern of the observed calendar shifts. Between two
        // breaks leap years repeat every 33 years with 8 leaps; the table keeps the calendar aligned
        // with the astronomical new year (K. Borkowski's method).
        constexpr int kBreaks[] = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                   1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

        // Division and remainder truncating towards zero, as the method is stated.
        int tdiv(int a, int b)
        {
            return a / b;
        }
        int tmod(int a, int b)
        {
            return a - (a / b) * b;
        }

        struct YearInfo
        {
            int leap; // years since the last leap year, 0 when this year is leap
            int gy; // Gregorian year in which this Jalali year begins
            int march; // day of March on which it begins
        };

        YearInfo yearInfo(int jy)
        {
            const int gy = jy + 621;
            int leapJ = -14;
            int jp = kBreaks[0];
            int jump = 0;
            for (std::size_t i = 1; i < std::size(kBreaks); ++i) {
                const int jm = kBreaks[i];
                jump = jm - jp;
                if (jy < jm) {
                    break;
                }
                leapJ += tdiv(jump, 33) * 8 + tdiv(tmod(jump, 33), 4);
                jp = jm;
            }
            int n = jy - jp;
            leapJ += tdiv(n, 33) * 8 + tdiv(tmod(n, 33) + 3, 4);
            if (tmod(jump, 33) == 4 && jump - n == 4) {
                leapJ += 1;
            }
            const int leapG = tdiv(gy, 4) - tdiv((tdiv(gy, 100) + 1) * 3, 4) - 150;
            const int march = 20 + leapJ - leapG;
            if (jump - n < 6) {
                n = n - jump + tdiv(jump + 4, 33) * 33;
            }
            int leap = tmod(tmod(n + 1, 33) - 1, 4);
            if (leap == -1) {
                leap = 4;
            }
            return {leap, gy, march};
        }

        qint64 newYearJulianDay(const YearInfo& info)
        {
            return QDate(info.gy, 3, info.march).toJulianDay();
        }

        // Julian day number of a Jalali date; months and days beyond their length simply run on.
        // Julian day of 1 Farvardin of a year; the years that lists meet are kept once worked out, as the
        // day difference runs for every instalment of a selection.
        qint64 newYearJulianDay(int jy)
        {
            constexpr int kFirst = 1200;
            constexpr int kLast = 1600;
            if (jy < kFirst || jy > kLast) {
                return newYearJulianDay(yearInfo(jy));
            }
            static std::array<std::atomic<qint64>, kLast - kFirst + 1> cache{};
            std::atomic<qint64>& slot = cache[std::size_t(jy - kFirst)];
            qint64 day = slot.load(std::memory_order_relaxed);
            if (day == 0) {
                day = newYearJulianDay(yearInfo(jy));
                slot.store(day, std::memory_order_relaxed);
            }
            return day;
        }

        qint64 toJulianDay(int jy, int jm, int jd)
        {
            return newYearJulianDay(jy) + (jm - 1) * 31 - tdiv(jm, 7) * (jm - 7) + jd - 1;
        }

        bool isDecimal(const QString& text)
        {
            if (text.isEmpty() || text.size() > 9) {
                return false;
            }
            for (const QChar c : text) {
                if (c < u'0' || c > u'9') {
                    return false;
                }
            }
            return true;
        }

        int toInt(const QString& part)
        {
            if (!isDecimal(part)) {
                throw notAWholeNumber(part);
            }
            return part.toInt();
        }

    } // namespace

    namespace jalali
    {

        JalaliDate fromGregorian(const QDate& date)
        {
            const qint64 jdn = date.toJulianDay();
            int jy = date.year() - 621;
            const YearInfo info = yearInfo(jy);
            qint64 k = jdn - newYearJulianDay(info);
            if (k >= 0) {
                if (k <= 185) {
                    return {jy, static_cast<int>(1 + k / 31), static_cast<int>(k % 31 + 1)};
                }
                k -= 186;
            } else {
                jy -= 1;
                k += 179;
                if (info.leap == 1) {
                    k += 1;
                }
            }
            return {jy, static_cast<int>(7 + k / 30), static_cast<int>(k % 30 + 1)};
        }

        bool isLeapYear(int year)
        {
            return yearInfo(year).leap == 0;
        }

        int monthLength(int year, int month)
        {
            if (month <= 6) {
                return 31;
            }
            if (month <= 11) {
                return 30;
            }
            return isLeapYear(year) ? 30 : 29;
        }

        QDate toGregorian(int year, int month, int day)
        {
            if (month < 1 || month > 12 || day < 1 || day > monthLength(year, month)) {
                return {};
            }
            return QDate::fromJulianDay(toJulianDay(year, month, day));
        }

    } // namespace jalali

    QString MiladiToShamsi(const QDate& gregorian)
    {
        const JalaliDate j = jalali::fromGregorian(gregorian);
        return QStringLiteral("%1/%2/%3").arg(j.year).arg(j.month).arg(j.day);
    }

    QString MiladiToShamsi()
    {
        return MiladiToShamsi(Clock::today());
    }

    int DateToYMD(const QString& typed, int& year, int& month, int& day, int minYear, int maxYear)
    {
        const QString date = foldDigits(typed); // Persian and Arabic-Indic digits count as digits
        year = month = day = 0;
        int code = 0;

        const qsizetype first = date.indexOf(u'/');
        const QString yearPart = first < 0 ? date : date.left(first);
        const QString rest = first < 0 ? QString() : date.mid(first + 1);
        const qsizetype second = rest.indexOf(u'/');
        const QString monthPart = second < 0 ? QString() : rest.left(second);
        const QString dayPart = second < 0 ? rest : rest.mid(second + 1);

        if (dayPart.contains(u'/')) {
            code = 1;
        }
        if (yearPart.isEmpty()) {
            code = 2;
        }
        if (monthPart.isEmpty()) {
            code = 3;
        }
        if (dayPart.isEmpty()) {
            code = 4;
        }
        // A text without any "/" has no second "/" either: code 3, as the table says.
        if (first < 0) {
            code = 3;
        }
        if (code != 0) {
            return code;
        }

        int y = toInt(yearPart);
        const int m = toInt(monthPart);
        const int d = toInt(dayPart);
        if (y >= 1 && y <= 99) {
            y += 1300;
        }
        if (y < minYear || y > maxYear) {
            code = 5;
        }
        if (m < 1 || m > 12) {
            code = 6;
        }
        if (d < 1 || d > (m <= 6 ? 31 : 30)) {
            code = 7;
        }
        if (code == 0) {
            year = y;
            month = m;
            day = d;
        }
        return code;
    }

    QString AddZeroToDate(const QString& date)
    {
        int y = 0;
        int m = 0;
        int d = 0;
        if (DateToYMD(date, y, m, d, 0, 9999) != 0) {
            return {};
        }
        // Years 1 to 99 were read as 13yy above; year 0 and three-digit years are no normal dates.
        if (y < 1000) {
            return {};
        }
        QString result = y < 100 ? QStringLiteral("13") + QString::number(y) : QString::number(y);
        result += u'/';
        if (m < 10) {
            result += u'0';
        }
        result += QString::number(m) + u'/';
        if (d < 10) {
            result += u'0';
        }
        result += QString::number(d);
        return result;
    }

    QString normalDate(const QString& typed, QString* whyNot)
    {
        try {
            return AddZeroToDate(typed);
        } catch (const ConversionError& e) {
            if (whyNot) {
                *whyNot = e.message();
            }
            return {};
        }
    }

    QString todayJalali()
    {
        return AddZeroToDate(MiladiToShamsi());
    }

    namespace jalali
    {
        qint64 julianDay(int year, int month, int day)
        {
            return toJulianDay(year, month, day);
        }
    } // namespace jalali

    bool jalaliDayDiff(const QString& a, const QString& b, int& days)
    {
        int ay = 0, am = 0, ad = 0, by = 0, bm = 0, bd = 0;
        try {
            if (DateToYMD(a.trimmed(), ay, am, ad, 1, 3177) != 0 || DateToYMD(b.trimmed(), by, bm, bd, 1, 3177) != 0) {
                return false;
            }
            // A typed date may say Esfand 30 in any year; a day count needs a day the year has.
            if (ad > jalali::monthLength(ay, am) || bd > jalali::monthLength(by, bm)) {
                return false;
            }
        } catch (const ConversionError&) {
            return false;
        }
        days = static_cast<int>(toJulianDay(by, bm, bd) - toJulianDay(ay, am, ad));
        return true;
    }

} // namespace venor
