/*
 * Checks how the guide answer is read and when the training screens may open by themselves.
 * Answers are put together as JSON text and go through the application's own reader; the results
 * then serve as fixtures for a table of cases given to the opening rule. The guide screens are
 * checked last, as a step of their own whose failures join this group's list.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "engine/answers/GuideInfo.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/StepLog.h"
#include "training/GuideRules.h"

using namespace Qt::StringLiterals;

namespace {

// None when the text is not JSON and also when the reader refuses the answer, so the checks below
// can test for a refusal by comparing with none.
std::optional<GuideInfo> guide(const QString& text)
{
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    return json ? GuideInfo::fromJson(*json) : std::nullopt;
}

// A signed-in guide answer with the members in the engine's order.
QString answer(bool hasVavad, const QString& train, const QString& training)
{
    // `train` and `training` are pasted in as raw JSON, so a caller passes a whole object or the
    // word null.
    return u"{\"signed_in\": true, \"has_vavad\": "_s + CheckText::flag(hasVavad) + u", \"train\": "_s + train
        + u", \"training\": "_s + training + u", \"uses\": {\"onb-1\": \"work_mail\"}, \"error\": null}"_s;
}

} // namespace

QStringList AccountSelftest::checkGuide()
{
    CheckList c(u"guide: "_s);
    const QString runningJob = u"{\"id\": \"J1\", \"sid\": \"onb-9\", \"status\": \"running\", \"created_at\": 1}"_s;
    const QString freeBlock = u"{\"done\": 0, \"open\": null, \"can_start\": true, \"blocked_by\": null}"_s;
    const QString busyBlock =
        u"{\"done\": 0, \"open\": "_s + runningJob + u", \"can_start\": false, \"blocked_by\": \"job_busy\"}"_s;
    // "candidates" is a member the training block does not read without.
    const QString noTraining = u"{\"state\": \"none\", \"running\": null, \"candidates\": 0, \"last\": null}"_s;
    // `busy` tells of a training through "train" alone, its "training" being null, while
    // `training` below has a free "train" block and tells of it through "training" alone. Each
    // source must be enough by itself to keep the screens shut.
    const std::optional<GuideInfo> busy = guide(answer(false, busyBlock, u"null"_s));
    const std::optional<GuideInfo> quiet = guide(answer(false, freeBlock, noTraining));
    const std::optional<GuideInfo> style = guide(answer(true, freeBlock, noTraining));
    const std::optional<GuideInfo> training = guide(answer(
        false, freeBlock,
        u"{\"state\": \"training\", \"running\": {\"id\": \"J1\", \"sid\": \"onb-9\", \"status\": \"queued\", "
        u"\"created_at\": 1}, \"candidates\": 0, \"last\": null}"_s));

    // 1. Reading.
    const std::optional<GuideInfo> signedOut = guide(u"{\"signed_in\": false}"_s);
    c.check(signedOut && !signedOut->signedIn, u"a signed-out answer was not read"_s);
    c.check(guide(u"{\"has_vavad\": true}"_s) == std::nullopt, u"an answer without signed_in is not this route's"_s);
    c.check(guide(u"[]"_s) == std::nullopt, u"an array is not this route's answer"_s);
    // Each level may be absent, so the chain stops at the first one missing and leaves `open`
    // empty.
    const std::optional<GuideInfo::Running> open = busy && busy->train ? busy->train->open : std::nullopt;
    c.check(open && open->id == u"J1"_s && open->sid == u"onb-9"_s && open->status == u"running"_s,
            u"the running training was not read"_s);
    c.check(busy && busy->uses.value(u"onb-1"_s) == u"work_mail"_s, u"the uses were not read"_s);

    // 2. Whether the training screens open by themselves.
    struct Case
    {
        QString label;
        std::optional<GuideInfo> guide;
        bool runningHere;
        bool opens;
    };
    // The screens open only with no style and no training, here or elsewhere. An older server
    // gives no answer, so what runs on this device decides alone.
    const QList<Case> cases{
        {u"an older server, nothing training here"_s, std::nullopt, false, true},
        {u"an older server, a training running here"_s, std::nullopt, true, false},
        {u"no style, nothing on its way"_s, quiet, false, true},
        {u"a style in another writing language"_s, style, false, false},
        {u"a training on another device (usage.train.open)"_s, busy, false, false},
        {u"me.training says training"_s, training, false, false},
        {u"no style, a training running here"_s, quiet, true, false},
    };
    for (const Case& row : cases) {
        // A fixture that did not read cannot stand for its case.
        const bool fixtureRead = row.label.startsWith(u"an older server"_s) || row.guide;
        // Were `quiet` empty, its row would hand over none and expect true, just like the first
        // row, and pass without testing anything. The rows meant to be empty are known by how
        // their label begins, so a new one needs the same opening words.
        c.check(fixtureRead && GuideRules::opensByItself(row.guide, row.runningHere) == row.opens,
                u"opens by itself — "_s + row.label + u": expected "_s + CheckText::flag(row.opens));
    }

    // 3. The guide screens.
    QStringList failures = c.failures();
    failures += StepLog::step(u"guide screens"_s, [] { return checkGuideScreens(); });
    return failures;
}
