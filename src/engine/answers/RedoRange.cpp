/*
 * Accepts a range only when both ends pass, so a caller never holds a half-read one.
 */
#include "engine/answers/RedoRange.h"

#include "core/JsonRead.h"

std::optional<RedoRange> RedoRange::fromJson(const QJsonValue& json)
{
    if (!json.isArray())
        return std::nullopt;
    const QJsonArray pair = json.toArray();
    if (pair.size() != 2)
        return std::nullopt;
    const std::optional<int> first = JsonRead::whole<int>(pair.at(0));
    const std::optional<int> second = JsonRead::whole<int>(pair.at(1));
    // [2, 2] is a range of one part; [3, 2] and [0, 4] are refused.
    if (!first || !second || *first < 1 || *second < *first)
        return std::nullopt;
    return RedoRange{*first, *second};
}
