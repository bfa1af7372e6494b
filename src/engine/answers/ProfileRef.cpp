/*
 * Reads a style reference from either JSON shape, a bare id string or an object, refusing an empty
 * id in both, and builds its menu label.
 */
#include "engine/answers/ProfileRef.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

std::optional<ProfileRef> ProfileRef::fromJson(const QJsonValue& json)
{
    if (json.isString()) {
        const QString sid = json.toString();
        if (sid.isEmpty())
            return std::nullopt;
        return ProfileRef{sid, std::nullopt};
    }
    const std::optional<QJsonObject> o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const std::optional<QString> sid = JsonRead::text(*o, "sid"_L1);
    if (!sid || sid->isEmpty())
        return std::nullopt;
    // Only the sid is checked; the date is passed on as read, present or not.
    return ProfileRef{*sid, JsonRead::text(*o, "date"_L1)};
}

QString ProfileRef::menuTitle() const
{
    if (date && !date->isEmpty())
        return sid + u"  "_s + *date;
    return sid;
}
