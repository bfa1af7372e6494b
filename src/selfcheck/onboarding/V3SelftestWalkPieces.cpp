/*
 * Carries the walk on from the accepted warm-up to the finished view. walkTask1 looks at the first
 * real piece: its limits, hint line, topic swap, and whether text on both tabs survives a switch.
 * walkToTarget then makes the model forget its session, resumes it, and submits filler pieces
 * until the character target is met. Both work on the model, sid and use that walkOpen left in
 * Run, so they have to run after it and in this order. Checks record failures and go on; a
 * returned text ends the walk.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/Onboarding.h"

#include <QCoroTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Phase = Onboarding::Phase;

constexpr qint64 taskFloor = 180;
// Bounds the submitting loop, so a character count that never grows ends in a failure instead of
// an endless run.
constexpr int pieceLimit = 60;
const QString rewriteDraft = u"A rewrite draft that has to survive a trip to the other tab."_s;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// Counts code points, not UTF-16 units: a character outside the basic plane is 2 in
// QString::size() but 1 here.
qsizetype scalars(const QString& text)
{
    return text.toUcs4().size();
}

// A task with material must show exactly the one material line; a task without it must show
// nothing. Either way no register hint may be mixed in.
void checkHintLine(V3Selftest::Run& run, const OnbTask& task)
{
    const QString hint = run.model.hintLine();
    const Strings& copy = run.model.copy();
    run.check(!hint.contains(u"〔copy:"_s), u"the hint line is a missing copy key: "_s + hint);
    if (task.material)
        run.check(hint == copy.t(u"hint_material_order"_s),
                  u"a task with material shows "_s + hint + u", not hint_material_order alone"_s);
    else
        run.check(hint.isEmpty(), u"a task with no material still has a hint line: "_s + hint);
    // Without a chosen use the id is empty and the lookup key is the bare prefix; a key with no
    // copy yields an empty text and is passed over.
    const QString useId = run.use ? run.use->id : QString();
    for (const QString& which : {useId, u"default"_s}) {
        const QString text = copy.values().value(u"register_hint_"_s + which);
        // The guard is needed because contains() is true for an empty string, which would fail the
        // check for each hint that has no copy.
        if (!text.isEmpty())
            run.check(!hint.contains(text), u"the register hint for "_s + which + u" is still on the line"_s);
    }
}

// Tests the swap twice: with 120 characters in the editor it must ask once, with an empty editor
// not at all. It leaves the editor empty and the topic changed, so callers must read the prompt
// afterwards.
void checkSwap(V3Selftest::Run& run)
{
    Onboarding& model = run.model;
    if (!model.currentTask().hasAlts) {
        NativeLog::write(V3Selftest::prefix + u"task 1 has no alternatives; swap correctly absent"_s);
        return;
    }
    const QString written = V3Selftest::filler(120);
    model.setText(written);
    const QString keptPrompt = model.currentTask().prompt;
    // Questions pile up over the whole run, so only the growth counts. With 2 noted before and 3
    // after, asked is 1 and the new question sits at index 2.
    const qsizetype before = run.swapQuestions->size();
    model.swapTopic();
    const qsizetype asked = run.swapQuestions->size() - before;
    NativeLog::write(V3Selftest::prefix + u"swap asked="_s + QString::number(asked) + u" variant="_s
                     + QString::number(model.variant(1)) + u" kept="_s + flag(model.text() == written));
    run.check(asked == 1, u"changing the topic over 100 characters asked "_s + QString::number(asked) + u" times"_s);
    const Strings& copy = model.copy();
    // The count is tested first, since at(before) would be out of range if nothing was asked.
    run.check(asked >= 1 && run.swapQuestions->at(before) == copy.t(u"swap_confirm"_s),
              u"the swap asked with something other than swap_confirm"_s);
    run.check(model.text() == written, u"the swap threw the text away"_s);
    run.check(model.currentTask().prompt != keptPrompt, u"the swap did not change the topic"_s);
    // The argument is the piece index; the warm-up was 0, so this is the first real task. Variant
    // 0 is the topic it started with.
    run.check(model.variant(1) != 0, u"the variant did not move"_s);
    model.setText(QString());
    model.swapTopic();
    // The total growth must still equal the first swap's share, so a second question would make
    // the two differ.
    run.check(run.swapQuestions->size() - before == asked, u"an empty editor still asked before swapping"_s);
}

} // namespace

// Needs the warm-up to be accepted already, as the current task has to be piece 1. The piece is
// not submitted here; its text stays half written.
QCoro::Task<V3Selftest::Fatal> V3Selftest::walkTask1(Run& run)
{
    Onboarding& model = run.model;
    AppModel& app = run.app;
    const OnbTask task = model.currentTask();
    NativeLog::write(prefix + u"task1 scene="_s + (task.scene ? QString::number(*task.scene) : u"-"_s)
                     + u" material="_s + flag(task.material.has_value()) + u" alts="_s + flag(task.hasAlts) + u" min="_s
                     + QString::number(model.minimum(task)) + u" goal="_s + QString::number(model.goal(task)));
    run.check(!task.warm, u"piece 1 is still the warmup"_s);
    run.check(model.minimum(task) == taskFloor, u"the task floor is "_s + QString::number(model.minimum(task)));
    // The goal comes from the chosen use, unlike the warm-up's fixed one. Without a use the
    // expected goal is 0.
    const qint64 len = run.use ? run.use->len : 0;
    run.check(model.goal(task) == len,
              u"the goal is "_s + QString::number(model.goal(task)) + u", not the use's "_s + QString::number(len));
    if (task.scene)
        run.check(model.sceneChip().has_value(), u"a task with a scene drew no scene chip"_s);
    checkHintLine(run, task);
    checkSwap(run);

    // A trip to the rewrite tab keeps both sides' text and the screen.
    const QString halfWritten = filler(140);
    model.setText(halfWritten);
    model.textChanged();
    app.setInput(rewriteDraft);
    const Phase keptPhase = model.phase();
    // Taken after the swap check, which changed the topic.
    const QString keptPrompt = model.currentTask().prompt;
    app.setTab(AppModel::Tab::Rewrite);
    // A fixed pause and not waitFor, because the point is that nothing changes: there is no
    // condition to wait for, only time in which a loss could show.
    co_await QCoro::sleepFor(400ms);
    NativeLog::write(prefix + u"on the rewrite tab — onb phase="_s + Onboarding::toText(model.phase()) + u" text="_s
                     + QString::number(scalars(model.text())) + u" chars input="_s + QString::number(scalars(app.input()))
                     + u" chars"_s);
    run.check(app.tab() == AppModel::Tab::Rewrite, u"the rewrite tab did not come forward"_s);
    run.check(model.text() == halfWritten, u"the half-written piece was lost leaving the onboarding tab"_s);
    run.check(model.phase() == keptPhase,
              u"the flow moved off "_s + Onboarding::toText(keptPhase) + u" when the tab changed"_s);
    app.setTab(AppModel::Tab::Onboarding);
    co_await QCoro::sleepFor(400ms);
    run.check(app.input() == rewriteDraft, u"the rewrite draft was lost while the onboarding tab was up"_s);
    run.check(model.text() == halfWritten, u"the half-written piece did not come back with the tab"_s);
    run.check(model.phase() == keptPhase && model.currentTask().prompt == keptPrompt,
              u"the flow did not come back to the screen it was on"_s);
    // Empties the rewrite input so the draft does not linger in the steps that follow.
    app.setInput(QString());
    co_return std::nullopt;
}

QCoro::Task<V3Selftest::Fatal> V3Selftest::walkToTarget(Run& run)
{
    Onboarding& model = run.model;
    AppModel& app = run.app;

    // Resume after the model forgot its session, as at a relaunch.
    const qint64 keptChars = model.chars();
    app.setTab(AppModel::Tab::Rewrite);
    model.forgetForSelftest();
    app.openOnboarding();
    // Waits for any session, not for the expected one, so that a wrong one is reported as such
    // below and not as a timeout.
    const std::function<bool()> resumed = [&model] { return model.phase() == Phase::Write && model.sid().has_value(); };
    if (!co_await waitFor(60, resumed))
        co_return u"the session did not come back (phase="_s + Onboarding::toText(model.phase()) + u")"_s;
    NativeLog::write(prefix + u"resumed sid="_s + V3Text::orDash(model.sid()) + u" chars="_s
                     + QString::number(model.chars()) + u" notice=\""_s + V3Text::orDash(model.resumeNotice()) + u"\""_s);
    run.check(model.sid() == run.sid, u"a different session came back: "_s + V3Text::orDash(model.sid()));
    run.check(model.chars() == keptChars, u"the resumed session has "_s + QString::number(model.chars())
                                              + u" characters, not "_s + QString::number(keptChars));
    // Ends the walk here because the next check reads the notice's text.
    if (!model.resumeNotice())
        co_return u"onb_resume_notice was not shown on the resume"_s;
    // The placeholder must be gone and the count present as Fmt::integer writes it; a plain number
    // could differ in its digit grouping.
    run.check(!model.resumeNotice()->contains(u"{chars}"_s) && model.resumeNotice()->contains(Fmt::integer(model.chars())),
              u"onb_resume_notice did not carry the character count"_s);

    // Pieces up to the target, with a milestone note after every fourth.
    bool milestoneSeen = false;
    // If every character counts, the walk enters with 160; at a floor of 180 each round adds 190,
    // so ten rounds give 2060 and pass a target of 2000. The piece count runs from 1 to 11 and the
    // note is due at 4 and 8.
    for (int sent = 0; model.chars() < model.target() && sent < pieceLimit; ++sent) {
        const qint64 before = model.pieces();
        const bool milestoneDue = before >= 1 && before % 4 == 0;
        // Read before the next text is set and sent, so it belongs to the same piece count as the
        // due test.
        const bool milestoneShown = model.milestoneLine().has_value();
        if (milestoneDue)
            run.check(milestoneShown, u"no milestone note at "_s + QString::number(before) + u" pieces"_s);
        else
            run.check(!milestoneShown, u"a milestone note at "_s + QString::number(before) + u" pieces"_s);
        milestoneSeen = milestoneSeen || (milestoneDue && milestoneShown);
        model.setText(filler(model.minimum(model.currentTask()) + 10));
        model.submit();
        // A refusal settles the piece as well; otherwise a refused one would use up the full 30
        // seconds and be reported without its key.
        const std::function<bool()> settled = [&model, before] {
            return model.pieces() > before || model.refusalKey().has_value();
        };
        if (!co_await waitFor(30, settled))
            co_return u"piece "_s + QString::number(before) + u" never settled"_s;
        if (model.refusalKey())
            co_return u"piece "_s + QString::number(before) + u" was refused with "_s + *model.refusalKey();
    }
    NativeLog::write(prefix + u"reached "_s + QString::number(model.chars()) + u"/"_s + QString::number(model.target())
                     + u" in "_s + QString::number(model.pieces()) + u" pieces, milestone seen="_s + flag(milestoneSeen));
    run.check(milestoneSeen, u"the four-piece milestone note never appeared"_s);
    // Tells the loop's two exits apart: the target met, or the piece limit used up.
    if (model.chars() < model.target())
        co_return u"the target was never reached"_s;

    // The finished view.
    const std::function<bool()> finished = [&model] { return model.phase() == Phase::Done; };
    if (!co_await waitFor(10, finished))
        co_return u"the finish view never appeared"_s;
    const QString lead = model.leadText();
    NativeLog::write(prefix + u"done lead=\""_s + lead + u"\""_s);
    run.check(lead.contains(Fmt::integer(model.chars())) && lead.contains(Fmt::integer(model.pieces())),
              u"done_lead_pattern is missing its figures"_s);
    co_return std::nullopt;
}
