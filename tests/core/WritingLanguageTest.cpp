/*
 * Pins how the writing language is settled between a command-line switch and the saved default.
 * Argument lists built here go through the lookup and the store, and the default is read back
 * directly to tell a saved code from a forced one. The cases share one key of the same store, so
 * the fixture clears it around each.
 */
#include "core/WritingLanguage.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("rariz.kivo.vavad.writingLanguage");

QStringList args(std::initializer_list<const char*> rest)
{
    // The program's path comes first, as in a real argument list, so args({}) still holds one
    // element.
    QStringList out{QStringLiteral("/opt/kivo/bin/kivo-vavad")};
    for (const char* a : rest)
        out.append(QString::fromLatin1(a));
    return out;
}

class WritingLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::remove(key); }
    void TearDown() override { UserDefaults::remove(key); }
};

// The first switch settles the matter even when its value is unknown: "fr" followed by a second
// switch with "en" gives nothing, not "en". Case counts, and the "=" form is not read.
TEST_F(WritingLanguageTest, OnlyTheFirstSwitchWithAKnownValueForces)
{
    const std::vector<std::pair<QStringList, std::optional<QString>>> rows{
        {args({"--writing-lang", "en"}), QStringLiteral("en")},
        {args({"--mock", "--writing-lang", "ja", "--writing-lang", "en"}), QStringLiteral("ja")},
        {args({"--writing-lang"}), std::nullopt},
        {args({"--writing-lang", "fr"}), std::nullopt},
        {args({"--writing-lang", "EN"}), std::nullopt},
        {args({"--writing-lang", "fr", "--writing-lang", "en"}), std::nullopt},
        {args({"--writing-lang=en"}), std::nullopt},
        {args({"en"}), std::nullopt},
        {args({}), std::nullopt},
    };
    for (const auto& [arguments, expected] : rows)
        EXPECT_EQ(WritingLanguage::forced(arguments), expected) << arguments.join(u' ').toStdString();
}

TEST_F(WritingLanguageTest, ForcedWinsAndIsNeverStored)
{
    const QStringList forcing = args({"--writing-lang", "en"});
    UserDefaults::setString(key, QStringLiteral("ja"));
    EXPECT_EQ(WritingLanguage::stored(forcing), QStringLiteral("en"));
    // While a language is forced, storing must leave the default alone, so the saved "ja" outlives
    // the run.
    WritingLanguage::store(QStringLiteral("en"), forcing);
    EXPECT_EQ(UserDefaults::string(key), QStringLiteral("ja"));
}

TEST_F(WritingLanguageTest, StoredReadsOnlyOfferedCodes)
{
    const QStringList plain = args({});
    EXPECT_EQ(WritingLanguage::stored(plain), QStringLiteral("ja"));
    UserDefaults::setString(key, QStringLiteral("en"));
    EXPECT_EQ(WritingLanguage::stored(plain), QStringLiteral("en"));
    UserDefaults::setString(key, QStringLiteral("fr"));
    EXPECT_EQ(WritingLanguage::stored(plain), QStringLiteral("ja"));
    // An array holding "en" is not the string "en", so the answer falls back to "ja" as for an
    // unknown code.
    UserDefaults::setJson(key, QJsonArray{QStringLiteral("en")});
    EXPECT_EQ(WritingLanguage::stored(plain), QStringLiteral("ja"));
}

TEST_F(WritingLanguageTest, StoreKeepsOnlyOfferedCodes)
{
    // An unknown value forces nothing, so this switch does not block storing.
    const QStringList plain = args({"--writing-lang", "fr"});
    WritingLanguage::store(QStringLiteral("en"), plain);
    EXPECT_EQ(UserDefaults::string(key), QStringLiteral("en"));
    WritingLanguage::store(QStringLiteral("fr"), plain);
    EXPECT_EQ(UserDefaults::string(key), QStringLiteral("en"));
    EXPECT_EQ(WritingLanguage::stored(plain), QStringLiteral("en"));
}

TEST_F(WritingLanguageTest, TheProcessItselfForcesNothing)
{
    EXPECT_EQ(WritingLanguage::forced(), std::nullopt);
    WritingLanguage::store(QStringLiteral("en"));
    EXPECT_EQ(WritingLanguage::stored(), QStringLiteral("en"));
}

TEST_F(WritingLanguageTest, Choices)
{
    const QStringList both{QStringLiteral("ja"), QStringLiteral("en")};
    EXPECT_EQ(WritingLanguage::choices(QStringLiteral("ja")), both);
    EXPECT_EQ(WritingLanguage::choices(QStringLiteral("en")), both);
    // An unknown current code is neither added to the list nor shortens it.
    EXPECT_EQ(WritingLanguage::choices(QStringLiteral("fr")), both);
}

} // namespace
