/*
 * Checks how a training job's status answer is read into a TrainStatus and its optional
 * TrainSelection. The tests parse literal JSON and pass it to fromJson; a status needs a string
 * state, and a selection needs two whole, non-negative unit counts. Other members that do not fit
 * are dropped singly, so a bad selection leaves the status itself standing.
 */
#include "engine/answers/TrainStatus.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Drop = TrainSelection::Drop;

// For texts that must read: a failure is reported with the text, and an empty status is returned
// so that the checks after it can still run.
TrainStatus read(const char* json)
{
    const auto s = TrainStatus::fromJson(JsonFixture::parse(json));
    EXPECT_TRUE(s.has_value()) << json;
    return s.value_or(TrainStatus{});
}

TEST(TrainStatusReader, StateIsRequiredAsAString)
{
    for (const char* json : {R"({"state": 1})", R"({"sid": "a"})", R"({"state": null})", R"(["running"])", "", "\"done\""}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(TrainStatus::fromJson(JsonFixture::parse(json)).has_value());
    }
}

TEST(TrainStatusReader, ReadsEveryMember)
{
    // The number 1 counts as true for use_stored, and a whole elapsed_sec reads as a
    // floating-point value.
    const TrainStatus s = read(R"({"state": "failed", "stage": "pairs", "elapsed_sec": 9, "log_tail": "t",
        "sid": "onb-1", "error": "upload_too_little", "retry": true, "use_stored": 1,
        "selection": {"units_in": 10, "units_used": 8, "chars_used": 5000, "dropped": {"twin": 2}}})");
    EXPECT_EQ(s.state, u"failed"_s);
    EXPECT_EQ(s.stage, u"pairs"_s);
    EXPECT_EQ(s.elapsedSec, 9.0);
    EXPECT_EQ(s.logTail, u"t"_s);
    EXPECT_EQ(s.sid, u"onb-1"_s);
    EXPECT_EQ(s.errorKey, u"upload_too_little"_s);
    EXPECT_TRUE(s.retry);
    EXPECT_TRUE(s.usedStored);
    EXPECT_EQ(s.selection, (TrainSelection{10, 8, 5000, {Drop{u"twin"_s, 2}}}));
    EXPECT_TRUE(s.isFinished());
}

TEST(TrainStatusReader, OptionalMembers)
{
    struct Case
    {
        const char* json;
        std::function<void(const TrainStatus&)> expect;
    };
    // retry counts just with the exact state "failed" and a JSON true: "running" and "Failed" both
    // turn it off. A units_in of -1 spoils the selection, yet the state "done" is still read.
    const Case cases[] = {
        {R"({"state": "running", "retry": true})", [](const TrainStatus& s) { EXPECT_FALSE(s.retry); }},
        {R"({"state": "failed", "retry": true})", [](const TrainStatus& s) { EXPECT_TRUE(s.retry); }},
        {R"({"state": "Failed", "retry": true})", [](const TrainStatus& s) { EXPECT_FALSE(s.retry); }},
        {R"({"state": "failed", "retry": "yes"})", [](const TrainStatus& s) { EXPECT_FALSE(s.retry); }},
        {R"({"state": "none"})", [](const TrainStatus& s) {
             EXPECT_EQ(s.sid, QString());
             EXPECT_EQ(s.elapsedSec, 0);
             EXPECT_FALSE(s.stage);
             EXPECT_FALSE(s.selection);
             EXPECT_FALSE(s.usedStored);
         }},
        {R"({"state": "running", "elapsed_sec": 2.25, "stage": 3, "error": false})", [](const TrainStatus& s) {
             EXPECT_EQ(s.elapsedSec, 2.25);
             EXPECT_FALSE(s.stage);
             EXPECT_FALSE(s.errorKey);
         }},
        {R"({"state": "done", "selection": {"units_in": -1, "units_used": 3}})", [](const TrainStatus& s) {
             EXPECT_FALSE(s.selection);
             EXPECT_EQ(s.state, u"done"_s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        c.expect(read(c.json));
    }
}

TEST(TrainStatusReader, FinishedOnlyWhenDoneOrFailed)
{
    // The list's type is spelled out because a nested brace list gives the loop nothing to deduce
    // a pair from.
    for (const auto& [state, finished] : std::initializer_list<std::pair<QString, bool>>{
             {u"done"_s, true}, {u"failed"_s, true}, {u"none"_s, false}, {u"running"_s, false}, {u"Done"_s, false}}) {
        TrainStatus s;
        s.state = state;
        EXPECT_EQ(s.isFinished(), finished) << state.toStdString();
    }
    const TrainStatus none = TrainStatus::none(u"onb-1"_s);
    EXPECT_EQ(none.state, u"none"_s);
    EXPECT_EQ(none.sid, u"onb-1"_s);
    EXPECT_FALSE(none.isFinished());
}

TEST(TrainSelectionReader, CountsAndDrops)
{
    struct Case
    {
        const char* json;
        std::optional<TrainSelection> expected;
    };
    // Drops come out in the reader's own order, not the text's: register is written before
    // short_or_long and follows it in the result. Unknown reasons and counts that are not whole
    // numbers above zero are left out, so of those seven entries two remain. For the unit counts
    // zero is allowed, but a missing, negative, fractional or string count gives no selection.
    const Case cases[] = {
        {R"({"units_in": 4, "units_used": 3})", TrainSelection{4, 3, 0, {}}},
        {R"({"units_in": 0, "units_used": 0, "chars_used": "9", "dropped": [1]})", TrainSelection{0, 0, 0, {}}},
        {R"({"units_in": 4, "units_used": 3,
             "dropped": {"not_ja": 0, "register": 7, "bogus": 5, "short_or_long": 2, "twin": -1, "list": 1.5, "ai_like": "3"}})",
         TrainSelection{4, 3, 0, {Drop{u"short_or_long"_s, 2}, Drop{u"register"_s, 7}}}},
        {R"({"units_in": 1, "units_used": 1, "dropped": {"not_lang": 1, "over_budget": 2, "near_dup": 3, "url_symbols": 4}})",
         TrainSelection{1, 1, 0, {Drop{u"url_symbols"_s, 4}, Drop{u"near_dup"_s, 3}, Drop{u"over_budget"_s, 2}, Drop{u"not_lang"_s, 1}}}},
        {R"({"units_in": -1, "units_used": 3})", std::nullopt},
        {R"({"units_in": 1, "units_used": -3})", std::nullopt},
        {R"({"units_in": 1})", std::nullopt},
        {R"({"units_in": 1.5, "units_used": 1})", std::nullopt},
        {R"({"units_in": "1", "units_used": 1})", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(TrainSelection::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

} // namespace
