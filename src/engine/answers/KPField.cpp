/*
 * Reads one input field, refusing it when a required member is missing.
 */
#include "engine/answers/KPField.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

std::optional<KPField> KPField::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto id = JsonRead::text(*o, "id"_L1);
    const auto name = JsonRead::text(*o, "name"_L1);
    const auto hint = JsonRead::text(*o, "hint"_L1);
    const auto example = JsonRead::text(*o, "example"_L1);
    // Only the id must also be non-empty; an empty name, hint or example still passes. A missing
    // label or "multi" does not matter.
    if (!id || id->isEmpty() || !name || !hint || !example)
        return std::nullopt;
    return KPField{
        *id,
        JsonRead::text(*o, "label"_L1),
        JsonRead::flag(*o, "multi"_L1).value_or(false),
        *name,
        *hint,
        *example,
    };
}
