/*
 * Maps the expanded panel and its checked radio buttons to a criterion, once for the refresh and
 * once for the party dispatch. Within a panel the buttons are tested in a fixed order, so the
 * first checked one wins when several are set.
 */
#include "ActiveCriterion.h"

namespace venor
{

    Criterion refreshCriterion(const PanelState& s)
    {
        switch (s.expandedPanel) {
        case 1:
            if (s.radio[1])
                return Criterion::Birthday;
            if (s.radio[2])
                return Criterion::PartyGroup;
            if (s.radio[3])
                return Criterion::OtherGroup;
            return Criterion::None;
        case 2:
            if (s.radio[4])
                return Criterion::PolicyExpiry;
            if (s.radio[5])
                return Criterion::PolicyIssue;
            return Criterion::None;
        case 3:
            // Panel 3 only ever yields instalments. Panel 4 only ever yields the advanced
            // criterion; its number range button is not tested here.
            return s.radio[9] ? Criterion::Instalments : Criterion::None;
        case 4:
            return s.radio[7] ? Criterion::Advanced : Criterion::None;
        default:
            return Criterion::None;
        }
    }

    Criterion partyDispatchCriterion(const PanelState& s)
    {
        if (s.expandedPanel == 1) {
            if (s.radio[1])
                return Criterion::Birthday;
            if (s.radio[2])
                return Criterion::PartyGroup;
            // The dispatch tests the single number of radio 6 in place of the other group of radio
            // 3. Panels 3 and 4 fall through to None.
            if (s.radio[6])
                return Criterion::SingleNumber;
        } else if (s.expandedPanel == 2) {
            if (s.radio[4])
                return Criterion::PolicyExpiry;
            if (s.radio[5])
                return Criterion::PolicyIssue;
        }
        return Criterion::None;
    }

} // namespace venor
