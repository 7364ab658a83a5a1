#pragma once

#include "RecipientQuery.h"

namespace venor
{

    // Parties with instalments, over the view V_AQSAT_STS, earliest due date first.
    namespace instalment
    {

        enum class Mode
        {
            Exactly = 0,
            LessThan = 1
        };

        struct Criterion
        {
            Mode mode = Mode::Exactly;
            // 0 ("---"): no due-date window; otherwise the window is zarib days from the server's today.
            int unitIndex = 1;
            int zarib = 1;
            int kind = 0; // 0 all, 1 receivable "در", 2 payable "پر", 3 life "عمر"
            int state = 0; // 0 all, 1 overdue, 2 current, 3 settled, 4 void
            QString startDate; // empty: no start date
        };

        // Exactly: due in exactly zarib days. Less than: a day count below zarib, which takes in every
        // instalment due today or already due.
        RecipientQuery query(const SqlDialect& d, const MessageSpec& message, const Criterion& c);

        // The kind and state conditions of the criterion (numbers as in Criterion; 0 adds nothing).
        void addKindAndState(RecipientQuery& q, int kind, int state);

    } // namespace instalment
} // namespace venor
