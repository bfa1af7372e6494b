/*
 * Feeds small JSON texts to the readers of a session answer and of a piece answer and compares the
 * structs that come out. The texts pass through JsonFixture::parse and then the type's own
 * fromJson, so no engine is needed. A session may arrive flat or partly inside a "session" block,
 * and the table of cases pins down which place wins for which field. The session reader refuses an
 * answer without a usable id, whereas the piece reader always gives a result and fills gaps with
 * defaults.
 */
#include "engine/answers/OnbPieceResult.h"
#include "engine/answers/OnbSession.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A refused text is recorded as a failure and replaced by a default session, so callers can check
// fields without testing an optional first.
OnbSession read(const char* json)
{
    const auto s = OnbSession::fromJson(JsonFixture::parse(json));
    EXPECT_TRUE(s.has_value()) << json;
    return s.value_or(OnbSession{});
}

// Without a block, the answer's own "id" serves as the session id. A null route reads as absent,
// and so no upload is made.
TEST(OnbSessionReader, FlatAnswerWithLimits)
{
    const OnbSession s = read(R"({"id": "onb-x", "use": "paper", "pieces": 0, "chars": 0, "target": 3850,
        "route": null, "limits": {"min_any": 3000, "min_full": 8000}})");
    EXPECT_EQ(s.sid, u"onb-x"_s);
    EXPECT_EQ(s.use, u"paper"_s);
    EXPECT_EQ(s.minAny, 3000);
    EXPECT_EQ(s.target, 3850);
    EXPECT_FALSE(s.route);
    EXPECT_FALSE(s.upload);
    EXPECT_EQ(s.lang, u"ja"_s);
    EXPECT_EQ(s.unit, u"chars"_s);
    EXPECT_EQ(s.started, 0);
}

// An id is all a session needs; the values below are what the reader fills in for everything else.
TEST(OnbSessionReader, DefaultsOfAMinimalSession)
{
    const OnbSession s = read(R"({"sid": "a"})");
    EXPECT_EQ(s.sid, u"a"_s);
    EXPECT_EQ(s.use, QString());
    EXPECT_EQ(s.pieces, 0);
    EXPECT_EQ(s.chars, 0);
    EXPECT_EQ(s.target, 2000);
    EXPECT_EQ(s.minAny, 8000);
    EXPECT_FALSE(s.route);
}

// Which place wins for each field: the answer, the "session" block, or neither.
TEST(OnbSessionReader, TwoLevelLookup)
{
    struct Case
    {
        const char* json;
        std::function<void(const OnbSession&)> expect;
    };
    // The rules differ by field. Numbers such as `chars` come from the answer first and from the
    // block if that one is unusable. `use` comes from the block whenever there is one, even if it
    // is missing there. Limits are taken as one object: an empty "limits" in the answer hides the
    // block's 3000 and gives 8000, but a 5, which is no object, does not.
    const Case cases[] = {
        {R"({"id": "onb-x", "use": "", "pieces": 0, "chars": 0, "target": 3850})",
         [](const OnbSession& s) { EXPECT_EQ(s.minAny, 8000); }},
        {R"({"id": "onb-x", "pieces": 1, "chars": 120, "target": 3850, "lang": "en", "unit": "words"})",
         [](const OnbSession& s) {
             EXPECT_EQ(s.lang, u"en"_s);
             EXPECT_EQ(s.unit, u"words"_s);
         }},
        {R"({"id": "onb-y", "pieces": 1, "chars": 120, "target": 3850})", [](const OnbSession& s) {
             EXPECT_EQ(s.lang, u"ja"_s);
             EXPECT_EQ(s.unit, u"chars"_s);
         }},
        {R"({"sid": "a", "lang": "en"})", [](const OnbSession& s) { EXPECT_EQ(s.unit, u"words"_s); }},
        {R"({"sid": "a", "lang": "fr", "unit": "tokens"})", [](const OnbSession& s) {
             // An unknown language falls back to "ja", while an unknown unit is kept as it came.
             EXPECT_EQ(s.lang, u"ja"_s);
             EXPECT_EQ(s.unit, u"tokens"_s);
         }},
        {R"({"session": {"id": "s1", "pieces": [{}, {}, {}], "chars": 10}, "chars": 120})", [](const OnbSession& s) {
             // In the block, "pieces" counts only as an array, here of length 3; a plain 5 there
             // is ignored and gives 0.
             EXPECT_EQ(s.sid, u"s1"_s);
             EXPECT_EQ(s.pieces, 3);
             EXPECT_EQ(s.chars, 120);
         }},
        {R"({"session": {"id": "s1", "chars": 10, "target": 500}, "chars": "many"})", [](const OnbSession& s) {
             // "many" is not a number, so the block's 10 is used.
             EXPECT_EQ(s.chars, 10);
             EXPECT_EQ(s.target, 500);
         }},
        {R"({"session": {"id": "s1", "pieces": 5}, "pieces": 2})", [](const OnbSession& s) { EXPECT_EQ(s.pieces, 2); }},
        {R"({"session": {"id": "s1", "pieces": 5}})", [](const OnbSession& s) { EXPECT_EQ(s.pieces, 0); }},
        {R"({"session": {"use": "blog"}, "sid": "a"})", [](const OnbSession& s) {
             EXPECT_EQ(s.sid, u"a"_s);
             EXPECT_EQ(s.use, u"blog"_s);
         }},
        {R"({"session": {"id": "a", "lang": "en", "unit": "words"}})", [](const OnbSession& s) {
             // Language and unit are read from the answer alone; the block's "en" and "words" have
             // no effect.
             EXPECT_EQ(s.lang, u"ja"_s);
             EXPECT_EQ(s.unit, u"chars"_s);
         }},
        {R"({"session": {"id": "a"}, "use": "blog"})", [](const OnbSession& s) { EXPECT_EQ(s.use, QString()); }},
        {R"({"session": {"id": "a", "limits": {"min_any": 3000}}, "limits": {}})",
         [](const OnbSession& s) { EXPECT_EQ(s.minAny, 8000); }},
        {R"({"session": {"id": "a", "limits": {"min_any": 3000}}})", [](const OnbSession& s) { EXPECT_EQ(s.minAny, 3000); }},
        {R"({"session": {"id": "a", "limits": {"min_any": 3000}}, "limits": 5})",
         [](const OnbSession& s) { EXPECT_EQ(s.minAny, 3000); }},
        {R"({"id": "a", "started": 1.5})", [](const OnbSession& s) { EXPECT_EQ(s.started, 1.5); }},
        {R"({"session": {"id": "a", "started": "x"}, "started": 7})", [](const OnbSession& s) { EXPECT_EQ(s.started, 7); }},
        {R"({"session": {"id": "a", "started": "x"}})", [](const OnbSession& s) { EXPECT_EQ(s.started, 0); }},
        {R"({"session": {"id": "a", "route": 1}, "route": "write"})",
         [](const OnbSession& s) { EXPECT_EQ(s.route, u"write"_s); }},
        {R"({"id": "a", "route": "write", "import": {"units": 3}})", [](const OnbSession& s) {
             // The route decides whether there is an upload: the "import" object is passed over on
             // the write route.
             EXPECT_EQ(s.route, u"write"_s);
             EXPECT_FALSE(s.upload);
         }},
        {R"({"id": "a", "route": "upload"})", [](const OnbSession& s) {
             // On the upload route there is an upload even without an "import" object, holding
             // only defaults.
             ASSERT_TRUE(s.upload);
             EXPECT_EQ(*s.upload, OnbUpload{});
         }},
        {R"({"session": {"id": "a", "route": "upload"}, "import": {"units": 3}})", [](const OnbSession& s) {
             ASSERT_TRUE(s.upload);
             EXPECT_EQ(s.upload->units, 3);
         }},
        {R"({"id": "a", "target": true, "chars": 2.5})", [](const OnbSession& s) {
             // A boolean counts as a whole number, true being 1, but a fraction does not: 2.5
             // leaves 0.
             EXPECT_EQ(s.target, 1);
             EXPECT_EQ(s.chars, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        c.expect(read(c.json));
    }
}

// An empty id in the block is final and is not replaced by the answer's sid. A "sid" inside the
// block is not looked at.
TEST(OnbSessionReader, RefusesWithoutANonEmptyId)
{
    for (const char* json : {R"({"session": {"id": ""}, "sid": "a"})", R"({"sid": ""})", R"({"id": 5})",
                             R"({"session": {"sid": "a"}})", R"({"use": "blog"})", R"(["a"])", "", "null"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(OnbSession::fromJson(JsonFixture::parse(json)).has_value());
    }
    // A non-string id in the block leaves the answer's sid to be taken.
    EXPECT_EQ(read(R"({"session": {"id": 5}, "sid": "b"})").sid, u"b"_s);
}

TEST(OnbPieceResultReader, NeverFailsAndReadsTheTopLevelOnly)
{
    struct Case
    {
        const char* json;
        OnbPieceResult expected;
    };
    // The expected values stand in the order chars, target, n. In the last case the quoted 120 and
    // the 1.5 give way to the defaults 0 and 2000, while true reads as 1.
    const Case cases[] = {
        {"", {0, 2000, 0}},
        {"[1, 2]", {0, 2000, 0}},
        {R"({"chars": 120, "target": 3850, "n": 2})", {120, 3850, 2}},
        {R"({"session": {"chars": 120, "n": 2}})", {0, 2000, 0}},
        {R"({"chars": "120", "target": 1.5, "n": true})", {0, 2000, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(OnbPieceResult::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

} // namespace
