/*
 * Compares the rules behind the guide screens with expected values written out by hand, and
 * returns the mismatches as texts. checkGuideScreens runs numbered sections one after another, and
 * a failed check does not stop the ones after it. The helpers above it either build a service
 * answer from JSON text, so that it passes through the same parsing as a real one, or turn enum
 * values into words for the messages. Sections 1 to 3 and 5 work on the band, and wellShaped and
 * personsStep give a second opinion on it that does not use the table of expected bands. The later
 * sections cover keys, piece counts, upload places and the offer of another training.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "account/AccountPage.h"
#include "account/StartPage.h"
#include "core/NativeLog.h"
#include "core/UnitsTable.h"
#include "engine/answers/GuideInfo.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"

#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

using Band = GuideRules::Band;
using Phase = Onboarding::Phase;
using State = GuideRules::StepState;
using Step = GuideRules::Step;

// Kept by hand: a phase added to the enum is not picked up here by itself. Section 5 loops over
// this list, so a new entry that gives bands also changes the total expected there.
const QList<Phase> allPhases{Phase::Connecting, Phase::Unreachable, Phase::Intro, Phase::Route,
                             Phase::Write,      Phase::Upload,      Phase::Done};

QString stateName(State state)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point
    // here when a state is added. The empty text after the switch is reached just by a value
    // outside the four.
    switch (state) {
    case State::Done:
        return u"done"_s;
    case State::Current:
        return u"current"_s;
    case State::Upcoming:
        return u"upcoming"_s;
    case State::Failed:
        return u"failed"_s;
    }
    return {};
}

// Gives the three states in step order, for example "done / current / upcoming" while the person
// is preparing. A missing band reads "nil", which keeps it apart from a band whose steps are all
// upcoming.
QString bandText(const std::optional<Band>& band)
{
    if (!band)
        return u"nil"_s;
    return stateName(band->use) + u" / "_s + stateName(band->prepare) + u" / "_s + stateName(band->train);
}

QString phaseName(Phase phase)
{
    return Onboarding::toText(phase);
}

QString wayOnName(GuideRules::FailedWayOn way)
{
    switch (way) {
    case GuideRules::FailedWayOn::Retry:
        return u"retry"_s;
    case GuideRules::FailedWayOn::AddWriting:
        return u"addWriting"_s;
    case GuideRules::FailedWayOn::StartOver:
        return u"startOver"_s;
    }
    return {};
}

QString waysText(const QList<GuideRules::Way>& ways)
{
    QStringList names;
    for (GuideRules::Way way : ways)
        names.append(GuideRules::toText(way));
    return u"["_s + names.join(u", "_s) + u"]"_s;
}

// A training block: the running job only for a training on another device.
QString trainJSON(const std::optional<QString>& reason, int done)
{
    // An optional without a value compares unequal to a text, so a missing reason gives "open":
    // null just as another reason does. The job id and session id are fixed sample values.
    const QString open = reason == u"job_busy"_s
        ? u"{\"id\": \"J1\", \"sid\": \"onb-9\", \"status\": \"running\", \"created_at\": 1}"_s
        : u"null"_s;
    // can_start and blocked_by both come from the one reason, so they cannot contradict each
    // other: no reason gives true and null, "other" gives false and "other". The reason goes in
    // without escaping, so it must not hold quotes or backslashes.
    return u"{\"done\": "_s + QString::number(done) + u", \"open\": "_s + open + u", \"can_start\": "_s
        + CheckText::flag(!reason) + u", \"blocked_by\": "_s + (reason ? u"\""_s + *reason + u"\""_s : u"null"_s)
        + u"}"_s;
}

// With no train text the field becomes a JSON null, which stands for a service that answers but
// says nothing about trainings. That differs from no answer at all, which callers express with an
// empty optional.
std::optional<GuideInfo> guideInfo(const std::optional<QString>& train, bool hasVavad)
{
    const QString text = u"{\"signed_in\": true, \"has_vavad\": "_s + CheckText::flag(hasVavad) + u", \"train\": "_s
        + train.value_or(u"null"_s) + u", \"training\": null, \"uses\": {}, \"error\": null}"_s;
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    // Text that does not parse ends up as no answer instead of stopping the run. For the busy and
    // gate answers this would still show, because section 1 expects a different result for them
    // than for a missing answer.
    return json ? GuideInfo::fromJson(*json) : std::nullopt;
}

GuideRules::AnotherUse another(const std::optional<GuideInfo>& guide, bool onItsWay)
{
    // The last argument is the same for every row of section 16, so the rows differ just in the
    // answer and in whether a training is on its way.
    return GuideRules::anotherUse(guide, onItsWay, false);
}

// Where the person is in a phase: the step the band must mark.
std::optional<Step> personsStep(Phase phase, const std::optional<GuideInfo>& guide, bool done)
{
    // Written apart from Onboarding::band so that section 5 compares two separate statements of
    // the same rule. An empty result means that no step may be marked, as when everything is done.
    switch (phase) {
    case Phase::Connecting:
    case Phase::Unreachable:
        return std::nullopt;
    case Phase::Intro:
        // A job running elsewhere moves the person on to the training step although the intro
        // screen is still showing. Both canStart and the reason are looked at; other reasons fall
        // through to Use, but on the intro screen those answers give no band, so section 5 never
        // asks about them.
        if (guide && guide->train && !guide->train->canStart && guide->train->blockedBy == u"job_busy"_s)
            return Step::Train;
        return Step::Use;
    case Phase::Route:
    case Phase::Write:
    case Phase::Upload:
        return Step::Prepare;
    case Phase::Done:
        // The explicit optional on one side gives the conditional a common type, since nullopt and
        // a bare Step have none.
        return done ? std::nullopt : std::optional<Step>(Step::Train);
    }
    return std::nullopt;
}

// Checks the rules a band must keep whatever the situation: at most one step is current or failed,
// a step after the person's is not done, and only Train may fail. The marked step must be the
// person's own. For a person at Prepare, "done / current / upcoming" passes, while "done / current
// / done" does not.
bool wellShaped(const Band& band, const std::optional<Step>& person)
{
    int marked = 0;
    bool ok = true;
    for (Step step : GuideRules::allSteps()) {
        const State state = band.state(step);
        if (state == State::Current || state == State::Failed)
            ++marked;
        // The order comparison rests on the numeric values of Step rising from Use to Train, which
        // section 6 pins down as 3, 4 and 5.
        if (person && static_cast<int>(step) > static_cast<int>(*person) && state == State::Done)
            ok = false;
        if (state == State::Failed && step != Step::Train)
            ok = false;
    }
    if (marked > 1)
        ok = false;
    if (person) {
        const State at = band.state(*person);
        if (at != State::Current && at != State::Failed)
            ok = false;
    }
    // This comparison also covers the case without a person: current() must then be empty too, so
    // a finished band passes and one with a step still marked does not.
    return ok && band.current() == person;
}

} // namespace

QStringList AccountSelftest::checkGuideScreens()
{
    CheckList c(u"guide screens: "_s);
    const std::optional<GuideInfo> noAnswer;
    const std::optional<GuideInfo> freeAnswer = guideInfo(trainJSON(std::nullopt, 0), false);
    const std::optional<GuideInfo> busyAnswer = guideInfo(trainJSON(u"job_busy"_s, 0), false);
    const std::optional<GuideInfo> gateAnswer = guideInfo(trainJSON(u"other"_s, 0), false);
    const std::optional<GuideInfo> consentAnswer = guideInfo(trainJSON(u"policy_consent"_s, 0), false);
    // The states stand in the order use, prepare, train. These four are the whole set of bands
    // that section 1 expects; none of them holds a failed step, because section 1 passes false for
    // the failure.
    const Band first{State::Current, State::Upcoming, State::Upcoming};
    const Band preparing{State::Done, State::Current, State::Upcoming};
    const Band training{State::Done, State::Done, State::Current};
    const Band finished{State::Done, State::Done, State::Done};

    // 1. Band by phase.
    struct BandCase
    {
        // The label goes into the failure text. An empty guide is a service that has not answered,
        // and an empty band means that the screen must show none, which is itself an expected
        // result.
        QString label;
        Phase phase;
        bool done;
        std::optional<GuideInfo> guide;
        std::optional<Band> band;
    };
    const QList<BandCase> bands{
        {u"connecting says nothing"_s, Phase::Connecting, false, freeAnswer, std::nullopt},
        {u"unreachable says nothing"_s, Phase::Unreachable, false, noAnswer, std::nullopt},
        {u"the choice of a use: ③ now"_s, Phase::Intro, false, freeAnswer, first},
        {u"…with a service that says nothing"_s, Phase::Intro, false, noAnswer, first},
        {u"…a gate the app does not know: no band"_s, Phase::Intro, false, gateAnswer, std::nullopt},
        {u"…no consent to the terms on record: no band"_s, Phase::Intro, false, consentAnswer, std::nullopt},
        {u"…a training on another device: ⑤ now"_s, Phase::Intro, false, busyAnswer, training},
        {u"the choice of the way: ④ now"_s, Phase::Route, false, freeAnswer, preparing},
        {u"writing: ④ now"_s, Phase::Write, false, freeAnswer, preparing},
        {u"handing over: ④ now"_s, Phase::Upload, false, freeAnswer, preparing},
        {u"the finished screen, the training under way: ⑤ now"_s, Phase::Done, false, freeAnswer, training},
        {u"the finished screen, the training done: all three done"_s, Phase::Done, true, freeAnswer, finished},
        {u"the finished screen of the written route, done"_s, Phase::Done, true, freeAnswer, finished},
    };
    for (const BandCase& row : bands) {
        // Both sides are optionals, so a band where none is expected fails just as a wrong band
        // does.
        const std::optional<Band> band = Onboarding::band(row.phase, row.guide, row.done, false);
        c.check(band == row.band,
                u"band — "_s + row.label + u": "_s + bandText(band));
    }

    // 2. A failure shows on the finished screen only.
    for (Phase phase : {Phase::Intro, Phase::Route, Phase::Write, Phase::Upload}) {
        // The failure flag must change nothing on these four screens, so the band with it is
        // compared with the band without it. What the band should look like there is already fixed
        // by section 1.
        c.check(Onboarding::band(phase, freeAnswer, false, true) == Onboarding::band(phase, freeAnswer, false, false),
                u"band — a failure is marked on the finished screen only ("_s + phaseName(phase) + u")"_s);
    }

    // 3. The failed step is where the person is.
    c.check(Band{State::Done, State::Done, State::Failed}.current() == Step::Train,
            u"band — the failed step is where the person is"_s);

    // 4. The way on after a failed training.
    struct WayCase
    {
        QString label;
        // The route and the key may both be missing. A missing key stands for a failure that came
        // without a reason.
        std::optional<QString> route;
        std::optional<QString> key;
        bool retry;
        GuideRules::FailedWayOn way;
    };
    using Way = GuideRules::FailedWayOn;
    // From here on Way means FailedWayOn inside this function, so the writing and upload ways
    // further down must be spelled GuideRules::Way. The rows show the precedence: with retry set
    // the result is Retry on either route, even without a key. Otherwise the route matters as well
    // as the key: upload_too_little gives AddWriting for "upload" but StartOver for "write", which
    // has no upload to add to.
    const QList<WayCase> ways{
        {u"the service's side failed: the same writing again"_s, u"upload"_s, u"train_failed"_s, true, Way::Retry},
        {u"…on the written route too"_s, u"write"_s, std::nullopt, true, Way::Retry},
        {u"too little after the selection: more writing"_s, u"upload"_s, u"upload_too_little"_s, false,
         Way::AddWriting},
        {u"the texts deleted on the way: more writing"_s, u"upload"_s, u"training_purged"_s, false, Way::AddWriting},
        {u"the written route, too few pairs: a new start"_s, u"write"_s, u"pairs_too_few"_s, false, Way::StartOver},
        {u"the written route, a broken session: a new start"_s, u"write"_s, u"session_invalid"_s, false,
         Way::StartOver},
        {u"too little, but written (no upload to add to): a new start"_s, u"write"_s, u"upload_too_little"_s, false,
         Way::StartOver},
        {u"a failure with no reason: a new start"_s, u"upload"_s, std::nullopt, false, Way::StartOver},
    };
    for (const WayCase& row : ways) {
        const Way way = GuideRules::failedWayOn(row.route, row.key, row.retry);
        c.check(way == row.way, u"failed screen — "_s + row.label + u": "_s + wayOnName(way));
    }

    // 5. The band's shape in every situation. The band takes no route, so a situation gives one
    // band or none: of the 105, the connecting and unreachable screens give none, nor does the
    // intro screen behind the start card's two gates, which leaves 69.
    const QList<std::optional<GuideInfo>> answers{noAnswer, freeAnswer, busyAnswer, gateAnswer, consentAnswer};
    // Seven phases, five answers and three pairs of done and failed make 105. Connecting and
    // Unreachable take away 2 x 15 = 30, and the two gated answers on Intro take away 2 x 3 = 6,
    // which leaves 69. A new phase, answer or gate changes this figure.
    constexpr int bandsGiven = 69;
    int counted = 0;
    for (Phase phase : allPhases) {
        for (bool done : {false, true}) {
            for (const std::optional<GuideInfo>& guide : answers) {
                for (bool failed : {false, true}) {
                    // A training cannot be both done and failed, so that pair is left out and
                    // three of the four combinations remain.
                    if (done && failed)
                        continue;
                    const std::optional<Band> band = Onboarding::band(phase, guide, done, failed);
                    // A missing band is passed over without a complaint, so the loop alone would
                    // not notice a band that has disappeared. The count compared after the loop is
                    // what catches it.
                    if (!band)
                        continue;
                    ++counted;
                    c.check(wellShaped(*band, personsStep(phase, guide, done)),
                            u"band shape on "_s + phaseName(phase) + u"/done "_s + CheckText::flag(done)
                                + u"/failed "_s + CheckText::flag(failed) + u": "_s + bandText(band));
                }
            }
        }
    }
    c.check(counted == bandsGiven, u"the shape check ran over "_s + QString::number(counted) + u" bands"_s);

    // 6-8. Step numbers and keys.
    c.check(static_cast<int>(Step::Use) == 3 && static_cast<int>(Step::Prepare) == 4
                && static_cast<int>(Step::Train) == 5,
            u"the steps are numbered 3, 4, 5 as the site and the mails number them"_s);
    // Keys are compared as literal text because a renamed key would otherwise show up just as a
    // missing text on the screen.
    c.check(GuideRules::nameKey(Step::Use) == u"guide_step_use"_s
                && GuideRules::nameKey(Step::Prepare) == u"guide_step_prepare"_s
                && GuideRules::nameKey(Step::Train) == u"guide_step_train"_s,
            u"the step names' keys"_s);
    c.check(GuideRules::wordKey(State::Done) == u"guide_step_state_done"_s
                && GuideRules::wordKey(State::Current) == u"guide_step_state_current"_s
                && GuideRules::wordKey(State::Upcoming) == u"guide_step_state_upcoming"_s
                && GuideRules::wordKey(State::Failed) == u"guide_step_state_failed"_s,
            u"the step states' keys (a state is said in words too)"_s);

    // 9. The progress line shows only while writing or handing over.
    for (Phase phase : {Phase::Connecting, Phase::Unreachable, Phase::Intro, Phase::Route, Phase::Done})
        c.check(!Onboarding::hasBandProgressLine(phase), u"no progress on "_s + phaseName(phase));

    // 10. The use table.
    QStringList useIds;
    for (const GuideRules::UseGuide& use : GuideRules::useGuides())
        useIds.append(use.id);
    // List equality takes the order into account, so moving a row in the table fails here even
    // when the ids stay the same.
    c.check(useIds == QStringList{u"work_mail"_s, u"work_doc"_s, u"blog"_s, u"sns"_s, u"essay"_s, u"paper"_s,
                                  u"article"_s},
            u"the use table is the app's seven uses, in the app's order"_s);
    for (const GuideRules::UseGuide& use : GuideRules::useGuides()) {
        // The ways are a list, not a set, so a repeated way is possible and has to be ruled out by
        // counting. An empty list is refused as well, since a use must recommend something.
        const bool twice = use.recommended.count(GuideRules::Way::Write) > 1
            || use.recommended.count(GuideRules::Way::Upload) > 1;
        c.check(!use.recommended.isEmpty() && !twice,
                use.id + u": a way is marked, none twice"_s);
        // For the use "blog" the keys are onb_collect_blog and route_reason_blog. Renaming an id
        // therefore renames both keys, and the texts have to follow.
        c.check(use.collectKey() == u"onb_collect_"_s + use.id && use.reasonKey() == u"route_reason_"_s + use.id,
                use.id + u": the keys are made from the id"_s);
        const std::optional<GuideRules::UseGuide> found = GuideRules::useGuide(use.id);
        c.check(found && found->id == use.id && found->recommended == use.recommended, use.id + u": found by its id"_s);
        // The order counts in this comparison: for "sns" the upload comes first and the writing
        // second, and the reverse would fail.
        const QList<GuideRules::Way> expected = use.id == u"sns"_s
            ? QList<GuideRules::Way>{GuideRules::Way::Upload, GuideRules::Way::Write}
            : QList<GuideRules::Way>{GuideRules::Way::Upload};
        c.check(use.recommended == expected, use.id + u": marked "_s + waysText(use.recommended)
                                                 + u" (a short post marks both ways, the rest the hand-over)"_s);
    }
    // The lookup must match the id exactly. Other letter case, a trailing space or just the
    // beginning of an id finds nothing, so no near match can bring up another use's lines.
    for (const QString& id : {u""_s, u"unknown"_s, u"WORK_MAIL"_s, u"work_mail "_s, u"work"_s})
        c.check(!GuideRules::useGuide(id), u"a use with no row ("_s + id + u") gets neither line"_s);
    const QStringList useKeys = GuideRules::useGuideKeys();
    // One shared mark plus two lines for each of the seven uses makes 1 + 7 x 2 = 15. Comparing
    // the size of the set with the same number shows that no key is listed twice.
    c.check(useKeys.size() == 15 && QSet<QString>(useKeys.cbegin(), useKeys.cend()).size() == 15
                && useKeys.contains(u"route_recommended"_s),
            u"the use table asks for one mark and two lines a use, none twice"_s);

    // 11. Pieces of the written route.
    struct Pieces
    {
        qint64 target, warmup, len, pieces;
    };
    // The warm-up counts as one piece and the rest is divided by the length, rounded up. For 3850,
    // 300 and 1000 that is 3550 / 1000, so 4, plus 1 = 5. Lengths 3549, 3550 and 3551 sit around
    // the rounding edge and give 3, 2 and 2. A warm-up above the target, a length of zero or
    // below, and a target of zero each give 1, so there is neither a division by zero nor a
    // negative count.
    const QList<Pieces> pieces{{3850, 300, 1000, 5}, {3850, 300, 3550, 2}, {3850, 300, 3551, 2},
                               {3850, 300, 3549, 3}, {3850, 4000, 500, 1}, {3850, 0, 0, 1},
                               {3850, 0, -5, 1},     {3850, 300, 1, 3551}, {0, 0, 100, 1}};
    for (const Pieces& row : pieces) {
        const qint64 n = GuideRules::expectedPieces(row.target, row.warmup, row.len);
        c.check(n == row.pieces, u"pieces for target "_s + QString::number(row.target) + u", warm-up "_s
                                     + QString::number(row.warmup) + u", length "_s + QString::number(row.len)
                                     + u": "_s + QString::number(n) + u", not "_s + QString::number(row.pieces));
    }

    // 12. Built-in figures.
    const UnitsTable ja = UnitsTable::builtIn(u"ja"_s);
    const UnitsTable en = UnitsTable::builtIn(u"en"_s);
    // The halves are tested by doubling the English figure, because halving the Japanese one would
    // round an odd number down and hide a difference of one. The target and the upload floor are
    // not halved: they are the same number in both languages, counted in different units.
    c.check(en.unit == u"words"_s && ja.unit == u"chars"_s && en.onbPieceMin * 2 == ja.onbPieceMin
                && en.onbWarmupMin * 2 == ja.onbWarmupMin && en.onbTaskMin * 2 == ja.onbTaskMin
                && ja.onbTarget == 2000 && en.onbTarget == 2000 && ja.uploadMinAny == 8000 && en.uploadMinAny == 8000,
            u"the English per-piece figures are half of Japanese and the written route stays 2,000 words (the "
            u"hand-over floor is 8,000 words)"_s);

    // 13. Pieces by use length.
    struct ByLength
    {
        // The length is in Japanese characters; the other two fields are the expected piece counts
        // for Japanese and English.
        qint64 len, ja, en;
    };
    for (const ByLength& row : {ByLength{300, 8, 14}, ByLength{500, 5, 9}, ByLength{800, 4, 6}}) {
        const qint64 jaN = GuideRules::expectedPieces(ja.onbTarget, ja.onbWarmupMin, row.len);
        // The English length is half the Japanese one while the target stays 2000, so the English
        // count comes out nearly twice as high: a use of 300 characters becomes 150 words and
        // takes 14 pieces against 8.
        const qint64 enN = GuideRules::expectedPieces(en.onbTarget, en.onbWarmupMin, row.len / 2);
        c.check(jaN == row.ja && enN == row.en,
                u"a use of "_s + QString::number(row.len) + u" characters / "_s + QString::number(row.len / 2)
                    + u" words takes "_s + QString::number(jaN) + u" / "_s + QString::number(enN) + u" pieces, not "_s
                    + QString::number(row.ja) + u" / "_s + QString::number(row.en));
    }

    // 14. Upload places.
    struct Place
    {
        // The expected places are listed in table order, those that are on first. paste says
        // whether the place leads to the paste box, and an empty anchor means that the place has
        // none.
        QString id;
        bool shown;
        int steps;
        bool paste;
        std::optional<QString> anchor;
    };
    const QList<Place> places{
        {u"mac_mail"_s, true, 5, false, u"apple-mail"_s}, {u"outlook_mac"_s, true, 4, false, std::nullopt},
        {u"gmail"_s, true, 5, false, u"gmail"_s},         {u"word"_s, true, 3, false, u"word"_s},
        {u"txt"_s, true, 3, false, std::nullopt},         {u"md"_s, true, 3, false, std::nullopt},
        {u"paste"_s, true, 4, true, std::nullopt},        {u"pdf"_s, true, 4, false, u"pdf"_s},
        {u"google_docs"_s, false, 3, true, u"google-docs"_s}, {u"pages"_s, false, 3, true, u"pages"_s},
        {u"line"_s, false, 3, true, u"chat"_s},           {u"other"_s, false, 3, true, std::nullopt},
    };
    const QList<GuideRules::SourceChoice>& choices = GuideRules::sourceChoices();
    // Returns a copy of the row, or nothing for an unknown id, so the checks below test the result
    // before they read from it.
    const auto choice = [&choices](const QString& id) -> std::optional<GuideRules::SourceChoice> {
        for (const GuideRules::SourceChoice& row : choices) {
            if (row.id == id)
                return row;
        }
        return std::nullopt;
    };
    QStringList ids, shownIds, offIds;
    // Splits the ids by whether the place is on and keeps the table's order in both lists, since
    // the checks below compare them as ordered lists.
    for (const GuideRules::SourceChoice& row : choices) {
        ids.append(row.id);
        (row.enabled ? shownIds : offIds).append(row.id);
    }
    c.check(ids.size() == 12 && QSet<QString>(ids.cbegin(), ids.cend()).size() == 12,
            u"the places' ids are unique"_s);
    QStringList shownNow;
    for (const GuideRules::SourceChoice& row : GuideRules::shownSources())
        shownNow.append(row.id);
    c.check(shownNow == QStringList{u"mac_mail"_s, u"outlook_mac"_s, u"gmail"_s, u"word"_s, u"txt"_s, u"md"_s,
                                    u"paste"_s, u"pdf"_s},
            u"the places that are on (the ones the app explained before or whose file was tried): ["_s
                + shownNow.join(u", "_s) + u"]"_s);
    c.check(offIds == QStringList{u"google_docs"_s, u"pages"_s, u"line"_s, u"other"_s}, u"the places kept off"_s);
    const auto outlook = choice(u"outlook_mac"_s);
    const auto gmail = choice(u"gmail"_s);
    c.check(outlook && gmail && !outlook->pasteRedirect && !gmail->pasteRedirect,
            u"Outlook and Gmail lead to a file (a folder of .eml / the .mbox), not to the paste box"_s);
    c.check(gmail && outlook && gmail->steps == 5 && outlook->steps == 4, u"Gmail has five steps (Takeout), Outlook four"_s);
    // Starting from the size comparison makes surplus rows fail too. The loop below looks up just
    // the expected rows, so it would not notice an extra one at the end.
    bool sameRows = GuideRules::shownSources().size() == shownIds.size();
    bool stepsInRange = true;
    bool offIsPaste = true;
    for (const GuideRules::SourceChoice& row : choices) {
        stepsInRange = stepsInRange && row.steps >= 3 && row.steps <= 5;
        // An implication written as an "or": a place that is off must lead to the paste box, while
        // one that is on may do either, as "paste" and "gmail" show.
        offIsPaste = offIsPaste && (row.enabled || row.pasteRedirect);
    }
    // Counts just the places expected to be on, so that it stays in step with shownSources(),
    // which leaves the others out.
    qsizetype shownAt = 0;
    for (const Place& want : places) {
        if (!want.shown)
            continue;
        const QList<GuideRules::SourceChoice> shown = GuideRules::shownSources();
        // The bounds test has to come first: if the screen lists fewer rows than expected, the &&
        // stops there and the list is not read past its end.
        const bool match = shownAt < shown.size() && shown[shownAt].id == want.id && shown[shownAt].enabled
            && shown[shownAt].steps == want.steps && shown[shownAt].pasteRedirect == want.paste
            && shown[shownAt].anchor == want.anchor;
        sameRows = sameRows && match;
        ++shownAt;
    }
    c.check(sameRows, u"the screen lists exactly the rows that are on, in the table's order"_s);
    c.check(stepsInRange, u"a place has three to five steps"_s);
    const auto paste = choice(u"paste"_s);
    c.check(paste && paste->pasteRedirect, u"the paste place opens the paste box"_s);
    c.check(offIsPaste, u"a place that is off is told as a paste, not as a file"_s);
    const QStringList& sourceKeys = GuideRules::sourceKeys();
    c.check(QSet<QString>(sourceKeys.cbegin(), sourceKeys.cend()).size() == sourceKeys.size(),
            u"the chooser's keys are asked for once each"_s);
    for (const Place& want : places) {
        const auto row = choice(want.id);
        QStringList expectedSteps;
        // Step numbers start at 1, so "word" with three steps expects source_word_step_1 to
        // source_word_step_3. A wrong step count therefore fails here as well, for places that are
        // off too.
        for (int n = 1; n <= want.steps; ++n)
            expectedSteps.append(u"source_"_s + want.id + u"_step_"_s + QString::number(n));
        c.check(row && row->nameKey() == u"source_"_s + want.id + u"_name"_s && row->stepKeys() == expectedSteps,
                want.id + u": the keys are made from the id"_s);
        // Starts false for a place missing from the table, so that its absence counts as a failure
        // and not as nothing to check.
        bool askedWhileOn = row.has_value();
        if (row) {
            // Comparing the two flags tests both directions at once: the keys of a place that is
            // on must be asked for, and those of a place that is off must not be.
            askedWhileOn = sourceKeys.contains(row->nameKey()) == row->enabled;
            for (const QString& key : row->stepKeys())
                askedWhileOn = askedWhileOn && sourceKeys.contains(key) == row->enabled;
        }
        c.check(askedWhileOn, want.id + u": its keys are asked for exactly while it is on"_s);
    }

    // 15. The start page.
    const QString start = AccountPage::siteRoot() + u"vavad/start/"_s;
    // The anchor of a place becomes the fragment of the address, so "apple-mail" has to match a
    // heading's anchor on the page. Without an argument no fragment is added.
    c.check(StartPage::url().toString() == start
                && StartPage::url(u"apple-mail"_s).toString() == start + u"#apple-mail"_s,
            u"the start page's address"_s);

    // 16. The offer to train another use.
    struct Offer
    {
        QString label;
        std::optional<GuideInfo> guide;
        // Comes from the app's own state and not from the service's answer. With the same answer
        // (one training done, a style held) it turns the offer from On to Off.
        bool onItsWay;
        GuideRules::AnotherUse offer;
    };
    using AU = GuideRules::AnotherUse;
    const std::optional<QJsonValue> signedOutJson = parse(u"{\"signed_in\": false}"_s);
    // Hidden covers the cases with nothing to build on: no answer, nobody signed in, no word about
    // trainings, or no style and no training done. One finished training is enough for On even
    // without a style. A reason that blocks the start leaves the offer On, because the next screen
    // explains it.
    const QList<Offer> offers{
        {u"nothing read yet"_s, std::nullopt, false, AU::Hidden},
        {u"nobody signed in"_s, signedOutJson ? GuideInfo::fromJson(*signedOutJson) : std::nullopt, false, AU::Hidden},
        {u"a service that says nothing about trainings"_s, guideInfo(std::nullopt, true), false, AU::Hidden},
        {u"a person who has made no style and has no training behind them"_s,
         guideInfo(trainJSON(std::nullopt, 0), false), false, AU::Hidden},
        {u"a style held, one training done, nothing on its way"_s, guideInfo(trainJSON(std::nullopt, 1), true), false,
         AU::On},
        {u"a training done and no style yet in this language"_s, guideInfo(trainJSON(std::nullopt, 1), false), false,
         AU::On},
        {u"a training is on its way here"_s, guideInfo(trainJSON(std::nullopt, 1), true), true, AU::Off},
        {u"one running on another device (the next screen's card says it)"_s,
         guideInfo(trainJSON(u"job_busy"_s, 1), true), false, AU::On},
        {u"a gate the app does not know (the card says it)"_s, guideInfo(trainJSON(u"other"_s, 1), true), false,
         AU::On},
    };
    NativeLog::write(AccountSelftest::prefix
                     + u"guide screens: one check per another-use row, none for whether it is offered: that is "
                       u"the same call with per-use styles off, so it holds exactly when the offer does"_s);
    for (const Offer& row : offers) {
        const AU offer = another(row.guide, row.onItsWay);
        c.check(offer == row.offer,
                u"another use — "_s + row.label + u": "_s + GuideRules::toText(offer) + u", not "_s + GuideRules::toText(row.offer));
    }

    // 17. The keys of the another-use entry.
    c.check(GuideRules::anotherUseKeys() == QStringList{u"train_another_use"_s, u"new_session_confirm"_s},
            u"the keys of the second entry and of the rewrite tab's way to the guide"_s);

    return c.failures();
}
