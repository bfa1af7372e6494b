/*
 * Turns a "redo" object into its parts by handing each row to a single-part reader, which demands
 * a usable index and lets the other fields fall back to defaults.
 */
#include "engine/answers/RedoPart.h"

#include "core/JsonRead.h"

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<RedoPart> RedoPart::fromJson(const QJsonValue& json)
{
    const std::optional<QJsonObject> o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const std::optional<int> i = JsonRead::whole<int>(*o, "i"_L1);
    if (!i || *i < 1)
        return std::nullopt;
    RedoPart part;
    part.i = *i;
    // A negative count is raised to 0: -2 becomes 0, 3 stays 3.
    part.left = std::max(0, JsonRead::whole<int>(*o, "left"_L1).value_or(0));
    part.head = JsonRead::text(*o, "head"_L1).value_or(QString());
    part.edited = JsonRead::flag(*o, "edited"_L1).value_or(false);
    part.reverts = RedoRange::fromJson(o->value("reverts"_L1));
    return part;
}

QList<RedoPart> RedoPart::list(const QJsonValue& redo)
{
    QList<RedoPart> parts;
    const std::optional<QJsonObject> o = JsonRead::object(redo);
    if (!o)
        return parts;
    const std::optional<QJsonArray> rows = JsonRead::list(*o, "parts"_L1);
    if (!rows)
        return parts;
    for (const QJsonValue& row : *rows) {
        // An unreadable row is skipped, so a position in the list need not match the part's i.
        if (std::optional<RedoPart> part = fromJson(row))
            parts.append(std::move(*part));
    }
    return parts;
}
