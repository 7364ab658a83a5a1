#pragma once

#include <QDate>
#include <QString>

namespace venor
{

    struct JalaliDate
    {
        int year = 0;
        int month = 0;
        int day = 0;
        bool operator==(const JalaliDate&) const = default;
    };

    // The Jalali (Solar Hijri) calendar as officially observed in Iran, from Gregorian 1800 to 2250
    // at least; leap years follow the astronomical new year, not a fixed 4- or 33-year pattern.
    namespace jalali
    {
        JalaliDate fromGregorian(const QDate& date);
        // The Gregorian date of a Jalali date; invalid when the Jalali date does not exist.
        QDate toGregorian(int year, int month, int day);
        bool isLeapYear(int year);
        // The Julian day number of a Jalali date; a day or month beyond its length runs on into the next.
        qint64 julianDay(int year, int month, int day);
        int monthLength(int year, int month);
    } // namespace jalali

    // Date texts as the operator types and sees them (module MSF).
    //
    // MiladiToShamsi: today's Jalali date as y/m/d without leading zeros.
    QString MiladiToShamsi();
    QString MiladiToShamsi(const QDate& gregorian);

    // Splits and validates a loose Jalali date text ("1402/1/5", "2/1/1"); returns a code 0..7 and
    // sets year/month/day on code 0 (all zero otherwise). A part that is not a decimal number throws
    // ConversionError.
    int DateToYMD(const QString& date, int& year, int& month, int& day, int minYear, int maxYear);

    // The ten-character normal form yyyy/mm/dd of a loose date, or empty text when it is not valid.
    // Throws ConversionError like DateToYMD.
    QString AddZeroToDate(const QString& date);

    // A typed date in normal form yyyy/mm/dd (Persian and Arabic-Indic digits count as digits);
    // empty when it is no Jalali date, also when a part of it is no number: then whyNot, when given,
    // gets the reason (ConversionError's text) and stays empty otherwise.
    QString normalDate(const QString& typed, QString* whyNot = nullptr);

    // Today's Jalali date in normal form: AddZeroToDate(MiladiToShamsi()).
    QString todayJalali();

    // Days from Jalali date text a to b (positive when b is later). Both texts are read loosely;
    // returns false when either is not a day of the Jalali calendar (Esfand 30 of a common year
    // included).
    bool jalaliDayDiff(const QString& a, const QString& b, int& days);

} // namespace venor
