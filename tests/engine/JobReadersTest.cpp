/*
 * Checks the readers that turn the engine's job answers into values: a range of redo parts, a redo
 * part, a split plan and the job result that holds parts and ranges. Each reader is fed small JSON
 * texts, mostly from tables that pair a text with the expected value or with nothing. The smaller
 * readers refuse a value without its key member, whereas a job result is always produced, with a
 * failed job in place of an unreadable answer. Integers outside the int range count as the wrong
 * kind throughout.
 */
#include "EngineTestSupport.h"

#include "engine/answers/JobResult.h"
#include "engine/answers/RedoPart.h"
#include "engine/answers/RedoRange.h"
#include "engine/answers/SplitPlan.h"

#include <gtest/gtest.h>

using EngineTest::json;
using namespace Qt::StringLiterals;

TEST(RedoRange, ReadsOnlyAPairOfWholeNumbersInOrder)
{
    struct Case { const char* text; std::optional<RedoRange> expected; };
    // Both ends count from 1 and may be equal, so [4, 4] is a range of one part. Length, order and
    // kind must all fit: 2.0 passes as a whole number, while 1.5 and "1" do not.
    const Case cases[] = {
        {"[2, 3]", RedoRange{2, 3}},
        {"[4, 4]", RedoRange{4, 4}},
        {"[1.0, 2.0]", RedoRange{1, 2}},
        {"[true, 1]", RedoRange{1, 1}},         // whole numbers take booleans
        {"[3, 2]", std::nullopt},
        {"[0, 1]", std::nullopt},
        {"[-1, 2]", std::nullopt},
        {"[1]", std::nullopt},
        {"[1, 2, 3]", std::nullopt},
        {"[\"1\", \"2\"]", std::nullopt},
        {"[1.5, 2]", std::nullopt},
        {"[1, 4294967298]", std::nullopt},     // past int: the wrong kind, never wrapped to 2
        {"[1, 1e300]", std::nullopt},
        {"{\"from\": 1, \"to\": 2}", std::nullopt},
        {"null", std::nullopt},
        {"\"1-2\"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedoRange::fromJson(json(c.text)), c.expected) << c.text;
    // A missing member arrives as undefined rather than null, and must give no range as well.
    EXPECT_EQ(RedoRange::fromJson(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

TEST(RedoPart, ReadsEachFieldByItsOwnRule)
{
    struct Case { const char* text; std::optional<RedoPart> expected; };
    // Only the index i decides whether there is a part, and it must be a whole number from 1 up;
    // 4294967297 would wrap to a believable 1 in 32 bits. The other fields fall back one by one: a
    // left of -2 becomes 0, and a reversed range such as [3, 2] leaves reverts absent while the
    // part is kept.
    const Case cases[] = {
        {R"({"i": 2, "left": 1, "head": "h", "edited": true, "reverts": [2, 3]})",
         RedoPart{2, 1, u"h"_s, true, RedoRange{2, 3}}},
        {R"({"i": 1})", RedoPart{1, 0, QString(), false, std::nullopt}},
        {R"({"i": 1, "left": -2})", RedoPart{1, 0, QString(), false, std::nullopt}},
        {R"({"i": 1, "edited": "yes", "head": 5, "reverts": [3, 2]})", RedoPart{1, 0, QString(), false, std::nullopt}},
        {R"({"i": 1, "edited": 1, "left": true})", RedoPart{1, 1, QString(), true, std::nullopt}},
        {R"({"i": 0})", std::nullopt},
        {R"({"i": "1"})", std::nullopt},
        {R"({"i": 1.5})", std::nullopt},
        {R"({"i": 4294967297})", std::nullopt},
        {R"({"left": 2})", std::nullopt},
        {"[1]", std::nullopt},
        {"3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedoPart::fromJson(json(c.text)), c.expected) << c.text;
}

TEST(RedoPart, ListSkipsUnreadableRowsAndKeepsOrder)
{
    // Unreadable rows are dropped and the rest are not sorted, so 3 stays ahead of 1. A position
    // in the list is therefore not the part's number; use i.
    const QList<RedoPart> parts = RedoPart::list(json(R"({"parts": [{"i": 3}, {"i": 0}, 7, {"head": "x"}, {"i": 1}]})"));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].i, 3);
    EXPECT_EQ(parts[1].i, 1);

    // The list reader expects the object around "parts"; given the bare array it returns an empty
    // list.
    for (const char* none : {R"({"parts": {"i": 1}})", R"({})", "[{\"i\": 1}]", "null"})
        EXPECT_TRUE(RedoPart::list(json(none)).isEmpty()) << none;
}

TEST(SplitPlan, NeedsOnePartOrMore)
{
    struct Case { const char* text; std::optional<SplitPlan> expected; };
    // The number of parts alone decides whether there is a plan. An estimate that is negative,
    // fractional or past int becomes 0 instead of voiding the plan, and confirm takes 1 as true
    // but not "yes". Further members such as limit are ignored.
    const Case cases[] = {
        {R"({"parts": 1, "eta_sec": 0, "confirm": false})", SplitPlan{1, 0, false}},
        {R"({"parts": 3, "eta_sec": 1800, "confirm": true, "limit": 2500})", SplitPlan{3, 1800, true}},
        {R"({"parts": 2, "eta_sec": -5, "confirm": "yes"})", SplitPlan{2, 0, false}},
        {R"({"parts": 2.0, "eta_sec": 1.5, "confirm": 1})", SplitPlan{2, 0, true}},
        {R"({"parts": 2, "eta_sec": 1e12})", SplitPlan{2, 0, false}},
        {R"({"parts": 0})", std::nullopt},
        {R"({"parts": -1})", std::nullopt},
        {R"({"parts": "3"})", std::nullopt},
        {R"({"parts": 1e100})", std::nullopt},
        {R"({"eta_sec": 10})", std::nullopt},
        {"[1]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPlan::fromJson(json(c.text)), c.expected) << c.text;
}

TEST(JobResult, AnythingButAnObjectReadsAsAFailedJob)
{
    // The first entry is an empty optional, meaning no answer at all; it must end the same way as
    // JSON of the wrong shape.
    for (const std::optional<QJsonValue>& answer :
         {std::optional<QJsonValue>(), std::optional(json("[1, 2]")), std::optional(json("\"done\"")),
          std::optional(json("null")), std::optional(json("7"))}) {
        const JobResult r = JobResult::fromJson(answer);
        EXPECT_EQ(r, JobResult());
        EXPECT_EQ(r.state, u"error"_s);
        // The fallback has to count as ended, so that code waiting for the job's end does not wait
        // on an answer that cannot be read.
        EXPECT_TRUE(r.ended());
        EXPECT_EQ(r.form, u"draft"_s);
        EXPECT_FALSE(r.chunk.has_value());
        EXPECT_FALSE(r.redoRoot.has_value());
    }
}

TEST(JobResult, ReadsProgressOfALongJob)
{
    const JobResult r = JobResult::fromJson(json(
        R"({"state": "running", "eta_sec": 0, "done_parts": 2, "parts_total": 5, "resumable": true, "parts": 5,
            "progress": {"chunk": 2, "chunks": 5}, "partial": "ab"})"));
    EXPECT_EQ(r.state, u"running"_s);
    EXPECT_FALSE(r.ended());
    // An estimate of 0 seconds is treated as unknown, not as finished.
    EXPECT_EQ(r.etaSec, std::nullopt);
    EXPECT_EQ(r.doneParts, 2);
    EXPECT_EQ(r.partsTotal, 5);
    EXPECT_TRUE(r.resumable);
    EXPECT_EQ(r.parts, 5);
    // Chunk numbers come from the nested progress object, separately from done_parts and
    // parts_total at the top level, although the values agree in this answer.
    EXPECT_EQ(r.chunk, 2);
    EXPECT_EQ(r.chunks, 5);
    EXPECT_EQ(r.partial, u"ab"_s);

    // An answer without the part fields leaves them absent rather than 0, and a progress given as
    // a list is not read by position.
    const JobResult older = JobResult::fromJson(json(R"({"state": "done", "output": "x", "progress": [2, 5]})"));
    EXPECT_EQ(older.doneParts, std::nullopt);
    EXPECT_EQ(older.partsTotal, std::nullopt);
    EXPECT_FALSE(older.resumable);
    EXPECT_EQ(older.parts, std::nullopt);
    EXPECT_EQ(older.chunk, std::nullopt);
}

TEST(JobResult, WaitMinutesRefuseBooleansAndNonPositiveValues)
{
    struct Case { const char* value; std::optional<int> expected; };
    // Only whole numbers from 1 up to the int limit are accepted; 2147483648 is one past it. Here
    // true is refused, though other number fields read it as 1, so a stray flag cannot turn into a
    // wait of one minute.
    const Case cases[] = {
        {"12", 12}, {"1", 1}, {"3.0", 3}, {"null", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
        {"\"3\"", std::nullopt}, {"1.5", std::nullopt}, {"true", std::nullopt}, {"false", std::nullopt},
        {"2147483648", std::nullopt},
    };
    for (const Case& c : cases) {
        // The value is pasted in as raw JSON, so "3" with its quotes stays a text and true stays a
        // boolean.
        const QByteArray text = QByteArray(R"({"state": "error", "stop": "wait", "wait_min": )") + c.value + "}";
        EXPECT_EQ(JobResult::fromJson(json(text.constData())).waitMin, c.expected) << c.value;
    }
    EXPECT_EQ(JobResult::fromJson(json(R"({"state": "error"})")).waitMin, std::nullopt);
}

TEST(JobResult, NumbersTakeBooleansWhereTheyMay)
{
    // These fields accept booleans as numbers: true is 1 and false is 0. The false for parts gives
    // a present 0, not an absent value.
    const JobResult r = JobResult::fromJson(json(
        R"({"state": "done", "regen": true, "took_sec": true, "parts": false, "done_parts": 1.0, "eta_sec": true})"));
    EXPECT_EQ(r.regen, 1);
    EXPECT_EQ(r.tookSec, 1.0);
    EXPECT_EQ(r.parts, 0);
    EXPECT_EQ(r.doneParts, 1);
    EXPECT_EQ(r.etaSec, 1);

    const JobResult huge = JobResult::fromJson(json(
        R"({"state": "done", "regen": 9007199254740993, "took_sec": 2.5, "parts": 3000000000, "eta_sec": -7})"));
    // Past int, each field takes its own fallback: regen has a plain default of 0, while parts
    // becomes absent. took_sec is a real number, so its fraction survives.
    EXPECT_EQ(huge.regen, 0);
    EXPECT_EQ(huge.tookSec, 2.5);
    EXPECT_EQ(huge.parts, std::nullopt);
    EXPECT_EQ(huge.etaSec, std::nullopt);
}

TEST(JobResult, TextsAndListsByKind)
{
    const JobResult r = JobResult::fromJson(json(
        R"({"state": "done", "stop": "", "error": "", "pairs": [{"in": "a", "out": "b"}, 7, {"out": "c"}],
            "warns": ["x", "y"], "form": "keypoints", "profile_changed": 1, "input_prose": "true"})"));
    // An empty stop text becomes absent, while the error key is a plain string that stays empty.
    EXPECT_EQ(r.stop, std::nullopt);
    EXPECT_EQ(r.errorKey, QString());
    // The 7 is skipped, and a pair with one side missing is kept with an empty text there, so the
    // second pair still shows its output.
    ASSERT_EQ(r.pairs.size(), 2);
    EXPECT_EQ(r.pairs[0], (DiffPair{u"a"_s, u"b"_s}));
    EXPECT_EQ(r.pairs[1], (DiffPair{QString(), u"c"_s}));
    EXPECT_EQ(r.warns, (QStringList{u"x"_s, u"y"_s}));
    EXPECT_EQ(r.form, u"keypoints"_s);
    EXPECT_TRUE(r.profileChanged);
    EXPECT_FALSE(r.inputProse);

    // One wrong entry empties the whole warnings list, unlike the pairs above, where only the bad
    // entry is lost.
    const JobResult mixed = JobResult::fromJson(json(R"({"warns": ["x", 1], "form": "Keypoints", "pairs": {}})"));
    EXPECT_TRUE(mixed.warns.isEmpty());
    EXPECT_EQ(mixed.form, u"draft"_s);
    EXPECT_TRUE(mixed.pairs.isEmpty());
}

TEST(JobResult, RedoView)
{
    const JobResult r = JobResult::fromJson(json(
        R"({"state": "done", "redo": {"root": "r", "left": -3, "edited": true, "parts": [
              {"i": 1, "left": 2}, {"i": 2, "left": 1, "edited": "yes"}, {"i": 3, "edited": true, "reverts": [3, 3]},
              {"i": 0}, {"left": 1}, {"i": 4}, {"i": 5}]}})"));
    EXPECT_EQ(r.redoRoot, u"r"_s);
    // A part's own left is raised to 0 when negative, but this total is not, so callers must be
    // ready for values below 0.
    EXPECT_EQ(r.redoLeft, -3);        // taken as it comes here
    EXPECT_TRUE(r.redoEdited);
    // The job has a redo root but is done; redoing needs both a running job and a root that is
    // text, as the three short answers below show.
    EXPECT_FALSE(r.redoing);
    // Seven parts are given; the one with index 0 and the one without an index are dropped. That
    // leaves 1, 2, 3, 4 and 5, so position 4 holds index 5.
    ASSERT_EQ(r.redoParts.size(), 5);
    // "yes" is no truth value, so only this flag falls back and the part itself is kept.
    EXPECT_FALSE(r.redoParts[1].edited);
    EXPECT_TRUE(r.redoParts[2].edited);
    EXPECT_EQ(r.redoParts[2].reverts, (RedoRange{3, 3}));
    EXPECT_EQ(r.redoParts[4].i, 5);

    EXPECT_TRUE(JobResult::fromJson(json(R"({"state": "running", "redo": {"root": "r"}})")).redoing);
    EXPECT_FALSE(JobResult::fromJson(json(R"({"state": "running", "redo": {"left": 1}})")).redoing);
    EXPECT_FALSE(JobResult::fromJson(json(R"({"state": "running", "redo": {"root": 5}})")).redoing);

    // A redo given as a list counts as no redo at all: its numbers are not taken for a root or a
    // count.
    const JobResult flat = JobResult::fromJson(json(R"({"state": "done", "redo": [1, 2]})"));
    EXPECT_EQ(flat.redoRoot, std::nullopt);
    EXPECT_EQ(flat.redoLeft, std::nullopt);
    EXPECT_TRUE(flat.redoParts.isEmpty());
}
