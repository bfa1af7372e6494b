/*
 * Checks how the user's preferred languages are matched to the languages on offer. preferredFrom
 * merges the environment's settings with the toolkit's list, and resolve walks the result to a
 * code, together with the rule and the tag that decided. The tables check both steps, and further
 * tests pin the log line and the stored result for the running process. Order matters throughout:
 * of the preferred tags, of the available codes and of the rules tried for one tag.
 */
#include "core/AppLanguage.h"

#include <gtest/gtest.h>

namespace {

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out.append(QString::fromLatin1(s));
    return out;
}

struct Row
{
    QStringList preferred;
    const char* code;
    const char* rule;
    const char* tag; // the tag that decided; nullptr for the defaults
    // Rows that leave this out are resolved against the full list; the others pass a short list to
    // reach the rules and defaults that the full one would hide.
    QStringList available = AppLanguage::available();
};

TEST(AppLanguage, AvailableCodesInOrder)
{
    // The order is part of the contract, not only the set: a match by language alone takes the
    // first fitting code.
    EXPECT_EQ(AppLanguage::available(), list({"ja", "en", "ko", "zh-Hant", "zh-Hans", "yue-Hant", "fr", "de", "es",
                                              "pt-BR", "it", "id", "vi", "th", "hi"}));
}

TEST(AppLanguage, ResolutionTable)
{
    // A tag is tried by all rules before the next one gets its turn. For sv, zh-Hant-TW, en the
    // answer is zh-Hant by shortening, although en would match exactly. An alias comes before a
    // match by language alone: pt goes to pt-BR, and only where that is not on offer does it reach
    // pt-PT. If no tag fits, en is the default, or ja where en is not available, even for an empty
    // list.
    const std::vector<Row> rows{
        {list({"ja"}), "ja", "exact", "ja"},
        {list({"en"}), "en", "exact", "en"},
        {list({"ko"}), "ko", "exact", "ko"},
        {list({"pt-BR"}), "pt-BR", "exact", "pt-BR"},
        {list({"PT-br"}), "pt-BR", "exact", "PT-br"},
        {list({"zh-hant"}), "zh-Hant", "exact", "zh-hant"},
        {list({"ja-JP"}), "ja", "shortened", "ja-JP"},
        {list({"en-US"}), "en", "shortened", "en-US"},
        {list({"en-GB"}), "en", "shortened", "en-GB"},
        {list({"ko-KR"}), "ko", "shortened", "ko-KR"},
        {list({"zh-Hant-TW"}), "zh-Hant", "shortened", "zh-Hant-TW"},
        {list({"ZH-HANT-TW"}), "zh-Hant", "shortened", "ZH-HANT-TW"},
        {list({"zh-Hans-CN"}), "zh-Hans", "shortened", "zh-Hans-CN"},
        {list({"yue-Hant-HK"}), "yue-Hant", "shortened", "yue-Hant-HK"},
        {list({"fr-CA"}), "fr", "shortened", "fr-CA"},
        {list({"de-AT"}), "de", "shortened", "de-AT"},
        {list({"it-CH"}), "it", "shortened", "it-CH"},
        {list({"es-419"}), "es", "shortened", "es-419"},
        {list({"hi-IN"}), "hi", "shortened", "hi-IN"},
        {list({"id-ID"}), "id", "shortened", "id-ID"},
        {list({"th-TH"}), "th", "shortened", "th-TH"},
        {list({"vi-VN"}), "vi", "shortened", "vi-VN"},
        {list({"zh"}), "zh-Hans", "alias", "zh"},
        {list({"zh-CN"}), "zh-Hans", "alias", "zh-CN"},
        {list({"zh-TW"}), "zh-Hant", "alias", "zh-TW"},
        {list({"zh-HK"}), "zh-Hant", "alias", "zh-HK"},
        {list({"yue"}), "yue-Hant", "alias", "yue"},
        {list({"pt"}), "pt-BR", "alias", "pt"},
        {list({"pt-PT"}), "pt-BR", "alias", "pt-PT"},
        {list({"xx-YY"}), "xx-ZZ", "language", "xx-YY", list({"ja", "en", "xx-ZZ"})},
        {list({"fi"}), "en", "default-en", nullptr},
        {list({"nb-NO", "sv-SE"}), "en", "default-en", nullptr},
        {QStringList(), "en", "default-en", nullptr},
        {list({"fi"}), "ja", "default-ja", nullptr, list({"ja"})},
        {list({"fi-FI", "ja-JP"}), "ja", "shortened", "ja-JP"},
        {list({"fi", "ko"}), "ko", "exact", "ko"},
        {list({"sv", "zh-Hant-TW", "en"}), "zh-Hant", "shortened", "zh-Hant-TW"},
        // Beyond the table: only "-" splits, empty pieces vanish, aliases need their target.
        {list({"en_US"}), "en", "default-en", nullptr},
        {list({"en--US"}), "en", "shortened", "en--US"},
        {list({"-zh--TW-"}), "zh-Hans", "alias", "-zh--TW-"},
        {list({"zh-SG-x"}), "zh-Hans", "alias", "zh-SG-x"},
        {list({"zh-MO"}), "zh-Hant", "alias", "zh-MO"},
        {list({"pt"}), "pt-PT", "language", "pt", list({"en", "pt-PT"})},
        {list({"zh-TW"}), "zh-Hans", "alias", "zh-TW", list({"ja", "zh-Hans"})},
        {list({"en-Latn-US"}), "en-GB", "language", "en-Latn-US", list({"ja", "en-GB", "en-AU"})},
        {list({"fi"}), "ja", "default-ja", nullptr, QStringList()},
        {list({""}), "en", "default-en", nullptr},
        {list({"de-CH-1996"}), "de", "shortened", "de-CH-1996"},
    };
    for (const Row& row : rows) {
        // The preferred list is part of the result and must come back unchanged, with the tag in
        // the spelling given: PT-br resolves to pt-BR but is reported as PT-br. The defaults have
        // an empty tag.
        const AppLanguage::Resolution expected{QString::fromLatin1(row.code), QString::fromLatin1(row.rule),
                                               row.tag ? QString::fromLatin1(row.tag) : QString(), row.preferred};
        EXPECT_EQ(AppLanguage::resolve(row.preferred, row.available), expected)
            << row.preferred.join(u' ').toStdString() << " -> "
            << AppLanguage::resolve(row.preferred, row.available).logLine().toStdString();
    }
}

TEST(AppLanguage, LogLine)
{
    // The list is printed whole, including fi, which matched nothing; an empty tag prints as "-",
    // as in the next case.
    EXPECT_EQ(AppLanguage::resolve(list({"fi", "zh-Hant-TW"}), AppLanguage::available()).logLine(),
              QStringLiteral("language: resolved=zh-Hant rule=shortened tag=zh-Hant-TW preferred=[fi zh-Hant-TW]"));
    EXPECT_EQ(AppLanguage::resolve(list({"fi"}), AppLanguage::available()).logLine(),
              QStringLiteral("language: resolved=en rule=default-en tag=- preferred=[fi]"));
    EXPECT_EQ(AppLanguage::resolve({}, AppLanguage::available()).logLine(),
              QStringLiteral("language: resolved=en rule=default-en tag=- preferred=[]"));
}

TEST(AppLanguage, TheUsersOwnTagsComeBeforeTheToolkitsForms)
{
    // One environment with the toolkit's list for it, the merged list expected from them, and the
    // language that this list resolves to.
    struct Case
    {
        const char* why;
        const char* language;
        QStringList locales; // LC_ALL, LC_MESSAGES, LANG
        QStringList toolkit;
        QStringList preferred;
        const char* resolved;
        const char* rule;
    };
    // The user's own tags go first, and the toolkit's list follows without repeating them: zh-Hant
    // moves ahead of zh-TW and so matches exactly instead of by alias. LANGUAGE is split at
    // colons, and its underscores become hyphens. Without it, the first locale set counts alone,
    // cut down to its language and region: pt_BR.UTF-8@euro gives pt-BR, and de_DE and ja_JP are
    // not added.
    const std::vector<Case> cases{
        {"a catalogue's own code, which the toolkit lists after its region", "zh-Hant", list({"", "", "C.UTF-8"}),
         list({"zh-TW", "zh-Hant-TW", "zh-Hant"}), list({"zh-Hant", "zh-TW", "zh-Hant-TW"}), "zh-Hant", "exact"},
        {"written the locale's way", "zh_Hant", list({"", "", ""}), list({"zh-TW", "zh-Hant-TW", "zh-Hant"}),
         list({"zh-Hant", "zh-TW", "zh-Hant-TW"}), "zh-Hant", "exact"},
        {"a region stays an alias", "zh_TW", list({"", "", ""}), list({"zh-TW", "zh-Hant-TW"}),
         list({"zh-TW", "zh-Hant-TW"}), "zh-Hant", "alias"},
        {"LANGUAGE's list in its order", "fi:de_AT:ja", list({"", "", "en_US.UTF-8"}), list({"fi", "de-AT", "ja"}),
         list({"fi", "de-AT", "ja"}), "de", "shortened"},
        {"without LANGUAGE, the first locale set: LC_ALL", "", list({"pt_BR.UTF-8@euro", "de_DE", "ja_JP"}),
         list({"pt-BR", "pt"}), list({"pt-BR", "pt"}), "pt-BR", "exact"},
        {"then LC_MESSAGES", "", list({"", "ko_KR.UTF-8", "ja_JP.UTF-8"}), list({"ko-KR"}), list({"ko-KR"}), "ko",
         "shortened"},
        {"C names no language", "", list({"", "", "C.UTF-8"}), list({"en-US"}), list({"en-US"}), "en", "shortened"},
        {"nothing set: the toolkit's list alone", "", list({"", "", ""}), list({"ja-JP"}), list({"ja-JP"}), "ja",
         "shortened"},
    };
    for (const Case& c : cases) {
        const QStringList preferred =
            AppLanguage::preferredFrom(QString::fromLatin1(c.language), c.locales, c.toolkit);
        EXPECT_EQ(preferred, c.preferred) << c.why;
        // The merged list goes on into resolve, so the case covers the effect of the order and not
        // just the order itself.
        const AppLanguage::Resolution resolution = AppLanguage::resolve(preferred, AppLanguage::available());
        EXPECT_EQ(resolution.code, QString::fromLatin1(c.resolved)) << c.why;
        EXPECT_EQ(resolution.rule, QString::fromLatin1(c.rule)) << c.why;
    }
}

TEST(AppLanguage, CurrentComesFromTheSystemsListOnce)
{
    const AppLanguage::Resolution& current = AppLanguage::currentResolution();
    EXPECT_EQ(current, AppLanguage::resolve(AppLanguage::systemPreferred(), AppLanguage::available()));
    EXPECT_TRUE(AppLanguage::available().contains(current.code));
    EXPECT_EQ(AppLanguage::current(), current.code);
    // Equal addresses show that both calls return one stored object, not two equal results.
    EXPECT_EQ(&AppLanguage::currentResolution(), &current);
}

} // namespace
