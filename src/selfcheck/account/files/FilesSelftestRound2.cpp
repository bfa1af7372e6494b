// Where file rewriting meets the rest of the application: the quit question, the drop hint, a
// history row put back, a closed list that stays closed, and the style row.
#include "selfcheck/account/files/FilesSelftest.h"

#include "engine/answers/HistoryItem.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"
#include "window/Confirm.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the flow and the application model with fed statuses, stub answers and jobs set directly,
// and checks how each reacts to the other. round2FlowTable runs its sections in order on the same
// objects, so each one sets the job, status or stub it needs, and the end puts back a plain ready
// status and the sample text. localJob makes a one-row job for the states that need no server
// behind them.
FilesJob localJob(const QString& state, const QString& rowState)
{
    FilesJob::File row;
    row.path = u"/x/a.docx"_s;
    row.name = u"a.docx"_s;
    row.state = rowState;
    return FilesJob(state, std::nullopt, {row}, true);
}

// Feeds a ready status that carries styles, with the given one in use; an empty profile means none
// is in use.
void feedStyles(AppModel& app, const QString& profile)
{
    app.ingestStatusForSelftest(
        FilesSelftest::status(FilesSelftest::filesBlock(), u"ready"_s, false, true, profile));
}

// Skips the setter when the value already holds, so repeating a value cannot emit changed again.
void setDrop(FilesFlow& files, bool value)
{
    if (files.dropTargeted() != value)
        files.setDropTargeted(value);
}

} // namespace

// Builds the question from the model's texts but does not open it, so its words and buttons can be
// read without anyone answering.
std::unique_ptr<QMessageBox> FilesSelftest::filesQuitAlert(AppModel& app)
{
    const AppModel::QuitQuestion question = app.filesQuitQuestion();
    return Confirm::makeKeepOrQuit(question.title, question.body, question.keep, question.quit,
                                   app.strings().language());
}

QCoro::Task<void> FilesSelftest::round2FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    const QString jobRoute = u"GET /api/files/job"_s;
    const QString clearRoute = u"POST /api/files/clear"_s;

    // Quit.
    stub.reset();
    // With a ready status and no job the usual question applies, so a different answer below can
    // only come from the job that was set.
    feed(app, u"ready"_s, false, filesBlock());
    files.showJobForSelftest(std::nullopt);
    using Asks = AppModel::QuitAsks;
    check(app.quitAsks() == Asks::Usual, u"quit: with nothing running, the usual question"_s);
    files.showJobForSelftest(localJob(u"running"_s, u"running"_s));
    check(app.quitAsks() == Asks::AboutFiles, u"quit: a job that runs is asked about in the file job's words"_s);
    files.showJobForSelftest(localJob(u"done"_s, u"saved"_s));
    check(app.quitAsks() == Asks::Usual, u"quit: a list that has ended is not asked about"_s);
    files.showJobForSelftest(std::nullopt);
    stub.setJob(FilesScripts::quitJob());
    // Nothing is awaited between this status and the check, so the question must change on the
    // status alone, before the job itself has been read.
    feed(app, u"busy"_s, true, filesBlock());
    check(app.quitAsks() == Asks::AboutFiles, u"quit: a job the status says runs is asked about"_s);
    feed(app, u"ready"_s, false, filesBlock());
    files.showJobForSelftest(std::nullopt);
    {
        const std::unique_ptr<QMessageBox> alert = filesQuitAlert(app);
        const Strings strings = app.strings();
        const QAbstractButton* first = alert->defaultButton();
        const QAbstractButton* second = nullptr;
        // The second button is found as the one that is not the default, so the order of buttons()
        // does not matter. With more than two the last would win, which is why the check also asks
        // for exactly two.
        for (QAbstractButton* button : alert->buttons()) {
            if (button != first)
                second = button;
        }
        // The default and the escape button are the same one, so both Enter and Escape keep the
        // application running.
        check(alert->text() == strings.t(u"files_quit_title"_s)
                  && alert->informativeText() == strings.t(u"files_quit_body"_s) && alert->buttons().size() == 2
                  && first && first->text() == strings.t(u"split_quit_keep"_s) && alert->escapeButton() == first
                  && second && second->text() == strings.t(u"split_quit_confirm"_s),
              u"quit: its title and body are the file job's, its buttons the split rewrite's (続ける first, then "
              u"終了する)"_s);
    }
    {
        QCoro::Task<bool> asking = app.askFilesQuit();
        const bool quits = co_await std::move(asking);
        check(quits, u"quit: under a selftest nobody is there to answer: it quits"_s);
    }

    // Drop: one stretch without a wait, so the counter sees only these changes.
    {
        int changes = 0;
        // The lambda holds a reference to the local counter, so it has to be disconnected before
        // this block ends.
        const QMetaObject::Connection counting =
            QObject::connect(&files, &FilesFlow::changed, &files, [&changes] { ++changes; });
        // Expected counts: false twice on a flag that is already false gives 0, true twice gives
        // 1, and false once more gives 2.
        setDrop(files, false);
        setDrop(files, false);
        const int c1 = changes;
        setDrop(files, true);
        setDrop(files, true);
        const int c2 = changes;
        setDrop(files, false);
        QObject::disconnect(counting);
        const int c3 = changes;
        check(c1 == 0 && c2 == 1 && c3 == 2 && !files.dropTargeted(),
              u"drop: the line over the box is set only when it changes ("_s + QString::number(c1) + u", "_s
                  + QString::number(c2) + u", "_s + QString::number(c3) + u")"_s);
    }

    // History.
    const std::optional<HistoryItem> row = HistoryItem::fromJson(QJsonObject{
        {u"id"_s, u"selftest-files"_s}, {u"input"_s, u"これは試験のための文です。"_s},
        {u"output"_s, u"試験の結果です。"_s}, {u"lang"_s, u"ja"_s}});
    // The same row is put back twice: over a job that is done, which must go, and over one that
    // runs, which must stay.
    files.showJobForSelftest(localJob(u"done"_s, u"saved"_s));
    if (row)
        app.restore(*row);
    check(row && !files.job(), u"history: a row put back closes a list that has ended"_s);
    files.showJobForSelftest(localJob(u"running"_s, u"running"_s));
    if (row)
        app.restore(*row);
    check(files.job() && files.job()->state == u"running"_s, u"history: a list that runs stays"_s);
    files.showJobForSelftest(std::nullopt);
    app.showEmptyForSelftest();

    // Close.
    stub.reset();
    stub.setJob(FilesScripts::closedJob());
    feed(app, u"busy"_s, true, filesBlock());
    const FilesScripts::Condition done = FilesScripts::jobDone(files);
    const bool ended = co_await until(5000, done);
    // Lets reads still on their way arrive, so that they are not counted as new ones after the
    // close.
    co_await sleep(300);
    files.close();
    const int readsBefore = stub.count(jobRoute);
    // The same busy status as before, as if the server had not caught up with the close.
    // ignoresServerRun must keep the flow from following the job again, and the wait that follows
    // gives any polling time to show up as reads.
    feed(app, u"busy"_s, true, filesBlock());
    co_await sleep(1500);
    const int readsSince = stub.count(jobRoute) - readsBefore;
    check(ended && !files.job() && files.ignoresServerRun && readsSince == 0,
          u"close: a status that still says the job ran does not bring the list back (reads +"_s
              + QString::number(readsSince) + u")"_s);
    feed(app, u"ready"_s, false, filesBlock());
    check(!files.ignoresServerRun, u"close: the first status with no job ends that"_s);
    const auto clearedOnce = [&stub, clearRoute] { return stub.count(clearRoute) == 1; };
    // The result is not checked. The wait lets the clear request arrive before the stub is reset,
    // so it is not taken for the second list's clear, which the same condition waits for at the
    // end of this section.
    co_await until(5000, clearedOnce);

    const QStringList docs = paths();
    stub.reset();
    stub.setPlan(FilesScripts::planAnswer(docs));
    stub.setJob(FilesScripts::ownStartJob(docs));
    app.setInput(sampleText());
    files.ask(urls(docs));
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    // start() works from the plan that ask() brings, so the plan has to be there first.
    co_await until(5000, planShown);
    files.start();
    // No busy status is fed after the start, so the flow must follow this job because it started
    // it, not because a status reported it.
    const bool ownDone = co_await until(5000, done);
    check(ownDone && !files.ignoresServerRun, u"close: this window's own start is followed"_s);
    files.close();
    co_await until(5000, clearedOnce);

    // The style row.
    feedStyles(app, u"sample-b"_s);
    const QString s1 = app.vavadRowSelection();
    feedStyles(app, QString());
    const QString s2 = app.vavadRowSelection();
    feedStyles(app, u"sample-z"_s);
    const QString s3 = app.vavadRowSelection();
    // The sign-in is marked as seen first, so that the sign-out is a change from it. It drops the
    // remembered sample-b, and the next status with none in use falls back to the first style,
    // sample-a.
    app.setSignedInSeenForSelftest(true);
    app.seenSignedOut();
    feedStyles(app, QString());
    const QString s4 = app.vavadRowSelection();
    // Goes back to the plain status, after which the check also expects the row to have no
    // selection at all.
    feed(app, u"ready"_s, false, filesBlock());
    check(s1 == u"sample-b"_s && s2 == u"sample-b"_s && s3 == u"sample-b"_s && s4 == u"sample-a"_s
              && app.vavadRowSelection().isEmpty(),
          u"vavad row: the style in use; with none listed in use, the last shown; after a sign-out the first ("_s + s1
              + u", "_s + s2 + u", "_s + s3 + u", "_s + s4 + u")"_s);
    app.setInput(sampleText());
}
