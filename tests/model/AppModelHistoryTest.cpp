// The history, stopped jobs, copy and hand correction of the model against an in-process engine:
// rows per account, restore and its refusals, a clear the engine refused, the account-loading
// re-reads, the stopped-job watch, copies, and a correction saved after a sign-out.
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
#include "model/StubEngine.h"

#include "platform/PrivatePasteboard.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

const QString historyPath = u"/api/history"_s;
const QString clearPath = u"/api/history/clear"_s;
const QString resultPath = u"/api/result"_s;
const QString outputPath = u"/api/output"_s;
const QString rewritePath = u"/api/rewrite"_s;

Strings copy()
{
    const QHash<QString, QString> raw{
        {u"copy_button"_s, u"Copy"_s},
        {u"copied"_s, u"Copied"_s},
        {u"history_clear_confirm"_s, u"Clear all?"_s},
        {u"history_clear_failed"_s, u"Not cleared"_s},
        {u"split_stop_wait"_s, u"Busy; later"_s},
        {u"split_stop_wait_pattern"_s, u"Busy; about {minutes, plural, one {# minute} other {# minutes}}"_s},
        {u"split_stop_limit"_s, u"Limit"_s},
        {u"split_stop_other"_s, u"Stopped"_s},
        {u"split_stopped_pattern"_s, u"{i} of {n}"_s},
    };
    return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

QJsonObject row(const QString& jobId, const QString& input, const QString& output)
{
    return QJsonObject{{u"id"_s, jobId},     {u"at"_s, 1767000000.0}, {u"input"_s, input},
                       {u"output"_s, output}, {u"lang"_s, u"ja"_s},    {u"form"_s, u"draft"_s}};
}

QJsonObject page(const QJsonArray& items, bool loading = false, bool redoPending = false)
{
    return QJsonObject{{u"items"_s, items}, {u"account_loading"_s, loading}, {u"redo_pending"_s, redoPending}};
}

HistoryItem item(const QString& jobId, const QString& input, const QString& output)
{
    return *HistoryItem::fromJson(row(jobId, input, output));
}

StatusSnapshot ready()
{
    StatusSnapshot s;
    s.modelOK = true;
    s.state = u"ready"_s;
    return s;
}

// The account service's engine, with an account signed in or asking for one.
StatusSnapshot cloud(bool signedIn)
{
    StatusSnapshot s = ready();
    s.engine = u"cloud"_s;
    s.signedIn = signedIn;
    if (!signedIn) {
        s.state = u"error"_s;
        s.errorKey = u"status_error_signin"_s;
    }
    return s;
}

// Lets what is on its way arrive; for checks that something does not happen.
void settle(std::chrono::milliseconds time)
{
    waitUntil([] { return false; }, time);
}

struct Desk
{
    Desk()
    {
        A::useEngine(*model, port);
        A::fastTimings(*model);
        A::setStrings(*model, copy());
        A::setWritingLangQuietly(*model, u"ja"_s);
        A::setStatus(*model, ready());
        model->setPresenter(&presenter);
        model->setPasteboard(&board);
        engine->answer(historyPath, 200, page({row(u"j1"_s, u"in one"_s, u"out one"_s), row(u"j2"_s, u"in two"_s, u"out two"_s)}));
    }

    ~Desk() { model->setPresenter(nullptr); }

    // A finished result of job "j1" with one before/after pair.
    void finished(const QString& output = u"rewritten"_s)
    {
        AppModel::Done done;
        done.output = output;
        done.pairs = {DiffPair{u"the draft"_s, output}};
        A::setResult(*model, done, u"j1"_s);
    }

    const int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    FakePresenter presenter;
    PrivatePasteboard board;
    std::unique_ptr<AppModel> model = A::make(false);
};

} // namespace

// --- History --------------------------------------------------------------------------------

TEST(AppModelHistory, ReadListsTheRowsAndAnAnswerForAnAccountPutAwayIsDropped)
{
    Desk d;
    ASSERT_TRUE(TestSupport::runTask(d.model->refreshHistory()));
    ASSERT_EQ(d.model->history().size(), 2);
    EXPECT_EQ(d.model->history()[0].input, u"in one"_s);

    // The next account's list never shows the old account's rows.
    d.engine->hold(historyPath);
    d.model->refreshHistory();
    A::forgetHistory(*d.model);
    EXPECT_TRUE(d.model->history().isEmpty());
    d.engine->release(historyPath);
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(historyPath) == 2; }));
    settle(100ms);
    EXPECT_TRUE(d.model->history().isEmpty());
}

TEST(AppModelHistory, AccountLoadingIsReadEachIntervalAtMost120TimesAndAPutAwayEndsTheWait)
{
    Desk d;
    d.engine->answer(historyPath, 200, page({row(u"j1"_s, u"a"_s, u"b"_s)}, true));
    d.model->refreshHistory();
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(historyPath) >= 121; }, 30s));
    // No read after the limit, however long one waits.
    settle(200ms);
    EXPECT_EQ(d.engine->count(historyPath), 121);
    EXPECT_EQ(d.model->history().size(), 1);   // the rows of a loading answer show as sent

    // A put-away zeroes the count; the wait of the next account ends with a put-away too.
    A::forgetHistory(*d.model);
    d.model->refreshHistory();
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(historyPath) >= 124; }));
    A::forgetHistory(*d.model);
    const qsizetype after = d.engine->count(historyPath);
    settle(150ms);
    EXPECT_LE(d.engine->count(historyPath), after + 1);   // at most the read already on its way
    EXPECT_TRUE(d.model->history().isEmpty());
}

TEST(AppModelHistory, TheHistoryIsKnownOnlyOnceTheEngineHasSaidWhatItHolds)
{
    Desk d;
    EXPECT_FALSE(d.model->historyKnown()) << "before any answer";
    // Each step followed by a read of the history, but for the put-away.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool read;
        bool known;
    };
    const QList<Step> steps{
        {"an answer while the account loads", [&] { d.engine->answer(historyPath, 200, page({}, true)); }, true, false},
        {"an empty history", [&] { d.engine->answer(historyPath, 200, page({})); }, true, true},
        {"a put-away at a sign-out", [&] { A::forgetHistory(*d.model); }, false, false},
        {"rows", [&] { d.engine->answer(historyPath, 200, page({row(u"j1"_s, u"a"_s, u"b"_s)})); }, true, true},
        // Without an account the engine answers an empty list: the rows come back at the sign-in.
        {"an empty list while signed out", [&] {
             A::setStatus(*d.model, cloud(false));
             d.engine->answer(historyPath, 200, page({}));
         }, true, false},
        {"an empty list before the first status", [&] { A::setStatus(*d.model, std::nullopt); }, true, false},
        {"an empty history of the account signed in", [&] { A::setStatus(*d.model, cloud(true)); }, true, true},
        {"no answer at all", [&] { d.engine.reset(); }, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (step.read) {
            ASSERT_TRUE(TestSupport::runTask(d.model->refreshHistory()));
        }
        EXPECT_EQ(d.model->historyKnown(), step.known);
    }
}

TEST(AppModelHistory, RestoreFullAndPartialRows)
{
    Desk d;
    HistoryItem full = item(u"j7"_s, u"draft text"_s, u"finished text"_s);
    full.warns = {u"warn_keitai"_s};
    full.redoLeft = 2;
    d.model->restore(full);
    ASSERT_NE(d.model->result().done(), nullptr);
    EXPECT_EQ(d.model->result().done()->output, u"finished text"_s);
    EXPECT_EQ(d.model->result().done()->warns, QStringList{u"warn_keitai"_s});
    EXPECT_FALSE(d.model->result().done()->isError);
    EXPECT_EQ(d.model->input(), u"draft text"_s);
    EXPECT_FALSE(d.model->inputIsUnsent());
    EXPECT_EQ(d.model->lastCompletedOutput(), u"finished text"_s);
    EXPECT_EQ(d.model->redoTargetID(), u"j7"_s);
    EXPECT_EQ(A::restoredRowID(*d.model), u"j7"_s);
    EXPECT_FALSE(d.model->jobID().has_value());

    HistoryItem partial = item(u"j8"_s, u"long draft"_s, u"first part"_s);
    partial.partial = true;
    partial.doneParts = 2;
    partial.partsTotal = 1;   // a total below the parts written counts as the parts written
    partial.error = u"status_error_generic"_s;
    d.model->restore(partial);
    ASSERT_NE(d.model->result().stopped(), nullptr);
    const AppModel::Stopped& s = *d.model->result().stopped();
    EXPECT_EQ(s.partial, u"first part"_s);
    EXPECT_EQ(s.doneParts, 2);
    EXPECT_EQ(s.partsTotal, 2);
    EXPECT_TRUE(s.fromHistory);
    EXPECT_FALSE(s.resumable);
    EXPECT_FALSE(d.model->canResume());
    EXPECT_FALSE(d.model->redoTargetID().has_value());
    EXPECT_FALSE(A::restoredRowID(*d.model).has_value());
    // The paste shortcut keeps the last finished output.
    EXPECT_EQ(d.model->lastCompletedOutput(), u"finished text"_s);
}

TEST(AppModelHistory, RestoreIsRefusedWhileAJobRunsOrAStartIsPending)
{
    Desk d;
    d.engine->answer(rewritePath, 200, QJsonObject{{u"id"_s, u"live"_s}});
    d.engine->answer(resultPath, 200, QJsonObject{{u"state"_s, u"running"_s}, {u"partial"_s, u"half"_s}});
    d.model->setInput(QString(60, QChar(0x3042)));
    ASSERT_TRUE(d.model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return d.model->jobID() == u"live"_s; }));
    EXPECT_FALSE(d.model->canRestore());

    d.model->restore(item(u"old"_s, u"old draft"_s, u"old output"_s));
    // The job goes on and shows; nothing was put back over it.
    EXPECT_TRUE(d.model->working());
    EXPECT_EQ(d.model->jobID(), u"live"_s);
    EXPECT_NE(d.model->input(), u"old draft"_s);
    ASSERT_TRUE(waitUntil([&] { return d.model->result().busy() && d.model->result().busy()->partial == u"half"_s; }));

    Desk pending;
    A::setStartPending(*pending.model, true);
    pending.model->restore(item(u"old"_s, u"old draft"_s, u"old output"_s));
    EXPECT_TRUE(pending.model->result().isEmpty());
    EXPECT_FALSE(pending.model->canRestore());
}

TEST(AppModelHistory, ARestoredRowIsNotReplacedByALateReadOfTheJobItCameFrom)
{
    Desk d;
    AppModel::Stopped waiting;
    waiting.id = u"j9"_s;
    waiting.partial = u"written"_s;
    waiting.doneParts = 1;
    waiting.partsTotal = 3;
    waiting.stop = u"wait"_s;
    A::setResult(*d.model, waiting);
    d.engine->hold(resultPath);
    d.engine->answer(resultPath, 200, QJsonObject{{u"state"_s, u"error"_s}, {u"partial"_s, u"engine text"_s},
                                                  {u"done_parts"_s, 2}, {u"parts_total"_s, 3}, {u"resumable"_s, true}});
    d.model->refreshStoppedNow();
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(resultPath) == 1; }));

    HistoryItem row = item(u"j9"_s, u"draft"_s, u"history text"_s);
    row.partial = true;
    row.doneParts = 1;
    d.model->restore(row);
    d.engine->release(resultPath);
    settle(150ms);
    ASSERT_NE(d.model->result().stopped(), nullptr);
    EXPECT_TRUE(d.model->result().stopped()->fromHistory);
    EXPECT_EQ(d.model->result().stopped()->partial, u"history text"_s);
}

TEST(AppModelHistory, ARestoredRowWithoutAllowanceIsReadUntilItComesAtMost20Times)
{
    Desk d;
    // Still pending each time: one read after the restore, then 20 more.
    d.engine->answer(historyPath, 200, page({row(u"j5"_s, u"in"_s, u"out"_s)}, false, true));
    d.model->restore(item(u"j5"_s, u"in"_s, u"out"_s));
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(historyPath) >= 21; }));
    settle(150ms);
    EXPECT_EQ(d.engine->count(historyPath), 21);

    // The allowance arrives: the pane shows it and the redo addresses the row.
    QJsonObject counted = row(u"j5"_s, u"in"_s, u"out"_s);
    counted.insert(u"redo"_s, QJsonObject{{u"left"_s, 3}});
    d.engine->answer(historyPath, 200, page({counted}, false, true));
    d.model->restore(item(u"j5"_s, u"in"_s, u"out"_s));
    ASSERT_TRUE(waitUntil([&] { return d.model->result().done() && d.model->result().done()->redoLeft == 3; }));
    EXPECT_EQ(d.model->redoTargetID(), u"j5"_s);
}

TEST(AppModelHistory, ClearAsksAndOnlyAnAcceptedClearEmptiesTheList)
{
    const struct
    {
        const char* name;
        bool answer;
        int status;
        bool requested;
        bool emptied;
        std::optional<QString> refusal;
    } cases[] = {
        {"cancel", false, 200, false, false, std::nullopt},
        {"ok, cleared", true, 200, true, true, std::nullopt},
        {"ok, refused by the engine", true, 500, true, false, u"history_clear_failed"_s},
        {"ok, forbidden", true, 403, true, false, u"history_clear_failed"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.engine->answer(clearPath, c.status, QJsonObject{{u"ok"_s, c.status == 200}});
        ASSERT_TRUE(TestSupport::runTask(d.model->refreshHistory()));
        d.model->restore(d.model->history()[0]);
        d.presenter.answer = c.answer;
        d.model->clearHistory();
        EXPECT_EQ(d.presenter.asked, QStringList{u"Clear all?"_s});
        if (c.requested) {
            ASSERT_TRUE(waitUntil([&] {
                return d.engine->count(clearPath) == 1 && (d.model->history().isEmpty() || d.model->historyClearErrorKey());
            }));
        }
        settle(50ms);
        EXPECT_EQ(d.engine->count(clearPath), c.requested ? 1 : 0);
        EXPECT_EQ(d.model->history().isEmpty(), c.emptied);
        EXPECT_EQ(d.model->historyClearErrorKey(), c.refusal);
        // A refused clear leaves the restored row's place in the history as it was.
        EXPECT_EQ(A::restoredRowID(*d.model).has_value(), !c.emptied);
    }
}

TEST(AppModelHistory, AReadAnsweredAfterAClearDoesNotBringTheRowsBack)
{
    Desk d;
    d.engine->answer(clearPath, 200, QJsonObject{{u"ok"_s, true}});
    ASSERT_TRUE(TestSupport::runTask(d.model->refreshHistory()));
    // A read (a restore's, say) is out when the clear goes, and its answer comes last.
    d.engine->hold(historyPath);
    d.model->refreshHistory();
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(historyPath) == 2; }));
    d.presenter.answer = true;
    d.model->clearHistory();
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(clearPath) == 1 && d.model->history().isEmpty(); }));
    d.engine->release(historyPath);
    settle(100ms);
    EXPECT_TRUE(d.model->history().isEmpty());

    // A read sent after the clear shows what the engine has again.
    ASSERT_TRUE(TestSupport::runTask(d.model->refreshHistory()));
    EXPECT_EQ(d.model->history().size(), 2);
}

TEST(AppModelHistory, TheFirstRowsWaitingForTheirDateFormatGiveWayToALaterAnswer)
{
    // The worker threads are held, so the first rows wait for their date formatter while a
    // second read is answered with what the engine has since.
    struct HeldWorkers
    {
        HeldWorkers()
        {
            pool->setMaxThreadCount(1);
            pool->start([this] { go.acquire(); });
        }
        ~HeldWorkers()
        {
            go.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        }
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        QSemaphore go;
    };
    Desk d;
    {
        HeldWorkers held;
        d.model->refreshHistory();
        ASSERT_TRUE(waitUntil([&] { return d.engine->count(historyPath) == 1; }));
        settle(100ms);
        EXPECT_TRUE(d.model->history().isEmpty());
        d.engine->answer(historyPath, 200, page({row(u"j3"_s, u"in three"_s, u"out three"_s)}));
        ASSERT_TRUE(TestSupport::runTask(d.model->refreshHistory()));
        ASSERT_EQ(d.model->history().size(), 1);
    }
    settle(100ms);
    ASSERT_EQ(d.model->history().size(), 1);
    EXPECT_EQ(d.model->history()[0].jobId, u"j3"_s);
}

// --- Stopped jobs -----------------------------------------------------------------------------

TEST(AppModelStopped, TheWatchReadsAWaitingJobUntilItMayGoOnAndTheLineFollowsTheMinutes)
{
    Desk d;
    d.model->stoppedWatchSeconds = 0.02;
    const auto stoppedAnswer = [](std::optional<int> waitMin, bool waiting) {
        QJsonObject a{{u"state"_s, u"error"_s}, {u"partial"_s, u"one"_s}, {u"done_parts"_s, 1}, {u"parts_total"_s, 3},
                      {u"error"_s, u"status_error_generic"_s}, {u"resumable"_s, true}};
        if (waiting)
            a.insert(u"stop"_s, u"wait"_s);
        if (waitMin)
            a.insert(u"wait_min"_s, *waitMin);
        return a;
    };
    d.engine->answer(rewritePath, 200, QJsonObject{{u"id"_s, u"j1"_s}});
    d.engine->on(resultPath, StubEngine::sequence({stoppedAnswer(5, true), stoppedAnswer(4, true), stoppedAnswer(std::nullopt, true),
                                       stoppedAnswer(1, true), stoppedAnswer(std::nullopt, false)}));
    QStringList lines;
    QObject::connect(d.model.get(), &AppModel::changed, d.model.get(), [&] {
        if (const AppModel::Stopped* s = d.model->result().stopped()) {
            const QString line = d.model->stopReasonText(*s).value_or(u"-"_s);
            if (lines.isEmpty() || lines.last() != line)
                lines.append(line);
        }
    });
    d.model->setInput(QString(60, QChar(0x3042)));
    ASSERT_TRUE(d.model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return d.model->canResume(); }));
    EXPECT_EQ(lines, (QStringList{u"Busy; about 5 minutes"_s, u"Busy; about 4 minutes"_s, u"Busy; later"_s,
                                  u"Busy; about 1 minute"_s, u"-"_s}));
    // Once the job may go on it is not read again.
    const qsizetype reads = d.engine->count(resultPath);
    settle(150ms);
    EXPECT_EQ(d.engine->count(resultPath), reads);
    EXPECT_FALSE(A::watching(*d.model) && d.engine->count(resultPath) != reads);
}

TEST(AppModelStopped, NoReadWhileInactiveAndNoneAfterASignOut)
{
    Desk d;
    d.model->stoppedWatchSeconds = 0.02;
    d.presenter.active = false;
    AppModel::Stopped waiting;
    waiting.id = u"j3"_s;
    waiting.doneParts = 1;
    waiting.partsTotal = 2;
    waiting.stop = u"wait"_s;
    waiting.waitMin = 3;
    A::setResult(*d.model, waiting);
    d.engine->answer(resultPath, 200, QJsonObject{{u"state"_s, u"error"_s}, {u"done_parts"_s, 1}, {u"parts_total"_s, 2},
                                                  {u"stop"_s, u"wait"_s}, {u"wait_min"_s, 2}});
    A::startStoppedWatch(*d.model, u"j3"_s);
    settle(150ms);
    EXPECT_EQ(d.engine->count(resultPath), 0);

    // Coming to the front reads once at once.
    d.model->appBecameActive(QDateTime::currentDateTime());
    ASSERT_TRUE(waitUntil([&] { return d.model->result().stopped()->waitMin == 2; }));
    EXPECT_EQ(d.engine->count(resultPath), 1);

    d.presenter.active = true;
    A::forgetWritingPanes(*d.model);
    const qsizetype reads = d.engine->count(resultPath);
    settle(150ms);
    EXPECT_EQ(d.engine->count(resultPath), reads);
}

TEST(AppModelStopped, ReasonsPartsLinesAndTheStoppedResultOfAHistoryRow)
{
    Desk d;
    AppModel::Stopped s;
    s.doneParts = 2;
    s.partsTotal = 5;
    EXPECT_EQ(d.model->stoppedLine(s), u"2 of 5"_s);
    EXPECT_FALSE(d.model->stopReasonText(s).has_value());
    const struct
    {
        QString stop;
        std::optional<int> minutes;
        QString line;
    } reasons[] = {
        {u"wait"_s, std::nullopt, u"Busy; later"_s},
        {u"wait"_s, 2, u"Busy; about 2 minutes"_s},
        {u"limit"_s, std::nullopt, u"Limit"_s},
        {u"stop"_s, std::nullopt, u"Stopped"_s},
        {u"unheard-of"_s, std::nullopt, u"Stopped"_s},
    };
    for (const auto& r : reasons) {
        s.stop = r.stop;
        s.waitMin = r.minutes;
        EXPECT_EQ(d.model->stopReasonText(s), r.line) << r.stop.toStdString();
    }

    HistoryItem bare = item(u"x"_s, u"in"_s, u"out"_s);
    bare.partial = true;
    bare.doneParts = 3;
    const AppModel::Stopped fromRow = AppModel::stopped(bare);
    EXPECT_EQ(fromRow.partsTotal, 3);
    EXPECT_FALSE(fromRow.stop.has_value());
    EXPECT_TRUE(fromRow.fromHistory);
    EXPECT_EQ(fromRow.id, u"x"_s);
}

TEST(AppModelStopped, CopyPutsTheWrittenPartOnTheClipboardAndLeavesThePasteAlone)
{
    Desk d;
    d.model->restore(item(u"j1"_s, u"in"_s, u"last finished"_s));
    HistoryItem partial = item(u"j2"_s, u"in"_s, u"written part"_s);
    partial.partial = true;
    partial.doneParts = 1;
    d.model->restore(partial);

    d.model->copyStopped();
    EXPECT_EQ(d.board.text(), u"written part"_s);
    EXPECT_TRUE(d.model->copied());
    EXPECT_EQ(d.model->copyButtonText(), u"Copied"_s);
    EXPECT_EQ(d.model->lastCompletedOutput(), u"last finished"_s);
    ASSERT_TRUE(waitUntil([&] { return !d.model->copied(); }));
    EXPECT_EQ(d.model->copyButtonText(), u"Copy"_s);
}

// --- Copy, diff and hand correction -----------------------------------------------------------

TEST(AppModelOutput, CopyAndComparisonAreOfferedOnlyForAFinishedRewrite)
{
    Desk d;
    d.finished();
    EXPECT_TRUE(d.model->canShowDiff());
    d.model->copyOutput();
    EXPECT_EQ(d.board.text(), u"rewritten"_s);

    const struct
    {
        const char* name;
        std::function<void(AppModel::Done&)> change;
    } refused[] = {
        {"error", [](AppModel::Done& x) { x.isError = true; }},
        {"hand-corrected", [](AppModel::Done& x) { x.edited = true; }},
        {"key points", [](AppModel::Done& x) { x.form = u"keypoints"_s; }},
        {"no pairs", [](AppModel::Done& x) { x.pairs.clear(); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        AppModel::Done done;
        done.output = u"text"_s;
        done.pairs = {DiffPair{u"a"_s, u"b"_s}};
        c.change(done);
        A::setResult(*d.model, done, u"j1"_s);
        EXPECT_FALSE(d.model->canShowDiff());
    }
    AppModel::Done error;
    error.output = u"Something went wrong"_s;
    error.isError = true;
    A::setResult(*d.model, error, u"j1"_s);
    d.board.setText(u"mine"_s);
    d.model->copyOutput();
    EXPECT_EQ(d.board.text(), u"mine"_s);
    EXPECT_FALSE(d.model->canEdit());
}

TEST(AppModelOutput, TheComparisonRunsAreMadeOnceAndMarkTheChanges)
{
    Desk d;
    d.finished(u"the rewrite"_s);
    EXPECT_TRUE(d.model->diffPairRuns().isEmpty());
    d.model->setShowDiff(true);
    ASSERT_TRUE(waitUntil([&] { return !d.model->diffPairRuns().isEmpty(); }));
    const QList<QList<TextDiff::Run>>& runs = d.model->diffPairRuns();
    ASSERT_EQ(runs.size(), 1);
    QString after;
    bool marked = false;
    for (const TextDiff::Run& run : runs[0]) {
        if (run.op != TextDiff::Op::Removed)
            after += run.text;
        marked = marked || run.op != TextDiff::Op::Equal;
    }
    EXPECT_EQ(after, u"the rewrite"_s);
    EXPECT_TRUE(marked);

    // Off and on again: the same runs, not made anew.
    const QUuid first = runs[0][0].id;
    d.model->setShowDiff(false);
    EXPECT_TRUE(d.model->diffPairRuns().isEmpty());
    d.model->setShowDiff(true);
    ASSERT_FALSE(d.model->diffPairRuns().isEmpty());
    EXPECT_EQ(d.model->diffPairRuns()[0][0].id, first);

    // Opening the editor turns the comparison off.
    d.model->beginEdit();
    EXPECT_FALSE(d.model->showDiff());
    EXPECT_FALSE(d.model->canShowDiff());
}

TEST(AppModelOutput, ASavedCorrectionIsWhatThePasteShortcutPastes)
{
    Desk d;
    d.finished(u"engine text"_s);
    d.engine->answer(outputPath, 200, QJsonObject{{u"ok"_s, true}});
    QJsonObject edited = row(u"j1"_s, u"draft"_s, u" corrected "_s);
    edited.insert(u"edited"_s, true);
    d.engine->answer(historyPath, 200, page({edited}));
    d.model->beginEdit();
    ASSERT_TRUE(d.model->isEditing());
    EXPECT_EQ(d.model->editingText(), u"engine text"_s);

    d.model->setEditingText(u" \n\u3000"_s);
    EXPECT_FALSE(d.model->canSaveEdit());
    d.model->setEditingText(u" corrected "_s);
    ASSERT_TRUE(d.model->canSaveEdit());
    d.model->saveEdit();
    EXPECT_TRUE(d.model->savingEdit());
    ASSERT_TRUE(waitUntil([&] { return !d.model->savingEdit(); }));

    const QList<StubRequest> saves = d.engine->requests(outputPath);
    ASSERT_EQ(saves.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(saves[0].body).object();
    EXPECT_EQ(body.value(u"id"_s).toString(), u"j1"_s);
    EXPECT_EQ(body.value(u"text"_s).toString(), u" corrected "_s);   // saved as typed
    ASSERT_NE(d.model->result().done(), nullptr);
    EXPECT_TRUE(d.model->result().done()->edited);
    EXPECT_EQ(d.model->result().done()->output, u" corrected "_s);
    EXPECT_EQ(d.model->lastCompletedOutput(), u" corrected "_s);
    EXPECT_FALSE(d.model->isEditing());
    EXPECT_FALSE(d.model->canShowDiff());
    EXPECT_TRUE(d.model->editedNoteVisible());
    ASSERT_TRUE(waitUntil([&] { return d.model->history().size() == 1 && d.model->history()[0].edited; }));
    ASSERT_TRUE(waitUntil([&] { return !d.model->editedNoteVisible(); }));
}

TEST(AppModelOutput, ARefusedSaveKeepsTheEditorOpenWithTheRefusal)
{
    Desk d;
    d.finished();
    d.engine->answer(outputPath, 403, QJsonObject{{u"error"_s, u"status_error_signin"_s}});
    d.model->beginEdit();
    d.model->setEditingText(u"mine"_s);
    d.model->saveEdit();
    ASSERT_TRUE(waitUntil([&] { return !d.model->savingEdit(); }));
    EXPECT_TRUE(d.model->isEditing());
    EXPECT_EQ(d.model->editingText(), u"mine"_s);
    EXPECT_EQ(d.model->editErrorKey(), u"status_error_signin"_s);
    EXPECT_EQ(d.model->result().done()->output, u"rewritten"_s);
    EXPECT_FALSE(d.model->lastCompletedOutput().has_value());
}

TEST(AppModelOutput, ASaveThatAnswersAfterASignOutLeavesThePanesOfTheNextAccountAlone)
{
    Desk d;
    d.finished(u"old account's text"_s);
    d.engine->answer(outputPath, 200, QJsonObject{{u"ok"_s, true}});
    d.engine->hold(outputPath);
    d.model->beginEdit();
    d.model->setEditingText(u"old account's correction"_s);
    d.model->saveEdit();
    ASSERT_TRUE(waitUntil([&] { return d.engine->count(outputPath) == 1; }));

    A::forgetWritingPanes(*d.model);
    d.engine->release(outputPath);
    settle(200ms);
    EXPECT_FALSE(d.model->lastCompletedOutput().has_value());
    EXPECT_TRUE(d.model->result().isEmpty());
    EXPECT_FALSE(d.model->editedNoteVisible());
    EXPECT_FALSE(d.model->savingEdit());
}
