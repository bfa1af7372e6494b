#include "core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(UserDefaults, LivesInTheSupportFolderWhenOverridden)
{
    EXPECT_TRUE(UserDefaults::filePath().startsWith(qEnvironmentVariable("KIVO_VAVAD_SUPPORT_DIR")));
}

TEST(UserDefaults, KeysStayVerbatimAndValuesKeepTheirKinds)
{
    const QString odd = QStringLiteral("rariz.kivo.vavad.onb.draft.onb-a/b\\c%d.2");
    UserDefaults::setString(odd, QStringLiteral("下書き"));
    UserDefaults::setBool(QStringLiteral("rariz.kivo.vavad.axExplained"), true);
    UserDefaults::setJson(QStringLiteral("rariz.kivo.vavad.list"), QJsonArray{1, QStringLiteral("a"), true});
    UserDefaults::setJson(QStringLiteral("rariz.kivo.vavad.map"), QJsonObject{{QStringLiteral("k"), 2}});

    EXPECT_EQ(UserDefaults::string(odd), QStringLiteral("下書き"));
    EXPECT_EQ(UserDefaults::boolean(QStringLiteral("rariz.kivo.vavad.axExplained")), true);
    EXPECT_EQ(UserDefaults::json(QStringLiteral("rariz.kivo.vavad.list")), QJsonValue(QJsonArray{1, QStringLiteral("a"), true}));
    EXPECT_EQ(UserDefaults::json(QStringLiteral("rariz.kivo.vavad.map")).toObject().value(QStringLiteral("k")).toInt(), 2);
    EXPECT_TRUE(UserDefaults::keys(QStringLiteral("rariz.kivo.vavad.onb.draft.")).contains(odd));

    UserDefaults::remove(odd);
    EXPECT_FALSE(UserDefaults::string(odd).has_value());
    EXPECT_FALSE(UserDefaults::contains(odd));
    EXPECT_TRUE(UserDefaults::json(QStringLiteral("rariz.kivo.vavad.missing")).isUndefined());
}

} // namespace
