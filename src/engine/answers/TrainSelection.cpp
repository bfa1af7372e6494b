/*
 * Reads what a training took and what it left out, keeping the reasons in one fixed order that
 * doesn't depend on the JSON object, so equal counts give equal lists.
 */
#include "engine/answers/TrainSelection.h"

#include "core/JsonRead.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

const std::vector<QString>& TrainSelection::dropReasons()
{
    static const std::vector<QString> reasons{
        u"short_or_long"_s, u"not_ja"_s, u"list"_s, u"url_symbols"_s, u"twin"_s,
        u"register"_s, u"ai_like"_s, u"near_dup"_s, u"over_budget"_s, u"not_lang"_s,
    };
    return reasons;
}

std::optional<TrainSelection> TrainSelection::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto unitsIn = JsonRead::whole<qint64>(*o, "units_in"_L1);
    const auto unitsUsed = JsonRead::whole<qint64>(*o, "units_used"_L1);
    if (!unitsIn || *unitsIn < 0 || !unitsUsed || *unitsUsed < 0)
        return std::nullopt;

    TrainSelection s;
    s.unitsIn = *unitsIn;
    s.unitsUsed = *unitsUsed;
    s.charsUsed = JsonRead::whole<qint64>(*o, "chars_used"_L1).value_or(0);
    if (const auto dropped = JsonRead::object(*o, "dropped"_L1)) {
        // Driving the loop from the fixed list, not from the object, sets the order and ignores
        // reasons that aren't listed.
        for (const QString& reason : dropReasons()) {
            const auto n = JsonRead::whole<qint64>(dropped->value(reason));
            // Zero counts are left out: twin 3 and list 0 give one Drop.
            if (n && *n > 0)
                s.dropped.push_back(Drop{reason, *n});
        }
    }
    return s;
}

// Covers both members that operator== compares, as equal drops must hash alike.
size_t qHash(const TrainSelection::Drop& drop, size_t seed) noexcept
{
    return qHashMulti(seed, drop.reason, drop.n);
}
