#include "widgets/Typesetting.h"

#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Typesetting, CantoneseIsTypesetAsHongKongChinese)
{
    EXPECT_EQ(Typesetting::appTag(QStringLiteral("yue-Hant")), QStringLiteral("zh-Hant-HK"));
    EXPECT_EQ(Typesetting::appTag(QStringLiteral("zh-Hans")), QStringLiteral("zh-Hans"));
    EXPECT_EQ(Typesetting::appTag(QStringLiteral("pt-BR")), QStringLiteral("pt-BR"));
}

TEST(Typesetting, RegionalCjkFamilies)
{
    const std::vector<std::pair<const char*, const char*>> rows{
        {"ja", "Noto Sans CJK JP"},      {"ko", "Noto Sans CJK KR"},      {"zh-Hans", "Noto Sans CJK SC"},
        {"zh-Hant", "Noto Sans CJK TC"}, {"zh-Hant-HK", "Noto Sans CJK HK"}, {"zh-TW", "Noto Sans CJK TC"},
        {"yue-Hant", "Noto Sans CJK HK"}, {"zh", "Noto Sans CJK SC"},     {"en", ""},
        {"fr", ""},                       {"th", ""},                     {"", ""},
    };
    for (const auto& [tag, family] : rows)
        EXPECT_EQ(Typesetting::cjkFamily(QString::fromLatin1(tag)), QString::fromLatin1(family)) << tag;
}

TEST(Typesetting, ApplySetsLocaleAndFontForTheWholeWidget)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("\u76F4"), &window);
    QFont base = window.font();
    base.setFamilies({QStringLiteral("DejaVu Sans")});
    window.setFont(base);

    Typesetting::apply(&window, QStringLiteral("ja"));
    EXPECT_EQ(window.locale().language(), QLocale::Japanese);
    EXPECT_EQ(label->font().families(), (QStringList{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")}));

    // Switching drops the earlier CJK family instead of piling families up.
    Typesetting::apply(&window, QStringLiteral("zh-Hant-HK"));
    EXPECT_EQ(window.locale().territory(), QLocale::HongKong);
    EXPECT_EQ(label->font().families(), (QStringList{QStringLiteral("Noto Sans CJK HK"), QStringLiteral("DejaVu Sans")}));

    Typesetting::apply(&window, QStringLiteral("en"));
    EXPECT_EQ(window.locale().language(), QLocale::English);
    EXPECT_EQ(label->font().families(), QStringList{QStringLiteral("DejaVu Sans")});
}

} // namespace
