#pragma once

#include <QDate>
#include <QDateTime>

namespace venor
{

    // Today's date and time for the whole process. Tests and the command line fix "today" so that
    // the workstation's calendar and the database's date functions agree on one day.
    class Clock
    {
    public:
        static QDate today();
        static QDateTime now();
        // A valid date fixes today (the time of day stays the real one); an invalid date releases it.
        static void setFixedToday(const QDate& date);
        static bool isFixed();
    };

} // namespace venor
