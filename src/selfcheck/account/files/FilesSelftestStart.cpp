// A start the engine refuses, and a rewrite that starts beside a file list.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

using namespace Qt::StringLiterals;

// The plan is accepted and the start is refused with 409, so the list under test is made by the
// flow and not read from a job.
QCoro::Task<void> FilesSelftest::startRefusedTable(AppModel&, FilesFlow& files, FilesStub& stub)
{
    const QStringList docs = paths();
    stub.reset();
    const auto busy = [](const QJsonObject&) { return FilesStub::Reply{409, QJsonObject{{u"error"_s, u"busy"_s}}}; };
    stub.setPlan(FilesScripts::fixedPlan(docs));
    stub.setStart(busy);

    files.ask(urls(docs));
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    // The result of this wait is not kept; the table relies on the check after the start.
    co_await until(5000, planShown);
    files.start();
    const FilesScripts::Condition refused = FilesScripts::jobIn(files, u"error"_s);
    const bool ended = co_await until(5000, refused);
    const std::optional<FilesJob>& job = files.job();
    // Used only in the failure text, where a dash stands for no list or a list without an error.
    const QString key = job && job->error ? *job->error : u"-"_s;
    check(ended && job && job->error == u"status_busy"_s && job->local && !files.keepAwakeActivity,
          u"start refused: the list says why (busy as status_busy) and nothing runs ("_s + key + u")"_s);

    files.close();
    co_await sleep(200);
    // The stub was reset at the top, so 0 covers the whole table. The 200 ms before it give a
    // clear sent by the close time to be recorded.
    check(!files.job() && stub.count(u"POST /api/files/clear"_s) == 0,
          u"start refused: closed without telling the server"_s);
}

// Needs no stub and no waiting: the lists are put in by hand and checked right after the model
// shows a rewrite.
void FilesSelftest::rewriteStartTable(AppModel& app, FilesFlow& files)
{
    const std::optional<FilesJob::File> row =
        FilesJob::File::fromJson(QJsonObject{{u"path"_s, u"/Users/sample/a.txt"_s}, {u"state"_s, u"saved"_s}});
    // The row is dereferenced below, so the table ends here with one failed check if it does not
    // parse.
    if (!row) {
        check(false, u"rewrite start: the sample row parses"_s);
        return;
    }
    // Both lists hold the same row and differ only in their state, so the state alone decides
    // which one goes.
    files.showJobForSelftest(FilesJob(u"done"_s, std::nullopt, {*row}, true));
    app.showRedoingForSelftest();
    check(!files.job(), u"rewrite start: a finished list is put away"_s);

    // Leaves the rewrite state first, so the next call is a new start and not a repeat of the one
    // above.
    app.showEmptyForSelftest();
    files.showJobForSelftest(FilesJob(u"running"_s, std::nullopt, {*row}, true));
    app.showRedoingForSelftest();
    check(files.job().has_value(), u"rewrite start: a list that runs stays"_s);

    // The running list stayed by design, so it has to be taken away by hand here.
    app.showEmptyForSelftest();
    files.showJobForSelftest(std::nullopt);
}
