// Warning codes to copy keys, and the result pane's meta line.
#include "window/ResultPane.h"
#include "window/WarnCopy.h"

#include "core/Fmt.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList pointVariants = {u"entity_new"_s, u"entity_lost"_s, u"keitai"_s,        u"greeting"_s,
                                   u"quotes_added"_s, u"num_flip"_s,  u"weekday_added"_s, u"lang_form"_s};

Strings catalogue(const QHash<QString, QString>& texts)
{
    return Strings(texts, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

} // namespace

TEST(WarnCopy, EveryKnownCodeHasItsKeyAndTheEightPointVariantsAreRequired)
{
    ASSERT_EQ(WarnCopy::known().size(), 32);
    const QStringList& required = Strings::required();
    for (const QString& code : WarnCopy::known()) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_TRUE(required.contains(u"warn_"_s + code));
        EXPECT_EQ(required.contains(u"warn_"_s + code + u"_points"_s), pointVariants.contains(code));
        const auto all = [](const QString&) { return true; };
        EXPECT_EQ(WarnCopy::keys({code}, u"draft"_s, all), QStringList{u"warn_"_s + code});
        EXPECT_EQ(WarnCopy::keys({code}, u"keypoints"_s, all), QStringList{u"warn_"_s + code + u"_points"_s});
    }
}

TEST(WarnCopy, KeepsKnownCodesInOrderAndPicksVariantsOnlyForKeyPoints)
{
    const QSet<QString> has = {u"warn_lang_form_points"_s, u"warn_entity_new_points"_s};
    const auto catalogueHas = [&](const QString& key) { return has.contains(key); };
    struct Case
    {
        const char* name;
        QStringList codes;
        QString form;
        QStringList keys;
    };
    const QList<Case> cases = {
        {"variants for key points", {u"lang_form"_s, u"entity_new"_s}, u"keypoints"_s,
         {u"warn_lang_form_points"_s, u"warn_entity_new_points"_s}},
        {"plain keys for a draft", {u"lang_form"_s, u"entity_new"_s}, u"draft"_s,
         {u"warn_lang_form"_s, u"warn_entity_new"_s}},
        {"no variant in the catalogue", {u"broken"_s}, u"keypoints"_s, {u"warn_broken"_s}},
        {"unknown codes dropped, order kept", {u"typo"_s, u""_s, u"TYPO"_s, u"future_code"_s, u"length"_s},
         u"draft"_s, {u"warn_typo"_s, u"warn_length"_s}},
        {"a repeated code stays twice", {u"typo"_s, u"typo"_s}, u"draft"_s, {u"warn_typo"_s, u"warn_typo"_s}},
        {"no codes", {}, u"keypoints"_s, {}},
        {"only unknown codes", {u"nope"_s}, u"draft"_s, {}},
        {"a finished rewrite the history could not keep", {u"history_not_kept"_s}, u"keypoints"_s,
         {u"warn_history_not_kept"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WarnCopy::keys(c.codes, c.form, catalogueHas), c.keys);
    }
}

TEST(WarnCopy, ResultPaneAsksTheLoadedCatalogue)
{
    const Strings strings = catalogue({{u"warn_keitai_points"_s, u"Form of address (points)"_s}});
    EXPECT_EQ(ResultPane::warnKeys({u"keitai"_s, u"broken"_s}, u"keypoints"_s, strings),
              (QStringList{u"warn_keitai_points"_s, u"warn_broken"_s}));
}

TEST(MetaLine, TimeAndRegenerationsEachWhenThere)
{
    const Strings strings = catalogue({{u"took_pattern"_s, u"took {sec} s"_s}, {u"regen_note_pattern"_s, u"redone {n}x"_s}});
    struct Case
    {
        const char* name;
        double took;
        int regen;
        QString line;
    };
    const QList<Case> cases = {
        {"nothing", 0, 0, QString()},
        {"tenths", 12.34, 0, u"took 12.3 s"_s},
        {"whole seconds", 7.0, 0, u"took 7 s"_s},
        {"regenerations only", 0, 2, u"redone 2x"_s},
        // Two things, not one sentence run together.
        {"both, set apart", 4.5, 1, u"took 4.5 s \u00b7 redone 1x"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModel::Done done;
        done.tookSec = c.took;
        done.regen = c.regen;
        EXPECT_EQ(ResultPane::metaLine(done, strings, u"en"_s), c.line);
    }
}
