/*
 * Keeps one process-wide fixed date: while it is valid, today() returns it and now() puts the real
 * time of day on it; otherwise both read the system clock.
 */
#include "Clock.h"

namespace venor
{

    namespace
    {
        QDate g_fixed;
    }

    QDate Clock::today()
    {
        return g_fixed.isValid() ? g_fixed : QDate::currentDate();
    }

    QDateTime Clock::now()
    {
        QDateTime now = QDateTime::currentDateTime();
        if (g_fixed.isValid()) {
            now.setDate(g_fixed);
        }
        return now;
    }

    void Clock::setFixedToday(const QDate& date)
    {
        g_fixed = date;
    }

    bool Clock::isFixed()
    {
        return g_fixed.isValid();
    }

} // namespace venor
