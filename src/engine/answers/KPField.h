#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// One key-point input field of a use; identified by `id`.
struct KPField
{
    QString id; // never empty; also the field's key in the kept values
    std::optional<QString> label;
    bool multi = false;
    QString nameKey; // copy keys, possibly empty
    QString hintKey;
    QString exampleKey;

    // None unless an object with a non-empty "id" and string "name", "hint" and "example".
    static std::optional<KPField> fromJson(const QJsonValue& json);

    bool operator==(const KPField&) const = default;
};
