#pragma once

#include "engine/answers/KPField.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// The key-point fields of one use, the answer of GET "/api/kp/schema".
struct KPSchema
{
    QString use;
    std::optional<QString> currentUse; // the use of the style in use, when the engine names one
    bool labels = true;
    std::vector<KPField> fields; // never empty

    // None unless an object with a string "use" and at least one readable field.
    static std::optional<KPSchema> fromJson(const QJsonValue& json);

    bool operator==(const KPSchema&) const = default;
};
