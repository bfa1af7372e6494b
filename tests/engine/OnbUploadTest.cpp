/*
 * Checks how the upload part of a session answer is read from JSON, through JsonFixture::parse and
 * OnbUpload::fromJson. The reader has no failure result: anything missing or of the wrong shape
 * leaves the default in its place. Counts, limits, senders and masked items are taken from the
 * "import" object, whereas files, mask words, stored texts and the fired count are taken from the
 * top level, and a member in the other place is ignored. The last test covers the ids by which
 * masked items and mask words are matched.
 */
#include "engine/answers/OnbUpload.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

OnbUpload read(const char* json)
{
    return OnbUpload::fromJson(JsonFixture::parse(json));
}

// A default upload is also what the reader gives for an empty text, an array, or an "import" that
// is no object, so these cases cannot be told apart afterwards.
TEST(OnbUploadReader, EmptyUploadDefaults)
{
    const OnbUpload u;
    EXPECT_EQ(u.minAny, 8000);
    EXPECT_EQ(u.minFull, 8000);
    EXPECT_EQ(u.cap, 200000);
    EXPECT_TRUE(u.files.empty());
    EXPECT_TRUE(u.excluded.isEmpty());
    EXPECT_FALSE(u.storedTexts);
    EXPECT_FALSE(u.firedCounted);
    for (const char* json : {"", "[]", "{}", R"({"id": "a", "route": "upload"})", R"({"import": 5})"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(read(json), OnbUpload{});
    }
}

// One full answer with broken entries mixed in: a bad entry is dropped from its list and the ones
// around it are still read, in order.
TEST(OnbUploadReader, ImportAndMaskedBlocks)
{
    const OnbUpload u = read(R"({"id": "a", "route": "upload",
        "import": {"units": 3, "chars": 4000, "counted_chars": 3800, "min_any": 3000, "boiler_lines": 4,
                   "mbox_capped": 2, "senders": [{"addr": "a@x", "n": 4, "picked": true}, {"n": 4}, {"addr": ""}],
                   "masked": {"n": 2, "kept": 1, "more": 6,
                              "items": [{"w": "K", "k": "company", "n": 2}, {"w": ""}, 5, {"w": "P", "k": "person", "kept": 1}]}},
        "files": [{"n": 1, "name": "a.txt", "type": "txt", "units": 3, "chars": 4000}, {"name": "b.txt"},
                  {"n": 2, "error": "unreadable"}],
        "mask_words": [{"w": "Acme", "k": "company"}, {"k": "name"}, {"w": "Bo"}],
        "stored_texts": true, "fired_counted": 0})");
    EXPECT_EQ(u.units, 3);
    EXPECT_EQ(u.chars, 4000);
    EXPECT_EQ(u.counted, 3800);
    EXPECT_EQ(u.minAny, 3000);
    EXPECT_EQ(u.minFull, 8000);
    EXPECT_EQ(u.cap, 200000);
    EXPECT_EQ(u.boilerLines, 4);
    EXPECT_EQ(u.mboxCapped, 2);
    EXPECT_EQ(u.maskedPlaces, 2);
    EXPECT_EQ(u.maskedKept, 1);
    EXPECT_EQ(u.maskedMore, 6);
    // The item with an empty word and the bare 5 are gone. The kind "person" becomes "name", a
    // missing count is 0, and a "kept" of 1 counts as true.
    EXPECT_EQ(u.maskedItems, (std::vector<OnbMaskedItem>{{u"K"_s, u"company"_s, 2, false}, {u"P"_s, u"name"_s, 0, true}}));
    // A file needs its number: "b.txt" has none and is dropped, while the second row needs no
    // name.
    EXPECT_EQ(u.files, (std::vector<OnbFile>{{1, u"a.txt"_s, u"txt"_s, 3, 4000, std::nullopt},
                                             {2, std::nullopt, QString(), 0, 0, u"unreadable"_s}}));
    // A sender without "addr" is dropped, but one whose address is the empty string stays.
    EXPECT_EQ(u.senders, (std::vector<OnbSender>{{u"a@x"_s, 4, true}, {QString(), 0, false}}));
    // The entry without a word is dropped; the one without a kind becomes a name.
    EXPECT_EQ(u.maskWords, (std::vector<OnbMaskWord>{{u"Acme"_s, u"company"_s}, {u"Bo"_s, u"name"_s}}));
    EXPECT_TRUE(u.storedTexts);
    // A zero is a value here and differs from an absent count, which gives an empty optional.
    EXPECT_EQ(u.firedCounted, 0);
}

TEST(OnbUploadReader, MembersAreReadOnlyInTheirOwnPlace)
{
    struct Case
    {
        const char* json;
        std::function<void(const OnbUpload&)> expect;
    };
    // `boilerUnits` is stricter than the other counts: 0 is kept, but a negative number, a boolean
    // or a string leaves it empty, as does its absence. `storedTexts` accepts the number 1 as true
    // and does not accept "yes".
    const Case cases[] = {
        {R"({"import": {"excluded": {"short": 2, "dup": 1}}})", [](const OnbUpload& u) {
             // The map of reasons is read whole or not at all: in the two cases after this one a
             // single "1" or 1.5 empties it, and the sound "short" entry goes too.
             EXPECT_EQ(u.excluded, (QMap<QString, qint64>{{u"short"_s, 2}, {u"dup"_s, 1}}));
         }},
        {R"({"import": {"excluded": {"short": 2, "dup": "1"}}})", [](const OnbUpload& u) { EXPECT_TRUE(u.excluded.isEmpty()); }},
        {R"({"import": {"excluded": {"short": 2, "dup": 1.5}}})", [](const OnbUpload& u) { EXPECT_TRUE(u.excluded.isEmpty()); }},
        {R"({"import": {"excluded": {"bogus_reason": 3}}})", [](const OnbUpload& u) {
             // Reasons are not checked against a list, so an unknown one keeps its name and count.
             EXPECT_EQ(u.excluded.value(u"bogus_reason"_s), 3);
         }},
        {R"({"excluded": {"short": 2}})", [](const OnbUpload& u) { EXPECT_TRUE(u.excluded.isEmpty()); }},
        {R"({"stored_texts": 1})", [](const OnbUpload& u) { EXPECT_TRUE(u.storedTexts); }},
        {R"({"stored_texts": "yes"})", [](const OnbUpload& u) { EXPECT_FALSE(u.storedTexts); }},
        {R"({"import": {"stored_texts": true}})", [](const OnbUpload& u) { EXPECT_FALSE(u.storedTexts); }},
        {R"({"import": {"boiler_lines": 3, "boiler_units": 41}})", [](const OnbUpload& u) { EXPECT_EQ(u.boilerUnits, 41); }},
        {R"({"import": {"boiler_units": 0}})", [](const OnbUpload& u) { EXPECT_EQ(u.boilerUnits, 0); }},
        {R"({"import": {"boiler_lines": 3}})", [](const OnbUpload& u) { EXPECT_FALSE(u.boilerUnits); }},
        {R"({"import": {"boiler_units": -4}})", [](const OnbUpload& u) { EXPECT_FALSE(u.boilerUnits); }},
        {R"({"import": {"boiler_units": true}})", [](const OnbUpload& u) { EXPECT_FALSE(u.boilerUnits); }},
        {R"({"import": {"boiler_units": "41"}})", [](const OnbUpload& u) { EXPECT_FALSE(u.boilerUnits); }},
        {R"({"boiler_units": 41})", [](const OnbUpload& u) { EXPECT_FALSE(u.boilerUnits); }},
        {R"({"fired_counted": 0})", [](const OnbUpload& u) { EXPECT_EQ(u.firedCounted, 0); }},
        {R"({"fired_counted": null})", [](const OnbUpload& u) { EXPECT_FALSE(u.firedCounted); }},
        {R"({"senders": [{"addr": "a"}], "import": {"files": [{"n": 1}], "mask_words": [{"w": "x"}]}})",
         [](const OnbUpload& u) {
             // Each of these three lists stands in the other one's place, so all stay empty.
             EXPECT_TRUE(u.senders.empty());
             EXPECT_TRUE(u.files.empty());
             EXPECT_TRUE(u.maskWords.empty());
         }},
        {R"({"import": {"units": 9, "masked": {"n": 4}}, "masked": {"n": 7}, "units": 5})", [](const OnbUpload& u) {
             // The "import" values win over members of the same name at the top level, 9 over 5
             // and 4 over 7.
             EXPECT_EQ(u.units, 9);
             EXPECT_EQ(u.maskedPlaces, 4);
         }},
        {R"({"import": {"n": 4, "masked": [1]}})", [](const OnbUpload& u) { EXPECT_EQ(u.maskedPlaces, 0); }},
        {R"({"files": {"n": 1}, "mask_words": "w"})", [](const OnbUpload& u) {
             EXPECT_TRUE(u.files.empty());
             EXPECT_TRUE(u.maskWords.empty());
         }},
        {R"({"import": {"cap": 0, "min_any": 1.5, "min_full": "9"}})", [](const OnbUpload& u) {
             // A cap of 0 is a valid number and is kept; the fraction and the quoted 9 fall back
             // to 8000.
             EXPECT_EQ(u.cap, 0);
             EXPECT_EQ(u.minAny, 8000);
             EXPECT_EQ(u.minFull, 8000);
         }},
        {R"({"files": [{"n": "1"}, {"n": 1.5}, {"n": true}]})", [](const OnbUpload& u) {
             // Only the row whose number is true survives, read as 1; a quoted number or a
             // fraction drops the row.
             ASSERT_EQ(u.files.size(), 1u);
             EXPECT_EQ(u.files[0].n, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        c.expect(read(c.json));
    }
}

// The id joins kind and word with the control character U+001F, so the same word hidden as a
// company and as a name gives two ids.
TEST(OnbUploadReader, MaskedWordIdentityIncludesTheKind)
{
    const OnbMaskedItem company{u"K"_s, u"company"_s, 1, false};
    const OnbMaskedItem name{u"K"_s, u"name"_s, 1, false};
    EXPECT_NE(company.id(), name.id());
    EXPECT_EQ(company.id(), u"company\u001FK"_s);
    // A mask word and a masked item with the same word and kind share one id, so either can be
    // looked up by the other's.
    EXPECT_EQ((OnbMaskWord{u"K"_s, u"name"_s}).id(), name.id());
    // Any "k" but exactly "company" is a name.
    for (const char* json : {R"({"w": "a", "k": "person"})", R"({"w": "a"})", R"({"w": "a", "k": "Company"})",
                             R"({"w": "a", "k": 1})"}) {
        SCOPED_TRACE(json);
        // Each text has a non-empty word, so both readers return a value and the dereference is
        // sound. The comparison is case-sensitive: "Company" is a name.
        EXPECT_EQ(OnbMaskedItem::fromJson(JsonFixture::parse(json))->kind, u"name"_s);
        EXPECT_EQ(OnbMaskWord::fromJson(JsonFixture::parse(json))->kind, u"name"_s);
    }
}

} // namespace
