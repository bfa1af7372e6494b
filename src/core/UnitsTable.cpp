/*
 * Produces a table of limits either from a JSON block or from fixed values chosen by language.
 * Reading collects the required fields as optionals first and fills the table only once all of
 * them are present, so a partly read table is never returned. The points bounds and the write
 * route are the exceptions: they have defaults and cannot make the block fail.
 */
#include "core/UnitsTable.h"

#include "core/JsonRead.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// A JSON number with a whole value of at least 1; booleans, strings and fractions are missing.
std::optional<qint64> positive(const QJsonObject& o, QLatin1StringView key)
{
    const std::optional<qint64> n = JsonRead::whole<qint64>(o, key, JsonRead::Bools::Refuse);
    // Zero and negative numbers count as missing too: a required limit of 0 rejects the whole
    // block, while a points bound of 0 takes its fallback.
    if (!n || *n < 1)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<UnitsTable> UnitsTable::fromJson(const QJsonValue& json)
{
    const std::optional<QJsonObject> block = JsonRead::object(json);
    if (!block)
        return std::nullopt;
    const std::optional<QString> lang = JsonRead::text(*block, "lang"_L1);
    const std::optional<QString> unit = JsonRead::text(*block, "unit"_L1);
    const std::optional<QJsonObject> rewrite = JsonRead::object(*block, "rewrite"_L1);
    const std::optional<QJsonObject> onb = JsonRead::object(*block, "onb"_L1);
    const std::optional<QJsonObject> upload = JsonRead::object(*block, "upload"_L1);
    // Must come before the reads below, which dereference these optionals.
    if (!lang || !unit || !rewrite || !onb || !upload)
        return std::nullopt;

    const auto rewriteMin = positive(*rewrite, "min"_L1);
    const auto rewriteMax = positive(*rewrite, "max"_L1);
    const auto onbTarget = positive(*onb, "target"_L1);
    const auto onbPieceMin = positive(*onb, "piece_min"_L1);
    const auto onbWarmupMin = positive(*onb, "warmup_min"_L1);
    const auto onbTaskMin = positive(*onb, "task_min"_L1);
    const auto uploadMinAny = positive(*upload, "min_any"_L1);
    const auto uploadMinFull = positive(*upload, "min_full"_L1);
    const auto uploadCap = positive(*upload, "cap"_L1);
    if (!rewriteMin || !rewriteMax || !onbTarget || !onbPieceMin || !onbWarmupMin || !onbTaskMin
        || !uploadMinAny || !uploadMinFull || !uploadCap)
        return std::nullopt;

    UnitsTable t;
    t.lang = *lang;
    t.unit = *unit;
    t.rewriteMin = *rewriteMin;
    t.rewriteMax = *rewriteMax;
    t.onbTarget = *onbTarget;
    t.onbPieceMin = *onbPieceMin;
    t.onbWarmupMin = *onbWarmupMin;
    t.onbTaskMin = *onbTaskMin;
    t.uploadMinAny = *uploadMinAny;
    t.uploadMinFull = *uploadMinFull;
    t.uploadCap = *uploadCap;
    // "points" is optional, and each of its bounds falls back to the rewrite bound on its own.
    const QJsonObject points = JsonRead::object(*block, "points"_L1).value_or(QJsonObject());
    // Needs the rewrite bounds already set above. With rewrite 50 to 30000 and points holding only
    // a min of 5, the result is 5 to 30000.
    t.pointsMin = positive(points, "min"_L1).value_or(t.rewriteMin);
    t.pointsMax = positive(points, "max"_L1).value_or(t.rewriteMax);
    // An absent key reads as undefined, which gives false.
    t.writeRoute = jsonBool(upload->value("write_route"_L1));
    return t;
}

UnitsTable UnitsTable::builtIn(const QString& lang)
{
    UnitsTable t;
    // The match is exact, so "EN" or "en-US" takes the other branch, and the table's lang is then
    // "ja" rather than the code passed in.
    if (lang == "en"_L1) {
        t.lang = u"en"_s;
        t.unit = u"words"_s;
        t.rewriteMin = 24;
        t.rewriteMax = 14000;
        t.onbPieceMin = 50;
        t.onbWarmupMin = 75;
        t.onbTaskMin = 90;
        t.uploadCap = 100000;
        t.pointsMin = 5;
        t.pointsMax = 1900;
    } else {
        t.lang = u"ja"_s;
        t.unit = u"chars"_s;
        t.rewriteMin = 50;
        t.rewriteMax = 30000;
        t.onbPieceMin = 100;
        t.onbWarmupMin = 150;
        t.onbTaskMin = 180;
        t.uploadCap = 200000;
        t.pointsMin = 10;
        t.pointsMax = 4000;
    }
    // The same numbers serve both tables, though they count words in one and chars in the other.
    t.onbTarget = 2000;
    t.uploadMinAny = 8000;
    t.uploadMinFull = 8000;
    t.writeRoute = false;
    return t;
}

bool UnitsTable::jsonBool(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}
