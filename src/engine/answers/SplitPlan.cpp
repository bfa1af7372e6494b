/*
 * Reads a split plan from an object in which only the part count can cause a refusal; the estimate
 * and the flag have fallbacks.
 */
#include "engine/answers/SplitPlan.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

std::optional<SplitPlan> SplitPlan::fromJson(const QJsonValue& json)
{
    const std::optional<QJsonObject> o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const std::optional<int> parts = JsonRead::whole<int>(*o, "parts"_L1);
    if (!parts || *parts < 1)
        return std::nullopt;
    SplitPlan plan;
    plan.parts = *parts;
    const int eta = JsonRead::whole<int>(*o, "eta_sec"_L1).value_or(0);
    // A negative estimate counts as none: -5 gives 0, 40 stays 40.
    plan.etaSec = eta < 1 ? 0 : eta;
    plan.confirm = JsonRead::flag(*o, "confirm"_L1).value_or(false);
    return plan;
}
