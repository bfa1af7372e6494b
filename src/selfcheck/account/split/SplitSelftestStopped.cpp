// A rewrite in parts that does not end normally: stopped against canceled against refused
// panes, one resume however often it is pressed, and a refused resume that changes nothing.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/ModelCatalogue.h"
#include "window/StoppedView.h"

#include <QJsonArray>
#include <QLabel>

using namespace Qt::StringLiterals;
using SplitQuestions::always;
using SplitQuestions::stoppedOf;

namespace {

// Spelled as SplitStub logs a request, method, one space, path. Another spelling would make
// count() find 0 and fail the resume checks.
const QString resumeCall = u"POST /api/rewrite/resume"_s;
// The key of the stop that cannot be gone on from; any engine key would do.
const QString unresumableKey = u"status_error_generic"_s;

// `chunk` is the part being written, counted from 1: progress(2, 5) is what the status line shows
// as part 2 of 5.
QJsonObject progress(int chunk, int chunks)
{
    return QJsonObject{{u"chunk"_s, chunk}, {u"chunks"_s, chunks}};
}

// A job that broke while part 3 of 5 was being written: done_parts is 2 and the partial text holds
// one character for each finished part. With progress the answer also says chunk 3, so a pane that
// took its count from there would show 3 where the check wants 2.
QJsonObject networkAfterTwo(bool withProgress)
{
    QJsonObject answer{{u"state"_s, u"error"_s},  {u"error"_s, u"status_error_network"_s},
                       {u"partial"_s, u"あい"_s}, {u"done_parts"_s, 2},
                       {u"parts_total"_s, 5},     {u"resumable"_s, true}};
    if (withProgress)
        answer.insert(u"progress"_s, progress(3, 5));
    return answer;
}

// `read` starts at 0 for each id, so a "job-" id is running on reads 0 and 1 and fails from read 2
// on. The running reads give stoppedTable time to see the busy state. An id without that prefix
// fails on its first read.
QJsonObject runningThenFails(const QString& id, int read)
{
    if (id.startsWith(u"job-"_s) && read < 2)
        return QJsonObject{{u"state"_s, u"running"_s}, {u"partial"_s, u"あ"_s}, {u"progress"_s, progress(2, 5)},
                           {u"eta_sec"_s, 900}};
    return networkAfterTwo(true);
}

// Only the id handed out by the accepted resume gets on: read 0 is running at part 3, read 1 is
// done. The output begins with the two characters the stopped job had kept, so a resume reads as a
// continuation. Any other id stays stopped.
QJsonObject resumedRuns(const QString& id, int read)
{
    if (id != u"resumed-1"_s)
        return networkAfterTwo(false);
    if (read == 0)
        return QJsonObject{{u"state"_s, u"running"_s}, {u"partial"_s, u"あい"_s}, {u"progress"_s, progress(3, 5)},
                           {u"eta_sec"_s, 300}};
    return QJsonObject{{u"state"_s, u"done"_s},  {u"output"_s, u"あいうえお"_s}, {u"partial"_s, u"あいうえお"_s},
                       {u"warns"_s, QJsonArray()}, {u"regen"_s, 0},                 {u"took_sec"_s, 2.0},
                       {u"pairs"_s, QJsonArray()}, {u"parts"_s, 5}};
}

} // namespace

// The scenes share one app and one stub and run in order, each setting its result answer before it
// starts a rewrite. Each wait is for a state the previous scene did not leave behind, or it could
// end on the old result.
QCoro::Task<void> SplitSelftest::stoppedTable(AppModel& app, SplitStub& stub)
{
    // The lines are compared with the copy the start reads, their figures filled in.
    const ModelCatalogue catalogue(app);
    // Also sets the read counts back to 0. runningThenFails counts on that: a job id read before
    // would skip the running answers and fail at once.
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    stub.setPlan(SplitQuestions::onePartPlan);
    stub.setResult(runningThenFails);

    const auto start = [&app] {
        app.setInput(draft(300));
        app.rewriteFromWindow();
    };
    const auto isStopped = [&app] { return app.result().stopped() != nullptr; };
    const auto idle = [&app] { return !app.working(); };

    start();
    // Being busy is not enough to wait for: the status line checked next needs the time left,
    // which comes with a running answer read from the stub.
    const auto withEta = [&app] { return app.result().busy() && app.result().busy()->etaSec; };
    co_await until(5000, withEta);
    {
        // Part 2 of 5 with 900 s, 15 min, left.
        const QString line = app.statusLine();
        check(line == catalogue.filled(u"progress_chunks_eta_pattern"_s, {{u"i"_s, u"2"_s}, {u"n"_s, u"5"_s}, {u"min"_s, u"15"_s}})
                  && app.isRunningSplit(),
              u"stopped: a split rewrite with the time left says so in the status line ("_s + CheckText::debug(line)
                  + u")"_s);
    }

    // Comes true once the job is read for the third time (read 2) and networkAfterTwo(true) is the
    // answer.
    co_await until(5000, isStopped);
    // May be empty if the wait ran out. The check tests it first, and the id taken from it further
    // down falls back to an empty string, so a failure is reported and the table goes on.
    const std::optional<AppModel::Stopped> s = stoppedOf(app);
    check(s && s->errorKey == u"status_error_network"_s && s->doneParts == 2 && s->partsTotal == 5 && s->resumable
              && s->partial == u"あい"_s && !app.working() && app.canResume(),
          u"stopped: an error after two of five parts keeps them and can be gone on from"_s);
    {
        // The pane's own lines, as the view the result pane shows for a stopped rewrite reads them.
        StoppedView view(app);
        view.refresh();
        // Finds a label by its object name. A label that is gone or renamed gives an empty text,
        // which fails the comparison instead of following a null pointer.
        const auto shown = [&view](const QString& name) {
            const QLabel* label = view.findChild<QLabel*>(name);
            return label ? label->text() : QString();
        };
        const QString cause = shown(u"result-stopped-cause"_s);
        const QString parts = shown(u"result-stopped-parts"_s);
        check(cause == catalogue.text(u"status_error_network"_s)
                  && parts == catalogue.filled(u"split_stopped_pattern"_s, {{u"i"_s, u"2"_s}, {u"n"_s, u"5"_s}}),
              u"stopped: its lines say why and how many parts of how many ("_s + CheckText::debug(cause) + u", "_s
                  + CheckText::debug(parts) + u")"_s);
    }
    check(!app.isRunningSplit(), u"stopped: nothing is running any more"_s);

    // Without a stopped rewrite to go on from, the resume is refused like any unknown id.
    const QString stoppedID = s ? s->id : QString();
    // Holds the id by value, since the stub keeps this answer and calls it on its worker threads.
    // The isEmpty test matters when nothing had stopped: the stub passes an empty id for a body
    // without one, and empty would equal empty and be accepted.
    const auto resumeKnown = [stoppedID](const QString& id) {
        if (!stoppedID.isEmpty() && id == stoppedID)
            return SplitStub::Reply{200, QJsonObject{{u"id"_s, u"resumed-1"_s}}, 0};
        return SplitStub::Reply{409, QJsonObject{{u"error"_s, u"status_error_generic"_s}}, 0};
    };
    stub.setResume(resumeKnown);
    // Has to be in place before the resume. Under runningThenFails the id "resumed-1" lacks the
    // "job-" prefix and would come back as stopped on its first read.
    stub.setResult(resumedRuns);
    stub.clearCalls();
    // Two presses and the check after them with no co_await between, so the second press comes
    // while the first is still waiting for its answer. The call count checked later has to be 1,
    // not 2.
    app.resumeStopped();
    app.resumeStopped();
    check(app.startPending() && !app.canResume(), u"stopped: while the resume is asked for the button is held"_s);
    const auto followsResumed = [&app] { return app.jobID() == u"resumed-1"_s; };
    co_await until(5000, followsResumed);
    check(stub.count(resumeCall) == 1 && app.jobID() == u"resumed-1"_s && app.working(),
          u"stopped: 続きから書く sends one resume, whatever the presses, and follows the new job (resumes="_s
              + QString::number(stub.count(resumeCall)) + u")"_s);
    co_await until(5000, idle);
    {
        const AppModel::Done* done = app.result().done();
        check(done && !done->isError && done->output == u"あいうえお"_s && !done->redoLeft
                  && app.lastCompletedOutput() == u"あいうえお"_s,
              u"stopped: the resumed job's result is a result like any other, with no redo"_s);
    }

    // The same answer on every read, so the job ends at its first one. It is done_parts that makes
    // this canceled job a stopped rewrite; the scene after it leaves the part fields out and gets
    // the plain canceled pane.
    stub.setResult(always(QJsonObject{{u"state"_s, u"canceled"_s}, {u"partial"_s, u"あい"_s}, {u"done_parts"_s, 1},
                                      {u"parts_total"_s, 4}, {u"resumable"_s, true}}));
    start();
    co_await until(5000, isStopped);
    {
        const std::optional<AppModel::Stopped> c = stoppedOf(app);
        check(c && !c->errorKey && c->doneParts == 1 && c->partsTotal == 4 && c->resumable,
              u"stopped: a cancel after one of four parts keeps it, with no failure's words"_s);
    }

    // Some partial text but no done_parts, parts_total or resumable: text alone does not make a
    // stopped rewrite.
    stub.setResult(always(QJsonObject{{u"state"_s, u"canceled"_s}, {u"partial"_s, u"あ"_s}}));
    start();
    const auto isCanceled = [&app] { return app.result().canceled() != nullptr; };
    const bool canceled = co_await until(5000, isCanceled);
    check(canceled && !isStopped(), u"stopped: a cancel with no part written is the plain canceled pane"_s);

    // An error without done_parts ends as a done result with isError set, not as a stopped one, so
    // the check looks for its key in done().
    stub.setResult(always(QJsonObject{{u"state"_s, u"error"_s}, {u"error"_s, u"status_error_too_long_now"_s},
                                      {u"partial"_s, u""_s}}));
    start();
    // Latched by the wait: once one look has matched, it stays true, and the check reads this flag
    // instead of looking at the result again.
    bool seen = false;
    const auto refused = [&app, &seen] {
        const AppModel::Done* done = app.result().done();
        if (done && done->isError && done->errorKey == u"status_error_too_long_now"_s)
            seen = true;
        return seen;
    };
    co_await until(5000, refused);
    check(seen && !isStopped() && !app.working(),
          u"stopped: an error with no part written is the refusal pane, with the new key"_s);

    // Has finished parts but no "resumable" field. A missing field has to count as false: the
    // parts are kept, yet canResume() must say no.
    stub.setResult(always(QJsonObject{{u"state"_s, u"error"_s}, {u"error"_s, unresumableKey}, {u"partial"_s, u"あい"_s},
                                      {u"done_parts"_s, 2}, {u"parts_total"_s, 5}}));
    start();
    co_await until(5000, isStopped);
    {
        const std::optional<AppModel::Stopped> kept = stoppedOf(app);
        check(kept && !kept->resumable && !app.canResume() && kept->errorKey == unresumableKey,
              u"stopped: a stop the server cannot go on from offers no button"_s);
    }

    stub.setResult(always(networkAfterTwo(false)));
    start();
    // The scene before also left a stopped rewrite, one that cannot be resumed. Waiting with
    // isStopped could end at once on that old result; asking for `resumable` waits for the new
    // one.
    const auto resumable = [&app] { return app.result().stopped() && app.result().stopped()->resumable; };
    co_await until(5000, resumable);
    // A copy taken before the press, compared whole afterwards, so a change to any compared field,
    // not just a vanished pane, fails the check.
    const std::optional<AppModel::Stopped> before = stoppedOf(app);
    const auto busyRefusal = [](const QString&) {
        return SplitStub::Reply{409, QJsonObject{{u"error"_s, u"status_busy"_s}}, 0};
    };
    stub.setResume(busyRefusal);
    stub.clearCalls();
    app.resumeStopped();
    // Pending is set within resumeStopped() itself, as the double press above checks, so this
    // cannot come true before the refusal has been handled.
    const auto notPending = [&app] { return !app.startPending(); };
    co_await until(5000, notPending);
    check(stub.count(resumeCall) == 1 && stoppedOf(app) == before && !app.working() && app.canResume(),
          u"stopped: a refused resume leaves the stopped rewrite as it was, to press again"_s);

    // Leaves no result and no input behind for whatever runs next on the same app. The stub keeps
    // the last answers until it is reset.
    app.showEmptyForSelftest();
    app.setInput(QString());
}
