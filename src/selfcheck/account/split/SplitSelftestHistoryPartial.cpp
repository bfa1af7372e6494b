// History rows of jobs that stopped before their end: how they are read, put back as an inert
// stopped result, copied, and forgotten at a sign-out.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/answers/HistoryItem.h"
#include "model/AppModel.h"
#include "selfcheck/shared/ModelCatalogue.h"
#include "selfcheck/account/split/SplitQuestions.h"

#include <QDateTime>

#include <memory>

using namespace Qt::StringLiterals;
using SplitQuestions::stoppedOf;

namespace {

// Feeds hand-made rows to the history reader and to app.restore, then checks what the pane holds
// and which calls the stub received. The result answer is first a finished job, so a stray read of
// the row would show, and later a waiting job, so there is real asking for a row to stop. The
// watch runs every tenth of a second during the table and is set back at the end together with its
// activity test. The first restored result is kept and compared with later ones.
const QString resumeCall = u"POST /api/rewrite/resume"_s;
const QString resultCall = u"GET /api/result"_s;
const QString redoCall = u"POST /api/redo"_s;
// Any engine key serves: the checks compare it only with itself.
const QString rowError = u"status_error_network"_s;

// The interval left in the app when the table ends. The earlier value is not saved, so this
// constant is what later tables get.
constexpr double quietWatchSeconds = 60.0;
// Short enough that a watch that should be silent would ask several times within the waiting time
// below.
constexpr double busyWatchSeconds = 0.1;
// Four and a half watch intervals.
constexpr int watchedMs = 450;

QJsonObject rowJSON(const QJsonObject& extra)
{
    QJsonObject row{{u"id"_s, u"p-1"_s},       {u"at"_s, 2.0},          {u"input"_s, u"長い入力"_s},
                    {u"output"_s, u"書けた分"_s}, {u"lang"_s, u"ja"_s},     {u"partial"_s, true},
                    {u"done_parts"_s, 2},        {u"parts_total"_s, 5},   {u"error"_s, rowError},
                    {u"stop"_s, u"wait"_s}};
    // insert replaces a key that is already there, so extra overrides the base row. A null in
    // extra stays in the row as a null and does not remove the key: {"stop": null} tests a null
    // stop, not a missing one.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

std::optional<HistoryItem> readRow(const QJsonObject& row)
{
    return HistoryItem::fromJson(row);
}

// Nothing of a stopped job: no mark, no figures, no reason.
bool plainRow(const std::optional<HistoryItem>& row)
{
    // A row that could not be read is not plain: the test for a value comes first and also guards
    // the reads after it.
    return row && !row->partial && !row->doneParts && !row->partsTotal && !row->error && !row->stop;
}

// The live job waits; any other job (there is none) could go on.
QJsonObject liveWait(const QString& id, int)
{
    // Ids of this form belong to the job started in the table, while the base row has the id p-1.
    // A read for p-1 would therefore get a resumable answer and change what the pane shows.
    if (id.startsWith(u"job-"_s))
        return SplitSelftest::stoppedJSON(QJsonObject{{u"stop"_s, u"wait"_s}}, std::nullopt);
    return SplitSelftest::stoppedJSON(QJsonObject{{u"resumable"_s, true}}, std::nullopt);
}

} // namespace

QCoro::Task<void> SplitSelftest::historyPartialTable(AppModel& app, SplitStub& stub)
{
    // The count line is compared with the copy the start reads, not with a bare key.
    const ModelCatalogue catalogue(app);
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    stub.setPlan(SplitQuestions::onePartPlan);
    const auto savedActive = app.stoppedWatchIsActive;
    // The app stores the function that writes to this list, and it can outlive this coroutine, so
    // the list is shared and not taken by reference.
    const auto copies = std::make_shared<QStringList>();
    app.writeStoppedCopy = [copies](const QString& text) { copies->append(text); };

    const std::optional<HistoryItem> partial = readRow(rowJSON(QJsonObject()));
    check(partial && partial->partial && partial->doneParts == 2 && partial->partsTotal == 5
              && partial->error == rowError && partial->stop == u"wait"_s && partial->output == u"書けた分"_s
              && !partial->redoLeft && partial->redoParts.isEmpty(),
          u"history partial: the mark, the figures, the reason and the written part are read"_s);
    const std::optional<HistoryItem> finished =
        readRow(QJsonObject{{u"id"_s, u"f-1"_s}, {u"input"_s, u"入力"_s}, {u"output"_s, u"出力"_s}});
    check(plainRow(finished), u"history partial: a finished row has none of them"_s);
    // All five keys are present but unusable: text for the mark, -1 and text for the figures, and
    // empty strings for the two reasons. The row must still be read, as plainRow fails when there
    // is none.
    check(plainRow(readRow(rowJSON(QJsonObject{{u"partial"_s, u"yes"_s},
                                             {u"done_parts"_s, -1},
                                             {u"parts_total"_s, u"x"_s},
                                             {u"error"_s, u""_s},
                                             {u"stop"_s, u""_s}}))),
          u"history partial: a mark that is not true, a negative or odd figure and an empty reason are not taken"_s);
    {
        const std::optional<HistoryItem> retried = readRow(rowJSON(QJsonObject{{u"stop"_s, QJsonValue::Null}}));
        check(retried && retried->partial && !retried->stop,
              u"history partial: a reason that can be retried has no stop"_s);
    }

    // The watch is made quick and its activity test always true before the row is restored, so
    // silence later comes from the row being inert and not from a watch that was off.
    app.stoppedWatchSeconds = busyWatchSeconds;
    app.stoppedWatchIsActive = [] { return true; };
    // Were the row's job read, the pane would turn into this finished result.
    stub.setResult(SplitQuestions::always(splitDone(std::nullopt)));
    stub.clearCalls();
    // A row that failed to read has already failed its check; the guard keeps the rest of the
    // table running without reading an empty optional.
    if (partial)
        app.restore(*partial);
    // A copy of the restored state, compared as a whole further down to show that neither the
    // presses nor a second opening changed it.
    const std::optional<AppModel::Stopped> kept = stoppedOf(app);
    check(kept && kept->fromHistory && kept->partial == u"書けた分"_s && kept->doneParts == 2 && kept->partsTotal == 5
              && kept->errorKey == rowError && !kept->resumable && kept->id == u"p-1"_s,
          u"history partial: restore shows the written part as a stopped result with its figures and reason"_s);
    check(app.input() == u"長い入力"_s && !app.jobID() && !app.working(),
          u"history partial: the input comes back, and there is no job"_s);
    check(kept && app.stoppedLine(*kept) == catalogue.filled(u"split_stopped_pattern"_s, {{u"i"_s, u"2"_s}, {u"n"_s, u"5"_s}}),
          u"history partial: the line says how many parts of how many (split_stopped_pattern)"_s);
    // The row carries no redo figures and is not resumable, so every way to go on from it has to
    // be closed.
    check(!app.canResume() && !app.redoView() && !app.canRedo() && !app.redoLeftText() && !app.redoPartsShown(),
          u"history partial: no way on, no redo by parts, no redo"_s);

    stub.clearCalls();
    // Each way of acting on a stopped job is tried in turn: going on, both kinds of redo, an
    // asked-for refresh and the app becoming active. The wait after them covers the timed watch as
    // well.
    app.resumeStopped();
    app.redo();
    app.redoPart(1);
    app.refreshStoppedNow();
    app.appBecameActive(QDateTime::currentDateTime());
    co_await sleep(watchedMs);
    check(stub.count(resumeCall) == 0 && stub.count(redoCall) == 0 && stub.count(resultCall) == 0
              && stoppedOf(app) == kept,
          u"history partial: nothing is sent, and it is not asked for again, whatever is pressed or how long it "
          u"stays"_s);

    {
        // Read before the copy is made, because the check is that copying a written part leaves
        // the last completed output as it was.
        const std::optional<QString> pasted = app.lastCompletedOutput();
        app.copyStopped();
        check(*copies == QStringList{u"書けた分"_s} && app.lastCompletedOutput() == pasted,
              u"history partial: コピー takes the written part and is not what ⌥V pastes"_s);
    }

    // A finished row in between replaces the stopped state, so the next restore has to build it
    // again from the row.
    if (finished)
        app.restore(*finished);
    check(app.result().done() != nullptr, u"history partial: a finished row after it is the usual result"_s);

    if (partial)
        app.restore(*partial);
    check(kept && stoppedOf(app) == kept, u"history partial: closed and opened again it is the same"_s);

    {
        const std::optional<HistoryItem> bare = readRow(rowJSON(
            QJsonObject{{u"error"_s, QJsonValue::Null}, {u"stop"_s, QJsonValue::Null}, {u"parts_total"_s, QJsonValue::Null}}));
        if (bare)
            app.restore(*bare);
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        // parts_total is null and done_parts is 2, so the total falls back to 2 and the line can
        // still be filled in.
        check(bare && shown && !shown->errorKey && !shown->stop && shown->partsTotal == 2 && shown->fromHistory,
              u"history partial: with no reason and no total it still shows, the total being what was written"_s);
    }

    stub.setResult(liveWait);
    // This part needs a job the app is really asking about. The 300 unit draft starts without a
    // question, and liveWait turns it into a stopped job that waits.
    app.showEmptyForSelftest();
    app.setInput(draft(300));
    app.rewriteFromWindow();
    const auto isStopped = [&app] { return app.result().stopped() != nullptr; };
    co_await until(5000, isStopped);
    {
        const std::optional<AppModel::Stopped> live = stoppedOf(app);
        // The row is given the live job's own id, so a watch that went by the id alone would go on
        // asking after the restore.
        const std::optional<HistoryItem> row =
            readRow(rowJSON(QJsonObject{{u"id"_s, live ? live->id : QString()}, {u"stop"_s, u"wait"_s}}));
        if (row)
            app.restore(*row);
    }
    // Cleared after the restore, so the reads made while the live job was being watched do not
    // count.
    stub.clearCalls();
    co_await sleep(watchedMs);
    {
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        check(shown && shown->fromHistory && stub.count(resultCall) == 0,
              u"history partial: a row of the job that was being asked for stops the asking"_s);
    }

    app.setSignedInSeenForSelftest(true);
    // Restored again so that the pane holds a history row at the moment of the sign-out; otherwise
    // the check would pass without testing anything.
    if (partial)
        app.restore(*partial);
    app.seenSignedOut();
    {
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        // The check rules out a stopped result from history and leaves open what else the pane may
        // show.
        check(!(shown && shown->fromHistory), u"history partial: the sign-out empties the pane as it does a stopped result"_s);
    }

    app.stoppedWatchIsActive = savedActive;
    app.stoppedWatchSeconds = quietWatchSeconds;
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
}
