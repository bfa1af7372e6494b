#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

// Key-point values per use: use id -> field id -> text.
using KPValues = QMap<QString, QMap<QString, QString>>;

// The key-point values kept for the signed-in account, the answer of GET "/api/kp/values".
struct KPStoredValues
{
    KPValues values;
    std::optional<QString> owner; // the account the values belong to
    bool accountLoading = false; // the values are not yet the account's

    // None only when the answer is not an object. Each use is read on its own: only string
    // members are kept, and a use left without any is dropped.
    static std::optional<KPStoredValues> fromJson(const QJsonValue& json);

    bool operator==(const KPStoredValues&) const = default;
};
