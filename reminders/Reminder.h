#pragma once

#include <QString>
#include <QTime>

namespace venor {

// The criteria a reminder can use: each has an exact daily window, so every day has its own list.
enum class ReminderCriterion {
    Birthday = 1,           // parties whose birthday is exactly N days ahead (0: today)
    PolicyExpiry = 2,       // policies that end exactly N days ahead, optionally of one line
    Instalments = 3,        // instalments due exactly N days ahead, of a kind and state
    OtherGroupBirthday = 4, // the other-recipient groups' birthdays, N days ahead
};

// A saved campaign that sends itself once a day.
struct Reminder
{
    int id = 0; // 0: not stored yet
    QString name;
    ReminderCriterion criterion = ReminderCriterion::Birthday;
    int daysAhead = 0;
    QString lineCode;        // PolicyExpiry: one insurance line (CB), empty for all
    int instalmentKind = 0;  // Instalments: 0 all, 1 receivable, 2 payable, 3 life
    int instalmentState = 0; // Instalments: 0 all, 1 overdue, 2 current, 3 settled, 4 void
    QString group;           // OtherGroupBirthday: one group, empty for all groups
    int structure = 1;       // 1 fixed, 2 parametric (placeholders as in the lists)
    QString text;
    QTime sendTime{9, 0};
    bool enabled = true;
};

namespace reminder {

constexpr int kMaxDaysAhead = 365;
constexpr int kNameLength = 100;

// The criterion's caption in the window.
QString criterionCaption(ReminderCriterion criterion);

// What the window refuses before storing a reminder, in Persian; empty when it may be stored.
QString check(const Reminder& r);

} // namespace reminder

// The hours in which no reminder sends (from start to end, across midnight when start > end).
// A reminder whose time falls in them waits for their end.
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
