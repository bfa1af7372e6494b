// The order handed to the tool script and the values that go into it.
#include "aiconnect/AIConnectFixture.h"

#include "core/AppPaths.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace AIConnectTesting;

namespace {

// Both paths contain a space, so an order that split or quoted them would not match the strings
// expected below.
const AIConnect::Entry entry{u"/opt/KIVO Vavad/resources/python/bin/python3.14"_s,
                             u"/opt/KIVO Vavad/resources/engine/kivostyle_mcp.py"_s};

} // namespace

TEST(AIConnectOrder, CarriesTheLaunchThePagesAndTheSeparateStateFolder)
{
    // Tests run with their own support folder, so the order names its state folder.
    ASSERT_TRUE(AppPaths::supportIsSeparate());
    // The two page addresses are not passed in. They come from the language code: "ko" has a home
    // page of its own, while its privacy page is the English one.
    const QJsonObject order =
        AIConnect::order(entry, u"/s/claude/KIVO Vavad.mcpb"_s, u"/s/claude/icon.png"_s, u"Sends text"_s, u"ko"_s);
    // The whole object is compared, so an extra or missing key fails as well as a wrong value. Key
    // order is irrelevant in a QJsonObject, but the order inside "args" counts: Python reads its
    // own options only up to the script path, so the flags must stand before it.
    const QJsonObject expected{
        {u"out"_s, u"/s/claude/KIVO Vavad.mcpb"_s},
        {u"command"_s, entry.python},
        {u"args"_s, QJsonArray{u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s, entry.script}},
        {u"version"_s, AIConnect::appVersion()},
        {u"description"_s, u"Sends text"_s},
        {u"homepage"_s, u"https://kivo.rariz.jp/ko/vavad/"_s},
        {u"privacy_policy"_s, u"https://kivo.rariz.jp/en/privacy/vavad/"_s},
        {u"platform"_s, u"linux"_s},
        {u"icon"_s, u"/s/claude/icon.png"_s},
        {u"env"_s, QJsonObject{{u"KIVO_VAVAD_STATE_DIR"_s, AppPaths::supportDir() + u"/state"_s}}},
    };
    EXPECT_EQ(order, expected);
    // Without an icon the key is left out altogether, not written as null or as an empty string.
    EXPECT_FALSE(AIConnect::order(entry, u"/o"_s, std::nullopt, u"d"_s, u"en"_s).contains(u"icon"_s));
}

TEST(AIConnectOrder, VersionIsThreeNumbersOrOneZeroZero)
{
    // Three dot-separated runs of ASCII digits pass through unchanged; the other cases become
    // 1.0.0. The line break catches a pattern whose end anchor also matches before a final
    // newline, and U+0661, an Arabic-Indic digit one, catches a digit class that accepts Unicode
    // digits.
    const struct
    {
        std::optional<QString> bundle;
        QString version;
    } cases[] = {
        {u"2.14.305"_s, u"2.14.305"_s}, {u"1.2"_s, u"1.0.0"_s},     {u"1.2.3b"_s, u"1.0.0"_s},
        {u"1.2.3\n"_s, u"1.0.0"_s},     {u"v1.2.3"_s, u"1.0.0"_s},  {std::nullopt, u"1.0.0"_s},
        {u""_s, u"1.0.0"_s},            {u"1.2.3.4"_s, u"1.0.0"_s}, {u"\u0661.2.3"_s, u"1.0.0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(AIConnect::appVersion(c.bundle), c.version);
    }
}

TEST(AIConnectOrder, PagesPerLanguage)
{
    // The home page puts the code into the path in lower case, so "pt-BR" becomes "pt-br", and
    // Japanese has no language segment. Codes are matched with their case: "JA" counts as unknown,
    // like "xx", and gets the English pages. For privacy, each code here other than "ja" gets the
    // English page.
    const struct
    {
        QString code, home, privacy;
    } cases[] = {
        {u"ja"_s, u"https://kivo.rariz.jp/vavad/"_s, u"https://kivo.rariz.jp/privacy/vavad/"_s},
        {u"en"_s, u"https://kivo.rariz.jp/en/vavad/"_s, u"https://kivo.rariz.jp/en/privacy/vavad/"_s},
        {u"pt-BR"_s, u"https://kivo.rariz.jp/pt-br/vavad/"_s, u"https://kivo.rariz.jp/en/privacy/vavad/"_s},
        {u"zh-Hant"_s, u"https://kivo.rariz.jp/zh-hant/vavad/"_s, u"https://kivo.rariz.jp/en/privacy/vavad/"_s},
        {u"xx"_s, u"https://kivo.rariz.jp/en/vavad/"_s, u"https://kivo.rariz.jp/en/privacy/vavad/"_s},
        {u"JA"_s, u"https://kivo.rariz.jp/en/vavad/"_s, u"https://kivo.rariz.jp/en/privacy/vavad/"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(AIConnect::homepage(c.code), c.home);
        EXPECT_EQ(AIConnect::privacyPolicy(c.code), c.privacy);
    }
}

TEST(AIConnectOrder, SnippetIsOneObjectMemberWithEscapedPaths)
{
    EXPECT_EQ(AIConnect::jsonString(u"/a/b c"_s), u"\"/a/b c\""_s);
    // The quotation marks, the backslash and the line break each become a two-character escape,
    // inside the outer quotes that jsonString adds itself.
    EXPECT_EQ(AIConnect::jsonString(u"say \"hi\"\\\n"_s), u"\"say \\\"hi\\\"\\\\\\n\""_s);
    EXPECT_EQ(AIConnect::jsonString(u"\u65e5\u672c"_s), u"\"\u65e5\u672c\""_s);

    const AIConnect::Entry quoted{u"/p/py\"thon"_s, u"/s/mcp.py"_s};
    // The shared start stops before the bracket that closes "args", because what follows differs:
    // "]" ends the member, while "]," leads on to "env". There are no outer braces, so the text
    // fits inside an object that already exists.
    const QString launch = u"\"kivo-style\": {\n"
                           "  \"command\": \"/p/py\\\"thon\",\n"
                           "  \"args\": [\n"
                           "      \"-I\",\n"
                           "      \"-B\",\n"
                           "      \"-X\",\n"
                           "      \"utf8\",\n"
                           "      \"/s/mcp.py\"\n"_s;
    EXPECT_EQ(AIConnect::snippet(quoted, std::nullopt), launch + u"  ]\n}"_s);
    // A separate support folder's engine is found only through the state folder it names.
    EXPECT_EQ(AIConnect::snippet(quoted, u"/s p/state"_s),
              launch + u"  ],\n  \"env\": {\n      \"KIVO_VAVAD_STATE_DIR\": \"/s p/state\"\n  }\n}"_s);
    // The sheet's text names this run's state folder, as the written extension does.
    EXPECT_EQ(AIConnect::snippet(quoted), AIConnect::snippet(quoted, AIConnect::extensionStateDir()));
    // Without a state folder the comparison above would also hold for two texts that both lack
    // "env", so this makes sure that it compared the longer form.
    EXPECT_TRUE(AIConnect::extensionStateDir().has_value()) << "tests run with a support folder of their own";
}

TEST(AIConnectOrder, EntryAndUnavailableFollowTheHooks)
{
    HookScope hooks;
    // This test binary sits in no bundle with an interpreter and an MCP script.
    EXPECT_EQ(AIConnect::entry(), std::nullopt);
    // These first two checks need both overrides to be unset, so they come before the assignments
    // below.
    EXPECT_EQ(AIConnect::unavailable(), AIConnect::Unavailable::NoEntry);

    AIConnect::overrideEntry = entry;
    EXPECT_EQ(AIConnect::entry(), entry);
    EXPECT_EQ(AIConnect::unavailable(), std::nullopt);
    // The entry override is still set here: a given reason wins over an entry that could be used.
    AIConnect::overrideUnavailable = AIConnect::Unavailable::Translocated;
    EXPECT_EQ(AIConnect::unavailable(), AIConnect::Unavailable::Translocated);
}
