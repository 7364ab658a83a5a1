#pragma once

#include "DateWindow.h"
#include "RecipientQuery.h"

namespace venor
{

    // Holders of policies: SUDUR joined to the insured party (CG 2) whose code is the policy's CTH.
    namespace policy
    {

        enum class Mode
        {
            Exactly = 0,
            LessThan = 1
        };

        // Policies whose end date QURTULUSH is zarib days after today (exactly) or 0..zarib days after it,
        // in calendar days counted by the database's Fn_Daydiff (which also reads short dates such as
        // "1403/1/5"; an end date it cannot read is not listed); lineCode narrows to one insurance line
        // (empty: all lines); withoutLife leaves out the lines of the life group named in COMPANY.CGB_OMR.
        RecipientQuery expiry(const SqlDialect& d,
                              const MessageSpec& message,
                              const JalaliToday& today,
                              Mode mode,
                              int zarib,
                              const QString& lineCode,
                              bool withoutLife);

        // Policies issued at most zarib calendar days before today (Fn_Daydiff; no upper bound, so an
        // issue date written later than today is listed too).
        RecipientQuery issue(const SqlDialect& d, const MessageSpec& message, const JalaliToday& today, int zarib);

        // The insurance lines for the line choice lists: COL1 the code, COL2 the name.
        QString linesSql(const SqlDialect& d);
        // The first item of the line choice lists.
        QString allLinesItem();

    } // namespace policy
} // namespace venor
