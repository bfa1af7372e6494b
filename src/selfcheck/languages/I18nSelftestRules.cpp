/*
 * Checks how a list of preferred languages is resolved to one the application offers. rows() holds
 * the expected code and rule for each list of preferences, and checkRules() runs them through
 * AppLanguage::resolve(). It then goes the other way and looks for a row for each alias in the
 * application's table, so that a new alias cannot go untested. Last, it checks the language list
 * itself: no repeated code, English present, and each code resolving to itself.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/NativeLog.h"
#include "selfcheck/shared/CheckList.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

// The table is built on the first call and shared afterwards, so the reference stays valid and
// iterators from separate calls belong to the same list.
const QList<I18nSelftest::Row>& I18nSelftest::rows()
{
    // Rows with their own list of languages reach rules that the full list does not show: "xx-YY"
    // finds "xx-ZZ" by its language part, and "fi" falls to Japanese where English is not offered.
    // Preferences are taken in order, and an earlier inexact match beats a later exact one: "sv",
    // "zh-Hant-TW", "en" gives "zh-Hant" by shortening, although "en" would match exactly.
    static const QList<Row> table{
        {{u"ja"_s}, u"ja"_s, u"exact"_s, std::nullopt},
        {{u"en"_s}, u"en"_s, u"exact"_s, std::nullopt},
        {{u"ko"_s}, u"ko"_s, u"exact"_s, std::nullopt},
        {{u"pt-BR"_s}, u"pt-BR"_s, u"exact"_s, std::nullopt},
        {{u"PT-br"_s}, u"pt-BR"_s, u"exact"_s, std::nullopt},
        {{u"zh-hant"_s}, u"zh-Hant"_s, u"exact"_s, std::nullopt},
        {{u"ja-JP"_s}, u"ja"_s, u"shortened"_s, std::nullopt},
        {{u"en-US"_s}, u"en"_s, u"shortened"_s, std::nullopt},
        {{u"en-GB"_s}, u"en"_s, u"shortened"_s, std::nullopt},
        {{u"ko-KR"_s}, u"ko"_s, u"shortened"_s, std::nullopt},
        {{u"zh-Hant-TW"_s}, u"zh-Hant"_s, u"shortened"_s, std::nullopt},
        {{u"ZH-HANT-TW"_s}, u"zh-Hant"_s, u"shortened"_s, std::nullopt},
        {{u"zh-Hans-CN"_s}, u"zh-Hans"_s, u"shortened"_s, std::nullopt},
        {{u"yue-Hant-HK"_s}, u"yue-Hant"_s, u"shortened"_s, std::nullopt},
        {{u"fr-CA"_s}, u"fr"_s, u"shortened"_s, std::nullopt},
        {{u"de-AT"_s}, u"de"_s, u"shortened"_s, std::nullopt},
        {{u"it-CH"_s}, u"it"_s, u"shortened"_s, std::nullopt},
        {{u"es-419"_s}, u"es"_s, u"shortened"_s, std::nullopt},
        {{u"hi-IN"_s}, u"hi"_s, u"shortened"_s, std::nullopt},
        {{u"id-ID"_s}, u"id"_s, u"shortened"_s, std::nullopt},
        {{u"th-TH"_s}, u"th"_s, u"shortened"_s, std::nullopt},
        {{u"vi-VN"_s}, u"vi"_s, u"shortened"_s, std::nullopt},
        {{u"zh"_s}, u"zh-Hans"_s, u"alias"_s, std::nullopt},
        {{u"zh-CN"_s}, u"zh-Hans"_s, u"alias"_s, std::nullopt},
        {{u"zh-SG"_s}, u"zh-Hans"_s, u"alias"_s, std::nullopt},
        {{u"zh-TW"_s}, u"zh-Hant"_s, u"alias"_s, std::nullopt},
        {{u"zh-HK"_s}, u"zh-Hant"_s, u"alias"_s, std::nullopt},
        {{u"zh-MO"_s}, u"zh-Hant"_s, u"alias"_s, std::nullopt},
        {{u"yue"_s}, u"yue-Hant"_s, u"alias"_s, std::nullopt},
        {{u"pt"_s}, u"pt-BR"_s, u"alias"_s, std::nullopt},
        // Its shortened form "pt" is an alias, so the rule is the alias's.
        {{u"pt-PT"_s}, u"pt-BR"_s, u"alias"_s, std::nullopt},
        {{u"xx-YY"_s}, u"xx-ZZ"_s, u"language"_s, QStringList{u"ja"_s, u"en"_s, u"xx-ZZ"_s}},
        {{u"fi"_s}, u"en"_s, u"default-en"_s, std::nullopt},
        {{u"nb-NO"_s, u"sv-SE"_s}, u"en"_s, u"default-en"_s, std::nullopt},
        {{}, u"en"_s, u"default-en"_s, std::nullopt},
        {{u"fi"_s}, u"ja"_s, u"default-ja"_s, QStringList{u"ja"_s}},
        {{u"fi-FI"_s, u"ja-JP"_s}, u"ja"_s, u"shortened"_s, std::nullopt},
        {{u"fi"_s, u"ko"_s}, u"ko"_s, u"exact"_s, std::nullopt},
        {{u"sv"_s, u"zh-Hant-TW"_s, u"en"_s}, u"zh-Hant"_s, u"shortened"_s, std::nullopt},
    };
    return table;
}

QStringList I18nSelftest::checkRules()
{
    CheckList list;
    qsizetype wrong = 0;
    for (const Row& row : rows()) {
        // A row without a list of its own is resolved against the languages the application offers
        // at present, so removing one of them can change the answer of such rows.
        const AppLanguage::Resolution got =
            AppLanguage::resolve(row.preferred, row.available.value_or(AppLanguage::available()));
        // The rule must match as well as the code, so the right language reached by the wrong
        // route still fails.
        if (got.code == row.code && got.rule == row.rule)
            continue;
        ++wrong;
        list.fail(u"resolve(["_s + row.preferred.join(u' ') + u"]) = "_s + got.code + u"/"_s + got.rule
                  + u", expected "_s + row.code + u"/"_s + row.rule);
    }
    NativeLog::write(prefix + QString::number(rows().size()) + u" resolution rows, "_s + QString::number(wrong)
                     + u" wrong"_s);
    // Every alias of the application's table is a row of its own, so one left out or pointed
    // elsewhere changes a row's answer.
    for (auto alias = AppLanguage::aliases().cbegin(); alias != AppLanguage::aliases().cend(); ++alias) {
        // The row's preference is lowered before it is compared with the alias key, so "zh-CN"
        // covers the key "zh-cn". Only a row with that single preference, the rule "alias" and the
        // full language list counts as cover.
        const bool found = std::any_of(rows().begin(), rows().end(), [&alias](const Row& row) {
            return row.preferred.size() == 1 && row.preferred.first().toLower() == alias.key() && row.rule == u"alias"_s
                && !row.available;
        });
        list.check(found, u"the resolution rows leave out the alias "_s + alias.key());
    }

    const QStringList& available = AppLanguage::available();
    // Resolution ignores case, as the "PT-br" row shows, so two codes that differ only in case
    // would be one and the same language.
    QSet<QString> lowered;
    for (const QString& code : available)
        lowered.insert(code.toLower());
    list.check(lowered.size() == available.size(), u"the language list repeats a code"_s);
    // English is the answer of the "default-en" rows, where no preference matches.
    list.check(available.contains(u"en"_s), u"en is not among the languages"_s);
    for (const QString& code : available) {
        // An offered language must be reachable by its own code; an alias or a shortened form that
        // took it over would show up here as a different code.
        const QString got = AppLanguage::resolve({code}, available).code;
        list.check(got == code, code + u" resolves to "_s + got);
    }
    return list.failures();
}
