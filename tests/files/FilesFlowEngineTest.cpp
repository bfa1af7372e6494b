// The flow against an in-process stub engine: plans, the quiet re-ask, jobs, stops, clears and
// the sign-out clean-up.
#include "files/FlowFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using TestSupport::waitUntil;

// The same constants set up the stub's answers and count its requests; a path mistyped in one
// place would make a "sent nothing" check pass for nothing.
const QString planPath = u"/api/files/plan"_s;
const QString cancelPlanPath = u"/api/files/plan/cancel"_s;
const QString startPath = u"/api/files/start"_s;
const QString jobPath = u"/api/files/job"_s;
const QString cancelPath = u"/api/files/cancel"_s;
const QString clearPath = u"/api/files/clear"_s;

// Error answers carry their key in "error", the shape the flow turns into a shown message key.
StubResponse refuse(int status, const QString& key)
{
    return StubResponse::json(status, QJsonObject{{u"error"_s, key}});
}

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string, so a malformed body shows up as a failed comparison.
QStringList strings(const QJsonValue& array)
{
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out.append(v.toString());
    return out;
}

// Runs the event loop a little so that anything wrongly sent has the time to arrive.
void settle(std::chrono::milliseconds time = 100ms)
{
    // The condition is never met, so waitUntil runs for its full time. A check that nothing was
    // sent needs this wait; without it the count would be read before a stray request could
    // arrive.
    waitUntil([] { return false; }, time);
}

// A started job whose plan was two documents; the start answers 200.
void startTwo(FlowFixture& f)
{
    // The caller sets up jobPath itself, since following the job begins once the start is
    // accepted. setPlan puts the plan in place without asking the engine.
    f.engine->answer(startPath, 200, QJsonObject{{u"ok"_s, true}});
    f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s, u"/x/b.docx"_s}));
    f.flow->start();
}

TEST(FilesFlowPlan, OneRequestWithALowerCaseIdThenTheQuestion)
{
    FlowFixture f;
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"folder"_s);
    // The folder has to exist on disk to be recognised as one; the documents under /x/ are mere
    // names.
    QDir().mkpath(folder);
    // The stub echoes the paths it received, so the rows of the plan show what was really sent.
    f.engine->on(planPath, [](const StubRequest& r) {
        return StubResponse::json(200, FlowFixture::plan(strings(r.jsonBody().value(u"paths"_s))));
    });
    LogTail log;
    // Of the four addresses the two documents are sent, the folder becomes a row made on this
    // side, and the web address is dropped without a row: 2 + 1 gives the three rows below.
    f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s, folder, u"/x/b.txt"_s}) + QList<QUrl>{QUrl(u"https://example.com/c.txt"_s)});
    EXPECT_TRUE(f.flow->planPending());
    EXPECT_TRUE(f.flow->busy());
    ASSERT_TRUE(waitUntil([&] { return f.flow->plan().has_value(); }));
    EXPECT_FALSE(f.flow->planPending());
    ASSERT_EQ(f.engine->count(planPath), 1);
    const QJsonObject body = f.body(planPath);
    EXPECT_EQ(strings(body.value(u"paths"_s)), (QStringList{u"/x/a.docx"_s, u"/x/b.txt"_s}));
    EXPECT_EQ(body.value(u"lang"_s).toString(), u"ja"_s);
    const QString id = body.value(u"plan_id"_s).toString();
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s).match(id).hasMatch()) << id.toStdString();
    EXPECT_FALSE(f.flow->planID.has_value());
    // The folder's row follows the engine's rows and is not read.
    const FilesPlan& plan = *f.flow->plan();
    ASSERT_EQ(plan.files.size(), 3u);
    EXPECT_EQ(plan.files[2].path, folder);
    EXPECT_EQ(plan.files[2].error, u"files_error_unsupported"_s);
    EXPECT_EQ(plan.going().size(), 2u);
    EXPECT_TRUE(log.lines().contains(u"files: plan for 2 file(s), 1 folder(s) left out"_s));
}

TEST(FilesFlowPlan, FoldersAloneOrWebAddressesSendNothing)
{
    FlowFixture f;
    QTemporaryDir dir;
    LogTail log;
    // A web address is no local file, so nothing is left to ask about and no plan appears.
    f.flow->ask({QUrl(u"https://example.com/a.docx"_s)});
    EXPECT_FALSE(f.flow->plan());
    EXPECT_FALSE(f.flow->planPending());

    // The ticket has to stay as it is, because a folders-only plan is built without a request: one
    // row to show, none that can go.
    const int ticket = f.flow->planTicket();
    f.flow->ask({QUrl::fromLocalFile(dir.path())});
    settle();
    EXPECT_EQ(f.engine->count(planPath), 0);
    ASSERT_TRUE(f.flow->plan());
    EXPECT_EQ(f.flow->plan()->files.size(), 1u);
    EXPECT_TRUE(f.flow->plan()->going().empty());
    EXPECT_EQ(f.flow->planTicket(), ticket);
    EXPECT_FALSE(f.flow->planPending());
    EXPECT_TRUE(log.lines().contains(u"files: 1 folder(s) only; nothing to read"_s));
}

TEST(FilesFlowPlan, PickedWhileARewriteRunsOrWhenNothingCanStart)
{
    FlowFixture f;
    LogTail log;
    f.flow->picked({});
    EXPECT_TRUE(log.lines().isEmpty());

    // The refusal is made on this side: a running rewrite gives a plan that carries status_busy,
    // and the files are not sent.
    f.working = true;
    f.flow->picked(FlowFixture::urls({u"/x/a.docx"_s}));
    ASSERT_TRUE(f.flow->plan());
    EXPECT_EQ(f.flow->plan()->refusal, u"status_busy"_s);
    EXPECT_TRUE(log.lines().contains(u"files: 1 file(s) picked while a rewrite runs; not read (status_busy)"_s));

    // A plan is shown already: only the log line.
    f.flow->picked(FlowFixture::urls({u"/x/a.docx"_s, u"/x/b.docx"_s}));
    EXPECT_TRUE(log.lines().contains(u"files: 2 file(s) picked when nothing can be started; not read"_s));
    settle();
    EXPECT_EQ(f.engine->count(planPath), 0);
}

TEST(FilesFlowPlan, RefusalsAndTheEnginesOwnCancel)
{
    struct Case
    {
        StubResponse answer;
        std::optional<QString> shown;
    };
    // Three of the answers show a plan that carries a message and no rows: the engine's "busy" is
    // turned into status_busy, and a 200 without files into the generic error.
    const std::vector<Case> cases = {
        {refuse(400, u"files_error_too_many"_s), u"files_error_too_many"_s},
        {refuse(409, u"busy"_s), u"status_busy"_s},
        {StubResponse::json(200, QJsonObject{{u"nofiles"_s, 1}}), u"status_error_generic"_s},
        {refuse(409, u"files_plan_cancelled"_s), std::nullopt},
        // The engine may say it let the reading go with a 200: still no plan and no question.
        {StubResponse::json(200, QJsonObject{{u"error"_s, u"files_plan_cancelled"_s}}), std::nullopt},
    };
    for (const Case& c : cases) {
        FlowFixture f;
        f.engine->on(planPath, [answer = c.answer](const StubRequest&) { return answer; });
        f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s}));
        // planPending turning false marks the end in each case, also where no plan follows.
        ASSERT_TRUE(waitUntil([&] { return !f.flow->planPending(); }));
        EXPECT_EQ(f.engine->count(planPath), 1);
        if (c.shown) {
            ASSERT_TRUE(f.flow->plan());
            EXPECT_EQ(f.flow->plan()->refusal, c.shown);
            EXPECT_TRUE(f.flow->plan()->files.empty());
        } else {
            EXPECT_FALSE(f.flow->plan());
        }
    }
}

TEST(FilesFlowPlan, CancelWhileReadingTellsTheEngineAndDropsTheLateAnswer)
{
    FlowFixture f;
    f.engine->answer(planPath, 200, FlowFixture::plan({u"/x/a.docx"_s}));
    f.engine->answer(cancelPlanPath, 200, QJsonObject{{u"ok"_s, true}});
    // A held path records the request but keeps its answer back until release, which fixes the
    // order: request, cancel, then late answer.
    f.engine->hold(planPath);
    LogTail log;
    f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s}));
    ASSERT_TRUE(waitUntil([&] { return f.engine->count(planPath) == 1; }));
    const QString id = f.body(planPath).value(u"plan_id"_s).toString();
    f.flow->cancelPlan();
    // The cancel takes effect here at once, before the engine has answered it. The recorded time
    // is what opens the quiet re-ask window.
    EXPECT_FALSE(f.flow->planPending());
    EXPECT_FALSE(f.flow->busy());
    EXPECT_EQ(f.flow->ownPlanCancelAt, f.now);
    ASSERT_TRUE(waitUntil([&] { return f.engine->count(cancelPlanPath) == 1; }));
    EXPECT_EQ(f.body(cancelPlanPath).value(u"plan_id"_s).toString(), id);
    f.engine->release(planPath);
    // droppedPlanAnswers shows that the late answer has arrived and been handled; checking for no
    // plan before that would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return f.flow->droppedPlanAnswers == 1; }));
    EXPECT_FALSE(f.flow->plan());
    EXPECT_TRUE(log.lines().contains(u"files: the reading of the files was cancelled before the question"_s));
    EXPECT_TRUE(waitUntil([&] { return log.lines().contains(u"files: the server was told to stop reading the files"_s); }));
    EXPECT_TRUE(log.lines().contains(u"files: the plan's answer came after it was let go; dropped"_s));
    // Nothing being read: a cancel does nothing.
    f.flow->cancelPlan();
    settle();
    EXPECT_EQ(f.engine->count(cancelPlanPath), 1);
}

// The quiet re-ask: "busy" soon after our own cancel is asked again, for a while.
TEST(FilesFlowPlan, QuietReaskWindowIsFiveSecondsInclusive)
{
    struct Case
    {
        double sinceCancel;
        bool quiet;
    };
    for (const Case& c : {Case{5.0, true}, Case{5.001, false}, Case{0.5, true}}) {
        FlowFixture f;
        auto asked = std::make_shared<std::atomic<int>>(0);
        // Busy twice, then the plan.
        f.engine->on(planPath, [asked](const StubRequest&) {
            // fetch_add returns the count before adding, so requests 0 and 1 are told busy and
            // request 2 gets the plan: three requests when the re-ask is on, one when it is not.
            return asked->fetch_add(1) < 2 ? refuse(409, u"busy"_s)
                                          : StubResponse::json(200, FlowFixture::plan({u"/x/a.docx"_s}));
        });
        f.flow->ownPlanCancelAt = 1000;
        // With the cancel at 1000, a clock of 1005.0 still lies in the window and 1005.001 does
        // not. The clock then stands still, so no deadline can end the re-asking first.
        f.now = 1000 + c.sinceCancel;
        f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s}));
        ASSERT_TRUE(waitUntil([&] { return !f.flow->planPending(); })) << c.sinceCancel;
        ASSERT_TRUE(f.flow->plan()) << c.sinceCancel;
        if (c.quiet) {
            EXPECT_EQ(f.engine->count(planPath), 3) << c.sinceCancel;
            EXPECT_FALSE(f.flow->plan()->refusal) << c.sinceCancel;
            const QString id = f.body(planPath, 0).value(u"plan_id"_s).toString();
            EXPECT_EQ(f.body(planPath, 2).value(u"plan_id"_s).toString(), id) << "the same plan is asked again";
        } else {
            EXPECT_EQ(f.engine->count(planPath), 1) << c.sinceCancel;
            EXPECT_EQ(f.flow->plan()->refusal, u"status_busy"_s) << c.sinceCancel;
        }
    }
}

TEST(FilesFlowPlan, QuietReaskEndsAtItsDeadlineOrAtASecondCancel)
{
    {
        FlowFixture f;
        f.engine->answer(planPath, 409, QJsonObject{{u"error"_s, u"busy"_s}});
        f.flow->ownPlanCancelAt = 1000;
        f.now = 1001;
        // Each request moves the clock on by a second.
        StubEngine* engine = f.engine.get();
        // The clock follows the stub's request count, so time passes per request and the result
        // does not depend on how fast the test runs.
        f.flow->uptime = [engine] { return 1001.0 + double(engine->count(planPath)); };
        LogTail log;
        f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s}));
        ASSERT_TRUE(waitUntil([&] { return !f.flow->planPending(); }));
        ASSERT_TRUE(f.flow->plan());
        EXPECT_EQ(f.flow->plan()->refusal, u"status_busy"_s);
        // First busy at 1002 sets the deadline 1007; the request of 1007 is the last.
        EXPECT_EQ(f.engine->count(planPath), 6);
        EXPECT_TRUE(log.lines().contains(u"files: still busy 5 s after the reading was let go; said as it is"_s));
    }
    {
        FlowFixture f;
        f.engine->answer(planPath, 409, QJsonObject{{u"error"_s, u"busy"_s}});
        f.flow->ownPlanCancelAt = 1000;
        f.now = 1001;
        f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s}));
        // Two requests prove that the re-asking is under way before the cancel. The clock stands
        // at 1001 in this block, so the deadline cannot be what ends it.
        ASSERT_TRUE(waitUntil([&] { return f.engine->count(planPath) >= 2; }));
        f.flow->cancelPlan();
        ASSERT_TRUE(waitUntil([&] { return f.flow->droppedPlanAnswers == 1; }));
        // Taken after the last answer was dropped, so a larger count after settling would mean a
        // new request.
        const qsizetype sent = f.engine->count(planPath);
        settle();
        EXPECT_EQ(f.engine->count(planPath), sent) << "the asking stops";
        EXPECT_FALSE(f.flow->plan());
    }
}

TEST(FilesFlowJob, StartPollsToTheEndAndLetsTheKeepAwakeGo)
{
    FlowFixture f;
    // The three answers are served in turn, one per poll; the third ends the job, which is why
    // exactly three reads are counted below.
    f.engine->on(jobPath, StubEngine::sequence({
                              FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}, {u"/x/b.docx"_s, u"waiting"_s}}),
                              FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"saved"_s}, {u"/x/b.docx"_s, u"running"_s}}),
                              FlowFixture::job(u"done"_s, {{u"/x/a.txt"_s, u"saved"_s}, {u"/x/b.docx"_s, u"saved"_s}}),
                          }));
    // What each change showed: the job's state and whether the keep-awake was held.
    QStringList seen;
    // Each change is recorded as it happens because a wait from outside could miss short-lived
    // states, such as running before the keep-awake is held.
    QObject::connect(f.flow.get(), &FilesFlow::changed, [&] {
        if (f.flow->job())
            seen << f.flow->job()->state + (f.flow->keepAwakeActivity ? u" awake"_s : QString());
    });
    LogTail log;
    startTwo(f);
    EXPECT_FALSE(f.flow->plan());
    EXPECT_TRUE(f.flow->startPending());
    EXPECT_TRUE(f.flow->runs());
    f.flow->start();   // the plan is gone: a second press sends nothing
    ASSERT_TRUE(waitUntil([&] { return f.flow->job() && f.flow->job()->state == u"done"_s; }));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), u"running"_s) << "the started job shows at once, its rows waiting";
    EXPECT_TRUE(seen.contains(u"running awake"_s));
    // The job may show "done" before the poll task is gone, so its end is waited for separately
    // and the keep-awake is checked after that.
    EXPECT_TRUE(waitUntil([&] { return !f.flow->hasPollTask(); }));
    EXPECT_FALSE(f.flow->keepAwakeActivity);
    EXPECT_FALSE(f.flow->busy());
    EXPECT_TRUE(f.flow->showsList());
    EXPECT_EQ(f.engine->count(startPath), 1);
    EXPECT_EQ(f.engine->count(jobPath), 3);
    const QJsonObject body = f.body(startPath);
    EXPECT_EQ(strings(body.value(u"paths"_s)), (QStringList{u"/x/a.txt"_s, u"/x/b.docx"_s}));
    EXPECT_EQ(body.value(u"lang"_s).toString(), u"ja"_s);
    EXPECT_EQ(body.value(u"suffix"_s).toString(), u"_rewritten"_s);
    EXPECT_EQ(body.value(u"suffix_partial"_s).toString(), u"_rewritten_partial"_s);
    EXPECT_TRUE(log.lines().contains(u"files: start 2 file(s), 2 press(es)"_s));
    // The activity is taken once for the whole job, not once per poll.
    EXPECT_EQ(log.starting(u"files: awake while the files are written"_s).size(), 1);

    // Closing the finished engine job clears it at the engine.
    f.engine->answer(clearPath, 200, QJsonObject());
    f.flow->close();
    EXPECT_FALSE(f.flow->job());
    EXPECT_TRUE(waitUntil([&] { return f.engine->count(clearPath) == 1; }));
}

TEST(FilesFlowJob, SuffixesThatCouldLeaveTheFolderAreNotSent)
{
    struct Case
    {
        QHash<QString, QString> texts;
        bool suffix, partial;
    };
    // Each suffix is judged alone: a slash, a backslash, a leading ".." or an empty text drops
    // that suffix, while the other still goes out. The catalogue helper supplies the one a case
    // does not name.
    const std::vector<Case> cases = {
        {{{u"files_out_suffix"_s, u"/../x"_s}}, false, true},
        {{{u"files_out_suffix_partial"_s, u"a\\b"_s}}, true, false},
        {{{u"files_out_suffix"_s, u"..x"_s}, {u"files_out_suffix_partial"_s, QString()}}, false, false},
    };
    for (const Case& c : cases) {
        FlowFixture f;
        f.strings = FlowFixture::catalogue(c.texts);
        startTwo(f);
        ASSERT_TRUE(waitUntil([&] { return f.engine->count(startPath) == 1; }));
        const QJsonObject body = f.body(startPath);
        EXPECT_EQ(body.contains(u"suffix"_s), c.suffix);
        EXPECT_EQ(body.contains(u"suffix_partial"_s), c.partial);
        // Puts the started job away before this case's fixture is torn down.
        f.flow->showJobForSelftest(std::nullopt);
    }
    // A catalogue without the keys sends neither.
    FlowFixture f;
    f.strings = Strings(QHash<QString, QString>{}, u"test"_s, u"en"_s, {}, std::nullopt);
    startTwo(f);
    ASSERT_TRUE(waitUntil([&] { return f.engine->count(startPath) == 1; }));
    EXPECT_FALSE(f.body(startPath).contains(u"suffix"_s));
    EXPECT_FALSE(f.body(startPath).contains(u"suffix_partial"_s));
    f.flow->showJobForSelftest(std::nullopt);
}

TEST(FilesFlowJob, StartWhileARewriteRunsSendsNothing)
{
    FlowFixture f;
    LogTail log;
    // The plan is set first and the rewrite begins after it, so start() itself has to notice. It
    // uses up the plan even though nothing is sent.
    f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s}));
    f.working = true;
    f.flow->start();
    EXPECT_FALSE(f.flow->plan());
    EXPECT_FALSE(f.flow->startPending());
    settle();
    EXPECT_EQ(f.engine->count(startPath), 0);
    EXPECT_TRUE(log.lines().contains(u"files: start not sent; a rewrite runs"_s));
}

TEST(FilesFlowJob, RefusedStartShowsALocalListThatClosesQuietly)
{
    FlowFixture f;
    f.engine->answer(startPath, 409, QJsonObject{{u"error"_s, u"busy"_s}});
    f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s, u"/x/b.docx"_s}));
    LogTail log;
    f.flow->start();
    ASSERT_TRUE(waitUntil([&] { return f.flow->job().has_value(); }));
    // This reference points into the flow's job, so it is read before close() puts the job away.
    const FilesJob& job = *f.flow->job();
    EXPECT_EQ(job.state, u"error"_s);
    EXPECT_EQ(job.error, u"status_busy"_s);
    // local marks a list the flow made itself. The engine holds no such job, so close() sends it
    // no clear.
    EXPECT_TRUE(job.local);
    ASSERT_EQ(job.files.size(), 2u);
    EXPECT_EQ(job.files[0].state, u"skipped"_s);
    EXPECT_EQ(job.files[1].name, u"b.docx"_s);
    EXPECT_FALSE(f.flow->startPending());
    EXPECT_FALSE(f.flow->hasPollTask());
    EXPECT_TRUE(log.lines().contains(u"files: start refused (status_busy)"_s));
    f.flow->close();
    settle();
    EXPECT_EQ(f.engine->count(clearPath), 0);
}

// Closing a list of our own making must not hide the engine's run: the status brings the job
// back, with its stop button, instead of holding rewrites back with nothing on screen.
TEST(FilesFlowJob, ClosingALocalListDoesNotIgnoreTheEnginesRun)
{
    FlowFixture f;
    f.engine->answer(startPath, 503, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    f.engine->answer(jobPath, 200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}}));
    f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s}));
    f.flow->start();
    ASSERT_TRUE(waitUntil([&] { return f.flow->job().has_value(); }));
    ASSERT_TRUE(f.flow->job()->local);
    f.status->filesJob = true;   // the engine did start it after all
    f.flow->close();
    EXPECT_FALSE(f.flow->ignoresServerRun);
    // The test changed the status directly, so the flow has to be told. It then polls, and the
    // engine's running job takes the place of the closed local list.
    f.flow->statusChanged();
    ASSERT_TRUE(waitUntil([&] { return f.flow->job() && f.flow->job()->state == u"running"_s; }));
    EXPECT_FALSE(f.flow->job()->local);
    EXPECT_TRUE(f.flow->canStop());
    EXPECT_TRUE(f.flow->runs());
    f.flow->showJobForSelftest(std::nullopt);
}

TEST(FilesFlowJob, ClosingAnEngineListWhileTheStatusStillReportsItIgnoresIt)
{
    FlowFixture f;
    f.engine->answer(clearPath, 200, QJsonObject());
    // The last argument is local: false makes this an engine job, so close() clears it there.
    // Until the status catches up, ignoresServerRun keeps the flow from following the closed job
    // again.
    f.flow->showJobForSelftest(FilesJob(u"done"_s, std::nullopt, {}, false));
    f.status->filesJob = true;
    f.flow->close();
    EXPECT_TRUE(f.flow->ignoresServerRun);
    EXPECT_TRUE(waitUntil([&] { return f.engine->count(clearPath) == 1; }));
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->hasPollTask());
    // Once the status says no job, a new one is followed again.
    f.status->filesJob = false;
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->ignoresServerRun);
    // A running job is not closed.
    FilesJob::File row;
    row.path = u"/x/a.txt"_s;
    f.flow->showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {row}, false));
    f.flow->close();
    EXPECT_TRUE(f.flow->job());
    f.flow->showJobForSelftest(std::nullopt);
}

TEST(FilesFlowJob, TenFailedReadsInARowEndTheJobAsLost)
{
    FlowFixture f;
    // Nine failures, a good read, then failures for good.
    auto reads = std::make_shared<std::atomic<int>>(0);
    f.engine->on(jobPath, [reads](const StubRequest&) {
        const int n = reads->fetch_add(1);
        // n counts from 0: reads 0 to 8 fail, read 9 succeeds and resets the run of failures, and
        // reads 10 to 19 are the ten in a row that end the job, 20 requests in all. Without the
        // reset the job would end at request 11.
        if (n == 9)
            return StubResponse::json(200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"saved"_s},
                                                                          {u"/x/b.docx"_s, u"running"_s},
                                                                          {u"/x/c.md"_s, u"waiting"_s}}));
        return refuse(500, u"status_error_generic"_s);
    });
    f.engine->answer(startPath, 200, QJsonObject());
    f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s, u"/x/b.docx"_s, u"/x/c.md"_s}));
    LogTail log;
    f.flow->start();
    ASSERT_TRUE(waitUntil([&] { return f.flow->job() && f.flow->job()->state == u"error"_s; }));
    EXPECT_EQ(f.engine->count(jobPath), 20);
    const FilesJob& job = *f.flow->job();
    EXPECT_TRUE(job.local);
    EXPECT_EQ(job.error, u"status_error_generic"_s);
    // Rows end by how far they had come: the saved one stays, the running one failed with the
    // error, the waiting one was skipped.
    EXPECT_EQ(job.files[0].state, u"saved"_s);
    EXPECT_EQ(job.files[1].state, u"failed"_s);
    EXPECT_EQ(job.files[1].error, u"status_error_generic"_s);
    EXPECT_EQ(job.files[2].state, u"skipped"_s);
    EXPECT_TRUE(waitUntil([&] { return !f.flow->hasPollTask(); }));
    EXPECT_FALSE(f.flow->keepAwakeActivity);
    EXPECT_EQ(log.starting(u"files: the server stopped answering about the job"_s).size(), 1);
    // A lost job is local: a later "idle" read would leave it, and closing tells the engine nothing.
    f.flow->close();
    settle();
    EXPECT_EQ(f.engine->count(clearPath), 0);
}

TEST(FilesFlowJob, AnotherEngineClientEndsFollowingWithoutARequest)
{
    FlowFixture f;
    f.engine->answer(jobPath, 200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}}));
    // No start is sent here; the status alone makes the flow pick up a job.
    f.status->filesJob = true;
    f.flow->statusChanged();
    ASSERT_TRUE(waitUntil([&] { return f.flow->job().has_value(); }));
    // Following notices that its engine client is gone and ends the job on this side, as a local
    // error with the running row failed.
    f.hasBackend = false;
    ASSERT_TRUE(waitUntil([&] { return f.flow->job()->state == u"error"_s; }));
    EXPECT_TRUE(f.flow->job()->local);
    EXPECT_EQ(f.flow->job()->files[0].state, u"failed"_s);
}

TEST(FilesFlowJob, StopSendsOneCancelAndARefusalFreesTheButton)
{
    FlowFixture f;
    f.engine->answer(jobPath, 200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}}));
    f.engine->answer(cancelPath, 500, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    // Holding the cancel keeps the flow in its stopping state, so the further presses meet it
    // there and have to be swallowed.
    f.engine->hold(cancelPath);
    startTwo(f);
    ASSERT_TRUE(waitUntil([&] { return f.flow->canStop(); }));
    LogTail log;
    f.flow->stop();
    EXPECT_TRUE(f.flow->stopping());
    EXPECT_FALSE(f.flow->canStop());
    f.flow->stop();
    f.flow->stop();
    ASSERT_TRUE(waitUntil([&] { return f.engine->count(cancelPath) == 1; }));
    f.engine->release(cancelPath);
    ASSERT_TRUE(waitUntil([&] { return !f.flow->stopping(); }));
    // The count is read again after the answer, when a press that had been queued would have been
    // sent.
    EXPECT_EQ(f.engine->count(cancelPath), 1);
    EXPECT_TRUE(f.flow->canStop());
    EXPECT_TRUE(log.lines().contains(u"files: cancel"_s));
    EXPECT_TRUE(log.lines().contains(u"files: cancel refused (status_error_generic)"_s));

    // An accepted stop: the job ends and following lets `stopping` go.
    f.engine->answer(cancelPath, 200, QJsonObject());
    // Both answers are replaced before the stop, because accepting the cancel does not itself end
    // the job; a later poll does, by reading "stopped".
    f.engine->answer(jobPath, 200, FlowFixture::job(u"stopped"_s, {{u"/x/a.txt"_s, u"stopped"_s}}));
    f.flow->stop();
    ASSERT_TRUE(waitUntil([&] { return f.flow->job()->state == u"stopped"_s && !f.flow->stopping(); }));
    EXPECT_FALSE(f.flow->keepAwakeActivity);
}

TEST(FilesFlowSignOut, ARunningJobIsPutAwayWithoutAClear)
{
    FlowFixture f;
    f.engine->answer(jobPath, 200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}}));
    startTwo(f);
    ASSERT_TRUE(waitUntil([&] { return f.flow->job() && f.flow->hasPollTask(); }));
    LogTail log;
    // forget() must raise both counters by one, so their values are taken first.
    const int epoch = f.flow->epoch();
    const int ticket = f.flow->planTicket();
    f.flow->setDropTargeted(true);
    f.flow->forget();
    EXPECT_EQ(f.flow->epoch(), epoch + 1);
    EXPECT_EQ(f.flow->planTicket(), ticket + 1);
    EXPECT_FALSE(f.flow->job());
    EXPECT_FALSE(f.flow->hasPollTask());
    EXPECT_FALSE(f.flow->keepAwakeActivity);
    EXPECT_FALSE(f.flow->dropTargeted());
    EXPECT_TRUE(f.flow->ignoresServerRun);
    EXPECT_TRUE(f.flow->signOutStoppedRun);
    EXPECT_FALSE(f.flow->busy());
    settle();
    // The job still runs at the engine, so no clear is sent; ignoresServerRun keeps the status
    // from bringing it back on screen.
    EXPECT_EQ(f.engine->count(clearPath), 0);
    EXPECT_TRUE(log.lines().contains(u"files: signed out; the file list is put away"_s));
}

TEST(FilesFlowSignOut, EndedListsAndReadings)
{
    {
        // A finished engine job is cleared; a local one is not.
        FlowFixture f;
        f.engine->answer(clearPath, 200, QJsonObject());
        f.flow->showJobForSelftest(FilesJob(u"done"_s, std::nullopt, {}, false));
        f.flow->forget();
        EXPECT_TRUE(waitUntil([&] { return f.engine->count(clearPath) == 1; }));
        EXPECT_FALSE(f.flow->signOutStoppedRun);
        f.flow->showJobForSelftest(FilesJob(u"error"_s, u"status_busy"_s, {}, true));
        f.flow->forget();
        settle();
        // The count stays at the one clear from above, since the engine knows nothing of a local
        // list.
        EXPECT_EQ(f.engine->count(clearPath), 1);
    }
    {
        // A reading under way: let go, the engine told, the late answer dropped.
        FlowFixture f;
        f.engine->answer(planPath, 200, FlowFixture::plan({u"/x/a.docx"_s}));
        f.engine->answer(cancelPlanPath, 200, QJsonObject());
        f.engine->hold(planPath);
        f.flow->ask(FlowFixture::urls({u"/x/a.docx"_s}));
        ASSERT_TRUE(waitUntil([&] { return f.engine->count(planPath) == 1; }));
        f.flow->forget();
        EXPECT_FALSE(f.flow->planPending());
        EXPECT_TRUE(waitUntil([&] { return f.engine->count(cancelPlanPath) == 1; }));
        f.engine->release(planPath);
        ASSERT_TRUE(waitUntil([&] { return f.flow->droppedPlanAnswers == 1; }));
        EXPECT_FALSE(f.flow->plan());
    }
    {
        // A start answered after the sign-out is neither shown nor followed.
        FlowFixture f;
        f.engine->answer(startPath, 200, QJsonObject());
        f.engine->hold(startPath);
        f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s}));
        f.flow->start();
        ASSERT_TRUE(waitUntil([&] { return f.engine->count(startPath) == 1; }));
        f.flow->forget();
        EXPECT_TRUE(f.flow->signOutStoppedRun);
        // The flag is reset by hand so that its turning true again shows the late start answer was
        // handled. A flag left set by forget() would end the wait below at once, before that
        // answer.
        f.flow->ignoresServerRun = false;
        LogTail log;
        f.engine->release(startPath);
        ASSERT_TRUE(waitUntil([&] { return f.flow->ignoresServerRun; }));
        EXPECT_FALSE(f.flow->job());
        EXPECT_FALSE(f.flow->hasPollTask());
        EXPECT_TRUE(log.lines().contains(u"files: started for the account that signed out; not followed"_s));
    }
}

TEST(FilesFlowSignOut, AnIdleReadWhileSigningOutHoldsTheListUntilTheAnswer)
{
    FlowFixture f;
    f.engine->answer(jobPath, 200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}}));
    startTwo(f);
    ASSERT_TRUE(waitUntil([&] { return f.flow->job() && f.flow->hasPollTask(); }));
    f.flow->setSigningOut(true);
    // A job under a pending sign-out no longer counts as running, though the polling goes on.
    EXPECT_FALSE(f.flow->runs());
    // An idle answer would otherwise put the list away. While signing out its meaning is open, so
    // the list stays, the polling stops and the outcome of the sign-out decides.
    f.engine->answer(jobPath, 200, QJsonObject{{u"state"_s, u"idle"_s}, {u"files"_s, QJsonArray()}});
    ASSERT_TRUE(waitUntil([&] { return f.flow->heldBySignOut(); }));
    EXPECT_TRUE(f.flow->job());
    EXPECT_FALSE(f.flow->hasPollTask());
    EXPECT_FALSE(f.flow->canStop());

    // The sign-out was refused: following again; the next read decides.
    f.engine->answer(jobPath, 200, FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}}));
    // The argument says whether the sign-out was refused: true takes up the polling again, false
    // puts everything away as forget() does.
    f.flow->signOutAnswered(true);
    EXPECT_FALSE(f.flow->signingOut());
    EXPECT_TRUE(f.flow->hasPollTask());
    ASSERT_TRUE(waitUntil([&] { return !f.flow->heldBySignOut(); }));
    EXPECT_TRUE(f.flow->canStop());

    // Signed out: everything goes.
    f.flow->setSigningOut(true);
    f.flow->signOutAnswered(false);
    EXPECT_FALSE(f.flow->job());
    EXPECT_TRUE(f.flow->signOutStoppedRun);
    // Not signing out: an answer does nothing.
    const int epoch = f.flow->epoch();
    f.flow->signOutAnswered(false);
    // An unchanged epoch shows that the clean-up did not run a second time.
    EXPECT_EQ(f.flow->epoch(), epoch);
}

TEST(FilesFlowJob, AnIdleReadPutsAnEngineListAwayButKeepsALocalOne)
{
    FlowFixture f;
    f.engine->answer(jobPath, 200, QJsonObject{{u"state"_s, u"idle"_s}, {u"files"_s, QJsonArray()}});
    // The status announces a job, so the flow begins to poll, but the read says idle: the polling
    // ends and no list is shown.
    f.status->filesJob = true;
    f.flow->statusChanged();
    ASSERT_TRUE(waitUntil([&] { return !f.flow->hasPollTask(); }));
    EXPECT_FALSE(f.flow->job());
}

} // namespace
