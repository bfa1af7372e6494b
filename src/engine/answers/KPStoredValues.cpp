/*
 * Reads the stored values in two nested passes, uses and then their fields, dropping what is
 * unreadable at the level where it occurs.
 */
#include "engine/answers/KPStoredValues.h"

#include "core/JsonRead.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

std::optional<KPStoredValues> KPStoredValues::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    KPStoredValues stored;
    // Without a readable "values" the map stays empty, yet the owner and the loading flag are
    // still read.
    if (const auto uses = JsonRead::object(*o, "values"_L1)) {
        for (auto use = uses->begin(); use != uses->end(); ++use) {
            const auto fields = JsonRead::object(use.value());
            if (!fields)
                continue;
            QMap<QString, QString> kept;
            for (auto field = fields->begin(); field != fields->end(); ++field) {
                // An empty string is still a string and is kept.
                if (const auto text = JsonRead::text(field.value()))
                    kept.insert(field.key(), *text);
            }
            if (!kept.isEmpty())
                stored.values.insert(use.key(), kept);
        }
    }
    stored.owner = JsonRead::text(*o, "owner"_L1);
    stored.accountLoading = JsonRead::flag(*o, "account_loading"_L1).value_or(false);
    return stored;
}
