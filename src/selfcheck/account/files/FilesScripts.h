#pragma once

#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "selfcheck/account/files/FilesStub.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class FilesFlow;

// The engine answers, waits and flow situations that the files run's scenario tables hand over.
// Answers run on stub worker threads and touch only what they captured; conditions and
// situations run on the GUI thread. Where an answer takes the table's paths it uses them by
// position (p1 ... p4) and never reads past the list.
namespace FilesScripts {

using Condition = std::function<bool()>;

// --- Shared ---------------------------------------------------------------------------------------

// 200 with the four-document plan of the body's "paths" (a list of texts), else of `paths`.
FilesStub::BodyAnswer planAnswer(QStringList paths);
// 200 with the four-document plan of `paths`, whatever the body says.
FilesStub::BodyAnswer fixedPlan(QStringList paths);
Condition planShown(const FilesFlow& files);
Condition jobShown(const FilesFlow& files);
Condition jobIn(const FilesFlow& files, QString state);
Condition jobDone(const FilesFlow& files);

// A busy stage of the file flow, put in place and taken away again.
struct Situation
{
    QString label;
    std::function<void()> set;
    std::function<void()> undo;
};

// The stages the busy-hold tables walk: `Hold` (reading, question, job, status job with the style
// list), `Third` (those and a start on its way; the status without styles), `Fourth` (reading,
// question, start, job).
enum class SituationSet { Hold, Third, Fourth };
QList<Situation> situations(SituationSet set, AppModel& app, FilesFlow& files, FilesPlan plan, FilesJob::File row);

// --- Flow and adopt -------------------------------------------------------------------------------

// Reads 0 and 1 running (p1 running, p2 and p4 waiting), then done with all three saved.
FilesStub::JobAnswer flowJob(QStringList paths);
Condition runningAndAwake(const FilesFlow& files);
// Read 0 running, then done with "/x/a.docx" saved.
FilesStub::JobAnswer adoptJob();

// --- Lost job -------------------------------------------------------------------------------------

// Every read: running, "/x/a.docx" saved, "/x/b.pdf" running, "/x/d.md" waiting.
FilesStub::JobAnswer lostJob();
// Every read after the first fails.
FilesStub::JobFails failingReads();
Condition running(const FilesFlow& files);
Condition noLongerRunning(const FilesFlow& files);
// The job ended as the flow's own "error" job: saved kept with its output, running failed,
// waiting skipped.
bool endedAsLost(const FilesFlow& files);

// --- Sign-out -------------------------------------------------------------------------------------

FilesStub::JobAnswer signOutJob(QStringList paths);
FilesStub::JobAnswer nextJob();
Condition nextRow(const FilesFlow& files);
FilesStub::JobAnswer nextJobDone();
// Block their worker for `slowMs`, then answer as the plan answer / 200 {"ok": true}.
constexpr int slowMs = 600;
FilesStub::BodyAnswer slowPlan(QStringList paths);
FilesStub::BodyAnswer slowStart();
FilesStub::JobAnswer startedJob(QStringList paths);

// --- Round two ------------------------------------------------------------------------------------

FilesStub::JobAnswer quitJob();
FilesStub::JobAnswer closedJob();
FilesStub::JobAnswer ownStartJob(QStringList paths);

// --- Round three ----------------------------------------------------------------------------------

// The rewrite requests that reached the stub ("POST /api/again", "/api/redo",
// "/api/rewrite/resume", "/api/rewrite").
int sent(const FilesStub& stub);
// The sign-out questions asked: message and detail.
using AskedQuestions = QList<QPair<QString, std::optional<QString>>>;
// Notes the body the sign-out question must carry by the flow's own answer (the copy's files line
// while the flow runs, else none), then signs out, which asks.
void ask(AppModel& app, QList<std::optional<QString>>& expected);

// --- Round four -----------------------------------------------------------------------------------

// 404 {"error": "status_error_generic"}, as an engine without plan cancelling answers.
FilesStub::BodyAnswer olderServerCancel();
// 200 {"error": "files_plan_cancelled"}: the engine let the reading go.
FilesStub::BodyAnswer letGoPlan();
Condition readOnce(const FilesStub& stub, const FilesFlow& files);
// Read 0 the given job, idle afterwards.
FilesStub::JobAnswer oneReadJob(QJsonObject job);
Condition listGone(const FilesFlow& files);

} // namespace FilesScripts
