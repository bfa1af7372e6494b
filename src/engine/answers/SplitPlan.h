#pragma once

#include <QJsonValue>

#include <optional>

// How the engine would split a long text; nothing else of the plan answer is read.
struct SplitPlan
{
    int parts = 1;          // 1 or more
    int etaSec = 0;         // 0 when the engine gave no estimate
    bool confirm = false;   // the user confirms the split before the rewrite starts

    static std::optional<SplitPlan> fromJson(const QJsonValue& json);

    friend bool operator==(const SplitPlan&, const SplitPlan&) = default;
};
