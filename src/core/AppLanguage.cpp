/*
 * Picks the UI language by matching the user's preferred tags against a list of codes.
 * systemPreferred() collects the environment's locale variables and the toolkit's list,
 * preferredFrom() cleans and merges them, and resolve() tries each tag through looser and looser
 * rules before it moves on to the next. currentResolution() runs this chain once and keeps the
 * result in a function static, so a later change of the environment does not reach current().
 */
#include "core/AppLanguage.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The available code equal to the lower-case text, in list order; empty when none.
QString availableEqual(const QString& lower, const QStringList& available)
{
    for (const QString& code : available) {
        if (code.toLower() == lower)
            return code;
    }
    return {};
}

// The alias table's keys are lower case, so the text must be too. An alias counts only when its
// target is in the available list.
QString availableAlias(const QString& lower, const QStringList& available)
{
    const QString target = AppLanguage::aliases().value(lower);
    return target.isEmpty() ? QString() : availableEqual(target.toLower(), available);
}

// "zh_Hant.UTF-8@x" → "zh-Hant"; empty for the locales that name no language.
QString tagOf(const QString& locale)
{
    // The modifier goes with the encoding: "sr_RS@latin" becomes "sr-RS".
    QString tag = locale.section(u'.', 0, 0).section(u'@', 0, 0).trimmed();
    tag.replace(u'_', u'-');
    if (tag == u"C"_s || tag == u"POSIX"_s)
        return {};
    return tag;
}

QString firstPiece(const QString& lower)
{
    return lower.section(u'-', 0, 0, QString::SectionSkipEmpty);
}

} // namespace

QString AppLanguage::Resolution::logLine() const
{
    return u"language: resolved="_s + code + u" rule="_s + rule + u" tag="_s + (tag.isEmpty() ? u"-"_s : tag)
           + u" preferred=["_s + preferred.join(u' ') + u"]"_s;
}

const QStringList& AppLanguage::available()
{
    static const QStringList codes{u"ja"_s,  u"en"_s, u"ko"_s,    u"zh-Hant"_s, u"zh-Hans"_s,
                                   u"yue-Hant"_s, u"fr"_s, u"de"_s, u"es"_s, u"pt-BR"_s,
                                   u"it"_s,  u"id"_s, u"vi"_s,    u"th"_s,      u"hi"_s};
    return codes;
}

const QHash<QString, QString>& AppLanguage::aliases()
{
    static const QHash<QString, QString> tags{
        {u"zh"_s, u"zh-Hans"_s},    {u"zh-cn"_s, u"zh-Hans"_s}, {u"zh-sg"_s, u"zh-Hans"_s},
        {u"zh-tw"_s, u"zh-Hant"_s}, {u"zh-hk"_s, u"zh-Hant"_s}, {u"zh-mo"_s, u"zh-Hant"_s},
        {u"yue"_s, u"yue-Hant"_s},  {u"pt"_s, u"pt-BR"_s},
    };
    return tags;
}

AppLanguage::Resolution AppLanguage::resolve(const QStringList& preferred, const QStringList& available)
{
    const auto found = [&](const QString& code, const char16_t* rule, const QString& tag) {
        return Resolution{code, QString::fromUtf16(rule), tag, preferred};
    };
    // The order of preference outweighs the quality of a match: for "fr-CA" then "en", "fr" wins
    // by shortening although "en" would match exactly.
    for (const QString& tag : preferred) {
        const QString lower = tag.toLower();
        if (const QString code = availableEqual(lower, available); !code.isEmpty())
            return found(code, u"exact", tag);
        if (const QString code = availableAlias(lower, available); !code.isEmpty())
            return found(code, u"alias", tag);

        QStringList pieces = lower.split(u'-', Qt::SkipEmptyParts);
        // Drops pieces from the end and tries both lookups each time: "zh-Hant-TW" reaches
        // "zh-hant" and gives "zh-Hant", while "zh-MY" reaches "zh" and gives "zh-Hans" as an
        // alias.
        while (pieces.size() > 1) {
            pieces.removeLast();
            const QString shorter = pieces.join(u'-');
            if (const QString code = availableEqual(shorter, available); !code.isEmpty())
                return found(code, u"shortened", tag);
            if (const QString code = availableAlias(shorter, available); !code.isEmpty())
                return found(code, u"alias", tag);
        }

        const QString language = firstPiece(lower);
        if (language.isEmpty())
            continue;
        // Reached when the bare language is neither a code nor a usable alias: "pt-BR" against a
        // list with only "pt-PT" gives "pt-PT".
        for (const QString& code : available) {
            if (firstPiece(code.toLower()) == language)
                return found(code, u"language", tag);
        }
    }
    if (available.contains(u"en"_s))
        return Resolution{u"en"_s, u"default-en"_s, {}, preferred};
    // Returned even when the list has no "ja", so a caller with a list of its own must check the
    // code against it.
    return Resolution{u"ja"_s, u"default-ja"_s, {}, preferred};
}

QStringList AppLanguage::preferredFrom(const QString& language, const QStringList& locales, const QStringList& toolkit)
{
    QStringList own;
    if (!language.isEmpty()) {
        own = language.split(u':', Qt::SkipEmptyParts);
    } else {
        // The first set variable ends the search even if it names no language: with LC_ALL as "C"
        // and LANG as "de_DE", LANG is not looked at and the toolkit's list decides.
        for (const QString& locale : locales) {
            if (!locale.isEmpty()) {
                own.append(locale);
                break;
            }
        }
    }
    QStringList out;
    QStringList seen;
    const auto add = [&](const QString& tag) {
        // Repeats are found without regard to case, and the first spelling stays, so the user's
        // own form wins over the toolkit's.
        if (!tag.isEmpty() && !seen.contains(tag.toLower())) {
            out.append(tag);
            seen.append(tag.toLower());
        }
    };
    for (const QString& locale : own)
        add(tagOf(locale));
    for (const QString& tag : toolkit)
        add(tag);
    return out;
}

QStringList AppLanguage::systemPreferred()
{
    const auto env = [](const char* name) { return qEnvironmentVariable(name); };
    // An unset variable reads as an empty string, so unset and empty count alike.
    return preferredFrom(env("LANGUAGE"), {env("LC_ALL"), env("LC_MESSAGES"), env("LANG")},
                         QLocale::system().uiLanguages());
}

const AppLanguage::Resolution& AppLanguage::currentResolution()
{
    static const Resolution once = resolve(systemPreferred(), available());
    return once;
}

QString AppLanguage::current()
{
    return currentResolution().code;
}
