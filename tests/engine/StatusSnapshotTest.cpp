/*
 * Checks how an engine status answer is read into a StatusSnapshot, and how a ProfileRef is read
 * from either of its two JSON shapes. Each test parses a literal JSON text, hands the value to
 * fromJson and compares what comes out. After the first test the status texts are built through
 * statusWith, so a table row names just the members it is about. The tables pin down a tolerant
 * reading: a member of the wrong type falls back to its default and does not fail the whole
 * status.
 */
#include "EngineTestSupport.h"

#include "engine/answers/ProfileRef.h"
#include "engine/answers/StatusSnapshot.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using EngineTest::json;
using namespace Qt::StringLiterals;

namespace {

// "A status": state "ready" and model_ok true, plus the members given.
StatusSnapshot statusWith(const char* members)
{
    // The raw literal leaves its brace open so that members can be appended, and the comma is
    // added just for a non-empty list, since JSON allows no trailing comma. A repeated member
    // replaces the one from the prefix: the row with "state": 3 relies on this to lose "ready".
    const QByteArray text = QByteArray(R"({"state": "ready", "model_ok": true)") + (*members ? ", " : "") + members + "}";
    const std::optional<StatusSnapshot> s = StatusSnapshot::fromJson(json(text.constData()));
    EXPECT_TRUE(s.has_value()) << text.constData();
    // A failed EXPECT lets the function go on, so value_or keeps an empty optional from being
    // dereferenced.
    return s.value_or(StatusSnapshot());
}

} // namespace

TEST(StatusSnapshot, NeedsAnObjectWithModelOK)
{
    // The first text has good members but lacks model_ok, which alone makes it no status; the
    // others are JSON values that are not objects.
    for (const char* none : {R"({"state": "ready", "engine": "cloud", "account": {"signed_in": true}})", "[1]",
                             "\"ready\"", "null", "3"})
        EXPECT_FALSE(StatusSnapshot::fromJson(json(none)).has_value()) << none;
    EXPECT_FALSE(StatusSnapshot::fromJson(QJsonValue(QJsonValue::Undefined)).has_value());
    // Present with any value is enough.
    const std::optional<StatusSnapshot> odd = StatusSnapshot::fromJson(json(R"({"model_ok": "yes"})"));
    ASSERT_TRUE(odd.has_value());
    // The string "yes" makes the member present but is not read as true, and the missing state
    // becomes "idle".
    EXPECT_FALSE(odd->modelOK);
    EXPECT_EQ(odd->state, u"idle"_s);
}

TEST(StatusSnapshot, BareStatusTakesEveryDefault)
{
    const StatusSnapshot s = statusWith("");
    EXPECT_EQ(s.state, u"ready"_s);
    EXPECT_TRUE(s.modelOK);
    EXPECT_EQ(s.writingLang, std::nullopt);
    EXPECT_FALSE(s.units.has_value());
    EXPECT_TRUE(s.styles.isEmpty());
    EXPECT_TRUE(s.profiles.isEmpty());
    EXPECT_EQ(s.form, std::nullopt);
    EXPECT_EQ(s.queue, 0);
    EXPECT_FALSE(s.mock || s.formSwitch || s.inbox || s.filesJob);
    EXPECT_EQ(s.engine, std::nullopt);
    EXPECT_EQ(s.signedIn, std::nullopt);
    EXPECT_FALSE(s.files.has_value());
    EXPECT_FALSE(s.asksForSignIn());
}

TEST(StatusSnapshot, SignInQuestionTable)
{
    struct Case { const char* members; std::optional<QString> engine; std::optional<bool> signedIn; bool asks; };
    // The question is asked when the engine is exactly "cloud" and either signedIn is false, or
    // signedIn is unknown and the error is "status_error_signin". So a network error without an
    // account asks nothing, and "CLOUD" is kept as read but does not match. A signed_in of 1
    // counts as true, while "yes" leaves signedIn unknown.
    const Case cases[] = {
        {R"("state": "error", "error": "status_error_signin")", std::nullopt, std::nullopt, false},
        {R"("engine": "local")", u"local"_s, std::nullopt, false},
        {R"("engine": "local", "account": {"signed_in": false})", u"local"_s, false, false},
        {R"("engine": "cloud", "account": {"signed_in": false}, "error": "status_error_signin")", u"cloud"_s, false, true},
        {R"("engine": "cloud", "account": {"signed_in": true})", u"cloud"_s, true, false},
        {R"("engine": "cloud", "error": "status_error_network")", u"cloud"_s, std::nullopt, false},
        {R"("engine": "cloud", "error": "status_error_signin")", u"cloud"_s, std::nullopt, true},
        {R"("engine": "cloud", "account": true)", u"cloud"_s, std::nullopt, false},
        {R"("engine": "cloud", "account": {"signed_in": "yes"})", u"cloud"_s, std::nullopt, false},
        {R"("engine": "cloud", "account": {"signed_in": 1})", u"cloud"_s, true, false},
        {R"("engine": 1, "error": "status_error_signin")", std::nullopt, std::nullopt, false},
        {R"("engine": "CLOUD", "error": "status_error_signin")", u"CLOUD"_s, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const StatusSnapshot s = statusWith(c.members);
        EXPECT_EQ(s.engine, c.engine) << c.members;
        EXPECT_EQ(s.signedIn, c.signedIn) << c.members;
        EXPECT_EQ(s.asksForSignIn(), c.asks) << c.members;
    }
}

TEST(StatusSnapshot, StylesAndProfiles)
{
    // Entries without a usable sid vanish and leave no gap: of four profiles "" and 3 are skipped,
    // and of three styles "en" goes because its sid is null. The bare string "raw" is a valid
    // style.
    const StatusSnapshot s = statusWith(
        R"("profile": {"sid": "default", "date": "2026-09-22"}, "profiles": ["default", "", 3, {"sid": "b", "date": 1}],
           "styles": {"ja": {"sid": "onb-j.s130", "date": "2026-09-28"}, "en": {"sid": null, "date": null}, "xx": "raw"})");
    EXPECT_EQ(s.profile, (ProfileRef{u"default"_s, u"2026-09-22"_s}));
    ASSERT_EQ(s.profiles.size(), 2);
    EXPECT_EQ(s.profiles[0], (ProfileRef{u"default"_s, std::nullopt}));
    EXPECT_EQ(s.profiles[1], (ProfileRef{u"b"_s, std::nullopt}));
    EXPECT_EQ(s.styles.keys(), (QStringList{u"ja"_s, u"xx"_s}));
    EXPECT_EQ(s.styles.value(u"ja"_s), (ProfileRef{u"onb-j.s130"_s, u"2026-09-28"_s}));

    const StatusSnapshot flat = statusWith(R"("profiles": {"a": "b"}, "styles": ["ja"], "profile": "")");
    EXPECT_TRUE(flat.profiles.isEmpty());
    EXPECT_TRUE(flat.styles.isEmpty());
    EXPECT_EQ(flat.profile, std::nullopt);
}

TEST(StatusSnapshot, MembersByKind)
{
    struct Case { const char* members; std::function<bool(const StatusSnapshot&)> check; };
    // Whole numbers may be written as 2.0, but 1.5 is not rounded and leaves queue at 0. The port
    // 4294975195 is 2^32 + 7899, so a reader that cut it to 32 bits would show 7899; it must come
    // out as no port. Flags accept 1 and 0, yet 2 and "true" read as false.
    const Case cases[] = {
        {R"("form": "keypoints")", [](const StatusSnapshot& s) { return s.form == u"keypoints"_s; }},
        {R"("form": "draft")", [](const StatusSnapshot& s) { return s.form == u"draft"_s; }},
        {R"("form": "points")", [](const StatusSnapshot& s) { return !s.form; }},
        {R"("kp_use": "")", [](const StatusSnapshot& s) { return !s.kpUse; }},
        {R"("kp_use": "mail")", [](const StatusSnapshot& s) { return s.kpUse == u"mail"_s; }},
        {R"("queue": 2.0, "port": 8899)", [](const StatusSnapshot& s) { return s.queue == 2 && s.port == 8899; }},
        {R"("queue": 1.5, "port": 1e300)", [](const StatusSnapshot& s) { return s.queue == 0 && !s.port; }},
        {R"("queue": true)", [](const StatusSnapshot& s) { return s.queue == 1; }},
        {R"("port": 4294975195)", [](const StatusSnapshot& s) { return !s.port; }},
        {R"("mock": 1, "inbox": 0, "files_job": 2, "form_switch": "true")",
         [](const StatusSnapshot& s) { return s.mock && !s.inbox && !s.filesJob && !s.formSwitch; }},
        {R"("stage": "", "ckpt_date": 5, "lang": "en", "token_store": "keychain")",
         [](const StatusSnapshot& s) {
             return s.stage == QString() && !s.ckptDate && s.writingLang == u"en"_s && s.tokenStore == u"keychain"_s;
         }},
        {R"("files": true, "units": [1])", [](const StatusSnapshot& s) { return !s.files && !s.units; }},
        {R"("files": {})", [](const StatusSnapshot& s) { return s.files.has_value(); }},
        {R"("state": 3)", [](const StatusSnapshot& s) { return s.state == u"idle"_s; }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(statusWith(c.members))) << c.members;
}

TEST(ProfileRef, ReadsBareIdsAndObjects)
{
    struct Case { const char* text; std::optional<ProfileRef> expected; };
    // An empty date stays an empty string, while a date of another type becomes nullopt. A
    // missing, empty or non-string sid leaves no reference at all.
    const Case cases[] = {
        {"\"default\"", ProfileRef{u"default"_s, std::nullopt}},
        {R"({"sid": "a", "date": ""})", ProfileRef{u"a"_s, QString()}},
        {R"({"sid": "a", "date": 20260922})", ProfileRef{u"a"_s, std::nullopt}},
        {"\"\"", std::nullopt},
        {"null", std::nullopt},
        {"5", std::nullopt},
        {R"({"date": "2026-01-01"})", std::nullopt},
        {R"({"sid": ""})", std::nullopt},
        {R"({"sid": 5})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileRef::fromJson(json(c.text)), c.expected) << c.text;
}

TEST(ProfileRef, MenuTitle)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. An empty date and an absent one both leave the title without trailing spaces.
    EXPECT_EQ((ProfileRef{u"default"_s, u"2026-09-22"_s}).menuTitle(), u"default  2026-09-22"_s);
    EXPECT_EQ((ProfileRef{u"default"_s, QString()}).menuTitle(), u"default"_s);
    EXPECT_EQ((ProfileRef{u"default"_s, std::nullopt}).menuTitle(), u"default"_s);
}
