// A job the flow can no longer follow ends as lost: at once when the engine client was replaced,
// and after the tenth failed read in a row, never after a few.
#include "selfcheck/account/files/FilesSelftest.h"

#include "engine/Backend.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"
#include "selfcheck/shared/StubClient.h"

using namespace Qt::StringLiterals;

QCoro::Task<void> FilesSelftest::lostTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    const QString jobRoute = u"GET /api/files/job"_s;
    const auto lost = [&files] { return FilesScripts::endedAsLost(files); };

    // Another engine client: the model's own is replaced while the job runs.
    stub.reset();
    stub.setJob(FilesScripts::lostJob());
    feed(app, u"busy"_s, true, filesBlock());
    const FilesScripts::Condition awake = FilesScripts::runningAndAwake(files);
    const bool followed = co_await until(5000, awake);
    // The followed client goes before the new one comes, as a replaced engine's does; the new one
    // may take its place in memory, so the flow must not take it for the one it followed.
    app.setBackendForSelftest(nullptr);
    app.setBackendForSelftest(stubClient(FilesStub::port));
    feed(app, u"ready"_s, false, filesBlock());
    const bool ended = co_await until(4000, lost);
    check(followed && ended && !files.keepAwakeActivity && !files.busy() && files.showsList(),
          u"lost: another server: the job ends with the generic failure, the file being written failed, the rest "
          u"skipped, the saved one stays, the Mac may sleep"_s);
    files.close();
    co_await sleep(200);
    check(!files.job() && stub.count(u"POST /api/files/clear"_s) == 0, u"lost: 閉じる then tells the server nothing"_s);

    // Failed reads: a few are waited out, the tenth in a row ends the job.
    stub.reset();
    stub.setJob(FilesScripts::lostJob());
    stub.setJobFails(FilesScripts::failingReads());
    feed(app, u"busy"_s, true, filesBlock());
    const FilesScripts::Condition running = FilesScripts::running(files);
    const bool ran = co_await until(5000, running);
    feed(app, u"ready"_s, false, filesBlock());
    const FilesScripts::Condition stopped = FilesScripts::noLongerRunning(files);
    const bool stoppedEarly = co_await until(5000, stopped);
    check(ran && !stoppedEarly && running(), u"lost: a few failed reads do not end the job"_s);
    const bool endedAfterTen = co_await until(10000, lost);
    const int reads = stub.count(jobRoute);
    check(endedAfterTen && !files.keepAwakeActivity && reads >= 11,
          u"lost: ten failed reads end it the same way ("_s + QString::number(reads) + u" reads)"_s);
    files.close();
}
