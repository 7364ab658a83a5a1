#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace venor
{

    // Today's Jalali date as the selections write it into their statements: the year, month and day
    // pieces of the normal form yyyy/mm/dd.
    struct JalaliToday
    {
        QString text; // yyyy/mm/dd
        QString yyyy;
        QString mm;
        QString dd;

        static JalaliToday fromText(const QString& normalForm);
        // From the process clock (Clock::today()).
        static JalaliToday current();

        // The Gregorian day of today. Throws venor::Error when the text is not a Jalali date.
        QDate gregorian() const;
    };

    namespace window
    {

        // Days of one unit of a count/unit pair: items 0, 1, 2 = day, week, month = 1, 7, 30.
        int unitDays(int unitIndex);
        // The instalment unit list starts with "---" (no window): items 1, 2, 3 = 1, 7, 30; 0 for item 0.
        int instalmentUnitDays(int unitIndex);
        // The whole number typed in a count list; an empty text counts as 0. Throws venor::Error with the
        // conversion message when the text is not a whole number.
        int count(const QString& text);
        // The widest window: a hundred years of days. Wider windows reach back before the four-digit
        // years and overflow the day arithmetic of the statements.
        constexpr int kMaxWindowDays = 36500;
        // The width of the window in days (zarib). Throws venor::Error (in Persian) for a negative count or
        // a window wider than kMaxWindowDays.
        int widthInDays(int unitDays, int count);

        // BASE_DATE: the Jalali day zarib calendar days before today (1402/01/10 minus 15 days is
        // 1401/12/25). Throws venor::Error when the result is not a date of a four-digit year.
        QString baseDate(const JalaliToday& today, int zarib);

        // The month/day texts "mm/dd" of the days from `first` to `last` days after today (negative:
        // before today), in calendar days, each once, in the window's order. A window that takes in
        // Esfand 29 of a year without Esfand 30 takes in "12/30" too, so that a birthday on Esfand 30
        // has its day every year (as the reminders do).
        QStringList monthDays(const JalaliToday& today, int first, int last);

    } // namespace window
} // namespace venor
