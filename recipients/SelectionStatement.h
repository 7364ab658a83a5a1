#pragma once

#include "ActiveCriterion.h"
#include "DateWindow.h"
#include "RecipientLists.h"
#include "RecipientQuery.h"

#include <QString>
#include <optional>

namespace venor
{

    // What a selection holds, whoever filled it in (the window's criterion controls, the command
    // line's options): the criterion and the values it reads. Values of other criteria are ignored.
    struct SelectionValues
    {
        Criterion criterion = Criterion::None;

        // Birthday, policy expiry, policy issue and instalments: the window of count units.
        int mode = 0; // 0 exactly, 1 less than (birthday, policy expiry, instalments)
        int direction = 0; // birthday: 0 ahead, 1 past
        int count = 0;
        int unitIndex = 0; // 0 day, 1 week, 2 month; instalments 0 "---" (no window), 1 day, 2 week, 3 month

        // Party group.
        bool insured = false;
        bool marketers = false;
        bool both = false;

        QString otherGroup; // the other-recipient group, or the all-groups item

        // Policy expiry and advanced: the insurance line's code, empty for every line.
        QString lineCode;
        bool withoutLife = false; // policy expiry: life lines left out

        // Instalments.
        int instalmentKind = 0;
        int instalmentState = 0;
        QString startDate; // normal form, empty for none

        // Advanced; an empty text filters nothing.
        int mainGroup = 0;
        QString subGroup;
        QString gender;
        QString region;
    };

    // The statement of a selection and the list it fills.
    struct SelectionStatement
    {
        ListKind list;
        RecipientQuery query;
    };

    // Whether the criterion lists the days of a window (birthday, policy expiry and issue, instalments).
    bool hasDateWindow(Criterion criterion);
    // The list the criterion fills: the parties list, other groups (and the number range), advanced,
    // instalments.
    ListKind listKindOf(Criterion criterion);
    // The width of the criterion's window in days, 0 for a criterion without one. Throws venor::Error
    // (in Persian) for a negative count or a window wider than a hundred years.
    int windowDays(const SelectionValues& values);
    // The statement for the values; none for no criterion and for the number range, whose list is
    // the stored range. Throws venor::Error as windowDays does.
    std::optional<SelectionStatement> selectionStatement(const SqlDialect& d,
                                                         const MessageSpec& message,
                                                         const JalaliToday& today,
                                                         const SelectionValues& values);

} // namespace venor
