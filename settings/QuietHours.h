#pragma once

#include <QString>
#include <QTime>

namespace venor
{

    // The hours in which nothing goes out by itself (from start to end, across midnight when
    // start > end): a reminder or a scheduled send whose time falls in them waits for their end.
    struct QuietHours
    {
        QTime start{21, 0};
        QTime end{8, 0};

        bool contains(const QTime& t) const;
        // The time of day at which a reminder set for sendTime goes out.
        QTime effectiveTime(const QTime& sendTime) const;
        // Whether a reminder set for sendTime is due at now (today's run not yet made).
        bool isDue(const QTime& sendTime, const QTime& now) const;

        // [Reminders] QuietStart=21:00, QuietEnd=08:00 of Reminders.ini in folder; the defaults when
        // the file or a key is missing. Throws venor::Error (Persian) on a value that is not a time.
        static QuietHours read(const QString& folder);
    };

} // namespace venor
