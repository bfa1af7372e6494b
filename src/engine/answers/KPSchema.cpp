/*
 * Reads a use's schema, passing each element of "fields" to KPField and keeping those it accepts,
 * in their order.
 */
#include "engine/answers/KPSchema.h"

#include "core/JsonRead.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

std::optional<KPSchema> KPSchema::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto use = JsonRead::text(*o, "use"_L1);
    if (!use)
        return std::nullopt;
    KPSchema schema;
    schema.use = *use;
    schema.currentUse = JsonRead::text(*o, "current_use"_L1);
    schema.labels = JsonRead::flag(*o, "labels"_L1).value_or(true);
    for (const QJsonValue& element : JsonRead::list(*o, "fields"_L1).value_or(QJsonArray())) {
        if (auto field = KPField::fromJson(element))
            schema.fields.push_back(std::move(*field));
    }
    // A missing list was read as an empty one, so it fails here just like a list with no readable
    // field.
    if (schema.fields.empty())
        return std::nullopt;
    return schema;
}
