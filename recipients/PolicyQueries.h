#pragma once

#include "DateWindow.h"
#include "RecipientQuery.h"

namespace venor {

// Holders of policies: SUDUR joined to the insured party (CG 2) whose code is the policy's CTH.
namespace policy {

enum class Mode { Exactly = 0, LessThan = 1 };

// Policies whose end date QURTULUSH is zarib days away (exactly) or 0..zarib days away, counted on
// 365-day years and 30-day months; lineCode narrows to one insurance line (empty: all lines);
// withoutLife leaves out the lines of the life group named in COMPANY.CGB_OMR.
RecipientQuery expiry(const SqlDialect& d, const MessageSpec& message, const JalaliToday& today, Mode mode, int zarib,
                      const QString& lineCode, bool withoutLife);

// Policies issued on or after baseDate (a text comparison of Jalali dates, no upper bound).
RecipientQuery issue(const SqlDialect& d, const MessageSpec& message, const QString& baseDate);

// The insurance lines for the line choice lists: COL1 the code, COL2 the name.
QString linesSql(const SqlDialect& d);
// The first item of the line choice lists.
QString allLinesItem();

} // namespace policy
} // namespace venor
