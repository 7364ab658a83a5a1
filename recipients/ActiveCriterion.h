#pragma once

namespace venor
{

    // The criteria of the four selection panels, by their radio buttons.
    enum class Criterion
    {
        None,
        Birthday, // RadioButton1, panel 1
        PartyGroup, // RadioButton2, panel 1
        OtherGroup, // RadioButton3, panel 1
        SingleNumber, // RadioButton6, panel 1
        PolicyExpiry, // RadioButton4, panel 2
        PolicyIssue, // RadioButton5, panel 2
        Instalments, // RadioButton9, panel 3
        Advanced, // RadioButton7, panel 4
        NumberRange, // RadioButton8, panel 4
    };

    // Which panel is expanded (0 none, 1..5) and which radio buttons are checked (index = the number
    // in RadioButtonN). Each panel has its own set, so each panel may have one checked.
    struct PanelState
    {
        int expandedPanel = 0;
        bool radio[10] = {};
    };

    // The criterion the refresh re-runs: the first checked one of the expanded panel, except the
    // single number and the number range, which the refresh never re-runs.
    Criterion refreshCriterion(const PanelState& s);

    // The party and policy criterion that the dispatch runs (birthday, party group, single number in
    // panel 1; policy expiry, policy issue in panel 2), or None.
    Criterion partyDispatchCriterion(const PanelState& s);

} // namespace venor
