#pragma once

#include "QuietHours.h"

#include <QString>
#include <QTime>

namespace venor
{

    // The criteria a reminder can use: each has an exact daily window, so every day has its own list.
    enum class ReminderCriterion
    {
        Birthday = 1, // parties whose birthday is exactly N days ahead (0: today)
        PolicyExpiry = 2, // policies that end exactly N days ahead, optionally of one line
        Instalments = 3, // instalments due exactly N days ahead, of a kind and state
        OtherGroupBirthday = 4, // the other-recipient groups' birthdays, N days ahead
    };

    // A saved campaign that sends itself once a day.
    struct Reminder
    {
        int id = 0; // 0: not stored yet
        QString name;
        ReminderCriterion criterion = ReminderCriterion::Birthday;
        int daysAhead = 0;
        QString lineCode; // PolicyExpiry: one insurance line (CB), empty for all
        int instalmentKind = 0; // Instalments: 0 all, 1 receivable, 2 payable, 3 life
        int instalmentState = 0; // Instalments: 0 all, 1 overdue, 2 current, 3 settled, 4 void
        QString group; // OtherGroupBirthday: one group, empty for all groups
        int structure = 1; // 1 fixed, 2 parametric (placeholders as in the lists)
        QString text;
        QTime sendTime{9, 0};
        bool enabled = true;
    };

    namespace reminder
    {

        constexpr int kMaxDaysAhead = 365;
        constexpr int kNameLength = 100;

        // The criterion's caption in the window.
        QString criterionCaption(ReminderCriterion criterion);

        // What the window refuses before storing a reminder, in Persian; empty when it may be stored.
        QString check(const Reminder& r);

    } // namespace reminder

} // namespace venor
