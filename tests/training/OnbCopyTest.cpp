/*
 * Pins the key lists that OnbCopy and GuideRules hand out, so that a key moved, dropped or
 * repeated fails here. The lists are compared by position: the guide keys must sit inside the
 * required list as unbroken blocks, the uses directly before the sources. The last test covers the
 * missing-key check, which has to pass every missing key through.
 */
#include "training/GuideRules.h"
#include "training/OnbCopy.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(OnbCopy, RequiredKeysAreTheScreensThenTheGuidesThenAnotherUse)
{
    const QStringList& keys = OnbCopy::required();
    EXPECT_EQ(keys.first(), u"intro_h1"_s);
    EXPECT_EQ(keys.mid(keys.size() - 2), (QStringList{u"train_another_use"_s, u"new_session_confirm"_s}));

    const qsizetype use = keys.indexOf(u"route_recommended"_s);
    const qsizetype source = keys.indexOf(u"upload_source_prompt"_s);
    // indexOf gives -1 for an absent key and index 0 is taken by intro_h1, so the block has to
    // start above 0.
    ASSERT_GT(use, 0);
    EXPECT_EQ(keys.mid(use, GuideRules::useGuideKeys().size()), GuideRules::useGuideKeys());
    EXPECT_EQ(source, use + GuideRules::useGuideKeys().size());
    EXPECT_EQ(keys.mid(source, GuideRules::sourceKeys().size()), GuideRules::sourceKeys());
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "each key is asked for once";
}

TEST(OnbCopy, UseGuideKeysNameEveryUseTwice)
{
    const QStringList& keys = GuideRules::useGuideKeys();
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(keys.first(), u"route_recommended"_s);
    // One lone key and then two for each use: 15 = 1 + 7 * 2. Pairs therefore start at odd
    // indexes, and index 7 opens the fourth one.
    EXPECT_EQ(keys.mid(7, 2), (QStringList{u"onb_collect_sns"_s, u"route_reason_sns"_s}));
}

TEST(OnbCopy, SourceKeysFollowOnlyTheShownSources)
{
    const QStringList& keys = GuideRules::sourceKeys();
    EXPECT_EQ(keys.size(), 44);
    for (const char16_t* hidden : {u"google_docs", u"pages", u"line", u"other"})
        EXPECT_FALSE(keys.contains(u"source_"_s + QString::fromUtf16(hidden) + u"_name"_s));
    const qsizetype gmail = keys.indexOf(u"source_gmail_name"_s);
    // Must stop here on -1, or the slices below would be read from the wrong place.
    ASSERT_GE(gmail, 0);
    EXPECT_EQ(keys.mid(gmail + 1, 5),
              (QStringList{u"source_gmail_step_1"_s, u"source_gmail_step_2"_s, u"source_gmail_step_3"_s,
                           u"source_gmail_step_4"_s, u"source_gmail_step_5"_s}));
    EXPECT_EQ(keys.at(gmail + 6), u"source_word_name"_s);
}

TEST(OnbCopy, NoMissingKeyIsTolerated)
{
    EXPECT_TRUE(OnbCopy::pendingCopyKeys().isEmpty());
    // Unsorted and with "b" twice, so sorting or removing duplicates would show up as a
    // difference.
    const QStringList missing{u"b"_s, u"a"_s, u"b"_s};
    EXPECT_EQ(OnbCopy::unexpectedMissing(missing), missing);
}

} // namespace
