/*
 * Checks how a history row is read from JSON by HistoryItem::fromJson. Any object gives a row,
 * however poor its members are, and anything else gives none. Most cases go through the read
 * helper, which expects a row and hands it to assertions on single fields. A member of the wrong
 * kind falls back to its own default without touching its neighbours.
 */
#include "engine/answers/HistoryItem.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A row that fails to read is reported together with its JSON, and a default row is returned so
// that the later assertions can still run.
HistoryItem read(const char* json)
{
    const auto item = HistoryItem::fromJson(JsonFixture::parse(json));
    EXPECT_TRUE(item.has_value()) << json;
    return item.value_or(HistoryItem{});
}

TEST(HistoryItemReader, AnyObjectIsARowWithDefaults)
{
    const HistoryItem row = read("{}");
    // The row's identity is made on reading and exists even for an empty object; the "id" of the
    // JSON goes to jobId instead, which stays absent here.
    EXPECT_FALSE(row.id.isNull());
    EXPECT_EQ(row.at, 0);
    EXPECT_TRUE(row.input.isEmpty());
    EXPECT_TRUE(row.output.isEmpty());
    EXPECT_TRUE(row.warns.isEmpty());
    EXPECT_EQ(row.regen, 0);
    EXPECT_FALSE(row.edited);
    EXPECT_EQ(row.lang, u"ja"_s);
    EXPECT_EQ(row.form, u"draft"_s);
    EXPECT_FALSE(row.jobId);
    // Absent and zero are kept apart: an unknown number of redos left is no value, while regen
    // simply starts at 0.
    EXPECT_FALSE(row.redoLeft);
    EXPECT_TRUE(row.redoParts.isEmpty());
    EXPECT_FALSE(row.redoEdited);
    EXPECT_FALSE(row.partial);
    EXPECT_FALSE(row.doneParts);
    EXPECT_FALSE(row.partsTotal);
    EXPECT_FALSE(row.error);
    EXPECT_FALSE(row.stop);
}

TEST(HistoryItemReader, NothingButAnObjectReads)
{
    // An array holding a row is refused too; the reader does not look inside it. The first text is
    // empty and stands for an undefined value.
    for (const char* json : {"", "null", "[]", "[{}]", "\"row\"", "5"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(HistoryItem::fromJson(JsonFixture::parse(json)).has_value());
    }
}

TEST(HistoryItemReader, FullRowReadsEveryMember)
{
    const HistoryItem row = read(R"({"at": 1700000000.5, "input": "in", "output": "out", "warns": ["w1", "w2"],
        "regen": 2, "edited": true, "lang": "en", "id": "job-1", "form": "keypoints", "partial": 1,
        "done_parts": 2, "parts_total": 5, "error": "status_error_generic", "stop": "limit",
        "redo": {"left": 3, "edited": true, "parts": [{"i": 1, "head": "h"}, {"i": 0}, {"i": 2, "left": 1}]}})");
    EXPECT_EQ(row.at, 1700000000.5);
    EXPECT_EQ(row.input, u"in"_s);
    EXPECT_EQ(row.output, u"out"_s);
    EXPECT_EQ(row.warns, (QStringList{u"w1"_s, u"w2"_s}));
    EXPECT_EQ(row.regen, 2);
    EXPECT_TRUE(row.edited);
    EXPECT_EQ(row.lang, u"en"_s);
    EXPECT_EQ(row.jobId, u"job-1"_s);
    EXPECT_EQ(row.form, u"keypoints"_s);
    // The JSON has the number 1 here, which counts as true.
    EXPECT_TRUE(row.partial);
    EXPECT_EQ(row.doneParts, 2);
    EXPECT_EQ(row.partsTotal, 5);
    EXPECT_EQ(row.error, u"status_error_generic"_s);
    EXPECT_EQ(row.stop, u"limit"_s);
    EXPECT_EQ(row.redoLeft, 3);
    EXPECT_TRUE(row.redoEdited);
    // Three parts are given, but the one with index 0 is skipped, since parts count from 1. The
    // others keep their order, so index 2 lands at position 1.
    ASSERT_EQ(row.redoParts.size(), 2);
    EXPECT_EQ(row.redoParts[0].i, 1);
    EXPECT_EQ(row.redoParts[0].head, u"h"_s);
    EXPECT_EQ(row.redoParts[1].i, 2);
}

TEST(HistoryItemReader, MembersOfTheWrongKindTakeTheirDefaults)
{
    struct Case
    {
        const char* json;
        std::function<void(const HistoryItem&)> expect;
    };
    // For lang and form, an unknown value falls back just as a wrong kind does, and form is
    // compared by exact case: "Keypoints" gives the draft form.
    const Case cases[] = {
        {R"({"lang": "fr"})", [](const HistoryItem& r) { EXPECT_EQ(r.lang, u"ja"_s); }},
        {R"({"lang": 1})", [](const HistoryItem& r) { EXPECT_EQ(r.lang, u"ja"_s); }},
        {R"({"form": "points"})", [](const HistoryItem& r) { EXPECT_EQ(r.form, u"draft"_s); }},
        {R"({"form": "Keypoints"})", [](const HistoryItem& r) { EXPECT_EQ(r.form, u"draft"_s); }},
        {R"({"done_parts": -1, "parts_total": -3})", [](const HistoryItem& r) {
             // Negative counts are treated as unknown, while the zeros in the next case are real
             // values and must stay present.
             EXPECT_FALSE(r.doneParts);
             EXPECT_FALSE(r.partsTotal);
         }},
        {R"({"done_parts": 0, "parts_total": 0})", [](const HistoryItem& r) {
             EXPECT_EQ(r.doneParts, 0);
             EXPECT_EQ(r.partsTotal, 0);
         }},
        {R"({"done_parts": 1.5})", [](const HistoryItem& r) { EXPECT_FALSE(r.doneParts); }},
        {R"({"error": "", "stop": ""})", [](const HistoryItem& r) {
             // An empty text means no error and no stop reason, so callers can test for presence
             // alone.
             EXPECT_FALSE(r.error);
             EXPECT_FALSE(r.stop);
         }},
        {R"({"warns": ["a", 1]})", [](const HistoryItem& r) { EXPECT_TRUE(r.warns.isEmpty()); }},
        {R"({"warns": "a"})", [](const HistoryItem& r) { EXPECT_TRUE(r.warns.isEmpty()); }},
        {R"({"regen": true, "edited": 1})", [](const HistoryItem& r) {
             // Booleans and the numbers 0 and 1 stand for each other here: true gives regen 1, and
             // 1 gives edited true.
             EXPECT_EQ(r.regen, 1);
             EXPECT_TRUE(r.edited);
         }},
        {R"({"regen": 1.5, "edited": "yes", "partial": 2})", [](const HistoryItem& r) {
             // The exchange ends there: 1.5 is not a whole number, and neither "yes" nor 2 is a
             // truth value.
             EXPECT_EQ(r.regen, 0);
             EXPECT_FALSE(r.edited);
             EXPECT_FALSE(r.partial);
         }},
        {R"({"at": "5", "input": 5, "id": 7})", [](const HistoryItem& r) {
             // Numbers and texts are not converted into each other: "5" is no time, and 7 is no
             // job id. The case after this one shows that the time, unlike regen, does not take a
             // boolean.
             EXPECT_EQ(r.at, 0);
             EXPECT_TRUE(r.input.isEmpty());
             EXPECT_FALSE(r.jobId);
         }},
        {R"({"at": true})", [](const HistoryItem& r) { EXPECT_EQ(r.at, 0); }},
        {R"({"redo": {"left": -2}})", [](const HistoryItem& r) { EXPECT_EQ(r.redoLeft, -2); }},
        {R"({"redo": [1], "left": 3, "edited": false})", [](const HistoryItem& r) {
             // The redo fields are read only from inside the redo object; the left at the top
             // level does not fill in for it.
             EXPECT_FALSE(r.redoLeft);
             EXPECT_TRUE(r.redoParts.isEmpty());
         }},
        {R"({"redo": {"edited": "yes", "parts": {"i": 1}}})", [](const HistoryItem& r) {
             EXPECT_FALSE(r.redoEdited);
             // A single part outside an array is not taken as a list of one.
             EXPECT_TRUE(r.redoParts.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        c.expect(read(c.json));
    }
}

TEST(HistoryItemReader, EachReadingMakesANewIdentity)
{
    const char* json = R"({"id": "job-1", "input": "a"})";
    // Identical JSON gives different identities, so rows must be matched across readings by
    // something else, such as jobId.
    EXPECT_NE(read(json).id, read(json).id);
}

} // namespace
