/*
 * Turns the boot switches into the one branch a launch takes and, for the normal start, the
 * ordered list of self-check runs.
 */
#include "app/LaunchPlan.h"

LaunchPlan LaunchPlan::of(const Boot::Switches& s)
{
    // The three lone runs exclude everything else, tested in this order.
    if (s.axProbe)
        return {Branch::AXProbe, {}};
    if (s.i18nSelftest)
        return {Branch::I18nSelftest, {}};
    if (s.accountSelftest)
        return {Branch::AccountSelftest, {}};

    LaunchPlan plan;
    // The order of this table is the start order: v3Selftest and hotkeySelftest together give
    // Hotkey, then V3.
    const std::pair<bool, Run> alongside[] = {
        {s.hotkeySelftest, Run::Hotkey},         {s.v2Selftest, Run::V2},
        {s.v3Selftest, Run::V3},                 {s.standaloneSelftest, Run::Standalone},
        {s.shotsSelftest, Run::Shots},           {s.composeSelftest, Run::Compose},
    };
    for (const auto& [present, run] : alongside) {
        if (present)
            plan.runs.append(run);
    }
    return plan;
}
