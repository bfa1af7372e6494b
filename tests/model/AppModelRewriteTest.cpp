// The rewrite road of the model against an in-process engine: the start and its guards, the
// result poll's table, long drafts, cancel, again, resume, and late answers after a sign-out.
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
#include "model/StubEngine.h"

#include "core/UnitsTable.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

const QString rewritePath = u"/api/rewrite"_s;
const QString resultPath = u"/api/result"_s;
const QString planPath = u"/api/rewrite/plan"_s;

StatusSnapshot status(const QString& state)
{
    StatusSnapshot s;
    s.modelOK = true;
    s.state = state;
    return s;
}

Strings copy()
{
    const QHash<QString, QString> raw{
        {u"status_error_generic"_s, u"Something went wrong"_s},
        {u"status_busy"_s, u"Busy"_s},
        {u"input_too_long"_s, u"Too long"_s},
        {u"input_too_long_points"_s, u"Too many points"_s},
        {u"split_note_pattern"_s, u"{min, plural, =0 {less than a minute} other {about # min}}"_s},
        {u"split_confirm_body_pattern"_s, u"It takes {min, plural, =0 {less than a minute} other {about # min}}."_s},
    };
    return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

// A Japanese draft of `n` characters.
QString draft(qsizetype n)
{
    return QString(n, QChar(0x3042));
}

QJsonObject running(int chunk, int chunks, const QString& partial)
{
    return QJsonObject{{u"state"_s, u"running"_s},
                       {u"partial"_s, partial},
                       {u"progress"_s, QJsonObject{{u"chunk"_s, chunk}, {u"chunks"_s, chunks}}}};
}

QJsonObject finished(const QString& output)
{
    return QJsonObject{{u"state"_s, u"done"_s}, {u"output"_s, output}, {u"regen"_s, 1}, {u"took_sec"_s, 2.5}};
}

// A model with its own client on a port where nothing listens but the stub engine.
struct Road
{
    Road()
    {
        A::useEngine(*model, port);
        A::fastTimings(*model);
        A::setStrings(*model, copy());
        A::setWritingLangQuietly(*model, u"ja"_s);
        A::setStatus(*model, status(u"ready"_s));
        engine->answer(rewritePath, 200, QJsonObject{{u"id"_s, u"j1"_s}});
        engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 1}, {u"eta_sec"_s, 30}});
    }

    bool ended() const { return !model->working(); }
    bool endedWithin(std::chrono::milliseconds limit = 5s) const
    {
        return waitUntil([this] { return ended(); }, limit);
    }

    const int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    std::unique_ptr<AppModel> model = A::make(true);
};

} // namespace

TEST(AppModelResultPoll, EachEngineStateEndsInItsResult)
{
    const struct
    {
        const char* name;
        QList<QJsonObject> answers;
        std::function<void(const AppModel&)> check;
    } cases[] = {
        {"done",
         {running(1, 2, u"half"_s), finished(u"rewritten"_s)},
         [](const AppModel& m) {
             ASSERT_NE(m.result().done(), nullptr);
             EXPECT_EQ(m.result().done()->output, u"rewritten"_s);
             EXPECT_FALSE(m.result().done()->isError);
             EXPECT_EQ(m.result().done()->regen, 1);
             EXPECT_EQ(m.lastCompletedOutput(), u"rewritten"_s);
             EXPECT_FALSE(m.copied());
         }},
        {"done without output",
         {QJsonObject{{u"state"_s, u"done"_s}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().done(), nullptr);
             EXPECT_EQ(m.lastCompletedOutput(), QString());
         }},
        {"canceled before any part",
         {QJsonObject{{u"state"_s, u"canceled"_s}, {u"partial"_s, u"ab"_s}, {u"done_parts"_s, 0}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().canceled(), nullptr);
             EXPECT_EQ(m.result().canceled()->partial, u"ab"_s);
             EXPECT_FALSE(m.lastCompletedOutput().has_value());
         }},
        {"canceled after one of four parts",
         {QJsonObject{{u"state"_s, u"canceled"_s}, {u"partial"_s, u"one"_s}, {u"done_parts"_s, 1}, {u"parts_total"_s, 4}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().stopped(), nullptr);
             const AppModel::Stopped& s = *m.result().stopped();
             EXPECT_EQ(s.doneParts, 1);
             EXPECT_EQ(s.partsTotal, 4);
             EXPECT_FALSE(s.errorKey.has_value());
             EXPECT_EQ(s.id, u"j1"_s);
         }},
        {"failed after two of five parts, resumable",
         {QJsonObject{{u"state"_s, u"error"_s}, {u"partial"_s, u"two"_s}, {u"done_parts"_s, 2}, {u"parts_total"_s, 5},
                      {u"resumable"_s, true}, {u"error"_s, u"status_error_generic"_s}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().stopped(), nullptr);
             EXPECT_EQ(m.result().stopped()->errorKey, u"status_error_generic"_s);
             EXPECT_EQ(m.result().stopped()->doneParts, 2);
             EXPECT_TRUE(m.canResume());
         }},
        {"parts written without a total",
         {QJsonObject{{u"state"_s, u"error"_s}, {u"done_parts"_s, 3}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().stopped(), nullptr);
             EXPECT_EQ(m.result().stopped()->partsTotal, 3);
             EXPECT_EQ(m.result().stopped()->errorKey, u"status_error_generic"_s);
         }},
        {"stopped to wait",
         {QJsonObject{{u"state"_s, u"error"_s}, {u"done_parts"_s, 1}, {u"parts_total"_s, 3}, {u"stop"_s, u"wait"_s},
                      {u"wait_min"_s, 4}, {u"resumable"_s, true}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().stopped(), nullptr);
             EXPECT_EQ(m.result().stopped()->stop, u"wait"_s);
             EXPECT_EQ(m.result().stopped()->waitMin, 4);
             EXPECT_FALSE(m.canResume()) << "a stop reason is not resumed from here";
         }},
        {"stopped at a limit",
         {QJsonObject{{u"state"_s, u"error"_s}, {u"done_parts"_s, 1}, {u"stop"_s, u"limit"_s}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().stopped(), nullptr);
             EXPECT_EQ(m.result().stopped()->stop, u"limit"_s);
             EXPECT_FALSE(m.canResume());
         }},
        {"stopped for another reason",
         {QJsonObject{{u"state"_s, u"error"_s}, {u"done_parts"_s, 2}, {u"stop"_s, u"other"_s}, {u"resumable"_s, true}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().stopped(), nullptr);
             EXPECT_EQ(m.result().stopped()->stop, u"other"_s);
             EXPECT_FALSE(m.canResume());
         }},
        {"failed before any part without a key",
         {QJsonObject{{u"state"_s, u"error"_s}}},
         [](const AppModel& m) {
             ASSERT_NE(m.result().done(), nullptr);
             EXPECT_TRUE(m.result().done()->isError);
             EXPECT_EQ(m.result().done()->errorKey, u"status_error_generic"_s);
             EXPECT_EQ(m.result().done()->output, u"Something went wrong"_s);
         }},
        {"an unknown state is progress",
         {QJsonObject{{u"state"_s, u"queued"_s}}, QJsonObject{{u"state"_s, u"queued"_s}}, finished(u"late"_s)},
         [](const AppModel& m) {
             ASSERT_NE(m.result().done(), nullptr);
             EXPECT_EQ(m.result().done()->output, u"late"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        road.engine->on(resultPath, StubEngine::sequence(c.answers));
        road.model->setInput(draft(60));
        LogTail log;
        ASSERT_TRUE(road.model->rewrite(std::nullopt));
        EXPECT_TRUE(road.model->working());
        ASSERT_NE(road.model->result().busy(), nullptr);
        ASSERT_TRUE(road.endedWithin());
        c.check(*road.model);
        EXPECT_EQ(road.model->jobID(), u"j1"_s);
        EXPECT_FALSE(road.model->canceling());
        EXPECT_FALSE(road.model->keepingAwake());
        EXPECT_GE(road.engine->count(resultPath), c.answers.size());
        const bool canceled = road.model->result().canceled()
            || (road.model->result().stopped() && !road.model->result().stopped()->errorKey);
        EXPECT_EQ(log.starting(u"cancel: job j1 ended canceled, "_s).size(), canceled ? 1 : 0);
    }
}

TEST(AppModelResultPoll, ProgressShowsThePartsAndMakesARewriteInParts)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({running(1, 1, u""_s), running(1, 3, u"a"_s), running(2, 3, u"ab"_s)}));
    road.model->setInput(draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    EXPECT_FALSE(road.model->isRunningSplit()) << "no part count yet";
    ASSERT_TRUE(waitUntil([&] {
        const AppModel::Running* r = road.model->result().busy();
        return r && r->chunk == 2;
    }));
    EXPECT_TRUE(road.model->isRunningSplit());
    EXPECT_EQ(road.model->result().busy()->partial, u"ab"_s);
    EXPECT_EQ(road.model->result().busy()->chunks, 3);

    // The quit question of a long rewrite goes to the presenter, keep first.
    FakePresenter presenter;
    presenter.answer = false;
    road.model->setPresenter(&presenter);
    EXPECT_EQ(TestSupport::runTask(road.model->askSplitQuit()), std::optional<bool>(false));
    EXPECT_EQ(presenter.asked.size(), 1);
    road.model->setPresenter(nullptr);
    A::forgetWritingPanes(*road.model);
    EXPECT_FALSE(road.model->isRunningSplit());
}

TEST(AppModelRewriteStart, RefusedStartsAndTheirResults)
{
    const struct
    {
        const char* name;
        int status;   // 0: the engine is gone (no answer at all)
        QString key;
        bool inNote;
    } cases[] = {
        {"refused for the input", 400, u"input_too_short"_s, true},
        {"refused as busy", 409, u"status_busy"_s, false},
        {"no answer", 0, u"status_error_generic"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        if (c.status)
            road.engine->answer(rewritePath, c.status, QJsonObject{{u"error"_s, c.key}});
        else
            road.engine.reset();
        road.model->setInput(draft(60));
        int reported = 0;
        std::optional<QString> reportedKey;
        road.model->onHotkeyJobFinished = [&](const std::optional<QString>& output, const std::optional<QString>& key) {
            ++reported;
            EXPECT_FALSE(output.has_value());
            reportedKey = key;
        };
        ASSERT_TRUE(road.model->startHotkeyRewrite(draft(60)));
        ASSERT_TRUE(road.endedWithin());
        EXPECT_FALSE(road.model->jobID().has_value());
        EXPECT_FALSE(road.model->canAgain());
        if (c.inNote) {
            EXPECT_EQ(road.model->noteKey(), c.key);
            EXPECT_TRUE(road.model->result().isEmpty());
        } else {
            ASSERT_NE(road.model->result().done(), nullptr);
            EXPECT_TRUE(road.model->result().done()->isError);
            EXPECT_EQ(road.model->result().done()->errorKey, c.key);
        }
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(reportedKey, c.key);
    }
}

TEST(AppModelRewriteStart, SendsTheTrimmedDraftWithTheFormOnlyWhenOffered)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({finished(u"x"_s)}));
    road.model->setInput(u"  \n"_s + draft(50) + u"\u3000\n"_s);
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(road.endedWithin());
    road.model->setSelftestFormSwitch(true);
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(road.endedWithin());
    // Captured text always goes as a draft.
    road.model->setSelftestInputForm(u"keypoints"_s);
    ASSERT_TRUE(road.model->startHotkeyRewrite(draft(60)));
    ASSERT_TRUE(road.endedWithin());

    const QList<StubRequest> sent = road.engine->requests(rewritePath);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].jsonBody().value(u"text"_s).toString(), draft(50));
    EXPECT_EQ(sent[0].jsonBody().value(u"lang"_s).toString(), u"ja"_s);
    EXPECT_FALSE(sent[0].jsonBody().contains(u"form"_s));
    EXPECT_EQ(sent[1].jsonBody().value(u"form"_s).toString(), u"draft"_s);
    EXPECT_EQ(sent[2].jsonBody().value(u"form"_s).toString(), u"draft"_s);
}

TEST(AppModelRewriteStart, LengthBoundsAreInclusive)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({finished(u"x"_s)}));
    const UnitsTable limits = road.model->limits();
    const struct
    {
        qsizetype length;
        std::optional<QString> note;
    } cases[] = {
        {0, u"input_too_short"_s},
        {limits.rewriteMin - 1, u"input_too_short"_s},
        {limits.rewriteMin, std::nullopt},
        {limits.rewriteMax, std::nullopt},
        {limits.rewriteMax + 1, u"input_too_long"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        road.model->setInput(draft(c.length));
        EXPECT_EQ(road.model->lengthHintKey(), c.length == 0 ? std::nullopt : c.note);
        EXPECT_EQ(road.model->canRewrite(), !c.note);
        EXPECT_EQ(road.model->rewrite(std::nullopt), !c.note);
        EXPECT_EQ(road.model->noteKey(), c.note);
        ASSERT_TRUE(road.endedWithin());
    }
    EXPECT_EQ(road.engine->count(rewritePath), 2);
    // A job measured as key points shows the "_points" variant of its error when there is one.
    road.engine->answer(rewritePath, 409, QJsonObject{{u"error"_s, u"input_too_long"_s}});
    road.model->setSelftestInputForm(u"keypoints"_s);
    road.model->setInput(draft(limits.pointsMin));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(road.endedWithin());
    ASSERT_NE(road.model->result().done(), nullptr);
    EXPECT_EQ(road.model->result().done()->output, u"Too many points"_s);
}

TEST(AppModelRewriteStart, IdleEngineIsLoadedAndTheDraftWaitsForReady)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({finished(u"x"_s)}));
    road.engine->answer(u"/api/load"_s, 200, QJsonObject{{u"ok"_s, true}});
    A::setStatus(*road.model, status(u"idle"_s));
    road.model->setInput(draft(60));
    LogTail log;
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return road.engine->count(u"/api/load"_s) == 1; }));
    A::setStatus(*road.model, status(u"loading"_s));
    TestSupport::waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(road.engine->count(rewritePath), 0) << "sent before the engine was ready";
    A::setStatus(*road.model, status(u"ready"_s));
    ASSERT_TRUE(road.endedWithin());
    EXPECT_EQ(road.engine->count(rewritePath), 1);
    EXPECT_EQ(road.engine->count(u"/api/load"_s), 1);
    EXPECT_EQ(log.starting(u"rewrite: engine idle"_s), QStringList{u"rewrite: engine idle -> POST /api/load"_s});

    // An engine that turns to "error" while loading ends the start without sending.
    A::setStatus(*road.model, status(u"idle"_s));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    A::setStatus(*road.model, status(u"error"_s));
    ASSERT_TRUE(road.endedWithin());
    EXPECT_EQ(road.model->result().done()->errorKey, u"status_error_generic"_s);
    EXPECT_EQ(road.engine->count(rewritePath), 1);
}

TEST(AppModelRewriteStart, AnEngineThatGoesAwayWhileLoadingEndsTheWait)
{
    // The status poll drops the status of a dead engine; the start must not wait 1200 s for it.
    Road road;
    A::setStatus(*road.model, status(u"idle"_s));
    road.model->setInput(draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    A::setStatus(*road.model, std::nullopt);
    ASSERT_TRUE(road.endedWithin(3s));
    ASSERT_NE(road.model->result().done(), nullptr);
    EXPECT_EQ(road.model->result().done()->errorKey, u"status_error_generic"_s);
    EXPECT_FALSE(road.model->keepingAwake());
    EXPECT_EQ(road.engine->count(rewritePath), 0);
}

TEST(AppModelRewriteStart, CloudEngineInErrorRefusesBeforeSending)
{
    Road road;
    StatusSnapshot s = status(u"error"_s);
    s.engine = u"cloud"_s;
    s.errorKey = u"status_error_signin"_s;
    A::setStatus(*road.model, s);
    road.model->setInput(draft(60));
    LogTail log;
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(road.ended());
    ASSERT_NE(road.model->result().done(), nullptr);
    EXPECT_EQ(road.model->result().done()->errorKey, u"status_error_signin"_s);
    EXPECT_EQ(log.starting(u"rewrite: "_s), QStringList{u"rewrite: the cloud engine is in status_error_signin; not sent"_s});
    EXPECT_EQ(road.engine->count(rewritePath), 0);
}

TEST(AppModelRewriteStart, AnOpenHandCorrectionIsKept)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({finished(u"first"_s)}));
    road.model->setInput(draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(road.endedWithin());
    A::openEditor(*road.model, u"my corrected text"_s);

    LogTail log;
    EXPECT_FALSE(road.model->canRewrite());
    EXPECT_FALSE(road.model->rewrite(std::nullopt));
    road.model->rewriteFromWindow();
    EXPECT_FALSE(road.model->startHotkeyRewrite(draft(70)));
    EXPECT_TRUE(road.model->isEditing());
    EXPECT_EQ(road.model->editingText(), u"my corrected text"_s);
    EXPECT_EQ(road.model->result().done()->output, u"first"_s);
    EXPECT_EQ(road.engine->count(rewritePath), 1);
    EXPECT_EQ(log.starting(u"rewrite: not started, a hand correction is open"_s).size(), 3);
}

TEST(AppModelResultPoll, ADeadEngineEndsTheJobAfterABoundedRunOfFailedReads)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({running(1, 2, u"a"_s)}));
    road.model->setInput(draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return road.model->result().busy() && road.model->canCancel(); }));
    EXPECT_TRUE(road.model->keepingAwake());

    // The engine dies: nothing listens on its port any more, every read fails without an answer.
    LogTail log;
    road.engine.reset();
    ASSERT_TRUE(road.endedWithin(10s)) << "the poll never gave up";
    ASSERT_NE(road.model->result().done(), nullptr);
    EXPECT_TRUE(road.model->result().done()->isError);
    EXPECT_EQ(road.model->result().done()->errorKey, u"status_error_generic"_s);
    EXPECT_FALSE(road.model->keepingAwake());
    EXPECT_FALSE(road.model->canCancel());
    EXPECT_EQ(log.starting(u"rewrite: job j1 lost: "_s),
              QStringList{u"rewrite: job j1 lost: 20 result reads in a row got no answer"_s});
}

TEST(AppModelResultPoll, AnAnswerBetweenFailedReadsStartsTheCountAgain)
{
    Road road;
    road.model->rewriteTimings.resultReadFailLimit = 8;
    road.engine->on(resultPath, StubEngine::sequence({running(1, 2, u"a"_s)}));
    road.model->setInput(draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return road.model->result().busy() && road.model->canCancel(); }));

    // Two outages of at most six failed reads each (10 ms apart), an answer between them.
    const auto outage = [&] {
        road.engine.reset();
        TestSupport::waitUntil([] { return false; }, 50ms);
        road.engine = std::make_unique<StubEngine>(road.port);
    };
    outage();
    road.engine->on(resultPath, StubEngine::sequence({running(2, 2, u"ab"_s)}));
    ASSERT_TRUE(waitUntil([&] { return road.model->result().busy() && road.model->result().busy()->chunk == 2; }));
    outage();
    road.engine->on(resultPath, StubEngine::sequence({finished(u"ok"_s)}));
    ASSERT_TRUE(road.endedWithin());
    ASSERT_NE(road.model->result().done(), nullptr);
    EXPECT_EQ(road.model->result().done()->output, u"ok"_s);
}

TEST(AppModelResultPoll, AnEngineWithEveryConnectionTakenIsAMissedReadNotARefusal)
{
    const QJsonObject busy{{u"error"_s, u"busy"_s}};
    const struct
    {
        const char* name;
        int status;
        QJsonObject refusal;
        std::optional<QString> output;     // the job went on to its end
        std::optional<QString> errorKey;   // the refusal ended the job
    } cases[] = {
        {"busy", 503, busy, u"ok"_s, std::nullopt},
        {"another 503", 503, QJsonObject{{u"error"_s, u"onb_account_loading"_s}}, std::nullopt,
         u"onb_account_loading"_s},
        {"busy in another status", 409, busy, std::nullopt, u"busy"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        // More busy reads than the run of failed reads after which a job counts as lost.
        road.model->rewriteTimings.resultReadFailLimit = 3;
        const QJsonObject done = finished(u"ok"_s);
        auto reads = std::make_shared<std::atomic<int>>(0);
        const int status = c.status;
        const QJsonObject refusal = c.refusal;
        road.engine->on(resultPath, [reads, status, refusal, done](const StubRequest&) {
            return reads->fetch_add(1) < 6 ? StubResponse::json(status, refusal) : StubResponse::json(200, done);
        });
        road.model->setInput(draft(60));
        ASSERT_TRUE(road.model->rewrite(std::nullopt));
        ASSERT_TRUE(road.endedWithin());
        const AppModel::Done* ended = road.model->result().done();
        ASSERT_NE(ended, nullptr);
        if (c.output) {
            EXPECT_FALSE(ended->isError);
            EXPECT_EQ(ended->output, *c.output);
            EXPECT_EQ(reads->load(), 7);
        } else {
            EXPECT_TRUE(ended->isError);
            EXPECT_EQ(ended->errorKey, c.errorKey);
            EXPECT_EQ(reads->load(), 1);
        }
    }
}

TEST(AppModelHotkey, TheFinishedCallbackIsToldOncePerHotkeyJob)
{
    const struct
    {
        const char* name;
        QJsonObject end;
        std::optional<QString> output;
        std::optional<QString> key;
    } cases[] = {
        {"done", finished(u"out"_s), u"out"_s, std::nullopt},
        {"canceled", QJsonObject{{u"state"_s, u"canceled"_s}}, std::nullopt, u"canceled_note"_s},
        {"stopped", QJsonObject{{u"state"_s, u"error"_s}, {u"done_parts"_s, 1}, {u"error"_s, u"status_busy"_s}},
         std::nullopt, u"status_busy"_s},
        {"failed", QJsonObject{{u"state"_s, u"error"_s}, {u"error"_s, u"status_busy"_s}}, std::nullopt, u"status_busy"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        road.engine->on(resultPath, StubEngine::sequence({running(1, 2, u""_s), c.end}));
        QList<QPair<std::optional<QString>, std::optional<QString>>> told;
        road.model->onHotkeyJobFinished = [&](const std::optional<QString>& output, const std::optional<QString>& key) {
            told.append({output, key});
        };
        ASSERT_TRUE(road.model->startHotkeyRewrite(draft(60)));
        ASSERT_TRUE(road.endedWithin());
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].first, c.output);
        EXPECT_EQ(told[0].second, c.key);

        // A job from the window never tells the hot-key side.
        ASSERT_TRUE(road.model->rewrite(std::nullopt));
        ASSERT_TRUE(road.endedWithin());
        EXPECT_EQ(told.size(), 1);
    }
}

TEST(AppModelSplitPlan, NoteRequestsWaitForTheTypingAndFollowTheKey)
{
    Road road;
    road.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 3}, {u"eta_sec"_s, 119}, {u"confirm"_s, false}});
    const auto planned = [&](qsizetype n) {
        return TestSupport::waitUntil([&] { return road.engine->count(planPath) == n; }, 2s);
    };
    const auto settle = [] { TestSupport::waitUntil([] { return false; }, 120ms); };

    road.model->setInput(draft(499));
    settle();
    EXPECT_EQ(road.engine->count(planPath), 0) << "499 units are never planned";
    EXPECT_FALSE(road.model->splitNoteText().has_value());

    // A burst of typing sends one request, for the last length.
    road.model->setInput(draft(500));
    road.model->setInput(draft(501));
    road.model->setInput(draft(502));
    ASSERT_TRUE(planned(1));
    settle();
    EXPECT_EQ(road.engine->count(planPath), 1);
    const StubRequest first = road.engine->requests(planPath).at(0);
    EXPECT_EQ(first.query.value(u"units"_s), u"502"_s);
    EXPECT_EQ(first.query.value(u"lang"_s), u"ja"_s);
    EXPECT_EQ(first.query.value(u"form"_s), u"draft"_s);
    ASSERT_TRUE(waitUntil([&] { return road.model->splitNotePlan().has_value(); }));
    EXPECT_EQ(road.model->splitNoteText(), u"about 1 min"_s);

    // Same count, other text: nothing new. A new form or language: a new request.
    road.model->setInput(QString(502, QChar(0x3044)));
    settle();
    EXPECT_EQ(road.engine->count(planPath), 1);
    road.model->setSelftestFormSwitch(true);
    road.model->setChosenInputForm(u"keypoints"_s);
    ASSERT_TRUE(planned(2));
    EXPECT_EQ(road.engine->requests(planPath).at(1).query.value(u"form"_s), u"keypoints"_s);
    road.model->setWritingLang(u"en"_s);
    road.model->setInput(QStringList(600, u"word"_s).join(u' '));
    ASSERT_TRUE(planned(3));
    EXPECT_EQ(road.engine->requests(planPath).at(2).query.value(u"lang"_s), u"en"_s);

    // A failed request clears the note and the same draft is not asked again.
    road.engine->answer(planPath, 500, QJsonObject());
    road.model->setInput(QStringList(601, u"word"_s).join(u' '));
    ASSERT_TRUE(planned(4));
    ASSERT_TRUE(waitUntil([&] { return !road.model->splitNotePlan().has_value(); }));
    road.model->setInput(QStringList(601, u"mot"_s).join(u' '));
    settle();
    EXPECT_EQ(road.engine->count(planPath), 4);

    // Below 500 the note goes at once.
    road.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 2}, {u"eta_sec"_s, 59}});
    road.model->setInput(QStringList(602, u"word"_s).join(u' '));
    ASSERT_TRUE(waitUntil([&] { return road.model->splitNotePlan().has_value(); }));
    EXPECT_EQ(road.model->splitNoteText(), u"less than a minute"_s);
    road.model->setInput(u"short"_s);
    EXPECT_FALSE(road.model->splitNotePlan().has_value());
}

TEST(AppModelSplitPlan, WindowStartOfALongDraftAsksOnlyWhenThePlanSays)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({finished(u"x"_s)}));
    FakePresenter presenter;
    road.model->setPresenter(&presenter);
    const QList<QStringList>& questions = presenter.questions;

    // 499 units: no plan at all, started at once.
    road.model->setInput(draft(499));
    road.model->rewriteFromWindow();
    ASSERT_TRUE(road.endedWithin());
    EXPECT_EQ(road.engine->count(rewritePath), 1);
    EXPECT_EQ(road.engine->count(planPath), 0);

    // 500 units with a plan that needs no confirmation: planned, then started unasked.
    road.model->setInput(draft(500));
    road.model->rewriteFromWindow();
    ASSERT_TRUE(waitUntil([&] { return road.engine->count(rewritePath) == 2; }));
    ASSERT_TRUE(road.endedWithin());
    EXPECT_TRUE(questions.isEmpty());

    // A plan asking for confirmation, declined: nothing is sent.
    road.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 9}, {u"eta_sec"_s, 600}, {u"confirm"_s, true}});
    road.model->setInput(draft(600));
    LogTail log;
    presenter.holding = true;
    road.model->rewriteFromWindow();
    road.model->rewriteFromWindow();   // a second press while the plan is asked adds nothing
    ASSERT_TRUE(waitUntil([&] { return presenter.held.open() == 1; }));
    road.model->rewriteFromWindow();   // nor one while the question is open
    EXPECT_TRUE(road.model->startPending()) << "the start waits for the answer";
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0][1], u"It takes about 10 min."_s);
    presenter.held.give(false);
    presenter.holding = false;
    ASSERT_TRUE(waitUntil([&] { return !road.model->startPending(); }));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(road.engine->count(rewritePath), 2);
    EXPECT_FALSE(road.model->working());
    EXPECT_EQ(log.take(), (QStringList{u"rewrite: 9 parts, about 10 min; asking before it starts"_s,
                                       u"rewrite: not started, the question was declined"_s}));

    // A plan under a minute that asks: the question says so, the log keeps the whole minutes.
    road.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 2}, {u"eta_sec"_s, 59}, {u"confirm"_s, true}});
    presenter.answer = false;
    road.model->rewriteFromWindow();
    ASSERT_TRUE(waitUntil([&] { return questions.size() == 2 && !road.model->startPending(); }));
    EXPECT_EQ(questions[1][1], u"It takes less than a minute."_s);
    EXPECT_EQ(log.take(), (QStringList{u"rewrite: 2 parts, about 0 min; asking before it starts"_s,
                                       u"rewrite: not started, the question was declined"_s}));
    EXPECT_EQ(road.engine->count(rewritePath), 2);

    // Accepted: sent once.
    presenter.answer = true;
    road.model->rewriteFromWindow();
    ASSERT_TRUE(waitUntil([&] { return road.engine->count(rewritePath) == 3; }));
    EXPECT_EQ(questions.size(), 3);
    road.model->setPresenter(nullptr);
}

TEST(AppModelSplitPlan, LongCapturedTextIsPlannedAsADraftAndCanBeHeld)
{
    Road road;
    road.model->setSelftestInputForm(u"keypoints"_s);
    road.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 9}, {u"eta_sec"_s, 600}, {u"confirm"_s, true}});
    auto task = road.model->hotkeySplitPlan(700);
    EXPECT_TRUE(road.model->startPending());
    const auto plan = TestSupport::runTask(std::move(task));
    ASSERT_TRUE(plan.has_value() && plan->has_value());
    EXPECT_TRUE((*plan)->confirm);
    EXPECT_FALSE(road.model->startPending());
    EXPECT_EQ(road.engine->requests(planPath).at(0).query.value(u"form"_s), u"draft"_s);
    EXPECT_FALSE(TestSupport::runTask(road.model->hotkeySplitPlan(499))->has_value());

    road.model->setTab(AppModel::Tab::Onboarding);
    LogTail log;
    road.model->holdLongText(draft(700));
    EXPECT_EQ(road.model->input(), draft(700));
    EXPECT_EQ(road.model->tab(), AppModel::Tab::Rewrite);
    EXPECT_FALSE(road.model->working());
    EXPECT_EQ(log.starting(u"hotkey: "_s), QStringList{u"hotkey: a long text held in the input box, not started (700 chars)"_s});
    EXPECT_EQ(road.engine->count(rewritePath), 0);
}

TEST(AppModelCancel, CancelAfterOnePartEndsStoppedAndARefusalGivesTheButtonBack)
{
    Road road;
    auto canceled = std::make_shared<std::atomic<bool>>(false);
    road.engine->on(resultPath, [canceled](const StubRequest&) {
        if (*canceled)
            return StubResponse::json(200, QJsonObject{{u"state"_s, u"canceled"_s}, {u"partial"_s, u"one"_s},
                                                       {u"done_parts"_s, 1}, {u"parts_total"_s, 4}});
        return StubResponse::json(200, running(2, 4, u"one"_s));
    });
    road.engine->on(u"/api/cancel"_s, [canceled](const StubRequest&) {
        *canceled = true;
        return StubResponse::json(200, QJsonObject{{u"ok"_s, true}});
    });
    road.engine->hold(rewritePath);
    road.model->setInput(draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));

    // Before the engine gave an id nothing can be canceled.
    EXPECT_FALSE(road.model->canCancel());
    road.model->cancelRewrite();
    road.engine->release(rewritePath);
    ASSERT_TRUE(waitUntil([&] { return road.model->result().busy() && road.model->result().busy()->chunk == 2; }));

    // The engine refuses once: the button comes back, the poll goes on.
    road.engine->answer(u"/api/cancel"_s, 404, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    LogTail log;
    road.model->cancelRewrite();
    EXPECT_TRUE(road.model->canceling());
    EXPECT_FALSE(road.model->canCancel());
    ASSERT_TRUE(waitUntil([&] { return !road.model->canceling(); }));
    EXPECT_EQ(log.take(), (QStringList{u"cancel: POST /api/cancel id=j1"_s,
                                       u"cancel: refused (engine refused: status_error_generic (404)); the poll decides"_s}));
    EXPECT_TRUE(road.model->working());

    road.engine->on(u"/api/cancel"_s, [canceled](const StubRequest&) {
        *canceled = true;
        return StubResponse::json(200, QJsonObject{{u"ok"_s, true}});
    });
    road.model->cancelRewrite();
    road.model->cancelRewrite();   // a second press sends nothing
    ASSERT_TRUE(road.endedWithin());
    EXPECT_EQ(road.engine->count(u"/api/cancel"_s), 2);
    EXPECT_EQ(road.engine->requests(u"/api/cancel"_s).at(1).jsonBody().value(u"id"_s).toString(), u"j1"_s);
    ASSERT_NE(road.model->result().stopped(), nullptr);
    EXPECT_EQ(road.model->result().stopped()->doneParts, 1);
    EXPECT_EQ(road.model->result().stopped()->partsTotal, 4);
    EXPECT_FALSE(road.model->result().stopped()->errorKey.has_value());
    EXPECT_FALSE(road.model->canceling());
    EXPECT_FALSE(road.model->lastCompletedOutput().has_value());
}

TEST(AppModelAgain, ShortJobsGoAtOnceLongOnesArePlannedWithTheirOwnForm)
{
    Road road;
    road.engine->on(resultPath, StubEngine::sequence({finished(u"x"_s)}));
    road.model->setInput(draft(60));
    EXPECT_FALSE(road.model->canAgain()) << "no job yet";
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    EXPECT_FALSE(road.model->canAgain()) << "while it runs";
    ASSERT_TRUE(road.endedWithin());
    ASSERT_TRUE(road.model->canAgain());

    road.engine->answer(u"/api/again"_s, 200, QJsonObject{{u"id"_s, u"j2"_s}});
    road.model->again();
    EXPECT_TRUE(road.model->working()) << "a short again begins at once";
    ASSERT_TRUE(road.endedWithin());
    EXPECT_EQ(road.model->jobID(), u"j2"_s);
    EXPECT_EQ(road.engine->requests(u"/api/again"_s).at(0).jsonBody().value(u"id"_s).toString(), u"j1"_s);
    EXPECT_EQ(road.engine->count(planPath), 0);
    EXPECT_EQ(road.engine->count(rewritePath), 1) << "again does not send the text";

    // A key-point job of 500 units or more: planned as key points, asked, declined.
    road.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 9}, {u"eta_sec"_s, 600}, {u"confirm"_s, true}});
    A::setRun(*road.model, 800, u"keypoints"_s);
    FakePresenter presenter;
    presenter.answer = false;
    road.model->setPresenter(&presenter);
    road.model->again();
    road.model->again();   // a second press while the question is under way adds nothing
    ASSERT_TRUE(waitUntil([&] { return presenter.asked.size() == 1 && !road.model->startPending(); }));
    EXPECT_EQ(road.engine->count(planPath), 1);
    EXPECT_EQ(road.engine->requests(planPath).at(0).query.value(u"form"_s), u"keypoints"_s);
    EXPECT_EQ(road.engine->count(u"/api/again"_s), 1);
    EXPECT_FALSE(road.model->working());
    EXPECT_EQ(road.model->runUnits(), 800);
    road.model->setPresenter(nullptr);
}

TEST(AppModelResume, RefusedResumeShowsItsKeyForAWhileAndKeepsTheStoppedResult)
{
    Road road;
    AppModel::Stopped stopped;
    stopped.partial = u"part one"_s;
    stopped.doneParts = 1;
    stopped.partsTotal = 3;
    stopped.resumable = true;
    stopped.id = u"s1"_s;
    stopped.errorKey = u"status_error_generic"_s;
    A::setResult(*road.model, stopped, u"s1"_s);
    ASSERT_TRUE(road.model->canResume());

    road.engine->answer(u"/api/rewrite/resume"_s, 409, QJsonObject{{u"error"_s, u"status_busy"_s}});
    road.engine->hold(u"/api/rewrite/resume"_s);
    LogTail log;
    road.model->resumeStopped();
    EXPECT_TRUE(road.model->startPending());
    EXPECT_FALSE(road.model->canResume());
    road.model->resumeStopped();   // sends nothing while the first is under way
    road.engine->release(u"/api/rewrite/resume"_s);
    ASSERT_TRUE(waitUntil([&] { return road.model->statusOverrideKey().has_value(); }));
    EXPECT_EQ(road.model->statusOverrideKey(), u"status_busy"_s);
    EXPECT_EQ(road.model->statusLine(), u"Busy"_s);
    EXPECT_EQ(road.model->result(), ResultState(stopped));
    EXPECT_TRUE(road.model->canResume());
    EXPECT_EQ(road.engine->count(u"/api/rewrite/resume"_s), 1);
    EXPECT_EQ(log.take(), (QStringList{u"resume: POST /api/rewrite/resume id=s1 (1/3 parts written)"_s,
                                       u"resume: refused (status_busy)"_s}));
    ASSERT_TRUE(waitUntil([&] { return !road.model->statusOverrideKey().has_value(); }, 2s));

    // Accepted: the panes begin the new job and follow it.
    road.engine->answer(u"/api/rewrite/resume"_s, 200, QJsonObject{{u"id"_s, u"s1"_s}});
    road.engine->on(resultPath, StubEngine::sequence({running(2, 3, u"part one two"_s), finished(u"all"_s)}));
    road.model->resumeStopped();
    ASSERT_TRUE(waitUntil([&] { return road.model->result().done() != nullptr; }));
    EXPECT_EQ(road.model->result().done()->output, u"all"_s);
    EXPECT_FALSE(road.model->working());
    EXPECT_EQ(road.engine->requests(u"/api/rewrite/resume"_s).at(1).jsonBody().value(u"id"_s).toString(), u"s1"_s);
}

TEST(AppModelPanesEpoch, ASignOutWhileTheEngineLoadsSendsNothingForTheOldDraft)
{
    Road road;
    road.engine->answer(u"/api/load"_s, 200, QJsonObject{{u"ok"_s, true}});
    road.engine->on(resultPath, StubEngine::sequence({finished(u"new account's"_s)}));
    road.engine->on(rewritePath, [](const StubRequest& request) {
        return StubResponse::json(200, QJsonObject{{u"id"_s, request.jsonBody().value(u"text"_s).toString().left(3)}});
    });
    A::setStatus(*road.model, status(u"idle"_s));
    road.model->setInput(u"old"_s + draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return road.engine->count(u"/api/load"_s) == 1; }));

    // The account signs out while the start waits for "ready"; the next account starts its own.
    A::forgetWritingPanes(*road.model);
    EXPECT_FALSE(road.model->working());
    EXPECT_TRUE(road.model->input().isEmpty());
    road.model->setInput(u"new"_s + draft(60));
    ASSERT_TRUE(road.model->rewrite(std::nullopt));
    A::setStatus(*road.model, status(u"ready"_s));

    ASSERT_TRUE(road.endedWithin());
    TestSupport::waitUntil([] { return false; }, 100ms);
    const QList<StubRequest> sent = road.engine->requests(rewritePath);
    ASSERT_EQ(sent.size(), 1) << "the old draft was sent";
    EXPECT_TRUE(sent[0].jsonBody().value(u"text"_s).toString().startsWith(u"new"_s));
    EXPECT_EQ(road.model->jobID(), u"new"_s);
    EXPECT_EQ(road.model->result().done()->output, u"new account's"_s);
}

TEST(AppModelPanesEpoch, LateAnswersForPutAwayPanesChangeNothing)
{
    const struct
    {
        const char* name;
        QString heldPath;
        std::function<void(Road&)> begin;
    } cases[] = {
        {"job accepted after the sign-out", rewritePath,
         [](Road& r) {
             r.model->setInput(draft(60));
             ASSERT_TRUE(r.model->rewrite(std::nullopt));
         }},
        {"job refused after the sign-out", rewritePath,
         [](Road& r) {
             r.engine->answer(rewritePath, 409, QJsonObject{{u"error"_s, u"status_busy"_s}});
             r.model->setInput(draft(60));
             ASSERT_TRUE(r.model->rewrite(std::nullopt));
         }},
        {"result read after the sign-out", resultPath,
         [](Road& r) {
             r.engine->on(resultPath, StubEngine::sequence({finished(u"old account's text"_s)}));
             r.model->setInput(draft(60));
             ASSERT_TRUE(r.model->rewrite(std::nullopt));
         }},
        {"again accepted after the sign-out", u"/api/again"_s,
         [](Road& r) {
             r.engine->answer(u"/api/again"_s, 200, QJsonObject{{u"id"_s, u"j2"_s}});
             A::setResult(*r.model, AppModel::Done{}, u"j1"_s);
             r.model->again();
         }},
        {"resume accepted after the sign-out", u"/api/rewrite/resume"_s,
         [](Road& r) {
             r.engine->answer(u"/api/rewrite/resume"_s, 200, QJsonObject{{u"id"_s, u"s1"_s}});
             AppModel::Stopped stopped;
             stopped.resumable = true;
             stopped.id = u"s1"_s;
             A::setResult(*r.model, stopped, u"s1"_s);
             r.model->resumeStopped();
         }},
        {"split plan after the sign-out", planPath,
         [](Road& r) {
             r.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 3}, {u"eta_sec"_s, 100}});
             r.model->setInput(draft(600));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        road.engine->hold(c.heldPath);
        int told = 0;
        road.model->onHotkeyJobFinished = [&](const auto&, const auto&) { ++told; };
        c.begin(road);
        ASSERT_TRUE(waitUntil([&] { return road.engine->count(c.heldPath) == 1; }));
        const int readsBefore = int(road.engine->count(resultPath));
        A::forgetWritingPanes(*road.model);
        road.engine->release(c.heldPath);
        TestSupport::waitUntil([] { return false; }, 150ms);

        EXPECT_TRUE(road.model->result().isEmpty());
        EXPECT_FALSE(road.model->jobID().has_value());
        EXPECT_FALSE(road.model->working());
        EXPECT_FALSE(road.model->keepingAwake());
        EXPECT_FALSE(road.model->startPending());
        EXPECT_FALSE(road.model->noteKey().has_value());
        EXPECT_FALSE(road.model->lastCompletedOutput().has_value());
        EXPECT_FALSE(road.model->splitNotePlan().has_value());
        EXPECT_FALSE(road.model->statusOverrideKey().has_value());
        EXPECT_EQ(road.engine->count(resultPath), readsBefore) << "the old job is still followed";
        EXPECT_EQ(told, 0);
    }
}
