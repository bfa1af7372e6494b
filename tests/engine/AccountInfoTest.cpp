/*
 * Runs a table of JSON texts through AccountInfo::fromJson and compares each result with the
 * account expected, or with nullopt where the text must be refused.
 */
#include "engine/answers/AccountInfo.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Case
{
    const char* json;
    std::optional<AccountInfo> expected;
};

TEST(AccountInfoReader, SignedInIsRequiredAndReadAsAFlag)
{
    // 1 and 0 count as flags, but 2, "yes", null or a missing signed_in refuses the whole answer;
    // an email of 7 is merely dropped.
    const Case cases[] = {
        {R"({"signed_in": true})", AccountInfo{true, std::nullopt}},
        {R"({"signed_in": 1})", AccountInfo{true, std::nullopt}},
        {R"({"signed_in": 0, "email": "a@b.c"})", AccountInfo{false, u"a@b.c"_s}},
        {R"({"signed_in": false, "email": 7})", AccountInfo{false, std::nullopt}},
        {R"({"signed_in": true, "email": ""})", AccountInfo{true, QString()}},
        {R"({"signed_in": "yes"})", std::nullopt},
        {R"({"signed_in": 2})", std::nullopt},
        {R"({"signed_in": null})", std::nullopt},
        {R"({"email": "x"})", std::nullopt},
        {R"([{"signed_in": true}])", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Puts the row's JSON into a failure message, since all rows share one EXPECT_EQ.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(AccountInfo::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

} // namespace
