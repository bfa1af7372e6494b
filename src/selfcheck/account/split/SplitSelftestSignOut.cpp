// A sign-out takes the split state away with the account: the note under the input box, the
// plan answers still on their way, the stopped rewrite and any way to resume it.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Signs out at three moments and checks that nothing of the old account stays or is sent
// afterwards: with a plan note shown, with a plan answer still due, and with a stopped rewrite on
// screen. The sign-out is one shared lambda, and the stub's call log tells whether a rewrite or a
// resume went out later.
const QString rewriteCall = u"POST /api/rewrite"_s;
const QString resumeCall = u"POST /api/rewrite/resume"_s;

constexpr int waitMs = 5000;
// The draft whose plan asks and comes late; long enough for the sign-out to come first.
constexpr int lateUnits = 800;
constexpr int lateMs = 600;

SplitStub::Reply threeParts(int units, const QString&)
{
    // A draft of 800 units gets its plan after 600 ms; other lengths are answered with no delay.
    const bool late = units == lateUnits;
    return {200, SplitSelftest::planJSON(3, 600, late), late ? lateMs : 0};
}

} // namespace

QCoro::Task<void> SplitSelftest::signOutTable(AppModel& app, SplitStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    const auto asked = [&answers] { return answers.startOrCancel.asked.size(); };
    stub.setPlan(threeParts);
    const auto signOut = [&app] {
        app.setSignedInSeenForSelftest(true);
        app.seenSignedOut();
    };

    app.setInput(draft(600));
    const auto noted = [&app] { return app.splitNotePlan().has_value(); };
    co_await until(waitMs, noted);
    signOut();
    check(!app.splitNotePlan() && !app.splitNoteText() && app.input().isEmpty(),
          u"signout: the line under the input box goes with the account"_s);

    app.setInput(draft(lateUnits));
    co_await sleep(450);
    stub.clearCalls();
    app.rewriteFromWindow();
    // 450 and 100 ms make 550, less than the 600 the plan takes, so the sign-out comes before the
    // answer even if the plan was asked for at once.
    co_await sleep(100);
    signOut();
    // Twice the plan's delay, so the late answer has had time to come in before the check.
    co_await sleep(1200);
    const int sent = stub.count(rewriteCall);
    check(asked() == 0 && sent == 0 && !app.startPending() && !app.working() && !app.splitNotePlan(),
          u"signout: an answer that was on its way is dropped (asked="_s + QString::number(asked()) + u" sent="_s
              + QString::number(sent) + u")"_s);

    stub.setResult(SplitQuestions::always(stoppedJSON(QJsonObject{{u"resumable"_s, true}}, std::nullopt)));
    stub.setPlan(SplitQuestions::onePartPlan);
    app.setInput(draft(300));
    app.rewriteFromWindow();
    const auto isStopped = [&app] { return app.result().stopped() != nullptr; };
    const bool seen = co_await until(waitMs, isStopped);
    signOut();
    // The seen flag proves there was a stopped rewrite to take away; without it a result that was
    // empty all along would pass.
    check(app.result().isEmpty() && seen && !app.canResume(),
          u"signout: a stopped rewrite and its button go with the account"_s);
    stub.clearCalls();
    app.resumeStopped();
    co_await sleep(200);
    check(stub.count(resumeCall) == 0, u"signout: nothing can be resumed for the next account"_s);

    app.ingestStatusForSelftest(std::nullopt);
    app.showEmptyForSelftest();
    app.setInput(QString());
}
