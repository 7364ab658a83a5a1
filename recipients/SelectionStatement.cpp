/*
 * Turns SelectionValues into the statement of the chosen criterion together with the list it
 * fills. listKindOf picks the list, and windowDays turns a count and a unit into days for the
 * criteria that have a date window. selectionStatement then hands the values to the occasion,
 * policy, instalment or advanced builder. None and NumberRange give no statement.
 */
#include "SelectionStatement.h"

#include "AdvancedQuery.h"
#include "InstalmentQuery.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"

namespace venor
{

    bool hasDateWindow(Criterion criterion)
    {
        switch (criterion) {
        case Criterion::Birthday:
        case Criterion::PolicyExpiry:
        case Criterion::PolicyIssue:
        case Criterion::Instalments:
            return true;
        // Every other criterion, None and NumberRange included, has no window.
        default:
            return false;
        }
    }

    ListKind listKindOf(Criterion criterion)
    {
        switch (criterion) {
        case Criterion::OtherGroup:
        case Criterion::NumberRange:
            return ListKind::THesab_Other;
        case Criterion::Advanced:
            return ListKind::THesab_Adv;
        case Criterion::Instalments:
            return ListKind::Aqsat;
        // Birthday, PartyGroup, SingleNumber, both policy criteria and None all fall to the
        // parties list.
        default:
            return ListKind::THesab;
        }
    }

    int windowDays(const SelectionValues& v)
    {
        // This returns before unitIndex is read, so criteria without a window never reach the unit
        // tables.
        if (!hasDateWindow(v.criterion)) {
            return 0;
        }
        // Instalments use their own unit table, in which index 0 is "---" and the others are
        // shifted by one.
        const int unitDays = v.criterion == Criterion::Instalments ? window::instalmentUnitDays(v.unitIndex)
                                                                   : window::unitDays(v.unitIndex);
        return window::widthInDays(unitDays, v.count);
    }

    std::optional<SelectionStatement> selectionStatement(const SqlDialect& d,
                                                         const MessageSpec& message,
                                                         const JalaliToday& today,
                                                         const SelectionValues& v)
    {
        // The list is worked out once for every branch; for None and NumberRange it goes unused.
        const ListKind list = listKindOf(v.criterion);
        switch (v.criterion) {
        case Criterion::Birthday:
            return SelectionStatement{
                list,
                occasion::birthday(
                    d, message, today, occasion::Direction(v.direction), occasion::Mode(v.mode), windowDays(v))};
        case Criterion::PartyGroup:
            return SelectionStatement{list, occasion::partyGroup(d, message, v.insured, v.marketers, v.both)};
        case Criterion::OtherGroup:
            return SelectionStatement{list, occasion::otherGroup(d, message, v.otherGroup)};
        case Criterion::SingleNumber:
            return SelectionStatement{list, occasion::singleNumber(d, message)};
        case Criterion::PolicyExpiry:
            return SelectionStatement{
                list,
                policy::expiry(d, message, today, policy::Mode(v.mode), windowDays(v), v.lineCode, v.withoutLife)};
        case Criterion::PolicyIssue:
            return SelectionStatement{list, policy::issue(d, message, today, windowDays(v))};
        case Criterion::Instalments: {
            instalment::Criterion c;
            c.mode = instalment::Mode(v.mode);
            c.unitIndex = v.unitIndex;
            // The window's days and the raw unitIndex both travel on, so the builder can still see
            // the "---" choice.
            c.zarib = windowDays(v);
            c.kind = v.instalmentKind;
            c.state = v.instalmentState;
            c.startDate = v.startDate;
            return SelectionStatement{list, instalment::query(d, message, c)};
        }
        case Criterion::Advanced: {
            advanced::Criterion c;
            c.mainGroup = v.mainGroup;
            c.subGroup = v.subGroup;
            c.gender = v.gender;
            c.region = v.region;
            // lineCode is the same field that policy expiry reads.
            c.lineCode = v.lineCode;
            return SelectionStatement{list, advanced::query(d, message, c)};
        }
        case Criterion::None:
        case Criterion::NumberRange:
            // These two criteria give no statement.
            break;
        }
        return std::nullopt;
    }

} // namespace venor
