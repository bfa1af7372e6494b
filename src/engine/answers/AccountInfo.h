#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The account answer of GET "/api/account".
struct AccountInfo
{
    bool signedIn = false;
    std::optional<QString> email;

    // None unless the answer is an object whose "signed_in" reads as a flag.
    static std::optional<AccountInfo> fromJson(const QJsonValue& json);

    bool operator==(const AccountInfo&) const = default;
};
