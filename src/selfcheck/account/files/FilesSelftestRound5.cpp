// The quiet re-ask after an own やめる, a sign-out while a job runs, and the engine sweep's probe.
#include "selfcheck/account/files/FilesSelftest.h"

#include "engine/Backend.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString planRoute = QStringLiteral("POST /api/files/plan");
const QString cancelRoute = QStringLiteral("POST /api/files/plan/cancel");
const QString jobRoute = QStringLiteral("GET /api/files/job");

// What the flow makes of this refusal depends on what came before: after an own cancel it asks
// again quietly, otherwise it says status_busy at once.
FilesStub::Reply busyReply()
{
    return FilesStub::Reply{409, QJsonObject{{u"error"_s, u"busy"_s}}};
}

FilesStub::BodyAnswer alwaysBusy()
{
    return [](const QJsonObject&) { return busyReply(); };
}

// Busy while the stub holds at most `before` + 2 plan requests, then the plan.
FilesStub::BodyAnswer twiceBusy(int before, QStringList paths)
{
    const FilesStub::BodyAnswer plan = FilesScripts::planAnswer(std::move(paths));
    // The count and the plan are captured by value, as the answer is called long after this
    // function has returned. With `before` at 5, requests 6 and 7 are told busy and request 8 gets
    // the plan.
    return [before, plan](const QJsonObject& body) {
        // The stub records a request before it answers it, so the count includes this one.
        if (FilesStub::shared().count(planRoute) <= before + 2)
            return busyReply();
        return plan(body);
    };
}

// Scripts the job's readings by their index, which starts at 0: running, then idle while the
// sign-out is on its way, then running again after the refusal, then done.
FilesStub::JobAnswer signOutReads()
{
    return [](int read) {
        const QJsonObject running{{u"state"_s, u"running"_s},
                                  {u"files"_s, QJsonArray{FilesSelftest::jobFile(u"/x/a.docx"_s, u"running"_s)}},
                                  {u"total_files"_s, 1}};
        if (read == 0 || read == 2)
            return running;
        if (read == 1)
            return QJsonObject{{u"state"_s, u"idle"_s}, {u"files"_s, QJsonArray()}};
        // Covers index 3 and every later one, so a further reading still finds the job done.
        return QJsonObject{
            {u"state"_s, u"done"_s},
            {u"files"_s, QJsonArray{FilesSelftest::jobFile(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s)}},
            {u"total_files"_s, 1},
            {u"done_files"_s, 1}};
    };
}

bool quitAsksAboutJob(const AppModel& app)
{
    return app.quitAsks() == AppModel::QuitAsks::AboutFiles;
}

// Not the plain opposite of quitAsksAboutJob: it asks for the Usual value, so any other kind of
// question would satisfy neither of the two.
bool quitDoesNotAsk(const AppModel& app)
{
    return app.quitAsks() == AppModel::QuitAsks::Usual;
}

} // namespace

// Brings the flow to the point just after an own cancel: a reading is asked for, held, cancelled,
// and its late answer dropped. It returns the number of plan requests so far, which callers use as
// their zero. A caller sets its own plan answer afterwards and before it asks, since the one set
// here stays in the stub.
QCoro::Task<int> FilesSelftest::letOneGo(FilesFlow& files, FilesStub& stub)
{
    const auto hold = std::make_shared<Flag>();
    stub.setPlanHold(hold);
    stub.setPlan(FilesScripts::planAnswer(paths()));
    // The stub is not reset here, so each wait below is for one more than these starting values.
    const int p = stub.count(planRoute);
    const int c = stub.count(cancelRoute);
    const int d = files.droppedPlanAnswers;
    files.ask(urls(paths()));
    const auto asked = [&stub, p] { return stub.count(planRoute) == p + 1; };
    co_await until(5000, asked);
    files.cancelPlan();
    const auto cancelled = [&stub, c] { return stub.count(cancelRoute) == c + 1; };
    co_await until(5000, cancelled);
    // Set after the wait for the cancel, so the answer finds a reading that has been given up and
    // is counted as dropped.
    hold->set(true);
    const auto dropped = [&files, d] { return files.droppedPlanAnswers == d + 1; };
    co_await until(5000, dropped);
    // Without this the caller's next reading would still be tied to this hold and not simply be
    // answered as the caller scripts it.
    stub.setPlanHold(nullptr);
    co_return stub.count(planRoute);
}

// The first four blocks share one running count of plan requests and work with differences from a
// starting value; the stub is reset only at the end of the fourth, so the sign-out block can use
// absolute counts. Each block clears away the plan or job it leaves, because the next one begins
// from a free flow.
QCoro::Task<void> FilesSelftest::round5FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    const QList<QUrl> picked = urls(paths());
    stub.reset();
    feed(app, u"ready"_s, false, filesBlock());
    files.showJobForSelftest(std::nullopt);
    files.setPlan(std::nullopt);
    app.showEmptyForSelftest();
    app.setInput(sampleText());

    // Busy after やめる: asked again quietly with the same plan id.
    {
        const int b = co_await letOneGo(files, stub);
        stub.setPlan(twiceBusy(b, paths()));
        files.ask(picked);
        // A second request shows that the first busy was not taken as final. The test is "at
        // least", since a third may have gone out between two looks at the count.
        const auto repeated = [&stub, b] { return stub.count(planRoute) >= b + 2; };
        co_await until(5000, repeated);
        // Taken in the middle of the asking: the reading is still pending and no refusal has been
        // put up, which is what makes it quiet.
        const bool quiet = stub.count(planRoute) >= b + 2 && files.planPending() && !files.plan();
        const FilesScripts::Condition planShown = FilesScripts::planShown(files);
        const bool shown = co_await until(3000, planShown);
        const QList<QJsonObject> bodies = stub.bodies(planRoute);
        QSet<QString> ids;
        // Only the last three bodies are compared, the two told busy and the one that got the
        // plan, so letOneGo's own request is left out. With 8 bodies the loop starts at 5; with
        // fewer than 3 the lower bound of 0 keeps the index from going negative.
        for (qsizetype i = std::max<qsizetype>(0, bodies.size() - 3); i < bodies.size(); ++i) {
            if (bodies[i].value(u"plan_id"_s).isString())
                ids.insert(bodies[i].value(u"plan_id"_s).toString());
        }
        const int asks = stub.count(planRoute) - b;
        // Exactly three requests: two answered busy, one with the plan. A single id among them
        // shows that the repeats belong to one reading.
        check(quiet && shown && files.plan() && !files.plan()->refusal && stub.count(planRoute) == b + 3
                  && ids.size() == 1,
              u"busy after やめる: asked again quietly with the same plan, and the question comes ("_s
                  + QString::number(asks) + u" asks)"_s);
        files.setPlan(std::nullopt);
    }

    // Busy after やめる that lasts.
    {
        const int b = co_await letOneGo(files, stub);
        stub.setPlan(alwaysBusy());
        QElapsedTimer clock;
        clock.start();
        files.ask(picked);
        const auto refused = [&files] { return files.plan() && files.plan()->refusal == u"status_busy"_s; };
        // The limit lies well above the 7.5 s allowed below, so asking that lasts too long is
        // measured and reported.
        const bool said = co_await until(9000, refused);
        const double seconds = clock.elapsed() / 1000.0;
        const int asks = stub.count(planRoute) - b;
        // Ranges and not exact values, because timers and the polling here add some delay. 5.0 s
        // with 16 asks passes; 5.0 s with 5 asks fails, as the asking would be too slow.
        check(said && seconds >= 4.5 && seconds < 7.5 && asks >= 10 && asks <= 22 && !files.planPending(),
              u"busy after やめる: still busy, said as status_busy after "_s + QString::asprintf("%.1f", seconds)
                  + u" s ("_s + QString::number(asks) + u" asks)"_s);
        files.setPlan(std::nullopt);
    }

    // A second やめる stops the asking.
    {
        const int b = co_await letOneGo(files, stub);
        stub.setPlan(alwaysBusy());
        files.ask(picked);
        const auto repeated = [&stub, b] { return stub.count(planRoute) >= b + 2; };
        co_await until(5000, repeated);
        files.cancelPlan();
        // Counted straight after the cancel, so whatever is added during the sleep was sent in
        // spite of it.
        const int a = stub.count(planRoute);
        co_await sleep(700);
        const int after = stub.count(planRoute) - a;
        // One more is allowed, for a request that was already on its way when the cancel came and
        // had not yet been recorded.
        check(!files.planPending() && !files.plan() && files.canStart() && after <= 1,
              u"busy after やめる: a second やめる stops the asking ("_s + QString::number(after) + u" after it)"_s);
    }

    // Busy with no own cancel before it.
    {
        // The blocks above each end with an own cancel fresh in the flow's memory. Forgetting it
        // makes the next busy an ordinary one, which must not be asked again.
        files.ownPlanCancelAt.reset();
        const int b = stub.count(planRoute);
        stub.setPlan(alwaysBusy());
        files.ask(picked);
        const auto refused = [&files] { return files.plan() && files.plan()->refusal == u"status_busy"_s; };
        // One second is far less than the quiet asking takes, so a flow that fell into it would
        // fail here.
        const bool said = co_await until(1000, refused);
        check(said && stub.count(planRoute) == b + 1, u"busy with no やめる before it: said at once, asked once"_s);
        files.setPlan(std::nullopt);
        stub.reset();
    }

    // A sign-out while a job runs.
    {
        stub.setJob(signOutReads());
        files.signOutStoppedRun = false;
        files.showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {runningRow()}, false));
        // beginSignOut() turns these same values round, so they are noted first; otherwise the
        // "off" results would not show that the sign-out caused them.
        const bool before = files.runs() && files.canStop() && quitAsksAboutJob(app);
        files.beginSignOut();
        // runs() and busy() part here: the job no longer counts as running for the quit or 止める,
        // yet the entries stay held.
        const bool after = !files.runs() && !files.canStop() && quitDoesNotAsk(app) && files.busy();
        files.stop();
        const bool silent = !files.stopping() && stub.count(u"POST /api/files/cancel"_s) == 0;
        check(before && after && silent,
              u"sign-out on its way: the quit does not ask about the job; 止める is off and sends nothing"_s);

        // Takes readings 0 and 1 of the script. The idle one would leave nothing to show, but
        // during a sign-out the old list is kept and the following ends.
        files.follow();
        const auto held = [&files] { return files.heldBySignOut() && !files.hasPollTask(); };
        const bool heldSeen = co_await until(5000, held);
        check(heldSeen && files.job() && files.job()->state == u"running"_s && !files.runs() && !files.canStop()
                  && quitDoesNotAsk(app) && files.busy(),
              u"sign-out: the list kept after an idle read no longer counts as running; the entries stay held"_s);

        // True means still signed in, so the sign-out was refused and the job has to be read
        // again.
        files.signOutAnswered(std::optional<bool>(true));
        const auto runningAgain = [&files, &stub] {
            // The kept list already says running, so the state alone proves nothing; a third
            // reading must have been made.
            return files.job() && files.job()->state == u"running"_s && !files.heldBySignOut()
                && stub.count(jobRoute) > 2;
        };
        const bool again = co_await until(3000, runningAgain);
        check(again && files.runs() && files.canStop() && quitAsksAboutJob(app),
              u"sign-out refused: the read that says it runs gives back the quit question and 止める"_s);
        const auto endedDone = [&files] {
            return files.job() && files.job()->state == u"done"_s && !files.hasPollTask();
        };
        const bool ended = co_await until(4000, endedDone);
        check(ended && !files.runs(), u"sign-out refused: the list ends as the server says"_s);
        // The ended list is put away and the flag cleared, so neither reaches into the steps that
        // follow.
        files.close();
        files.signOutStoppedRun = false;
    }

    // The sweep's probe, through the same in-process transport as every request.
    {
        // Four cases by position: a test store, no store named, a real store, and no status at
        // all. The checks below go by these indexes.
        const std::array<std::optional<QJsonObject>, 4> answers{
            QJsonObject{{u"model_ok"_s, true}, {u"engine"_s, u"cloud"_s}, {u"state"_s, u"ready"_s},
                        {u"token_store"_s, u"test"_s}},
            QJsonObject{{u"model_ok"_s, true}, {u"engine"_s, u"cloud"_s}, {u"state"_s, u"ready"_s}},
            QJsonObject{{u"model_ok"_s, true}, {u"engine"_s, u"cloud"_s}, {u"state"_s, u"ready"_s},
                        {u"token_store"_s, u"real"_s}},
            std::nullopt};
        QList<std::optional<Backend::Found>> found;
        // One after the other, because the stub holds a single status answer at a time and each
        // probe must meet its own.
        for (const std::optional<QJsonObject>& answer : answers) {
            stub.setStatusAnswer(answer);
            const std::optional<QString> noKey;
            const std::optional<Backend::Found> probed = co_await Backend::probe(FilesStub::port, noKey);
            found.append(probed);
        }
        const Backend::Found first{FilesStub::port, u"test"_s, u"cloud"_s};
        // The size is tested before any index is used. A status without token_store is still
        // found, just with no store named; only the missing status gives nothing.
        check(found.size() == 4 && found[0] == first && found[1] && !found[1]->tokenStore && found[2]
                  && found[2]->tokenStore == u"real"_s && !found[3],
              u"sweep: the probe reads token_store (test / none / real) and a port that is not our server is nothing"_s);
    }

    stub.reset();
    files.showJobForSelftest(std::nullopt);
    feed(app, u"ready"_s, false, filesBlock());
    app.showEmptyForSelftest();
    app.setInput(sampleText());
}
