/*
 * Checks how the input form is chosen from a command line switch and from a stored setting, and
 * when a new choice may be stored. The tests share one UserDefaults key, which the fixture clears
 * before and after each of them, so a value left by one cannot decide another.
 */
#include "core/InputForm.h"

#include "core/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("rariz.kivo.vavad.inputForm");

QStringList args(std::initializer_list<const char*> rest)
{
    // The program's own name comes first, as in a real argument list.
    QStringList out{QStringLiteral("kivo-vavad")};
    for (const char* a : rest)
        out.append(QString::fromLatin1(a));
    return out;
}

class InputFormTest : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::remove(key); }
    void TearDown() override { UserDefaults::remove(key); }
};

TEST_F(InputFormTest, Forms)
{
    EXPECT_EQ(InputForm::forms(), (QStringList{QStringLiteral("keypoints"), QStringLiteral("draft")}));
}

TEST_F(InputFormTest, OnlyTheFirstSwitchWithAKnownValueForces)
{
    // The first switch decides even when its value is unknown: "points" followed by a valid
    // "draft" forces nothing.
    const std::vector<std::pair<QStringList, std::optional<QString>>> rows{
        {args({"--input-form", "keypoints"}), QStringLiteral("keypoints")},
        {args({"--input-form", "draft", "--input-form", "keypoints"}), QStringLiteral("draft")},
        {args({"--input-form", "points", "--input-form", "draft"}), std::nullopt},
        {args({"--input-form"}), std::nullopt},
        {args({"--writing-lang", "draft"}), std::nullopt},
    };
    for (const auto& [arguments, expected] : rows)
        EXPECT_EQ(InputForm::forced(arguments), expected) << arguments.join(u' ').toStdString();
    EXPECT_EQ(InputForm::forced(), std::nullopt);
}

TEST_F(InputFormTest, StoredIsAKnownFormOrNothing)
{
    EXPECT_EQ(InputForm::stored(), std::nullopt);
    UserDefaults::setString(key, QStringLiteral("draft"));
    EXPECT_EQ(InputForm::stored(), QStringLiteral("draft"));
    // Matching is case-sensitive, so "Draft" reads as nothing stored although the key is set.
    UserDefaults::setString(key, QStringLiteral("Draft"));
    EXPECT_EQ(InputForm::stored(), std::nullopt);
}

TEST_F(InputFormTest, StoreIsIgnoredWhileForcedOrForUnknownForms)
{
    InputForm::store(QStringLiteral("keypoints"), args({"--input-form", "draft"}));
    EXPECT_FALSE(UserDefaults::contains(key));
    InputForm::store(QStringLiteral("essay"), args({}));
    EXPECT_FALSE(UserDefaults::contains(key));
    // An unknown forced value does not count as forcing, so this store goes through.
    InputForm::store(QStringLiteral("keypoints"), args({"--input-form", "essay"}));
    EXPECT_EQ(InputForm::stored(), QStringLiteral("keypoints"));
    InputForm::store(QStringLiteral("draft"));
    EXPECT_EQ(InputForm::stored(), QStringLiteral("draft"));
}

} // namespace
