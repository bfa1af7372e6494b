/*
 * Holds the constant tables behind the training guide and derives small answers from them and from
 * the caller's arguments. The use and source tables feed key lists that are built once, on first
 * call, so the tables must not change while the program runs; OnbCopy::required() joins those
 * lists to its own. The other functions reduce a guide answer, a failure or a step state to one
 * enum value or text key, and can be called in any order.
 */
#include "training/GuideRules.h"

using namespace Qt::StringLiterals;

QString GuideRules::SourceChoice::nameKey() const
{
    return u"source_"_s + id + u"_name"_s;
}

QStringList GuideRules::SourceChoice::stepKeys() const
{
    // With the assert compiled out, a step count of zero yields an empty list. Numbering starts at
    // 1, so `gmail` with 5 steps ends at source_gmail_step_5.
    Q_ASSERT(steps >= 1);
    QStringList keys;
    for (int i = 1; i <= steps; ++i)
        keys.append(u"source_"_s + id + u"_step_"_s + QString::number(i));
    return keys;
}

const QList<GuideRules::UseGuide>& GuideRules::useGuides()
{
    // Short posts are the one use where writing fresh pieces is as good as handing some over.
    static const QList<UseGuide> table{
        {u"work_mail"_s, {Way::Upload}},
        {u"work_doc"_s, {Way::Upload}},
        {u"blog"_s, {Way::Upload}},
        {u"sns"_s, {Way::Upload, Way::Write}},
        {u"essay"_s, {Way::Upload}},
        {u"paper"_s, {Way::Upload}},
        {u"article"_s, {Way::Upload}},
    };
    return table;
}

const QList<GuideRules::SourceChoice>& GuideRules::sourceChoices()
{
    // Rows fill SourceChoice by position: id, enabled, steps, pasteRedirect, anchor. For an
    // enabled row, raising the step count makes further catalogue keys required.
    static const QList<SourceChoice> table{
        {u"mac_mail"_s, true, 5, false, u"apple-mail"_s},
        {u"outlook_mac"_s, true, 4, false, std::nullopt},
        {u"gmail"_s, true, 5, false, u"gmail"_s},
        {u"word"_s, true, 3, false, u"word"_s},
        {u"txt"_s, true, 3, false, std::nullopt},
        {u"md"_s, true, 3, false, std::nullopt},
        {u"paste"_s, true, 4, true, std::nullopt},
        {u"pdf"_s, true, 4, false, u"pdf"_s},
        {u"google_docs"_s, false, 3, true, u"google-docs"_s},
        {u"pages"_s, false, 3, true, u"pages"_s},
        {u"line"_s, false, 3, true, u"chat"_s},
        {u"other"_s, false, 3, true, std::nullopt},
    };
    return table;
}

QList<GuideRules::SourceChoice> GuideRules::shownSources()
{
    QList<SourceChoice> shown;
    for (const SourceChoice& source : sourceChoices()) {
        if (source.enabled)
            shown.append(source);
    }
    return shown;
}

const QStringList& GuideRules::useGuideKeys()
{
    static const QStringList keys = [] {
        QStringList list{u"route_recommended"_s};
        for (const UseGuide& guide : useGuides()) {
            list.append(guide.collectKey());
            list.append(guide.reasonKey());
        }
        return list;
    }();
    return keys;
}

const QStringList& GuideRules::sourceKeys()
{
    // Each enabled place adds one name key and one key per step. The eight enabled rows hold 31
    // steps, which makes 5 + 8 + 31 = 44 keys; enabling `pages` would add four more.
    static const QStringList keys = [] {
        QStringList list{
            u"upload_source_prompt"_s,
            u"upload_source_skip_note"_s,
            u"upload_source_other_note"_s,
            u"upload_source_open_paste"_s,
            u"guide_page_more"_s,
        };
        for (const SourceChoice& source : shownSources()) {
            list.append(source.nameKey());
            list.append(source.stepKeys());
        }
        return list;
    }();
    return keys;
}

const QStringList& GuideRules::anotherUseKeys()
{
    static const QStringList keys{u"train_another_use"_s, u"new_session_confirm"_s};
    return keys;
}

std::optional<GuideRules::Step> GuideRules::step(int rawValue)
{
    // Matching against the known steps avoids casting an arbitrary integer to a Step that does not
    // exist: 4 gives Prepare, 0 gives nullopt.
    for (const Step s : allSteps()) {
        if (static_cast<int>(s) == rawValue)
            return s;
    }
    return std::nullopt;
}

const QList<GuideRules::Step>& GuideRules::allSteps()
{
    static const QList<Step> steps{Step::Use, Step::Prepare, Step::Train};
    return steps;
}

std::optional<GuideRules::Step> GuideRules::Band::current() const
{
    // A failed step counts as open, so the band stays on it. With use Done, prepare Failed and
    // train Upcoming the answer is Prepare; with all three Done it is nullopt.
    const auto open = [](StepState state) { return state == StepState::Current || state == StepState::Failed; };
    if (open(use))
        return Step::Use;
    if (open(prepare))
        return Step::Prepare;
    if (open(train))
        return Step::Train;
    return std::nullopt;
}

GuideRules::StepState GuideRules::Band::state(Step step) const
{
    switch (step) {
    case Step::Use:
        return use;
    case Step::Prepare:
        return prepare;
    case Step::Train:
        return train;
    }
    return StepState::Upcoming;
}

QString GuideRules::toText(Way way)
{
    return way == Way::Write ? u"write"_s : u"upload"_s;
}

QString GuideRules::toText(AnotherUse offer)
{
    switch (offer) {
    case AnotherUse::Hidden:
        return u"hidden"_s;
    case AnotherUse::Off:
        return u"off"_s;
    case AnotherUse::On:
        return u"on"_s;
    }
    return {};
}

std::optional<GuideRules::UseGuide> GuideRules::useGuide(const QString& use)
{
    for (const UseGuide& guide : useGuides()) {
        if (guide.id == use)
            return guide;
    }
    return std::nullopt;
}

const QSet<QString>& GuideRules::addWritingFailures()
{
    // Onboarding::decideResume reads this set too, to choose which failed upload sessions are
    // watched again, so an added key changes that as well as failedWayOn.
    static const QSet<QString> keys{u"upload_too_little"_s, u"training_purged"_s};
    return keys;
}

qint64 GuideRules::expectedPieces(qint64 target, qint64 warmup, qint64 len)
{
    if (len < 1)
        return 1;
    // Adding len - 1 rounds the division up. Target 3000, warm-up 400 and len 500 leave 2600,
    // which needs 6 pieces, so the result is 7. A warm-up beyond the target is clamped to 0 and
    // gives 1.
    const qint64 rest = std::max<qint64>(target - warmup, 0);
    return 1 + (rest + len - 1) / len;
}

GuideRules::FailedWayOn GuideRules::failedWayOn(const std::optional<QString>& route,
                                                const std::optional<QString>& failureKey, bool canRetry)
{
    if (canRetry)
        return FailedWayOn::Retry;
    // Reached only when no retry is possible. An absent route never equals the literal, so it ends
    // in StartOver, as does an absent failure key.
    if (route == u"upload"_s && failureKey && addWritingFailures().contains(*failureKey))
        return FailedWayOn::AddWriting;
    return FailedWayOn::StartOver;
}

GuideRules::AnotherUse GuideRules::anotherUse(const std::optional<GuideInfo>& guide, bool trainingOnItsWay,
                                              bool perUse)
{
    Q_UNUSED(perUse);
    if (!guide || !guide->signedIn || !guide->train)
        return AnotherUse::Hidden;
    // Nobody trained before: there is no other use to speak of yet. A start that is blocked
    // now still shows the entry; the screen behind it says why.
    if (!guide->hasVavad && guide->train->done < 1)
        return AnotherUse::Hidden;
    return trainingOnItsWay ? AnotherUse::Off : AnotherUse::On;
}

bool GuideRules::opensByItself(const std::optional<GuideInfo>& guide, bool trainingRunningHere)
{
    // Without a guide answer the local flag alone decides; with one, a finished style or an open
    // or ready training is enough to keep the tab closed.
    if (guide) {
        if (guide->hasVavad)
            return false;
        if (guide->train && guide->train->open)
            return false;
        if (guide->training && (guide->training->state == u"training"_s || guide->training->state == u"ready"_s))
            return false;
    }
    return !trainingRunningHere;
}

QString GuideRules::nameKey(Step step)
{
    switch (step) {
    case Step::Use:
        return u"guide_step_use"_s;
    case Step::Prepare:
        return u"guide_step_prepare"_s;
    case Step::Train:
        return u"guide_step_train"_s;
    }
    return {};
}

QString GuideRules::wordKey(StepState state)
{
    switch (state) {
    case StepState::Done:
        return u"guide_step_state_done"_s;
    case StepState::Current:
        return u"guide_step_state_current"_s;
    case StepState::Upcoming:
        return u"guide_step_state_upcoming"_s;
    case StepState::Failed:
        return u"guide_step_state_failed"_s;
    }
    return {};
}
