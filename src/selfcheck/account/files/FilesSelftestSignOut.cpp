// A sign-out seen in the status puts the file pane away in every situation: what goes, what the
// engine is told (one clear for an ended list read from it, nothing for a local or running one)
// and which job is no longer followed.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

using namespace Qt::StringLiterals;

namespace {

// Sets the signed-in mark before reporting the sign-out, so each situation below starts from an
// account that was seen signed in, also after an earlier sign-out in the same table.
void signOut(AppModel& app)
{
    app.setSignedInSeenForSelftest(true);
    app.seenSignedOut();
}

// Has the error key a refused start ends with and true as its last argument, as startRefusedTable
// expects of a list made on this side.
FilesJob localEndedJob()
{
    FilesJob::File row;
    row.path = u"/x/a.docx"_s;
    row.name = u"a.docx"_s;
    row.state = u"skipped"_s;
    return FilesJob(u"error"_s, u"status_busy"_s, {row}, true);
}

} // namespace

// The situations share one app, one pane and one stub and depend on their order: the clear count
// taken for the ended list is used again for the list made here, so the stub must not be reset
// between those two.
QCoro::Task<void> FilesSelftest::signOutTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    const QStringList docs = paths();
    const QString jobRoute = u"GET /api/files/job"_s;
    const QString clearRoute = u"POST /api/files/clear"_s;

    // A running job that is followed.
    stub.reset();
    stub.setJob(FilesScripts::signOutJob(docs));
    feed(app, u"busy"_s, true, filesBlock());
    const FilesScripts::Condition awake = FilesScripts::runningAndAwake(files);
    // The result goes into the check after the sign-out, because an empty pane proves nothing if
    // the running list never appeared.
    const bool followed = co_await until(5000, awake);
    signOut(app);
    // There is no co_await between the sign-out and this check, so the pane has to be empty by the
    // time seenSignedOut returns.
    check(followed && !files.job() && !files.showsList() && !files.keepAwakeActivity && !files.stopping(),
          u"sign-out: the running job's list goes and the Mac may sleep"_s);
    // Lets a job read that is already under way reach the stub, so it falls into readsBefore and
    // is not taken for a new one.
    co_await sleep(200);

    // The job the engine still runs for the account that left.
    const int readsBefore = stub.count(jobRoute);
    // The stub still answers with the running job, so following it again would show up as a job
    // read within the 1500 ms.
    feed(app, u"busy"_s, true, filesBlock());
    co_await sleep(1500);
    const int readsSince = stub.count(jobRoute) - readsBefore;
    check(!files.job() && readsSince == 0,
          u"sign-out: the job the server still runs for the last account is not followed again (reads +"_s
              + QString::number(readsSince) + u")"_s);
    // This status marks the end of the old job. The stub gets the next job before the busy status
    // is fed, so the first read that follows already finds the new list.
    feed(app, u"ready"_s, false, filesBlock());
    stub.setJob(FilesScripts::nextJob());
    feed(app, u"busy"_s, true, filesBlock());
    const FilesScripts::Condition next = FilesScripts::nextRow(files);
    const bool nextFollowed = co_await until(5000, next);
    check(nextFollowed, u"sign-out: once that job has ended, a job the server runs later is followed again"_s);

    // An ended list read from the engine.
    stub.setJob(FilesScripts::nextJobDone());
    feed(app, u"ready"_s, false, filesBlock());
    const FilesScripts::Condition done = FilesScripts::jobDone(files);
    const bool ended = co_await until(4000, done);
    // The stub has not been reset since the first situation, so the check compares with this count
    // and not with a fixed number.
    const int clearsBefore = stub.count(clearRoute);
    signOut(app);
    // Waits for exactly one more clear, for example from 0 to 1. A second clear that comes late
    // breaks the next check, which expects the same total.
    const auto clearedOnce = [&stub, clearRoute, clearsBefore] { return stub.count(clearRoute) == clearsBefore + 1; };
    const bool cleared = co_await until(5000, clearedOnce);
    check(ended && !files.job() && cleared, u"sign-out: an ended list goes and is cleared on the server once"_s);

    // A list made here.
    files.showJobForSelftest(localEndedJob());
    signOut(app);
    // A request that should not come cannot be waited for, so the pause gives it time to be
    // recorded before the count is read.
    co_await sleep(200);
    check(!files.job() && stub.count(clearRoute) == clearsBefore + 1, u"sign-out: a list made here goes, nothing is told"_s);

    // The question and the spinner.
    files.setPlan(FilesPlan::fromJson(planJSON(docs)));
    // Both states are set by hand with no request behind them, so this checks only what the
    // sign-out itself puts away.
    files.setPlanPending(true);
    signOut(app);
    check(!files.plan() && !files.planPending() && !files.busy(), u"sign-out: the question and the spinner go"_s);

    // A plan reading on its way.
    stub.reset();
    stub.setPlan(FilesScripts::slowPlan(docs));
    feed(app, u"ready"_s, false, filesBlock());
    app.setInput(sampleText());
    files.ask(urls(docs));
    const QString planRoute = u"POST /api/files/plan"_s;
    // The stub records a call before it runs the script, so the count reaches 1 while the slow
    // answer is still being prepared. That is the moment to sign out.
    const auto planAsked = [&stub, planRoute] { return stub.count(planRoute) == 1; };
    const bool asked = co_await until(5000, planAsked);
    signOut(app);
    // Read before the pause, since a pending mark could also go once the answer arrives, and that
    // would hide a sign-out that left it standing.
    const bool stillPending = files.planPending() || files.busy();
    // Outlasts slowMs by 400 ms, so the late answer has time to arrive and a question it opened
    // would be seen.
    co_await sleep(FilesScripts::slowMs + 400);
    check(asked && !stillPending && !files.plan() && !files.planPending(),
          u"sign-out: a plan on its way is dropped and opens no question"_s);

    // A start on its way.
    stub.reset();
    stub.setPlan(FilesScripts::planAnswer(docs));
    stub.setStart(FilesScripts::slowStart());
    // Gives the stub a job to show, so a flow that went on following the start would read it and
    // bring up its list.
    stub.setJob(FilesScripts::startedJob(docs));
    app.setInput(sampleText());
    files.ask(urls(docs));
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    const bool shown = co_await until(5000, planShown);
    files.start();
    const QString startRoute = u"POST /api/files/start"_s;
    const auto startAsked = [&stub, startRoute] { return stub.count(startRoute) == 1; };
    const bool started = co_await until(5000, startAsked);
    signOut(app);
    check(shown && started && !files.startPending() && !files.busy(), u"sign-out: a start on its way is let go"_s);
    co_await sleep(FilesScripts::slowMs + 400);
    feed(app, u"busy"_s, true, filesBlock());
    co_await sleep(1500);
    // The reset at the start of this situation set the count to 0, so this covers the whole
    // situation: not one read may have come, before or after the sign-out.
    const int reads = stub.count(jobRoute);
    check(!files.job() && reads == 0 && !files.keepAwakeActivity,
          u"sign-out: the job a start on its way began is not shown or followed (reads "_s + QString::number(reads)
              + u")"_s);
    // Ends on a ready status and with text in the input, so the busy status fed above is not the
    // last one the model has seen.
    feed(app, u"ready"_s, false, filesBlock());
    app.setInput(sampleText());
}
