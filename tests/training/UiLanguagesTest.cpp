// The UI languages beyond Japanese and English: both catalogues complete in each language, with
// the placeholders and plural blocks of the English texts; and what the toolkit and the locale
// data give each language (the bundle's button translations, dates).
#include "core/AppLanguage.h"
#include "core/Bundle.h"
#include "core/Fmt.h"
#include "core/Plural.h"
#include "core/Strings.h"
#include "core/ToolkitTranslation.h"
#include "training/OnbCopy.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString copyDir()
{
    return QDir(QStringLiteral(KIVO_SOURCE_DIR)).filePath(u"copy"_s);
}

Strings::Sources sourceFolder()
{
    Strings::Sources s;
    s.development = [](const QString& name, const QString& code) {
        return QDir(copyDir()).filePath(name + u'.' + code + u".json"_s);
    };
    s.bundled = [](const QString&, const QString&) { return std::optional<QString>(); };
    s.log = [](const QString&) {};
    return s;
}

// The names a text fills: plain "{name}" placeholders and the names of plural blocks, with the
// placeholders inside their branches; the branch texts themselves are no names.
void collectNames(const QString& text, QSet<QString>& names)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'{') {
            ++i;
            continue;
        }
        if (Plural::isBlockStart(text, i)) {
            if (const std::optional<Plural::Block> block = Plural::parse(text, i)) {
                names.insert(block->name);
                for (const Plural::Branch& branch : block->branches)
                    collectNames(branch.text, names);
                i = block->end;
                continue;
            }
        }
        const qsizetype close = text.indexOf(u'}', i + 1);
        if (close < 0)
            break;
        names.insert(text.mid(i + 1, close - i - 1).trimmed());
        i = close + 1;
    }
}

QStringList namesOf(const QString& text)
{
    QSet<QString> names;
    collectNames(text, names);
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

struct CatalogueKind
{
    QString name;
    const QStringList& (*required)();
};

const QList<CatalogueKind> catalogues{
    {u"app_strings"_s, &Strings::required},
    {u"onboarding_page"_s, &OnbCopy::required},
};

// The codes as plain strings, so that the test names read well.
const std::vector<std::string> translated{"ko", "zh-Hant", "zh-Hans", "yue-Hant", "fr", "de", "es",
                                          "pt-BR", "it", "id", "vi", "th", "hi"};

class TranslatedCatalogue : public ::testing::TestWithParam<std::string>
{
};

TEST_P(TranslatedCatalogue, IsCompleteInItsOwnLanguageWithTheEnglishPlaceholders)
{
    const QString code = QString::fromStdString(GetParam());
    for (const CatalogueKind& kind : catalogues) {
        const std::string where = kind.name.toStdString() + "." + code.toStdString();
        const Strings own = Strings::load(kind.name, kind.required(), code, sourceFolder());
        EXPECT_EQ(own.language().toStdString(), code.toStdString()) << where;
        EXPECT_FALSE(own.readError()) << where << ": " << own.readError().value_or(QString()).toStdString();
        EXPECT_EQ(own.missing().join(u','), QString()) << where;
        EXPECT_EQ(own.borrowed().join(u','), QString()) << where;

        const Strings en = Strings::load(kind.name, kind.required(), u"en"_s, sourceFolder());
        for (const QString& key : kind.required()) {
            const QString text = own.values().value(key);
            EXPECT_EQ(namesOf(text), namesOf(en.values().value(key))) << where << " " << key.toStdString();
            if (text.contains(u"plural"_s)) {
                EXPECT_TRUE(Plural::wellFormed(text)) << where << " " << key.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UiLanguages, TranslatedCatalogue, ::testing::ValuesIn(translated),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

// What each UI language gets of the toolkit and the locale data.
struct LanguageRow
{
    QString code;
    // The language has a word of its own for the "OK" button.
    bool ownOk;
};

const QList<LanguageRow> languageRows{
    {u"ja"_s, false},      {u"en"_s, false}, {u"ko"_s, true},    {u"zh-Hant"_s, true}, {u"zh-Hans"_s, true},
    {u"yue-Hant"_s, true}, {u"fr"_s, false}, {u"de"_s, false},   {u"es"_s, true},      {u"pt-BR"_s, false},
    {u"it"_s, false},      {u"id"_s, false}, {u"vi"_s, false},   {u"th"_s, true},      {u"hi"_s, true},
};

QString bundleResources()
{
    return QDir(QString::fromUtf8(KIVO_BUNDLE_DIR)).filePath(u"resources"_s);
}

TEST(UiLanguages, EachLanguageWritesTheDayAndHasTheToolkitsButtonsInTheBundle)
{
    QStringList codes;
    const std::optional<QDateTime> date = Fmt::iso().parse(u"2026-09-22"_s);
    ASSERT_TRUE(date);
    for (const LanguageRow& row : languageRows) {
        codes.append(row.code);
        const std::string where = row.code.toStdString();
        const QString monthDay = Fmt::monthDayFormatter(row.code).format(*date);
        EXPECT_TRUE(monthDay.contains(u"22"_s)) << where << ": " << monthDay.toStdString();

        const std::unique_ptr<QTranslator> translator = ToolkitTranslation::load(bundleResources(), row.code);
        ASSERT_TRUE(translator) << where << " has no " << ToolkitTranslation::path(bundleResources(), row.code).toStdString();
        const QString ok = ToolkitTranslation::buttonTitle(translator.get(), "OK");
        const QString cancel = ToolkitTranslation::buttonTitle(translator.get(), "Cancel");
        EXPECT_EQ(ok != u"OK"_s, row.ownOk) << where << ": " << ok.toStdString();
        EXPECT_EQ(cancel != u"Cancel"_s, row.code != u"en"_s) << where << ": " << cancel.toStdString();
    }
    EXPECT_EQ(codes, AppLanguage::available());
}

TEST(UiLanguages, LanguagesOfTheSameScriptKeepTheirOwnLocaleData)
{
    // Each code reaches its own locale data rather than a neighbour's or the root's.
    const std::optional<QDateTime> date = Fmt::iso().parse(u"2026-09-22"_s);
    ASSERT_TRUE(date);
    const auto monthDay = [&](const char16_t* code) {
        return Fmt::monthDayFormatter(QString::fromUtf16(code)).format(*date);
    };
    EXPECT_NE(monthDay(u"pt-BR"), monthDay(u"es"));
    EXPECT_NE(monthDay(u"fr"), monthDay(u"en"));
    EXPECT_NE(monthDay(u"hi"), monthDay(u"en"));
    EXPECT_EQ(Fmt::integer(1234567, u"de"_s), u"1.234.567"_s);
    EXPECT_EQ(Fmt::integer(1234567, u"pt-BR"_s), u"1.234.567"_s);
    EXPECT_EQ(Fmt::integer(1234567, u"en"_s), u"1,234,567"_s);
    EXPECT_EQ(Fmt::integer(1234567, u"fr"_s), u"1\u202F234\u202F567"_s);
    EXPECT_EQ(Fmt::oneDecimal(2.5, u"de"_s), u"2,5"_s);
}

TEST(UiLanguages, TheBundleDeclaresEveryLanguageAndHasAFolderForEach)
{
    const Bundle bundle(QString::fromUtf8(KIVO_BUNDLE_DIR));
    EXPECT_EQ(bundle.info().localizations(), AppLanguage::available());
    for (const QString& code : AppLanguage::available())
        EXPECT_TRUE(QFile::exists(ToolkitTranslation::path(bundleResources(), code))) << code.toStdString();
}

} // namespace
