#pragma once

#include "RecipientQuery.h"

namespace venor
{

    // Parties of P_TTHESAB by five independent filters; an empty filter is left out.
    namespace advanced
    {

        struct Criterion
        {
            int mainGroup = 3; // 0 all, else the party group CG (1 insurer, 2 insured, 3 marketer)
            QString subGroup; // Secondry_grp
            QString gender; // Jensiat: "زن" or "مرد"
            QString region; // Location
            QString lineCode; // insurance line: holders, marketers and insurers of its policies
        };

        RecipientQuery query(const SqlDialect& d, const MessageSpec& message, const Criterion& c);

        // Item lists of the filters (COL1 the value).
        QString subGroupsSql();
        QString regionsSql();
        QString allSubGroupsItem(); // "همه گروهها"
        QString allRegionsItem(); // "همه مناطق"

    } // namespace advanced
} // namespace venor
