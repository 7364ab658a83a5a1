#pragma once

#include "DateWindow.h"
#include "RecipientQuery.h"

namespace venor
{

    // The criteria of the occasions panel, all over P_TTHESAB but for the other-recipient groups.
    namespace occasion
    {

        enum class Direction
        {
            Ahead = 0,
            Past = 1
        }; // "مانده به", "گذشته از"
        enum class Mode
        {
            Exactly = 0,
            LessThan = 1
        }; // "دقیقا", "کمتر از"

        // Parties whose birthday (TT of exactly 10 characters) is zarib days ahead or past, or within
        // zarib days, in calendar days: the month/day texts of the window's days are computed here
        // (window::monthDays), so the window runs across month ends, the year's end and Esfand 30. The
        // year of birth plays no part.
        RecipientQuery birthday(const SqlDialect& d,
                                const MessageSpec& message,
                                const JalaliToday& today,
                                Direction direction,
                                Mode mode,
                                int zarib);

        // Parties of the insured (CG 2) and/or marketer (CG 3) groups; no group gives an empty list.
        RecipientQuery
        partyGroup(const SqlDialect& d, const MessageSpec& message, bool insured, bool marketers, bool both);

        // The single-number criterion sends to the typed number; its list is always empty.
        RecipientQuery singleNumber(const SqlDialect& d, const MessageSpec& message);

        // "همه گروهها": every group.
        QString allGroupsItem();
        // The rows of one other-recipient group, or of all groups (allGroupsItem()); never group "Domain".
        RecipientQuery otherGroup(const SqlDialect& d, const MessageSpec& message, const QString& group);
        // The group names for the choice list, in the database's order (without "Domain").
        QString groupNamesSql();

    } // namespace occasion
} // namespace venor
