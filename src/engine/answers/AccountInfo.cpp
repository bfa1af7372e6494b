/*
 * Reads the account answer, strict on the sign-in flag and lenient on the email, whose absence
 * leaves only that field empty.
 */
#include "engine/answers/AccountInfo.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

std::optional<AccountInfo> AccountInfo::fromJson(const QJsonValue& json)
{
    const auto answer = JsonRead::object(json);
    if (!answer)
        return std::nullopt;
    const auto signedIn = JsonRead::flag(*answer, "signed_in"_L1);
    if (!signedIn)
        return std::nullopt;
    return AccountInfo{*signedIn, JsonRead::text(*answer, "email"_L1)};
}
