/*
 * Turns the engine's guide answer into a GuideInfo, from the inside out: the outer reader hands
 * the raw "train" and "training" values to their own readers, and those pass "open", "running" and
 * "styles" on to theirs. A reader that lacks a required member returns none, and the caller stores
 * that none in an optional member instead of failing itself. So a fault deep in the answer costs
 * only the nearest optional block.
 */
#include "engine/answers/GuideInfo.h"

#include "core/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Taken whole or not at all: one value that is not a string empties the map.
QMap<QString, QString> textMap(const QJsonObject& o, QLatin1StringView key)
{
    const auto map = JsonRead::object(o, key);
    if (!map)
        return {};
    QMap<QString, QString> out;
    for (auto it = map->begin(); it != map->end(); ++it) {
        const auto value = JsonRead::text(it.value());
        if (!value)
            return {};
        out.insert(it.key(), *value);
    }
    return out;
}

} // namespace

std::optional<GuideInfo::Running> GuideInfo::Running::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    auto id = JsonRead::text(*o, "id"_L1);
    auto sid = JsonRead::text(*o, "sid"_L1);
    auto status = JsonRead::text(*o, "status"_L1);
    if (!id || !sid || !status)
        return std::nullopt;
    // The braces fill the members in declaration order. All three are strings, so reordering them
    // in the header would still compile and silently mix them up.
    return Running{*id, *sid, *status};
}

bool GuideInfo::Styles::has(const QString& use, const QString& lang) const
{
    return std::any_of(held.begin(), held.end(), [&](const Held& h) {
        // A row without a use matches every use: one holding only "ja" answers true for any use
        // with "ja" and false for "en". With no rows the answer is false.
        return h.lang == lang && (!h.use || *h.use == use);
    });
}

std::optional<GuideInfo::Styles> GuideInfo::Styles::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto array = JsonRead::list(*o, "held"_L1);
    if (!array)
        return std::nullopt;
    Styles styles;
    for (const QJsonValue& element : *array) {
        const auto row = JsonRead::object(element);
        if (!row)
            return std::nullopt;
        const auto lang = JsonRead::text(*row, "lang"_L1);
        if (!lang)
            return std::nullopt;
        // A "use" that is missing or not a string does not fail the row; it becomes a style for no
        // particular use, which has() then accepts for all of them.
        styles.held.push_back(Held{JsonRead::text(*row, "use"_L1), *lang});
    }
    return styles;
}

std::optional<GuideInfo::Train> GuideInfo::Train::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto done = JsonRead::whole<qint64>(*o, "done"_L1);
    const auto canStart = JsonRead::flag(*o, "can_start"_L1);
    // Only these two are required. Unreadable "styles", for instance, leaves the block present
    // with no styles.
    if (!done || !canStart)
        return std::nullopt;
    return Train{
        *done,
        Running::fromJson(o->value("open"_L1)),
        *canStart,
        JsonRead::text(*o, "blocked_by"_L1),
        Styles::fromJson(o->value("styles"_L1)),
    };
}

std::optional<GuideInfo::Training> GuideInfo::Training::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto state = JsonRead::text(*o, "state"_L1);
    const auto candidates = JsonRead::whole<qint64>(*o, "candidates"_L1);
    if (!state || !candidates)
        return std::nullopt;
    // A missing "last" and a "last" without a string "status" both end as none, and neither fails
    // the block.
    std::optional<QString> lastStatus;
    if (const auto last = JsonRead::object(*o, "last"_L1))
        lastStatus = JsonRead::text(*last, "status"_L1);
    return Training{*state, Running::fromJson(o->value("running"_L1)), *candidates, lastStatus};
}

std::optional<GuideInfo> GuideInfo::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto signedIn = JsonRead::flag(*o, "signed_in"_L1);
    if (!signedIn)
        return std::nullopt;
    GuideInfo g;
    g.signedIn = *signedIn;
    g.hasVavad = JsonRead::flag(*o, "has_vavad"_L1).value_or(false);
    g.train = Train::fromJson(o->value("train"_L1));
    g.training = Training::fromJson(o->value("training"_L1));
    g.uses = textMap(*o, "uses"_L1);
    g.errorKey = JsonRead::text(*o, "error"_L1);
    return g;
}
