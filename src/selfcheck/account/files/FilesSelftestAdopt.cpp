// A file job the engine runs while the flow follows none is taken in and followed to its end.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

using namespace Qt::StringLiterals;

namespace {

// Longer than one job poll: a reading task left behind would read again within it.
constexpr int quietMs = 1500;

} // namespace

QCoro::Task<void> FilesSelftest::adoptTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    stub.reset();
    stub.setJob(FilesScripts::adoptJob());
    const QString jobRoute = u"GET /api/files/job"_s;

    feed(app, u"busy"_s, true, filesBlock());
    const FilesScripts::Condition jobShown = FilesScripts::jobShown(files);
    const bool shown = co_await until(5000, jobShown);
    check(shown && stub.count(jobRoute) >= 1, u"adopt: a job the status reports is followed and shown"_s);

    feed(app, u"ready"_s, false, filesBlock());
    const FilesScripts::Condition done = FilesScripts::jobDone(files);
    const bool ended = co_await until(4000, done);
    check(ended, u"adopt: and followed to its end"_s);

    files.close();
    const auto clearedOnce = [&stub] { return stub.count(u"POST /api/files/clear"_s) == 1; };
    co_await until(5000, clearedOnce);
    const int reads = stub.count(jobRoute);
    co_await sleep(quietMs);
    check(stub.count(jobRoute) == reads, u"adopt: no poll is left behind once it has ended"_s);
}
