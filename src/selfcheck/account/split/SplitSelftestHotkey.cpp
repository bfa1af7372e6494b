// The capture hot key while a start waits for its plan and question: refused with the busy
// notice, reading no plan of its own and sending nothing.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "desktop/Shortcuts.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"

using namespace Qt::StringLiterals;

namespace {

// Tries the hot key against two kinds of pending start, first one pressed in the window and then
// one begun by the hot key itself. Both times the stub's slow plan keeps the start pending while
// Shortcuts::ingest delivers a second capture. The call counts then show that one plan was read
// and no rewrite was sent. The counts are cleared before each case.
const QString planCall = u"GET /api/rewrite/plan"_s;
const QString rewriteCall = u"POST /api/rewrite"_s;

// Slow enough for a capture to arrive while the read is on its way.
SplitStub::Reply slowPlan(int, const QString&)
{
    // The last figure delays the answer by 400 ms; the plan itself asks for a question.
    return {200, SplitSelftest::planJSON(4, 3600, true), 400};
}

} // namespace

QCoro::Task<void> SplitSelftest::hotkeyBusyTable(AppModel& app, SplitStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = false;
    stub.setPlan(slowPlan);
    Shortcuts& shortcuts = Shortcuts::shared();
    const QString text = draft(600);

    app.setInput(text);
    // Lets the note under the box read its own plan first, so that clearing the calls leaves just
    // the start's read to count.
    co_await sleep(700);
    stub.clearCalls();
    app.rewriteFromWindow();
    check(app.startPending(), u"hotkey: the window's press does not hold its question"_s);
    shortcuts.ingest(text, u"selftest"_s, false);
    check(shortcuts.lastHudKey() == u"hud_busy"_s,
          u"hotkey: ⌥C while the window's question is on its way was not refused"_s);
    const auto notPending = [&app] { return !app.startPending(); };
    co_await until(5000, notPending);
    // Longer than the plan's 400 ms, so a second read or a rewrite that should not have happened
    // has time to show up.
    co_await sleep(600);
    check(stub.count(planCall) == 1 && stub.count(rewriteCall) == 0 && !app.working(),
          u"hotkey: only the window's plan is asked and nothing is sent (plans="_s
              + QString::number(stub.count(planCall)) + u" sent="_s + QString::number(stub.count(rewriteCall))
              + u")"_s);

    // With the box empty there is no note plan to add to the count, so the one plan read has to
    // come from hotkeySplitPlan.
    app.setInput(QString());
    stub.clearCalls();
    // A QCoro task runs up to its first suspension when it is called, so the start is already
    // pending before the task is awaited. Keeping the task lets a capture come in between.
    QCoro::Task<std::optional<SplitPlan>> first = app.hotkeySplitPlan(600);
    check(app.startPending(), u"hotkey: ⌥C's question does not hold the start"_s);
    shortcuts.ingest(text, u"selftest"_s, false);
    const std::optional<SplitPlan> plan = co_await std::move(first);
    co_await sleep(600);
    check(plan && plan->confirm && !app.startPending() && stub.count(planCall) == 1
              && stub.count(rewriteCall) == 0 && !app.working(),
          u"hotkey: a second ⌥C while the first one's question is on its way was not refused (plans="_s
              + QString::number(stub.count(planCall)) + u" pending="_s + SplitQuestions::yesNo(app.startPending()) + u")"_s);

    app.showEmptyForSelftest();
    app.setInput(QString());
}
