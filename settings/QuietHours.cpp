/*
 * Decides whether a time of day falls in the quiet hours, moves a send time that falls inside them
 * to their end, and reads their bounds from Reminders.ini in a given folder. contains handles both
 * a same-day window and one that crosses midnight, and effectiveTime and isDue are built on it.
 */
#include "QuietHours.h"

#include "Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace venor
{

    bool QuietHours::contains(const QTime& t) const
    {
        // Equal bounds make an empty window, so a file that sets QuietStart and QuietEnd to the
        // same time turns quiet hours off.
        if (start == end) {
            return false; // no quiet hours
        }
        if (start < end) {
            return t >= start && t < end;
        }
        // Across midnight, with 21:00 to 08:00, the times 23:30 and 07:59 are inside, while 08:00
        // and 20:59 are not.
        return t >= start || t < end;
    }

    QTime QuietHours::effectiveTime(const QTime& sendTime) const
    {
        return contains(sendTime) ? end : sendTime;
    }

    bool QuietHours::isDue(const QTime& sendTime, const QTime& now) const
    {
        // Nothing is due while now is itself quiet, whatever the reminder's own time.
        if (contains(now)) {
            return false;
        }
        const QTime at = effectiveTime(sendTime);
        // Quiet hours that end before midnight (start < end) leave the evening open: a time after
        // them is simply the same day's.
        return now >= at;
    }

    QuietHours QuietHours::read(const QString& folder)
    {
        QuietHours q;
        const QString path = QDir(folder).filePath(QStringLiteral("Reminders.ini"));
        if (!QFileInfo(path).isFile()) {
            return q;
        }
        QSettings ini(path, QSettings::IniFormat);
        auto time = [&](const char* key, QTime& into) {
            const QString k = QStringLiteral("Reminders/") + QString::fromLatin1(key);
            if (!ini.contains(k)) {
                return;
            }
            const QString text = ini.value(k).toString().trimmed();
            // H takes one or two digits, so 8:00 and 08:00 both parse; a bare 8 does not, and it
            // throws instead of silently keeping the default.
            const QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
            if (!t.isValid()) {
                throw Error(QStringLiteral(".مقدار %1 در Reminders.ini ساعت معتبری نیست: %2")
                                .arg(QString::fromLatin1(key), text));
            }
            into = t;
        };
        time("QuietStart", q.start);
        time("QuietEnd", q.end);
        return q;
    }

} // namespace venor
