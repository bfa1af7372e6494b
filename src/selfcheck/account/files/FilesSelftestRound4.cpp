// The plan-cancel protocol with current and older engines, documents picked while a rewrite
// runs, the part redo during a file job, and the file list across a sign-out that stops a job.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

#include <QJsonArray>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Looks at the first body only. No body, no plan_id or one that is not a string all give nullopt,
// so a missing id cannot pass for an empty one.
std::optional<QString> planIdOf(const QList<QJsonObject>& bodies)
{
    // The empty test comes first because front() must not be called on an empty list.
    if (bodies.isEmpty() || !bodies.front().value(u"plan_id"_s).isString())
        return std::nullopt;
    return bodies.front().value(u"plan_id"_s).toString();
}

// A job with one file still being written. Both sign-out outcomes start from this same reading, so
// a difference in how they end comes from the answer to the sign-out.
QJsonObject signOutJobAnswer()
{
    return QJsonObject{{u"state"_s, u"running"_s},
                       {u"files"_s, QJsonArray{FilesSelftest::jobFile(u"/x/a.docx"_s, u"running"_s)}},
                       {u"total_files"_s, 1}};
}

} // namespace

// Runs its sections in order on one app, flow and stub. Most of them reset the stub first, so the
// request counts they check are absolute; droppedPlanAnswers belongs to the flow and is compared
// with a value noted beforehand.
QCoro::Task<void> FilesSelftest::round4FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    const QStringList docs = paths();
    const QList<QUrl> picked = urls(docs);
    const QString planRoute = u"POST /api/files/plan"_s;
    const QString cancelRoute = u"POST /api/files/plan/cancel"_s;
    const QString jobRoute = u"GET /api/files/job"_s;

    stub.reset();
    feed(app, u"ready"_s, false, filesBlock());
    files.showJobForSelftest(std::nullopt);
    files.setPlan(std::nullopt);
    app.setInput(sampleText());
    app.showEmptyForSelftest();
    app.setInput(sampleText());

    // やめる during a reading the engine still holds, with an engine that knows the cancel and an
    // older one that answers it 404.
    const std::array<bool, 2> olderKinds{false, true};
    // Both passes make the same checks: a 404 to the cancel must change nothing for the person,
    // because the flow is already free when that answer comes.
    for (const bool older : olderKinds) {
        const QString kind = older ? u"an older server (404)"_s : u"the server"_s;
        stub.reset();
        // A new flag for each pass, shared with the stub, which keeps the plan's answer back until
        // the flag is set. That makes sure the reading is still open when it is cancelled.
        const auto hold = std::make_shared<Flag>();
        stub.setPlanHold(hold);
        stub.setPlan(FilesScripts::planAnswer(docs));
        if (older)
            stub.setPlanCancel(FilesScripts::olderServerCancel());
        files.ask(picked);
        const auto asked = [&stub, planRoute] { return stub.count(planRoute) == 1; };
        co_await until(5000, asked);
        // The result of the wait above is not kept, so the count is tested again here. A reading
        // that was never asked for would make the cancel checks meaningless.
        const bool onItsWay = stub.count(planRoute) == 1 && files.planPending();
        const std::optional<QString> planId = planIdOf(stub.bodies(planRoute));
        files.cancelPlan();
        // Taken before the next co_await, so neither the cancel's answer nor the plan's can have
        // played a part in freeing the entries.
        const bool freeAtOnce = !files.planPending() && !files.busy() && files.canStart();
        const auto cancelled = [&stub, cancelRoute] { return stub.count(cancelRoute) == 1; };
        const bool cancelSeen = co_await until(5000, cancelled);
        const std::optional<QString> cancelId = planIdOf(stub.bodies(cancelRoute));
        // The counter runs on across passes, so only its growth counts: if it stands at 3 here,
        // the late answer must bring it to 4.
        const int droppedBefore = files.droppedPlanAnswers;
        // Let go only after the wait for the cancel, so the plan's answer arrives after it and
        // must be dropped.
        hold->set(true);
        const auto dropped = [&files, droppedBefore] { return files.droppedPlanAnswers == droppedBefore + 1; };
        const bool dropSeen = co_await until(5000, dropped);
        co_await sleep(100);
        // An id may have at most 64 characters. Both ids are read from what the stub received, so
        // this compares the requests themselves; a missing one is printed as "-".
        check(onItsWay && planId && planId->size() < 65 && cancelSeen && cancelId && cancelId == planId,
              u"やめる, "_s + kind + u": the cancel names the plan being read ("_s + planId.value_or(u"-"_s) + u" / "_s
                  + cancelId.value_or(u"-"_s) + u")"_s);
        // The cancel count must still be 1, so a 404 does not make the flow send its cancel again.
        check(freeAtOnce && dropSeen && !files.plan() && !files.planPending() && files.canStart()
                  && stub.count(cancelRoute) == 1,
              u"やめる, "_s + kind + u": free at once; the answer that comes after it is dropped, nothing is asked"_s);
    }

    // The reading the engine itself let go.
    stub.reset();
    stub.setPlan(FilesScripts::letGoPlan());
    files.ask(picked);
    const auto letGo = [&stub, &files, planRoute] { return stub.count(planRoute) == 1 && !files.planPending(); };
    const bool letGoSeen = co_await until(5000, letGo);
    co_await sleep(100);
    // No cancel may go out: the reading was ended from the other side, and there is nothing left
    // to call off.
    check(letGoSeen && !files.plan() && !files.busy() && stub.count(cancelRoute) == 0,
          u"files_plan_cancelled: the reading the server let go asks nothing"_s);

    // Documents picked while a rewrite runs, then with nothing running.
    stub.reset();
    stub.setPlan(FilesScripts::planAnswer(docs));
    app.showRedoingForSelftest();
    // picked() is used here and not ask(), as it answers a running rewrite by itself: it puts up a
    // plan with a refusal and no files to go, without a request.
    files.picked(picked);
    co_await sleep(100);
    check(files.plan() && files.plan()->refusal == u"status_busy"_s && files.plan()->going().empty()
              && stub.count(planRoute) == 0,
          u"picked while a rewrite runs: the question says status_busy (OK only) and nothing is read"_s);
    // The refused plan is taken away first, so that it cannot be mistaken for the one the second
    // pick brings.
    files.setPlan(std::nullopt);
    app.showEmptyForSelftest();
    app.setInput(sampleText());
    files.picked(picked);
    const FilesScripts::Condition readOnce = FilesScripts::readOnce(stub, files);
    const bool readSeen = co_await until(5000, readOnce);
    // The order matters: the plan is looked into only once readOnce has held.
    check(readSeen && !files.plan()->refusal, u"picked with nothing running: read and asked as before"_s);

    // The part redo while any part of a file job is under way.
    files.setPlan(std::nullopt);
    app.showStoppedForSelftest();
    // Asks what a press would do, where the third round calls redoPart() itself. The stopped view
    // set above stays up through the whole loop, so only the stage changes the answer.
    check(app.redoPartWouldSend(1), u"part redo: with nothing under way part 1 would be sent (premise)"_s);
    const QList<FilesScripts::Situation> stages =
        FilesScripts::situations(FilesScripts::SituationSet::Fourth, app, files, onePlan(), runningRow());
    for (const FilesScripts::Situation& stage : stages) {
        stage.set();
        check(!app.redoPartWouldSend(1), u"part redo: "_s + stage.label + u": nothing would be sent, the list aside"_s);
        stage.undo();
    }
    check(app.redoPartWouldSend(1), u"part redo: free again afterwards"_s);
    app.showEmptyForSelftest();
    app.setInput(sampleText());

    // A sign-out that stops a running job: refused, then done.
    const std::array<bool, 2> outcomes{false, true};
    // The two passes are the same up to signOutAnswered() and part only there.
    for (const bool done : outcomes) {
        const QString outcome = done ? u"done"_s : u"refused"_s;
        stub.reset();
        stub.setJob(FilesScripts::oneReadJob(signOutJobAnswer()));
        // Cleared in each pass, so the true read after beginSignOut() was set by that call.
        files.signOutStoppedRun = false;
        files.showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {runningRow()}, false));
        files.beginSignOut();
        const bool stoppedAndSigningOut = files.signOutStoppedRun && files.signingOut();
        files.follow();
        // Two reads with no poll task left mean that the following has ended by itself, and is not
        // just between two reads.
        const auto followedOut = [&stub, &files, jobRoute] {
            return stub.count(jobRoute) >= 2 && !files.hasPollTask();
        };
        const bool followEnded = co_await until(5000, followedOut);
        const bool listStays = files.job() && files.job()->state == u"running"_s;
        // A busy status could set the flow following the job again. The wait after it gives such a
        // reading time to happen, and the count must stay at 2.
        feed(app, u"busy"_s, true, filesBlock());
        co_await sleep(1200);
        const int reads = stub.count(jobRoute);
        check(reads == 2 && followEnded && listStays && stoppedAndSigningOut && !files.hasPollTask(),
              u"sign-out ("_s + outcome + u"): the list stays while it is on its way; no re-following ("_s
                  + QString::number(reads) + u" reads)"_s);
        feed(app, u"ready"_s, false, filesBlock());
        // The value says whether the account is still signed in: the refused pass hands over true,
        // the done pass false.
        files.signOutAnswered(std::optional<bool>(!done));
        if (!done) {
            const FilesScripts::Condition gone = FilesScripts::listGone(files);
            const bool ended = co_await until(5000, gone);
            // Three reads in all: the two made while the sign-out was on its way and one more
            // after the refusal.
            check(ended && !files.signingOut() && stub.count(jobRoute) == 3,
                  u"sign-out refused: the list is read again and ends as the server says"_s);
        } else {
            // Time for a reading that should not come; the count has to stay at 2 once the
            // sign-out is done.
            co_await sleep(300);
            check(!files.job() && !files.signingOut() && stub.count(jobRoute) == 2 && files.signOutStoppedRun
                      && AppModel::quitWait(files.busy(), files.signOutStoppedRun) >= 15.0,
                  u"sign-out done: the list goes with it; the quit gives the server 15 s to save the job it stopped"_s);
        }
    }
    // The done pass leaves this flag set, and it would go on lengthening the quit's wait for
    // whatever runs next.
    files.signOutStoppedRun = false;
    files.showJobForSelftest(std::nullopt);
    feed(app, u"ready"_s, false, filesBlock());
    app.showEmptyForSelftest();
    app.setInput(sampleText());
}
