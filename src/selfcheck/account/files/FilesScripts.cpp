/*
 * Supplies the scripted side of the files self-test: answers for the stub server, conditions to
 * wait for, and busy situations to set and undo. Job answers choose their reply by the number of
 * the read, counted from 0, so a script such as flowJob moves from running to done as the flow
 * polls. Answers capture their data by value, while conditions and situations hold references to
 * the flow, app or stub, which must outlive them. Some pieces belong together, as lostJob,
 * failingReads and endedAsLost do.
 */
#include "selfcheck/account/files/FilesScripts.h"

#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesSelftest.h"

#include <QJsonArray>
#include <QThread>

using namespace Qt::StringLiterals;

namespace FilesScripts {

namespace {

using FS = FilesSelftest;

// The empty string for a missing position is what jobJSON looks for when it leaves a row out, so a
// script can name p4 even when the table gave two paths.
QString at(const QStringList& paths, qsizetype i)
{
    return i < paths.size() ? paths[i] : QString();
}

// A job answer of a state and rows; rows of paths the table did not give are left out.
QJsonObject jobJSON(const QString& state, const QList<QJsonObject>& rows)
{
    QJsonArray files;
    for (const QJsonObject& row : rows) {
        if (!row.value(u"path"_s).toString().isEmpty())
            files.append(row);
    }
    return QJsonObject{{u"state"_s, state}, {u"files"_s, files}};
}

QJsonObject withTotals(QJsonObject job, int total, int done)
{
    job.insert(u"total_files"_s, total);
    job.insert(u"done_files"_s, done);
    return job;
}

// Ignores the read number, so the job never moves on by itself and a change in the flow has to
// come from somewhere else.
FilesStub::JobAnswer always(QJsonObject job)
{
    return [job](int) { return job; };
}

} // namespace

// The paths are captured as a fallback and the body is looked at on each request. An array holding
// anything but texts is dropped as a whole, not trimmed to its texts.
FilesStub::BodyAnswer planAnswer(QStringList paths)
{
    return [paths](const QJsonObject& body) {
        QStringList asked = paths;
        const QJsonValue given = body.value(u"paths"_s);
        if (given.isArray()) {
            QStringList texts;
            // An empty array keeps this true, so the plan is then made for no paths and not for
            // the fallback.
            bool allTexts = true;
            for (const QJsonValue& path : given.toArray()) {
                allTexts = allTexts && path.isString();
                texts.append(path.toString());
            }
            if (allTexts)
                asked = texts;
        }
        return FilesStub::Reply{200, FS::planJSON(asked)};
    };
}

FilesStub::BodyAnswer fixedPlan(QStringList paths)
{
    return [paths](const QJsonObject&) { return FilesStub::Reply{200, FS::planJSON(paths)}; };
}

Condition planShown(const FilesFlow& files)
{
    return [&files] { return files.plan().has_value(); };
}

Condition jobShown(const FilesFlow& files)
{
    return [&files] { return files.job().has_value(); };
}

// The check for a job comes first because the flow may have none when the condition is polled. The
// state is held by value, so a temporary can be passed in.
Condition jobIn(const FilesFlow& files, QString state)
{
    return [&files, state] { return files.job() && files.job()->state == state; };
}

Condition jobDone(const FilesFlow& files)
{
    return jobIn(files, u"done"_s);
}

// Hold gives four situations, Third five and Fourth four, in the order a run goes through them.
// Plan and row are copied into the closures, so the caller's own may go away. Each undo has to run
// before the next set, or two stages would overlap.
QList<Situation> situations(SituationSet set, AppModel& app, FilesFlow& files, FilesPlan plan, FilesJob::File row)
{
    QList<Situation> found;
    found.append(Situation{u"the files are counted"_s, [&files] { files.setPlanPending(true); },
                  [&files] { files.setPlanPending(false); }});
    found.append(Situation{u"the question is up"_s, [&files, plan] { files.setPlan(plan); },
                  [&files] { files.setPlan(std::nullopt); }});
    if (set != SituationSet::Hold)
        found.append(Situation{u"始める is on its way"_s, [&files] { files.setStartPending(true); },
                      [&files] { files.setStartPending(false); }});
    const auto showRunning = [&files, row] {
        files.showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {row}, true));
    };
    found.append(Situation{u"the job runs"_s, showRunning, [&files] { files.showJobForSelftest(std::nullopt); }});
    // Fourth ends before the status situation; Hold and Third go on to it.
    if (set == SituationSet::Fourth)
        return found;
    // Only Hold gives the status a style list and a current profile; for Third the profile stays
    // empty.
    const bool styles = set == SituationSet::Hold;
    const QString profile = styles ? u"sample-a"_s : QString();
    const auto statusJob = [&app, styles, profile] {
        app.ingestStatusForSelftest(FS::status(FS::filesBlock(), u"busy"_s, true, styles, profile));
    };
    // The set step hands over just a status, but the undo also clears the flow's job, so none is
    // left behind for the next situation.
    const auto statusIdle = [&app, &files, styles, profile] {
        files.showJobForSelftest(std::nullopt);
        app.ingestStatusForSelftest(FS::status(FS::filesBlock(), u"ready"_s, false, styles, profile));
    };
    found.append(Situation{u"the status says a job runs"_s, statusJob, statusIdle});
    return found;
}

// Uses positions 0, 1 and 3 and skips the third path on purpose of the plan: the totals are fixed
// at 3 and match the rows when the table gives at least four paths. The done count jumps from 0 to
// 3 at read 2.
FilesStub::JobAnswer flowJob(QStringList paths)
{
    const QString p1 = at(paths, 0), p2 = at(paths, 1), p4 = at(paths, 3);
    return [p1, p2, p4](int read) {
        if (read <= 1)
            return withTotals(jobJSON(u"running"_s, {FS::jobFile(p1, u"running"_s), FS::jobFile(p2, u"waiting"_s),
                                                     FS::jobFile(p4, u"waiting"_s)}),
                              3, 0);
        return withTotals(jobJSON(u"done"_s, {FS::jobFile(p1, u"saved"_s, u"/x/a-out.docx"_s),
                                              FS::jobFile(p2, u"saved"_s, u"/x/b-out.docx"_s),
                                              FS::jobFile(p4, u"saved"_s, u"/x/d-out.md"_s)}),
                          3, 3);
    };
}

// Both have to hold at the same moment; a running job without the keep-awake activity does not
// satisfy the wait.
Condition runningAndAwake(const FilesFlow& files)
{
    return [&files] { return files.job() && files.job()->state == u"running"_s && files.keepAwakeActivity; };
}

FilesStub::JobAnswer adoptJob()
{
    return [](int read) {
        if (read <= 0)
            return jobJSON(u"running"_s, {FS::jobFile(u"/x/a.docx"_s, u"running"_s)});
        return jobJSON(u"done"_s, {FS::jobFile(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s)});
    };
}

// One row in each of three states, so that endedAsLost can tell what becomes of a saved, a running
// and a waiting document. The order of the rows matters there.
FilesStub::JobAnswer lostJob()
{
    return always(jobJSON(u"running"_s, {FS::jobFile(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s),
                                         FS::jobFile(u"/x/b.pdf"_s, u"running"_s),
                                         FS::jobFile(u"/x/d.md"_s, u"waiting"_s)}));
}

// Read 0 has to succeed, since the flow needs a job before it can lose one.
FilesStub::JobFails failingReads()
{
    return [](int read) { return read > 0; };
}

Condition running(const FilesFlow& files)
{
    return jobIn(files, u"running"_s);
}

// Also true when the job is gone altogether, so the wait ends whether the flow finishes the job or
// drops it.
Condition noLongerRunning(const FilesFlow& files)
{
    return [&files] { return !files.job() || files.job()->state != u"running"_s; };
}

bool endedAsLost(const FilesFlow& files)
{
    const std::optional<FilesJob>& job = files.job();
    // The size is tested before the rows are indexed, and it fails a result that lost or gained a
    // document.
    if (!job || job->files.size() != 3)
        return false;
    const std::vector<FilesJob::File>& rows = job->files;
    return job->state == u"error"_s && job->error == u"status_error_generic"_s && job->local
        && rows[0].state == u"saved"_s && rows[1].state == u"failed"_s && rows[2].state == u"skipped"_s
        && rows[1].error == u"status_error_generic"_s && rows[0].outPath == u"/x/a-out.docx"_s;
}

FilesStub::JobAnswer signOutJob(QStringList paths)
{
    return always(jobJSON(u"running"_s, {FS::jobFile(at(paths, 0), u"running"_s), FS::jobFile(at(paths, 1), u"waiting"_s)}));
}

FilesStub::JobAnswer nextJob()
{
    return always(jobJSON(u"running"_s, {FS::jobFile(u"/y/next.txt"_s, u"running"_s)}));
}

// The path tells this job from the one before it, as both are in the state running; the row list
// is tested first because front() on an empty one is undefined.
Condition nextRow(const FilesFlow& files)
{
    return [&files] {
        return files.job() && !files.job()->files.empty() && files.job()->files.front().path == u"/y/next.txt"_s;
    };
}

FilesStub::JobAnswer nextJobDone()
{
    return always(jobJSON(u"done"_s, {FS::jobFile(u"/y/next.txt"_s, u"saved"_s, u"/y/next-out.txt"_s)}));
}

// The inner answer is built once and copied into the closure; the delay comes before it on each
// request.
FilesStub::BodyAnswer slowPlan(QStringList paths)
{
    const FilesStub::BodyAnswer plan = planAnswer(std::move(paths));
    return [plan](const QJsonObject& body) {
        // Keeps the request on its way while the table acts; only this worker waits.
        QThread::msleep(slowMs);
        return plan(body);
    };
}

FilesStub::BodyAnswer slowStart()
{
    return [](const QJsonObject&) {
        QThread::msleep(slowMs);
        return FilesStub::Reply{200, QJsonObject{{u"ok"_s, true}}};
    };
}

FilesStub::JobAnswer startedJob(QStringList paths)
{
    return always(jobJSON(u"running"_s, {FS::jobFile(at(paths, 0), u"running"_s)}));
}

FilesStub::JobAnswer quitJob()
{
    return always(jobJSON(u"running"_s, {FS::jobFile(u"/x/a.docx"_s, u"running"_s)}));
}

FilesStub::JobAnswer closedJob()
{
    return always(jobJSON(u"done"_s, {FS::jobFile(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s)}));
}

FilesStub::JobAnswer ownStartJob(QStringList paths)
{
    return always(jobJSON(u"done"_s, {FS::jobFile(at(paths, 0), u"saved"_s, u"/x/a-out.docx"_s)}));
}

// Since "/api/rewrite" is also the beginning of "/api/rewrite/resume", the sum is right as long as
// count compares whole routes.
int sent(const FilesStub& stub)
{
    int n = 0;
    for (const QString& route : {u"POST /api/again"_s, u"POST /api/redo"_s, u"POST /api/rewrite/resume"_s,
                                 u"POST /api/rewrite"_s})
        n += stub.count(route);
    return n;
}

void ask(AppModel& app, QList<std::optional<QString>>& expected)
{
    // Noted before signOut, while the flow's state is still the one the question is about. A call
    // adds one entry even when no detail is due, which keeps the list in step with the questions
    // asked.
    expected.append(app.files().runs() ? std::optional<QString>(app.strings().t(u"account_signout_confirm_files"_s))
                                       : std::nullopt);
    app.signOut();
}

FilesStub::BodyAnswer olderServerCancel()
{
    return [](const QJsonObject&) {
        return FilesStub::Reply{404, QJsonObject{{u"error"_s, u"status_error_generic"_s}}};
    };
}

// The refusal travels in the body of a 200, unlike the 404 above, so the status code alone does
// not tell it from a plan.
FilesStub::BodyAnswer letGoPlan()
{
    return [](const QJsonObject&) {
        return FilesStub::Reply{200, QJsonObject{{u"error"_s, u"files_plan_cancelled"_s}}};
    };
}

// Requires exactly one plan request: if a second one goes out, the condition turns false again
// even with a plan shown.
Condition readOnce(const FilesStub& stub, const FilesFlow& files)
{
    return [&stub, &files] { return stub.count(u"POST /api/files/plan"_s) == 1 && files.plan().has_value(); };
}

FilesStub::JobAnswer oneReadJob(QJsonObject job)
{
    return [job](int read) {
        if (read == 0)
            return job;
        return QJsonObject{{u"state"_s, u"idle"_s}, {u"files"_s, QJsonArray()}};
    };
}

// An absent job is not enough: the polling has to be over too, since a poll still running could
// bring a list back.
Condition listGone(const FilesFlow& files)
{
    return [&files] { return !files.job() && !files.hasPollTask(); };
}

} // namespace FilesScripts
