/*
 * Checks how a table of length limits for one language is read from a JSON block, and what the
 * built-in tables hold. The reading tests mostly alter a fresh copy of one full block. Faults fall
 * into two kinds: a bad language, unit or required figure rejects the whole block, while bad
 * points or a bad route flag only fall back to another value.
 */
#include "core/UnitsTable.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The figures equal the built-in English table except for min_full, 9000 instead of 8000, and
// write_route, true instead of false. The "extra" key shows that unknown members do no harm.
// Several tests below expect these numbers literally.
const char* const fullBlock = R"({
  "lang": "en", "unit": "words",
  "rewrite": {"min": 24, "max": 14000},
  "onb": {"target": 2000, "piece_min": 50, "warmup_min": 75, "task_min": 90},
  "upload": {"min_any": 8000, "min_full": 9000, "cap": 100000, "write_route": true},
  "points": {"min": 5, "max": 1900},
  "extra": "ignored"
})";

// Parses anew on each call, so a test can change its object without touching another's.
QJsonObject full()
{
    return QJsonDocument::fromJson(fullBlock).object();
}

// Sets a value at a path of one or two keys in a copy of the full block.
QJsonObject with(const QString& outer, const QString& inner, const QJsonValue& value)
{
    QJsonObject o = full();
    // An empty inner key replaces or removes the whole outer member; an undefined value means
    // removal at either level.
    if (inner.isEmpty()) {
        if (value.isUndefined())
            o.remove(outer);
        else
            o.insert(outer, value);
        return o;
    }
    // This is a copy, so the edit only counts once it is inserted back below. The other inner
    // members stay: setting upload/cap to 0 leaves min_any at 8000.
    QJsonObject sub = o.value(outer).toObject();
    if (value.isUndefined())
        sub.remove(inner);
    else
        sub.insert(inner, value);
    o.insert(outer, sub);
    return o;
}

TEST(UnitsTable, ReadsAFullBlock)
{
    const std::optional<UnitsTable> t = UnitsTable::fromJson(full());
    ASSERT_TRUE(t.has_value());
    // Starting from the built-in table leaves just the two differing members to set, and the
    // comparison covers the whole table.
    UnitsTable expected = UnitsTable::builtIn(QStringLiteral("en"));
    expected.uploadMinFull = 9000;
    expected.writeRoute = true;
    EXPECT_EQ(*t, expected);
}

// One fault is enough to lose the table; no built-in figure is filled in for it. The points and
// write_route members are not listed because their faults do not reject the block.
TEST(UnitsTable, IncompleteBlocksGiveNoTable)
{
    const QString none;
    // Figures must be whole numbers above zero: 24.5, 0.5, 0 and -1 all fail. Nothing is converted
    // either, so true is not 1, "14000" is not a number and the string "{}" is not an object.
    const std::vector<std::tuple<QString, QString, QJsonValue>> cases{
        {QStringLiteral("lang"), none, QJsonValue(QJsonValue::Undefined)},
        {QStringLiteral("lang"), none, QJsonValue(1)},
        {QStringLiteral("unit"), none, QJsonValue(QJsonValue::Null)},
        {QStringLiteral("rewrite"), none, QJsonValue(QStringLiteral("{}"))},
        {QStringLiteral("onb"), none, QJsonValue(QJsonValue::Undefined)},
        {QStringLiteral("upload"), none, QJsonValue(QJsonArray())},
        {QStringLiteral("rewrite"), QStringLiteral("min"), QJsonValue(24.5)},
        {QStringLiteral("rewrite"), QStringLiteral("min"), QJsonValue(true)},
        {QStringLiteral("rewrite"), QStringLiteral("max"), QJsonValue(QStringLiteral("14000"))},
        {QStringLiteral("rewrite"), QStringLiteral("max"), QJsonValue(-1)},
        {QStringLiteral("onb"), QStringLiteral("target"), QJsonValue(QJsonValue::Undefined)},
        {QStringLiteral("onb"), QStringLiteral("piece_min"), QJsonValue(0)},
        {QStringLiteral("onb"), QStringLiteral("warmup_min"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("onb"), QStringLiteral("task_min"), QJsonValue(false)},
        {QStringLiteral("upload"), QStringLiteral("min_any"), QJsonValue(0.5)},
        {QStringLiteral("upload"), QStringLiteral("min_full"), QJsonValue(QJsonValue::Undefined)},
        {QStringLiteral("upload"), QStringLiteral("cap"), QJsonValue(0)},
    };
    for (const auto& [outer, inner, value] : cases)
        EXPECT_FALSE(UnitsTable::fromJson(with(outer, inner, value)).has_value()) << outer.toStdString() << '.' << inner.toStdString();
    EXPECT_FALSE(UnitsTable::fromJson(QJsonValue(QJsonValue::Undefined)).has_value());
    EXPECT_FALSE(UnitsTable::fromJson(QJsonValue(QJsonValue::Null)).has_value());
    // A valid block wrapped in an array is still refused; the value itself has to be the object.
    EXPECT_FALSE(UnitsTable::fromJson(QJsonArray{full()}).has_value());
}

TEST(UnitsTable, TakesAnyStringsAndWholeFloats)
{
    QJsonObject o = with(QStringLiteral("lang"), {}, QString());
    o.insert(QStringLiteral("unit"), QStringLiteral("syllables"));
    // JSON numbers written as floats pass when their value is whole: 24.0 reads as 24 and 1e5 as
    // 100000.
    o.insert(QStringLiteral("rewrite"), QJsonObject{{QStringLiteral("min"), 24.0}, {QStringLiteral("max"), 1e5}});
    const std::optional<UnitsTable> t = UnitsTable::fromJson(o);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->lang, QString());
    EXPECT_EQ(t->unit, QStringLiteral("syllables"));
    EXPECT_EQ(t->rewriteMin, 24);
    EXPECT_EQ(t->rewriteMax, 100000);
    // No cross-check between the figures.
    const std::optional<UnitsTable> swapped = UnitsTable::fromJson(with(QStringLiteral("rewrite"), QStringLiteral("min"), 99999));
    ASSERT_TRUE(swapped.has_value());
    // The minimum of 99999 is kept although the block's maximum is 14000.
    EXPECT_EQ(swapped->rewriteMin, 99999);
}

TEST(UnitsTable, PointsFallBackToTheRewriteBoundsOneByOne)
{
    // value() throws when there is no table, so a block rejected by mistake fails the test at
    // once.
    const auto read = [](const QJsonObject& o) { return UnitsTable::fromJson(o).value(); };
    const UnitsTable without = read(with(QStringLiteral("points"), {}, QJsonValue(QJsonValue::Undefined)));
    // The fallback is the block's own rewrite range, 24 to 14000, not the built-in points of 5 and
    // 1900.
    EXPECT_EQ(without.pointsMin, 24);
    EXPECT_EQ(without.pointsMax, 14000);

    const UnitsTable onlyMin = read(with(QStringLiteral("points"), {}, QJsonObject{{QStringLiteral("min"), 3}}));
    EXPECT_EQ(onlyMin.pointsMin, 3);
    EXPECT_EQ(onlyMin.pointsMax, 14000);

    // The string "7" is not read as a number. Only the maximum falls back; the valid minimum of 5
    // beside it survives.
    const UnitsTable badMax = read(with(QStringLiteral("points"), QStringLiteral("max"), QStringLiteral("7")));
    EXPECT_EQ(badMax.pointsMin, 5);
    EXPECT_EQ(badMax.pointsMax, 14000);

    const UnitsTable notObject = read(with(QStringLiteral("points"), {}, 7));
    EXPECT_EQ(notObject.pointsMin, 24);
}

TEST(UnitsTable, OnlyJsonTrueOpensTheWriteRoute)
{
    const QString upload = QStringLiteral("upload");
    const QString key = QStringLiteral("write_route");
    EXPECT_TRUE(UnitsTable::fromJson(with(upload, key, true))->writeRoute);
    // Numbers and strings are not taken as true, and the undefined value removes the key. None of
    // these costs the block its table; the flag just reads false.
    for (const QJsonValue& v : {QJsonValue(false), QJsonValue(1), QJsonValue(QStringLiteral("yes")),
                                QJsonValue(QStringLiteral("true")), QJsonValue(QJsonValue::Undefined)})
        EXPECT_FALSE(UnitsTable::fromJson(with(upload, key, v))->writeRoute);
    // A "write_route" beside "upload" is not the route.
    QJsonObject outside = with(upload, key, QJsonValue(QJsonValue::Undefined));
    outside.insert(key, true);
    EXPECT_FALSE(UnitsTable::fromJson(outside)->writeRoute);
}

TEST(UnitsTable, BuiltInTables)
{
    const UnitsTable en = UnitsTable::builtIn(QStringLiteral("en"));
    EXPECT_EQ(en.unit, QStringLiteral("words"));
    // Both lists follow the same member order, so a figure moved in one must be moved in the
    // other.
    EXPECT_EQ((std::vector<qint64>{en.rewriteMin, en.rewriteMax, en.onbTarget, en.onbPieceMin, en.onbWarmupMin,
                                   en.onbTaskMin, en.uploadMinAny, en.uploadMinFull, en.uploadCap, en.pointsMin, en.pointsMax}),
              (std::vector<qint64>{24, 14000, 2000, 50, 75, 90, 8000, 8000, 100000, 5, 1900}));
    EXPECT_FALSE(en.writeRoute);

    // The comparison with "fr" at the end covers the whole table, so a caller asking for an
    // unknown language gets one whose lang says "ja", not the code it asked for.
    const UnitsTable ja = UnitsTable::builtIn(QStringLiteral("ja"));
    EXPECT_EQ(ja.lang, QStringLiteral("ja"));
    EXPECT_EQ(ja.unit, QStringLiteral("chars"));
    EXPECT_EQ((std::vector<qint64>{ja.rewriteMin, ja.rewriteMax, ja.onbTarget, ja.onbPieceMin, ja.onbWarmupMin,
                                   ja.onbTaskMin, ja.uploadMinAny, ja.uploadMinFull, ja.uploadCap, ja.pointsMin, ja.pointsMax}),
              (std::vector<qint64>{50, 30000, 2000, 100, 150, 180, 8000, 8000, 200000, 10, 4000}));
    EXPECT_FALSE(ja.writeRoute);
    // Any other language gets the Japanese table.
    EXPECT_EQ(UnitsTable::builtIn(QStringLiteral("fr")), ja);
}

} // namespace
