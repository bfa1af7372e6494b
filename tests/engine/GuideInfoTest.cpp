/*
 * Checks how the guide answer of the engine is read from JSON and how held styles are matched.
 * Each test passes literal JSON through JsonFixture::parse to GuideInfo::fromJson, and most go
 * through the read helper, which expects a readable answer. Only a missing or mistyped sign-in
 * flag makes the whole answer unreadable; damage further in costs just the block around it. The
 * style test builds its values directly, without JSON.
 */
#include "engine/answers/GuideInfo.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Held = GuideInfo::Styles::Held;

// The expectation is not fatal: on an unreadable answer the test is marked as failed and goes on
// with a default GuideInfo, so callers never dereference an empty optional.
GuideInfo read(const char* json)
{
    const auto g = GuideInfo::fromJson(JsonFixture::parse(json));
    EXPECT_TRUE(g.has_value()) << json;
    return g.value_or(GuideInfo{});
}

TEST(GuideInfoReader, SignedInIsRequired)
{
    // The flag has to be at the top level and of the right kind: the text "true" and an object
    // wrapped in an array both fail. The empty string stands for an undefined value, which differs
    // from JSON null.
    for (const char* json : {R"({"has_vavad": true})", R"({"signed_in": "true"})", R"([{"signed_in": true}])", "", "null"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(GuideInfo::fromJson(JsonFixture::parse(json)).has_value());
    }
    const GuideInfo out = read(R"({"signed_in": false})");
    // Signed out is a valid answer equal to the default GuideInfo, so callers must tell it from an
    // unreadable one by the optional, not by the content.
    EXPECT_EQ(out, GuideInfo{});
}

TEST(GuideInfoReader, FullGuide)
{
    // The number 1 serves as true for has_vavad, and members without a field to check here, such
    // as created_at, do not disturb the reading.
    const GuideInfo g = read(R"({"signed_in": true, "has_vavad": 1, "error": "k",
        "uses": {"onb-1": "work_mail"},
        "train": {"done": 2, "can_start": false, "blocked_by": "job_busy",
                  "open": {"id": "j1", "sid": "onb-1", "status": "queued", "created_at": 5},
                  "styles": {"held": [{"lang": "ja"}, {"lang": "en", "use": "blog"}]}},
        "training": {"state": "ready", "running": null, "candidates": 2, "last": {"status": "done", "at": 1}}})");
    EXPECT_TRUE(g.signedIn);
    EXPECT_TRUE(g.hasVavad);
    EXPECT_EQ(g.errorKey, u"k"_s);
    EXPECT_EQ(g.uses, (QMap<QString, QString>{{u"onb-1"_s, u"work_mail"_s}}));
    ASSERT_TRUE(g.train);
    EXPECT_EQ(g.train->done, 2);
    EXPECT_FALSE(g.train->canStart);
    EXPECT_EQ(g.train->blockedBy, u"job_busy"_s);
    EXPECT_EQ(g.train->open, (GuideInfo::Running{u"j1"_s, u"onb-1"_s, u"queued"_s}));
    ASSERT_TRUE(g.train->styles);
    // A style without a use keeps an absent use, not an empty text, and the order of the answer is
    // kept.
    EXPECT_EQ(g.train->styles->held, (std::vector<Held>{{std::nullopt, u"ja"_s}, {u"blog"_s, u"en"_s}}));
    // A null running block reads as no running job, and of the last job only its status is
    // compared.
    EXPECT_EQ(g.training, (GuideInfo::Training{u"ready"_s, std::nullopt, 2, u"done"_s}));
}

// An unreadable block leaves only its own field absent.
TEST(GuideInfoReader, BlocksReadOnTheirOwn)
{
    struct Case
    {
        const char* json;
        std::function<void(const GuideInfo&)> expect;
    };
    const Case cases[] = {
        {R"({"signed_in": true, "uses": {"onb-1": "work_mail", "onb-2": 3}, "has_vavad": true})", [](const GuideInfo& g) {
             // One value that is not text drops the whole map, including the readable "onb-1"
             // entry, while has_vavad is still read.
             EXPECT_TRUE(g.uses.isEmpty());
             EXPECT_TRUE(g.hasVavad);
         }},
        {R"({"signed_in": true, "uses": ["work_mail"]})", [](const GuideInfo& g) { EXPECT_TRUE(g.uses.isEmpty()); }},
        {R"({"signed_in": true, "train": {"done": 1}, "has_vavad": true})", [](const GuideInfo& g) {
             // The train block needs both done and can_start; the next cases drop one or the
             // other, or make done the fraction 1.5, with the same result.
             EXPECT_FALSE(g.train);
             EXPECT_TRUE(g.hasVavad);
         }},
        {R"({"signed_in": true, "train": {"can_start": true}})", [](const GuideInfo& g) { EXPECT_FALSE(g.train); }},
        {R"({"signed_in": true, "train": {"done": 1.5, "can_start": true}})", [](const GuideInfo& g) { EXPECT_FALSE(g.train); }},
        {R"({"signed_in": true, "train": {"done": 0, "can_start": 1, "open": {"id": "j", "sid": "s"}}})", [](const GuideInfo& g) {
             ASSERT_TRUE(g.train);
             EXPECT_TRUE(g.train->canStart);
             // The open job lacks its status, so it alone is absent and the train block stays.
             EXPECT_FALSE(g.train->open);
         }},
        {R"({"signed_in": true, "train": {"done": 0, "can_start": true, "styles": {"held": [{"lang": "ja"}, {"use": "blog"}]}}})",
         [](const GuideInfo& g) {
             ASSERT_TRUE(g.train);
             // A single held entry without a language, or one that is no object, voids the whole
             // styles block: a shortened list would look complete.
             EXPECT_FALSE(g.train->styles);
         }},
        {R"({"signed_in": true, "train": {"done": 0, "can_start": true, "styles": {"held": [{"lang": "ja"}, 5]}}})",
         [](const GuideInfo& g) {
             ASSERT_TRUE(g.train);
             EXPECT_FALSE(g.train->styles);
         }},
        {R"({"signed_in": true, "train": {"done": 0, "can_start": true, "styles": {}}})",
         [](const GuideInfo& g) {
             ASSERT_TRUE(g.train);
             EXPECT_FALSE(g.train->styles);
         }},
        {R"({"signed_in": true, "train": {"done": 0, "can_start": true, "styles": {"held": []}}})", [](const GuideInfo& g) {
             ASSERT_TRUE(g.train);
             // An empty held list is a known answer of no styles, unlike the missing list above,
             // which leaves styles absent.
             ASSERT_TRUE(g.train->styles);
             EXPECT_TRUE(g.train->styles->held.empty());
         }},
        {R"({"signed_in": true, "training": {"state": "training", "candidates": 0,
             "running": {"id": "j", "sid": "s", "status": "running"}, "last": []}})", [](const GuideInfo& g) {
             // The list in place of the last job costs only the last status; the state and the
             // running job are kept.
             EXPECT_EQ(g.training, (GuideInfo::Training{u"training"_s, GuideInfo::Running{u"j"_s, u"s"_s, u"running"_s}, 0, std::nullopt}));
         }},
        {R"({"signed_in": true, "training": {"state": "ready"}})", [](const GuideInfo& g) { EXPECT_FALSE(g.training); }},
        {R"({"signed_in": true, "training": {"state": "ready", "candidates": 1, "last": {"status": 3}}})",
         [](const GuideInfo& g) {
             ASSERT_TRUE(g.training);
             EXPECT_FALSE(g.training->lastStatus);
         }},
        {R"({"signed_in": true, "has_vavad": "yes", "error": 5})", [](const GuideInfo& g) {
             EXPECT_FALSE(g.hasVavad);
             EXPECT_FALSE(g.errorKey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fatal assertion inside expect returns from that lambda only, so the remaining cases
        // still run.
        c.expect(read(c.json));
    }
}

TEST(GuideInfoStyles, HasUseAndLanguage)
{
    // A style held without a use fits any use, but its language must still match: Japanese covers
    // "blog" in ja and not in en.
    const GuideInfo::Styles any{{Held{std::nullopt, u"ja"_s}}};
    EXPECT_TRUE(any.has(u"blog"_s, u"ja"_s));
    EXPECT_FALSE(any.has(u"blog"_s, u"en"_s));
    const GuideInfo::Styles mail{{Held{u"work_mail"_s, u"ja"_s}}};
    EXPECT_FALSE(mail.has(u"blog"_s, u"ja"_s));
    EXPECT_TRUE(mail.has(u"work_mail"_s, u"ja"_s));
    EXPECT_FALSE(GuideInfo::Styles{}.has(u"blog"_s, u"ja"_s));
}

} // namespace
