// Stopping a running file job: one cancel however often it is pressed, the engine's last word
// shown, and the stopped list cleared when it is closed.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"

#include <QJsonArray>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Running with a.docx already saved until the flag is raised, then stopped as the engine ends it.
FilesStub::JobAnswer stoppableJob(std::shared_ptr<Flag> stopped)
{
    // The script holds its own share of the flag, because the stub keeps the script until the next
    // setJob or reset, which can be after the table has returned.
    return [stopped](int) {
        // Read once per answer, so the state and the rows agree even if the flag is raised
        // meanwhile. Before that the rows are saved, running and waiting; afterwards they are
        // saved, stopped and skipped.
        const bool ended = stopped->get();
        const QJsonArray rows{
            FilesSelftest::jobFile(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s),
            FilesSelftest::jobFile(u"/x/b.pdf"_s, ended ? u"stopped"_s : u"running"_s),
            FilesSelftest::jobFile(u"/x/d.md"_s, ended ? u"skipped"_s : u"waiting"_s)};
        return QJsonObject{{u"state"_s, ended ? u"stopped"_s : u"running"_s}, {u"files"_s, rows}};
    };
}

} // namespace

// The stub's cancel answer does not touch the job. The table plays the engine's part and raises
// the flag itself once it has seen the cancel.
QCoro::Task<void> FilesSelftest::stopTable(AppModel&, FilesFlow& files, FilesStub& stub)
{
    const QStringList docs = paths();
    stub.reset();
    stub.setPlan(FilesScripts::fixedPlan(docs));
    const auto stopped = std::make_shared<Flag>();
    stub.setJob(stoppableJob(stopped));

    files.ask(urls(docs));
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    co_await until(5000, planShown);
    files.start();
    // Waits for a row that is saved while the job still runs, so the later check can tell that
    // stopping kept it. The test for an empty list must come before front().
    const auto savedWhileRunning = [&files] {
        return files.job() && files.job()->state == u"running"_s && !files.job()->files.empty()
            && files.job()->files.front().state == u"saved"_s;
    };
    co_await until(5000, savedWhileRunning);

    // Both presses come without a co_await between them, so the second one meets a stop that is
    // still under way.
    files.stop();
    files.stop();
    const QString cancelRoute = u"POST /api/files/cancel"_s;
    // Accepts more than one cancel so that the wait ends in that case too. The exact count is
    // checked only after the list has ended, which leaves a second cancel time to arrive.
    const auto cancelSeen = [&stub, cancelRoute] { return stub.count(cancelRoute) >= 1; };
    const bool cancelled = co_await until(5000, cancelSeen);
    // Raised only after the wait for the cancel, so job reads go on answering running until then.
    stopped->set(true);
    const FilesScripts::Condition endedStopped = FilesScripts::jobIn(files, u"stopped"_s);
    const bool ended = co_await until(4000, endedStopped);
    check(cancelled && stub.count(cancelRoute) == 1, u"stop: one cancel whatever the presses"_s);
    check(ended && files.job() && files.job()->saved() == 1 && !files.stopping() && !files.keepAwakeActivity,
          u"stop: the list ends stopped, the saved file stays"_s);

    // This list was read from the engine, so closing it has to send a clear, unlike the refused
    // start's list, which closes without one.
    files.close();
    const QString clearRoute = u"POST /api/files/clear"_s;
    const auto clearedOnce = [&stub, clearRoute] { return stub.count(clearRoute) == 1; };
    co_await until(5000, clearedOnce);
    check(stub.count(clearRoute) == 1 && !files.job(), u"stop: 閉じる after a stop clears the job"_s);
}
