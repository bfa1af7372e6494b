// The guide's fixed rules as tables.
#include "training/GuideRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Rules = GuideRules;
using S = GuideRules::StepState;

namespace {

// Without `done` the guide has no `train` at all, which the rules tell apart from a Train with 0
// done: anotherUse() hides for the first and can answer On for the second.
GuideInfo guideWith(bool signedIn, bool hasVavad, std::optional<qint64> done)
{
    GuideInfo guide;
    guide.signedIn = signedIn;
    guide.hasVavad = hasVavad;
    if (done) {
        guide.train = GuideInfo::Train{};
        guide.train->done = *done;
    }
    return guide;
}

// The raw numbers do not follow the band's order: 3 is Use, 4 is Prepare and 5 is Train, while a
// Band lists Use, Prepare, Train.
TEST(GuideRules, StepsAndTheBandsCurrentStep)
{
    EXPECT_EQ(Rules::step(4), Rules::Step::Prepare);
    EXPECT_EQ(Rules::step(3), Rules::Step::Use);
    EXPECT_EQ(Rules::step(5), Rules::Step::Train);
    for (const int raw : {0, 1, 2, 6})
        EXPECT_FALSE(Rules::step(raw)) << raw;

    struct Row {
        Rules::Band band;
        std::optional<Rules::Step> current;
    };
    // The first step that is Current or Failed is the band's current one. In {Current, Failed,
    // Upcoming} that is Use, although Prepare failed behind it.
    const QList<Row> rows{
        {{S::Done, S::Done, S::Failed}, Rules::Step::Train},
        {{S::Done, S::Current, S::Upcoming}, Rules::Step::Prepare},
        {{S::Done, S::Done, S::Done}, std::nullopt},
        {{S::Current, S::Failed, S::Upcoming}, Rules::Step::Use},
        {{S::Upcoming, S::Upcoming, S::Upcoming}, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.band.current(), row.current);
}

TEST(GuideRules, UsesAndSources)
{
    const auto sns = Rules::useGuide(u"sns"_s);
    ASSERT_TRUE(sns);
    EXPECT_EQ(sns->recommended, (QList<Rules::Way>{Rules::Way::Upload, Rules::Way::Write}));
    EXPECT_EQ(Rules::useGuide(u"blog"_s)->recommended, QList<Rules::Way>{Rules::Way::Upload});
    EXPECT_FALSE(Rules::useGuide(u"general"_s));

    const auto& all = Rules::sourceChoices();
    const auto gmail = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.id == u"gmail"_s; });
    ASSERT_NE(gmail, all.end());
    EXPECT_EQ(gmail->nameKey(), u"source_gmail_name"_s);
    EXPECT_EQ(gmail->stepKeys(), (QStringList{u"source_gmail_step_1"_s, u"source_gmail_step_2"_s, u"source_gmail_step_3"_s,
                                              u"source_gmail_step_4"_s, u"source_gmail_step_5"_s}));
    QStringList shown;
    for (const auto& source : Rules::shownSources())
        shown << source.id;
    // The lists compare in order, so moving a source fails here as much as adding or dropping one.
    EXPECT_EQ(shown, (QStringList{u"mac_mail"_s, u"outlook_mac"_s, u"gmail"_s, u"word"_s, u"txt"_s, u"md"_s,
                                  u"paste"_s, u"pdf"_s}));
    EXPECT_EQ(Rules::useGuideKeys().size(), 15);
}

TEST(GuideRules, ExpectedPieces)
{
    struct Row {
        qint64 target, warmup, len, pieces;
    };
    // The warm-up is one piece; the rest of the target is divided by the length and rounded up.
    // 2000 - 200 = 1800, and 1800 / 400 = 4.5 gives 5, so 6 in total. A length of zero or less, or
    // a warm-up that already reaches the target, leaves the single warm-up piece.
    const QList<Row> rows{
        {2000, 200, 400, 6},
        {2000, 2000, 400, 1},
        {2000, 200, 0, 1},
        {2000, 200, -3, 1},
        {100, 200, 400, 1},
        {2000, 150, 150, 1 + 13},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Rules::expectedPieces(row.target, row.warmup, row.len), row.pieces)
            << row.target << "/" << row.warmup << "/" << row.len;
}

TEST(GuideRules, WhatAFailedTrainingOffers)
{
    using F = Rules::FailedWayOn;
    struct Row {
        std::optional<QString> route, key;
        bool canRetry;
        F way;
    };
    // canRetry wins over route and key. Without it, AddWriting needs the upload route together
    // with training_purged or upload_too_little; the same key on the write route, or with no
    // route, ends in StartOver.
    const QList<Row> rows{
        {u"write"_s, u"whatever"_s, true, F::Retry},
        {std::nullopt, std::nullopt, true, F::Retry},
        {u"upload"_s, u"training_purged"_s, false, F::AddWriting},
        {u"upload"_s, u"upload_too_little"_s, false, F::AddWriting},
        {u"upload"_s, u"no_stored_texts"_s, false, F::StartOver},
        {u"upload"_s, std::nullopt, false, F::StartOver},
        {u"write"_s, u"upload_too_little"_s, false, F::StartOver},
        {std::nullopt, u"upload_too_little"_s, false, F::StartOver},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Rules::failedWayOn(row.route, row.key, row.canRetry), row.way)
            << row.route.value_or(u"-"_s).toStdString() << " " << row.key.value_or(u"-"_s).toStdString();
}

TEST(GuideRules, AnotherUseAndOpeningByItself)
{
    using A = Rules::AnotherUse;
    GuideInfo blocked = guideWith(true, true, 3);
    blocked.train->canStart = false;
    blocked.train->blockedBy = u"job_busy"_s;
    struct Row {
        std::optional<GuideInfo> guide;
        bool onItsWay;
        A answer;
    };
    // The guide must be there, be signed in and have a train; then either hasVavad or a done count
    // above 0 is enough. A start blocked by a busy job still answers On.
    const QList<Row> rows{
        {std::nullopt, false, A::Hidden},
        {guideWith(false, true, 2), false, A::Hidden},
        {guideWith(true, true, std::nullopt), false, A::Hidden},
        {guideWith(true, true, 0), false, A::On},
        {guideWith(true, true, 0), true, A::Off},
        {guideWith(true, false, 0), false, A::Hidden},
        {guideWith(true, false, 1), true, A::Off},
        {guideWith(true, false, 1), false, A::On},
        {blocked, false, A::On},
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // perUse must not change the answer, so both values run against the same expectation.
        for (const bool perUse : {false, true})
            EXPECT_EQ(Rules::anotherUse(rows[i].guide, rows[i].onItsWay, perUse), rows[i].answer) << "row " << i;
    }

    GuideInfo ready = guideWith(true, false, 0);
    ready.training = GuideInfo::Training{u"ready"_s, std::nullopt, 0, std::nullopt};
    GuideInfo open = guideWith(true, false, 0);
    open.train->open = GuideInfo::Running{u"j"_s, u"s"_s, u"queued"_s};
    GuideInfo idle = guideWith(true, false, 0);
    idle.training = GuideInfo::Training{u"none"_s, std::nullopt, 0, std::nullopt};
    struct Opens {
        std::optional<GuideInfo> guide;
        bool runningHere;
        bool opens;
    };
    // A ready training or an open train keeps the tab shut, while a training in state "none"
    // counts as nothing begun. runningHere shuts it even for the guides that would open it.
    const QList<Opens> opens{
        {std::nullopt, false, true},
        {std::nullopt, true, false},
        {ready, false, false},
        {open, false, false},
        {guideWith(true, true, 1), false, false},
        {idle, false, true},
        {idle, true, false},
    };
    for (qsizetype i = 0; i < opens.size(); ++i)
        EXPECT_EQ(Rules::opensByItself(opens[i].guide, opens[i].runningHere), opens[i].opens) << "row " << i;
}

} // namespace
