// The sign-out clean-up over the rewrite screen's panes and the file flow: nothing of one
// account's draft, result, job or file list outlasts its sign-out, except the refusal that says
// to sign in again; and a sign-out that follows no sign-in leaves the person's text alone.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr double tookSec = 3.2;
const QString signInKey = u"status_error_signin"_s;
// Any engine refusal but the sign-in one.
const QString otherRefusalKey = u"status_error_network"_s;

AppModel::Done result(const QString& output, std::optional<int> redoLeft)
{
    AppModel::Done done;
    done.output = output;
    done.tookSec = tookSec;
    done.redoLeft = redoLeft;
    done.form = AppModel::shared().inputForm();
    return done;
}

AppModel::Done refusal(const QString& key)
{
    const AppModel& model = AppModel::shared();
    AppModel::Done done;
    done.output = model.strings().t(model.formKey(key));
    done.isError = true;
    done.errorKey = key;
    done.form = model.inputForm();
    return done;
}

FilesJob::File jobRow(const QString& path, const QString& state, const std::optional<QString>& out)
{
    FilesJob::File row;
    row.path = path;
    row.name = QFileInfo(path).fileName();
    row.state = state;
    row.outPath = out;
    return row;
}

FilesPlan plan()
{
    FilesPlan::File row;
    row.path = u"/Users/sample/b.docx"_s;
    row.name = QFileInfo(row.path).fileName();
    row.ext = u"."_s + QFileInfo(row.path).suffix();
    row.chars = 900;
    row.presses = 1;
    FilesPlan plan;
    plan.files = {row};
    plan.totalChars = row.chars;
    plan.totalPresses = row.presses;
    return plan;
}

// The sign-out as the model sees it after an account was seen signed in.
void signOutSeen()
{
    AppModel::shared().setSignedInSeenForSelftest(true);
    AppModel::shared().seenSignedOut();
}

} // namespace

void AccountSwitchSelftest::panesTable()
{
    AppModel& model = AppModel::shared();
    FilesFlow& files = model.files();
    const QString draft = u"A が打った下書き"_s;

    // A's piece.
    resetWindow();
    model.ingestStatusForSelftest(std::nullopt);
    model.showDoneForSelftest(result(u"A の書き換えの結果"_s, 1), u"selftest"_s);
    model.setInput(draft);
    model.showEditingForSelftest(u"A の手直し"_s);
    check(!model.result().isEmpty() && model.jobID() && !model.input().isEmpty(),
          u"panes: A's piece is on screen before the sign-out (the premise of the next checks)"_s);
    signOutSeen();
    // Written "nil" for no job, as this line has always been written.
    check(model.result().isEmpty() && !model.jobID() && model.input().isEmpty() && model.editingText().isEmpty()
              && !model.working() && !model.showDiff(),
          u"panes: the sign-out empties the input pane, the edit and the result, and drops the job (job="_s
              + model.jobID().value_or(u"nil"_s) + u")"_s);

    // The refusal that asks to sign in again.
    model.showDoneForSelftest(refusal(signInKey), std::nullopt);
    model.setInput(draft);
    signOutSeen();
    const AppModel::Done* kept = model.result().done();
    check(kept && kept->isError && kept->errorKey == signInKey && model.input().isEmpty() && !model.jobID(),
          u"panes: the refusal that says to sign in again stays; the input pane and the job go"_s);

    // Another refusal.
    model.showDoneForSelftest(refusal(otherRefusalKey), std::nullopt);
    signOutSeen();
    check(model.result().isEmpty(), u"panes: another refusal does not outlast the sign-out"_s);

    // A's file list, its question and the spinner.
    files.showJobForSelftest(
        FilesJob(u"done"_s, std::nullopt, {jobRow(u"/Users/sample/a.docx"_s, u"saved"_s, u"/Users/sample/a 2.docx"_s)},
                 true));
    files.setPlan(plan());
    files.setPlanPending(true);
    check(files.showsList() && files.plan() && files.planPending(),
          u"panes: A's file list, question and spinner are up (premise)"_s);
    signOutSeen();
    check(!files.job() && !files.showsList() && !files.plan() && !files.planPending() && !files.busy(),
          u"panes: the sign-out takes A's file list (its names, the saved paths, the reveal), the question and the "
          u"spinner away"_s);

    // A's running file job.
    files.showJobForSelftest(
        FilesJob(u"running"_s, std::nullopt, {jobRow(u"/Users/sample/c.docx"_s, u"running"_s, std::nullopt)}, true));
    check(files.keepAwakeActivity && files.busy() && (model.working() || files.busy()),
          u"panes: A's file job runs, the Mac kept awake (premise)"_s);
    signOutSeen();
    check(!files.job() && !files.keepAwakeActivity && !files.busy() && !model.working(),
          u"panes: a file job that runs goes from the screen at the sign-out and the Mac may sleep"_s);

    // No sign-in before the sign-out.
    model.ingestStatusForSelftest(status(uR"({"signed_in": true})"_s, u"ready"_s, std::nullopt));
    model.ingestStatusForSelftest(std::nullopt);
    model.showDoneForSelftest(result(u"試験の結果"_s, std::nullopt), std::nullopt);
    model.setInput(u"起動したあとに打った字"_s);
    model.seenSignedOut();
    check(!model.result().isEmpty() && !model.input().isEmpty(),
          u"panes: a sign-out that follows no sign-in does not wipe the person's text"_s);

    model.showEmptyForSelftest();
    model.setInput(QString());
    model.setEditingText(QString());
}
