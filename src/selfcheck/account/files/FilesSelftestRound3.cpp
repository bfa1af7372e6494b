// File rewriting and the rewrite side hold each other off; the sign-out question, a sign-out and
// the quit account for a file job.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/NativeLog.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"
#include "selfcheck/shared/ModelCatalogue.h"
#include "window/Confirm.h"

#include <QFileDialog>
#include <QMessageBox>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The quit gives a spawned engine its long wait.
bool longQuitWait(const FilesFlow& files)
{
    // Both inputs are passed because either can call for the long wait: a job still under way, or
    // a run that a sign-out has just stopped and that no longer counts as busy.
    return AppModel::quitWait(files.busy(), files.signOutStoppedRun) >= 15.0;
}

} // namespace

// Takes the question as the app would put it at this moment, so the caller has to call it while
// the state it wants to test is still set. The caller owns the box, and it is only read, not
// shown.
std::unique_ptr<QMessageBox> FilesSelftest::signOutAlert(AppModel& app)
{
    const auto [message, detail] = app.signOutQuestion();
    return Confirm::makeAlert(message, detail, app.strings().language());
}

// Leads the flow through four states (idle, plan up, start pending, job running) and asks in each,
// then compares three things: the flow's own answers in `expected`, what the presenter was asked,
// and the text of a real alert. The order of the states matters, since the lists are compared by
// position. It runs against whatever copy the app holds, so the caller can repeat it with a key
// taken out.
void FilesSelftest::signOutQuestions(AppModel& app, FilesFlow& files, const FilesPlan& plan, const QString& topic)
{
    auto answers = std::make_unique<AnsweringPresenter>(app);
    // Each question is declined, so asking four times does not lead on to a sign-out;
    // round3FlowTable later counts the logout requests to confirm it.
    answers->confirm.answer = false;
    const Strings strings = app.strings();
    const QString filesKey = u"account_signout_confirm_files"_s;
    const QString filesBody = strings.t(filesKey);
    const bool hasKey = strings.values().contains(filesKey);
    QList<std::optional<QString>> expected;
    FilesScripts::ask(app, expected);
    files.setPlan(plan);
    FilesScripts::ask(app, expected);
    files.setPlan(std::nullopt);
    // The plan is taken away first, so a body in this state can only come from the pending start.
    files.setStartPending(true);
    FilesScripts::ask(app, expected);
    files.setStartPending(false);
    files.showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {runningRow()}, true));
    FilesScripts::ask(app, expected);
    // Built before the job is taken away: the body depends on the job being shown, and an idle
    // flow would give an alert without one.
    const std::unique_ptr<QMessageBox> alert = signOutAlert(app);
    files.showJobForSelftest(std::nullopt);
    FilesScripts::AskedQuestions asked;
    // The pairs are copied out of the presenter before it is destroyed below. A question with no
    // detail recorded at its index gets a default entry and does not read past the end.
    for (qsizetype i = 0; i < answers->confirm.asked.size(); ++i)
        asked.append({answers->confirm.asked[i][0], answers->confirmDetails.value(i)});
    answers.reset();
    const std::optional<QString> none;
    // What the flow's own answer must give: the body's text while a job runs or is being started,
    // whether or not the copy has the key.
    check(expected == QList<std::optional<QString>>{none, none, filesBody, filesBody},
          topic + u": the body says the file job stops only while one runs or is being started; without the key, "
                  u"none"_s);
    // The flow's own answer and the question asked part ways here: with the key missing the flow
    // still gives its text, but the question must have no body, so all four entries become none.
    const std::optional<QString> body = hasKey ? std::optional<QString>(filesBody) : none;
    const QList<std::optional<QString>> bodies{none, none, body, body};
    // The count is part of the result, so a question that was not put, or was put twice, fails
    // even when the titles seen are right.
    bool titles = asked.size() == 4;
    QList<std::optional<QString>> askedBodies;
    for (const auto& [title, detail] : asked) {
        titles = titles && title == strings.t(u"account_signout_confirm"_s);
        askedBodies.append(detail);
    }
    check(titles && askedBodies == bodies, topic + u": the question asked has that body (this run's copy has the key: "_s
                                               + (hasKey ? u"true"_s : u"false"_s) + u")"_s);
    check(alert->text() == strings.t(u"account_signout_confirm"_s)
              && alert->informativeText() == (hasKey ? filesBody : QString()),
          topic + u": the question's title and its body as the alert has them"_s);
}

// Runs as one coroutine over a shared app, flow and stub, so every section first sets the view,
// the plan and the job it relies on. Checks made before a co_await show what happens at once; the
// waits give requests and answers time to turn up before they are counted.
QCoro::Task<void> FilesSelftest::round3FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    // The sign-out question's words are compared with the copy the start reads.
    const ModelCatalogue catalogue(app);
    const QStringList docs = paths();
    const FilesPlan plan = onePlan();
    const auto sent = [&stub] { return FilesScripts::sent(stub); };

    // Hold 2: every busy stage holds again, redo, resume and the part redo.
    stub.reset();
    feed(app, u"ready"_s, false, filesBlock());
    files.showJobForSelftest(std::nullopt);
    files.setPlan(std::nullopt);
    app.setInput(sampleText());
    app.showDoneForSelftest();
    // The "off" checks in the loop below prove something only if the same view has both entries on
    // while no file job is under way.
    check(app.canAgain() && app.canRedo() && !files.busy(),
          u"hold 2: with nothing under way もう一度 and 意味が変わった are on (premise)"_s);
    app.showStoppedForSelftest();
    check(app.canResume() && app.canRedo(),
          u"hold 2: a stopped split rewrite can be gone on from and its part redone (premise)"_s);
    const QList<FilesScripts::Situation> stages =
        FilesScripts::situations(FilesScripts::SituationSet::Third, app, files, plan, runningRow());
    // Each stage makes the flow busy with set() and must be taken back with undo(), or the next
    // stage and the closing check would start from a flow that is still held.
    for (const FilesScripts::Situation& stage : stages) {
        // again() and redo() belong to the finished view and resumeStopped() and redoPart() to the
        // stopped one, so each stage is tried in both. The view is set before the stage, as the
        // loop needs it shown when the hold begins.
        app.showDoneForSelftest();
        stage.set();
        check(files.busy() && !app.canAgain() && !app.canRedo(),
              u"hold 2: "_s + stage.label + u": もう一度 and 意味が変わった are off"_s);
        // Called although both are off: the methods themselves must refuse, not just the flags
        // that the entries go by.
        app.again();
        app.redo();
        app.showStoppedForSelftest();
        check(!app.canResume() && !app.canRedo() && !app.redoPartsShown(),
              u"hold 2: "_s + stage.label + u": 続きから書く and a part's redo are off"_s);
        app.resumeStopped();
        app.redo();
        app.redoPart(1);
        // A request that did go out needs a moment to reach the stub; counting at once could miss
        // it.
        co_await sleep(200);
        check(sent() == 0 && !app.working() && !app.startPending() && !app.redoPartsOpen(),
              u"hold 2: "_s + stage.label + u": nothing is sent and nothing starts ("_s + QString::number(sent())
                  + u")"_s);
        stage.undo();
    }
    app.showDoneForSelftest();
    check(!files.busy() && app.canAgain() && app.canRedo(), u"hold 2: once nothing is under way they are on again"_s);

    // While a rewrite runs.
    app.showEmptyForSelftest();
    app.setInput(sampleText());
    stub.setPlan(FilesScripts::planAnswer(docs));
    // The reading is asked for before the rewrite is shown, and there is no co_await between the
    // two, so its answer comes back to an app that is already rewriting.
    files.ask(urls(docs));
    app.showRedoingForSelftest();
    const QString planRoute = u"POST /api/files/plan"_s;
    // Both halves are needed: the count alone is already true while the answer is still on its
    // way, and the pending flag alone does not show that a request was made.
    const auto planRead = [&stub, &files, planRoute] { return stub.count(planRoute) == 1 && !files.planPending(); };
    const bool read = co_await until(5000, planRead);
    co_await sleep(200);
    check(read && !files.plan(), u"while a rewrite runs: a plan that comes is not put up as a question"_s);
    // The answer above left no plan, so one is set by hand to give start() something to refuse.
    // The plan must be gone afterwards as well, with no job and no pending start.
    files.setPlan(plan);
    files.start();
    co_await sleep(200);
    check(stub.count(u"POST /api/files/start"_s) == 0 && !files.plan() && !files.job() && !files.startPending(),
          u"while a rewrite runs: 始める sends nothing"_s);

    // やめる.
    app.showEmptyForSelftest();
    app.setInput(sampleText());
    stub.reset();
    stub.setPlan(FilesScripts::planAnswer(docs));
    files.ask(urls(docs));
    // This and the values after cancelPlan() are read without a co_await in between, so they show
    // that the entries are freed by the call itself and not by an answer from the stub.
    const bool onItsWay = files.planPending();
    files.cancelPlan();
    const bool free = !files.planPending() && !files.busy() && files.canStart();
    // Long enough for the answer to the abandoned reading to come in, which must not bring the
    // plan up after all.
    co_await sleep(500);
    check(onItsWay && free && !files.plan() && !files.planPending(),
          u"やめる: the reading is let go at once, its answer is not shown, the entries are free again"_s);
    files.cancelPlan();
    check(!files.planPending() && !files.plan(), u"やめる: with nothing being read it does nothing"_s);

    // The sign-out question, with the copy the start reads and again with one that lacks the
    // body's key.
    signOutQuestions(app, files, plan, u"sign-out"_s);
    {
        // The block limits the life of the copy without the key to this second run of the
        // questions.
        ModelCatalogue copy(app);
        copy.without({u"account_signout_confirm_files"_s});
        signOutQuestions(app, files, plan, u"sign-out (a copy without the body)"_s);
    }
    co_await sleep(100);

    // Declined sign-out, quit wait and a sign-out seen in the status.
    check(stub.count(u"POST /api/account/logout"_s) == 0, u"sign-out: declined, nothing is sent"_s);
    // Cleared so that the premise below tests a quit with neither a job nor a stopped run behind
    // it.
    files.signOutStoppedRun = false;
    check(!files.busy() && !files.signOutStoppedRun && !longQuitWait(files),
          u"quit wait: with nothing under way the server is given 3 s (premise)"_s);
    files.showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {runningRow()}, true));
    check((files.busy() || files.signOutStoppedRun) && longQuitWait(files),
          u"quit wait: a job that runs gives the server 15 s to save its file being written"_s);
    // Never shown: a non-native dialog needs no desktop portal and no display.
    auto panel = std::make_unique<QFileDialog>();
    panel->setOption(QFileDialog::DontUseNativeDialog);
    // The flow gets a plain pointer while `panel` keeps the ownership, so the dialog outlives the
    // sign-out and the check can look at what the flow did with its pointer.
    files.openPanel = panel.get();
    // The app has to have been seen signed in first, so that seenSignedOut() is a change and not a
    // repeat.
    app.setSignedInSeenForSelftest(true);
    app.seenSignedOut();
    // busy() is false here, so the long wait rests on signOutStoppedRun alone. That is the case
    // the second argument of quitWait is for.
    check(!files.openPanel && !files.job() && files.signOutStoppedRun && !files.busy() && longQuitWait(files),
          u"sign-out: the open panel is put away; the job it stopped is still the server's to save: the quit gives "
          u"it 15 s"_s);
    // Done whatever the check found, so the flow keeps no pointer to a dialog that is destroyed
    // when this function ends.
    files.openPanel.clear();
    feed(app, u"ready"_s, false, filesBlock());
    app.setInput(sampleText());
}
