/*
 * Turns today's Jalali date and the typed count/unit pairs into the values the selections write
 * into their statements: day widths, start dates and month/day lists. JalaliToday cuts the normal
 * form into pieces once, and gregorian converts those pieces back for the day arithmetic. baseDate
 * and monthDays both step in Gregorian days and return Jalali text. count and widthInDays check
 * the typed numbers before any date is computed from them.
 */
#include "DateWindow.h"

#include "Error.h"
#include "Jalali.h"

#include <algorithm>

namespace venor
{

    JalaliToday JalaliToday::fromText(const QString& normalForm)
    {
        JalaliToday t;
        t.text = normalForm;
        // The pieces are cut at fixed positions of yyyy/mm/dd without any check; a malformed text
        // first surfaces when gregorian converts it.
        t.yyyy = normalForm.mid(0, 4);
        t.mm = normalForm.mid(5, 2);
        t.dd = normalForm.mid(8, 2);
        return t;
    }

    JalaliToday JalaliToday::current()
    {
        return fromText(todayJalali());
    }

    QDate JalaliToday::gregorian() const
    {
        // Whatever piece fails, the message quotes the whole text of today's date.
        const QDate day = jalali::toGregorian(yyyy.toInt(), mm.toInt(), dd.toInt());
        if (!day.isValid()) {
            throw Error(QStringLiteral(".تاریخ امروز (%1) تاریخ معتبری نیست").arg(text));
        }
        return day;
    }

    namespace window
    {

        int unitDays(int unitIndex)
        {
            switch (unitIndex) {
            case 1:
                return 7;
            case 2:
                return 30;
            default:
                return 1;
            }
        }

        // Item 0 gives 0 days, so widthInDays yields a width of 0 whatever count was typed.
        int instalmentUnitDays(int unitIndex)
        {
            switch (unitIndex) {
            case 1:
                return 1;
            case 2:
                return 7;
            case 3:
                return 30;
            default:
                return 0;
            }
        }

        int count(const QString& text)
        {
            if (text.isEmpty()) {
                return 0;
            }
            bool ok = false;
            // Blanks around the number are allowed, but the message quotes the untrimmed text: " 7
            // " gives 7, while "12a" throws.
            const int n = text.trimmed().toInt(&ok);
            if (!ok) {
                throw notAWholeNumber(text);
            }
            return n;
        }

        int widthInDays(int unitDays, int count)
        {
            // The limit is checked by division so that a huge count cannot overflow the product
            // first. With 30-day months the largest count is 36500/30 = 1216, and 1217 throws. A
            // unit of zero or less skips the upper check.
            if (count < 0 || (unitDays > 0 && count > kMaxWindowDays / unitDays)) {
                throw Error(
                    QStringLiteral(".تعداد %1 برای این بازه قابل قبول نیست؛ بازه حداکثر %2 روز (صد سال) می تواند باشد")
                        .arg(count)
                        .arg(kMaxWindowDays));
            }
            return unitDays * count;
        }

        namespace
        {

            QString two(int n)
            {
                return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            }

        } // namespace

        QString baseDate(const JalaliToday& today, int zarib)
        {
            // The negation is done in qint64, so even the smallest int does not overflow. A
            // negative zarib moves the day forward.
            const JalaliDate day = jalali::fromGregorian(today.gregorian().addDays(-qint64(zarib)));
            // A year below 1000 is not four digits, so the text is left empty and refused just
            // below.
            const QString text = day.year >= 1000
                                     ? QStringLiteral("%1/%2/%3").arg(day.year).arg(two(day.month), two(day.day))
                                     : QString();
            if (text.isEmpty()) {
                throw Error(
                    QStringLiteral(".تاریخ شروع بازه (%1 روز پیش از امروز) پیش از سال 1000 است و قابل قبول نیست")
                        .arg(zarib));
            }
            return text;
        }

        QStringList monthDays(const JalaliToday& today, int first, int last)
        {
            const QDate start = today.gregorian();
            // A year and a day take in every month/day; a wider window adds none.
            const int span = std::min(last - first, 366);
            QStringList days;
            for (int offset = first; offset <= first + span; ++offset) {
                const JalaliDate d = jalali::fromGregorian(start.addDays(offset));
                const QString text = two(d.month) + u'/' + two(d.day);
                if (!days.contains(text)) {
                    days << text;
                }
                // In a year without Esfand 30, "12/30" is added right after "12/29", and only
                // once. A window across that Esfand therefore yields ... 12/28, 12/29, 12/30,
                // 01/01.
                if (d.month == 12 && d.day == 29 && !jalali::isLeapYear(d.year)
                    && !days.contains(QStringLiteral("12/30"))) {
                    days << QStringLiteral("12/30");
                }
            }
            return days;
        }

    } // namespace window
} // namespace venor
