/*
 * Checks that a browser sign-in answer is read only from an object whose state is exactly one of
 * four words, and that these words survive the way to text and back. The table sends JSON through
 * the fixture parser into fromJson; the second test covers toText and fromText without JSON.
 */
#include "engine/answers/BrowserSignInStatus.h"

#include "engine/JsonFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using State = BrowserSignInStatus::State;

TEST(BrowserSignInStatusReader, OnlyTheFourStateWordsRead)
{
    struct Case
    {
        const char* json;
        std::optional<BrowserSignInStatus> expected;
    };
    // An error that is no string is dropped and the answer still reads, while an empty string is
    // kept as a present but empty error.
    const Case cases[] = {
        {R"({"state": "idle"})", BrowserSignInStatus{State::Idle, std::nullopt}},
        {R"({"state": "waiting"})", BrowserSignInStatus{State::Waiting, std::nullopt}},
        {R"({"state": "done", "error": 5})", BrowserSignInStatus{State::Done, std::nullopt}},
        {R"({"state": "error", "error": "k"})", BrowserSignInStatus{State::Error, u"k"_s}},
        {R"({"state": "waiting", "error": ""})", BrowserSignInStatus{State::Waiting, QString()}},
        {R"({"state": "pending", "error": "k"})", std::nullopt},
        {R"({"state": "Done"})", std::nullopt},
        {R"({"state": " idle"})", std::nullopt},
        {R"({"state": 1})", std::nullopt},
        {R"({"error": "k"})", std::nullopt},
        {R"(["waiting"])", std::nullopt},
        {R"("waiting")", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(BrowserSignInStatus::fromJson(JsonFixture::parse(c.json)), c.expected);
    }
}

TEST(BrowserSignInStatusReader, StateWordsRoundTrip)
{
    for (State s : {State::Idle, State::Waiting, State::Done, State::Error})
        EXPECT_EQ(BrowserSignInStatus::fromText(BrowserSignInStatus::toText(s)), s);
    // The round trip would also pass with two words swapped in both directions, so one word is
    // pinned as text.
    EXPECT_EQ(BrowserSignInStatus::toText(State::Waiting), u"waiting"_s);
    EXPECT_FALSE(BrowserSignInStatus::fromText(QString()).has_value());
}

} // namespace
