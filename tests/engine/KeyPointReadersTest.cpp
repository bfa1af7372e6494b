/*
 * Runs JSON literals through JsonFixture::parse and the fromJson readers of KPSchema, KPAssembled
 * and KPStoredValues, then compares the results with values built by hand. Each reader answers
 * with an optional, and an empty one means the document as a whole was refused. A single bad
 * member is mostly dropped or replaced by a default instead, and the tables pin down where that
 * border lies. The tests share no state, and SCOPED_TRACE names the JSON of a failing row.
 */
#include "engine/answers/KPAssembled.h"
#include "engine/answers/KPSchema.h"
#include "engine/answers/KPStoredValues.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Six entries go in and three come out. The points entry goes because it has no example, and the
// bare string because it is not an object. Wrong types in the optional members do not cost a field
// its place: a multi of "yes" reads as false and a null label as none.
TEST(KPSchemaReader, UnreadableFieldsAreSkippedAndAnEmptySchemaRefused)
{
    const auto schema = KPSchema::fromJson(JsonFixture::parse(R"({"use": "work_mail", "fields": [
        {"id": "party", "name": "kpf_work_mail_party_name", "hint": "kpf_work_mail_party_hint", "example": "kpf_work_mail_party_example"},
        {"id": "", "name": "n", "hint": "h", "example": "e"},
        {"id": "points", "name": "n", "hint": "h"},
        {"id": "body", "name": "", "hint": "", "example": "", "multi": true, "label": null},
        {"id": "title", "name": "n", "hint": "h", "example": "e", "multi": "yes", "label": "Title"},
        "field"]})"));
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->use, u"work_mail"_s);
    EXPECT_FALSE(schema->currentUse);
    EXPECT_TRUE(schema->labels);
    // Comparing whole vectors also pins the order, which must stay that of the JSON array.
    EXPECT_EQ(schema->fields, (std::vector<KPField>{
                                  {u"party"_s, std::nullopt, false, u"kpf_work_mail_party_name"_s,
                                   u"kpf_work_mail_party_hint"_s, u"kpf_work_mail_party_example"_s},
                                  {u"body"_s, std::nullopt, true, QString(), QString(), QString()},
                                  {u"title"_s, u"Title"_s, false, u"n"_s, u"h"_s, u"e"_s},
                              }));
}

TEST(KPSchemaReader, Refusals)
{
    const char* field = R"({"id": "a", "name": "n", "hint": "h", "example": "e"})";
    // The outer object is left open on purpose, so each user of withField closes it or appends
    // more members first.
    const std::string withField = std::string(R"({"use": "blog", "fields": [)") + field + "]";
    struct Case
    {
        std::string json;
        bool reads;
    };
    // Only the first row reads. A schema needs a string use and an array of fields with at least
    // one readable entry; a lone field object in place of the array is refused too.
    const Case cases[] = {
        {withField + "}", true},
        {R"({"use": "blog", "fields": []})", false},
        {R"({"use": "blog", "fields": [{"id": ""}, 3]})", false},
        {R"({"use": "blog"})", false},
        {std::string(R"({"use": "blog", "fields": )") + field + "}", false},
        {std::string(R"({"fields": [)") + field + "]}", false},
        {std::string(R"({"use": 5, "fields": [)") + field + "]}", false},
        {"[]", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(KPSchema::fromJson(JsonFixture::parse(c.json)).has_value(), c.reads);
    }
    const auto labelled = KPSchema::fromJson(JsonFixture::parse(withField + R"(, "labels": false, "current_use": "sns"})"));
    ASSERT_TRUE(labelled);
    EXPECT_FALSE(labelled->labels);
    EXPECT_EQ(labelled->currentUse, u"sns"_s);
    // A labels value of the wrong type falls back to true and does not refuse the schema.
    EXPECT_TRUE(KPSchema::fromJson(JsonFixture::parse(withField + R"(, "labels": "no"})"))->labels);
}

TEST(KPAssembledReader, Table)
{
    struct Case
    {
        const char* json;
        std::optional<KPAssembled> expected;
    };
    // Only text is required. A whole number in chars wins over the real length, as in the row with
    // 10 for "abc"; otherwise the reader counts the text itself, so 1.5 is ignored and "ab" gives
    // 2. The emoji row holds 10 UTF-16 units but counts as 2.
    const Case cases[] = {
        {R"({"text": "abc"})", KPAssembled{u"abc"_s, 3, 0, 0, std::nullopt}},
        {R"({"text": "abc", "chars": 10, "lines": 2, "blocks": 1, "error": "too_short"})",
         KPAssembled{u"abc"_s, 10, 2, 1, u"too_short"_s}},
        // Grapheme clusters: a family emoji and an e with a combining accent are one each.
        {R"({"text": "\ud83d\udc68\u200d\ud83d\udc69\u200d\ud83d\udc67e\u0301"})",
         KPAssembled{u"\U0001F468\u200D\U0001F469\u200D\U0001F467e\u0301"_s, 2, 0, 0, std::nullopt}},
        {R"({"text": "", "chars": "5"})", KPAssembled{QString(), 0, 0, 0, std::nullopt}},
        {R"({"text": "ab", "chars": 1.5, "lines": "2", "error": 4})", KPAssembled{u"ab"_s, 2, 0, 0, std::nullopt}},
        {R"({"chars": 3})", std::nullopt},
        {R"({"text": 123})", std::nullopt},
        {R"(["abc"])", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(KPAssembled::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

TEST(KPStoredValuesReader, KeepsOnlyStringMembersPerUse)
{
    struct Case
    {
        const char* json;
        std::optional<KPStoredValues> expected;
    };
    // Members that are not strings are dropped, and a use left with none gets no entry, as blog in
    // the first row. A values array or a numeric owner reads as absent, while a numeric
    // account_loading of 1 counts as true.
    const Case cases[] = {
        {R"({"values": {"work_mail": {"party": "A", "n": 5}, "blog": {"x": 1}, "sns": "text"}, "owner": "A"})",
         KPStoredValues{{{u"work_mail"_s, {{u"party"_s, u"A"_s}}}}, u"A"_s, false}},
        {R"({"values": {}, "account_loading": true})", KPStoredValues{{}, std::nullopt, true}},
        {R"({"values": {"blog": {"a": "", "b": null, "c": [], "d": {}, "e": true}}, "account_loading": 1})",
         KPStoredValues{{{u"blog"_s, {{u"a"_s, QString()}}}}, std::nullopt, true}},
        {R"({"values": [{"blog": {"a": "x"}}], "owner": 5})", KPStoredValues{{}, std::nullopt, false}},
        {"{}", KPStoredValues{}},
        {"[]", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(KPStoredValues::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

} // namespace
