#pragma once

#include "RecipientQuery.h"

namespace venor
{

    // The search of the party picker: at most 100 parties with a code above 0 whose name (and code,
    // when given) contains the typed text, insurance companies first, then insured, then marketers,
    // each by name. "%" and "_" typed by the operator keep their pattern meaning; quotes are harmless.
    namespace picker
    {

        // group: the party-group filter as text; "0" means all groups.
        RecipientQuery search(const SqlDialect& d, const QString& group, const QString& name, const QString& code);

    } // namespace picker
} // namespace venor
