// Redo and revert against an in-process engine: the whole result and one part, the question
// before a hand correction goes, the engine's 409 "redo_reverts_edit" with its one retry, the
// snapshot put back when the question is declined, the allowance counting down, and a redo
// answer that comes after a sign-out.
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
#include "model/RedoRevert.h"
#include "model/StubEngine.h"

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

const QString redoPath = u"/api/redo"_s;
const QString resultPath = u"/api/result"_s;

Strings copy()
{
    const QHash<QString, QString> raw{
        {u"redo_revert_title"_s, u"Edits go"_s},
        {u"redo_revert_confirm"_s, u"Redo"_s},
        {u"cancel_button"_s, u"Cancel"_s},
        {u"redo_revert_whole_body"_s, u"whole"_s},
        {u"redo_revert_part_pattern"_s, u"part {i}"_s},
        {u"redo_revert_run_pattern"_s, u"part {i} runs {from}-{to}"_s},
        {u"redo_left_pattern"_s, u"{n, plural, one {# redo left} other {# redos left}}"_s},
        {u"redo_left_pattern_points"_s, u"{n} point redos"_s},
        {u"status_error_redo_limit_item"_s, u"No more redos"_s},
        {u"status_error_redo_limit_item_points"_s, u"No more point redos"_s},
        {u"status_error_generic"_s, u"Something went wrong"_s},
        {u"redo_profile_changed"_s, u"Style changed"_s},
        {u"points_prose_note"_s, u"Prose"_s},
    };
    return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

RedoPart part(int i, int left, bool edited = false, std::optional<RedoRange> reverts = std::nullopt)
{
    RedoPart p;
    p.i = i;
    p.left = left;
    p.head = u"head "_s + QString::number(i);
    p.edited = edited;
    p.reverts = reverts;
    return p;
}

AppModel::Done done(const QString& output, std::optional<int> left, QList<RedoPart> parts = {}, bool edited = false)
{
    AppModel::Done d;
    d.output = output;
    d.redoLeft = left;
    d.redoParts = std::move(parts);
    d.redoEdited = edited;
    d.edited = edited;
    return d;
}

QJsonObject finished(const QString& output, int left)
{
    return QJsonObject{{u"state"_s, u"done"_s}, {u"output"_s, output}, {u"redo"_s, QJsonObject{{u"left"_s, left}}}};
}

StubResponse refusedRevertsEdit(int from, int to)
{
    return StubResponse::json(409, QJsonObject{{u"error"_s, u"redo_reverts_edit"_s},
                                                {u"reverts"_s, QJsonArray{from, to}}});
}

// A model on its own in-process engine, with a finished result on screen for job "j1".
struct Redo
{
    Redo()
    {
        A::useEngine(*model, port);
        A::fastTimings(*model);
        A::setStrings(*model, copy());
        model->setPresenter(&presenter);
        engine->answer(redoPath, 200, QJsonObject{{u"id"_s, u"j2"_s}});
        engine->answer(resultPath, 200, finished(u"again"_s, 1));
    }

    void show(AppModel::Done result, const QString& id = u"j1"_s) { A::setResult(*model, std::move(result), id); }

    bool endedWithin(std::chrono::milliseconds limit = 5s) const
    {
        return waitUntil([this] { return !model->working(); }, limit);
    }

    QList<QJsonObject> sent() const
    {
        QList<QJsonObject> out;
        for (const StubRequest& r : engine->requests(redoPath))
            out.append(r.jsonBody());
        return out;
    }

    const int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    std::unique_ptr<AppModel> model = A::make(false);
    FakePresenter presenter;
    // The revert question as asked: title, body, confirm, cancel.
    QList<QStringList>& asked = presenter.questions;
    bool& answer = presenter.answer;
};

} // namespace

TEST(RedoRevert, BodyNamesTheWholeResultThePartOrTheRunOfParts)
{
    const Strings strings = copy();
    const struct
    {
        std::optional<int> part;
        std::optional<RedoRange> reverts;
        QString body;
    } cases[] = {
        {std::nullopt, std::nullopt, u"whole"_s},
        {std::nullopt, RedoRange{2, 5}, u"whole"_s},
        {4, std::nullopt, u"part 4"_s},
        {4, RedoRange{4, 4}, u"part 4"_s},
        {3, RedoRange{2, 3}, u"part 3 runs 2-3"_s},
        {3, RedoRange{3, 5}, u"part 3 runs 3-5"_s},
        {1200, RedoRange{1000, 1200}, u"part 1200 runs 1000-1200"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(RedoRevert::body(c.part, c.reverts, strings), c.body) << "numbers are plain digits";
    }
}

TEST(AppModelRedo, ViewAndButtonFollowTheResult)
{
    Redo r;
    EXPECT_FALSE(r.model->redoView());
    EXPECT_FALSE(r.model->canRedo());

    r.show(done(u"out"_s, 2));
    ASSERT_TRUE(r.model->redoView());
    EXPECT_EQ(r.model->redoView()->left, 2);
    EXPECT_FALSE(r.model->redoView()->isStopped);
    EXPECT_TRUE(r.model->canRedo());
    EXPECT_EQ(r.model->redoLeftText(), u"2 redos left"_s);

    AppModel::Done error = done(u"bad"_s, 2);
    error.isError = true;
    r.show(error);
    EXPECT_FALSE(r.model->redoView()) << "a failed result offers no redo";

    AppModel::Done points = done(u"out"_s, 0);
    points.form = u"keypoints"_s;
    r.show(points);
    EXPECT_FALSE(r.model->canRedo()) << "no redos left";
    EXPECT_EQ(r.model->redoLeftText(), u"No more point redos"_s);

    r.show(done(u"out"_s, 3, {part(1, 1), part(2, 1)}));
    EXPECT_FALSE(r.model->redoLeftText()) << "with parts the counts are in the sheet";

    A::openEditor(*r.model, u"typing"_s);
    EXPECT_FALSE(r.model->canRedo()) << "an open hand correction blocks redo";

    // A stopped job in parts offers its written parts, in the form of the last run.
    r.model->showStoppedForSelftest();
    A::setRun(*r.model, 600, u"keypoints"_s);
    ASSERT_TRUE(r.model->redoView());
    EXPECT_TRUE(r.model->redoView()->isStopped);
    EXPECT_EQ(r.model->redoView()->form, u"keypoints"_s);
    RedoPart written = part(1, 2);
    written.head = u"これは"_s;
    EXPECT_EQ(r.model->redoView()->parts, QList<RedoPart>{written});
    EXPECT_TRUE(r.model->canResume());
}

TEST(AppModelRedo, WholeResultIsRedoneAtOnceAndCountsDownToTheLimit)
{
    Redo r;
    r.show(done(u"first"_s, 2));
    r.engine->on(resultPath, [calls = std::make_shared<std::atomic<int>>(0)](const StubRequest&) {
        return StubResponse::json(200, finished(u"redo"_s, calls->fetch_add(1) == 0 ? 1 : 0));
    });

    r.model->redo();
    EXPECT_TRUE(r.model->working());
    ASSERT_TRUE(r.endedWithin());
    ASSERT_EQ(r.sent().size(), 1);
    EXPECT_EQ(r.sent()[0], (QJsonObject{{u"id"_s, u"j1"_s}})) << "no part and no revert";
    EXPECT_TRUE(r.asked.isEmpty()) << "nothing is corrected by hand: nothing to ask";
    EXPECT_EQ(r.model->jobID(), u"j2"_s);
    EXPECT_EQ(r.model->redoLeftText(), u"1 redo left"_s);

    r.engine->answer(redoPath, 200, QJsonObject{{u"id"_s, u"j3"_s}});
    r.model->redo();
    ASSERT_TRUE(r.endedWithin());
    ASSERT_EQ(r.sent().size(), 2);
    EXPECT_EQ(r.sent()[1].value(u"id"_s), u"j2"_s) << "the redo of a redo names the newer job";
    EXPECT_FALSE(r.model->canRedo());
    EXPECT_EQ(r.model->redoLeftText(), u"No more redos"_s);

    r.model->redo();
    EXPECT_FALSE(r.model->working());
    EXPECT_EQ(r.sent().size(), 2) << "the limit sends nothing";
}

TEST(AppModelRedo, HandCorrectedWholeResultAsksFirst)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "accepted" : "declined");
        Redo r;
        r.answer = yes;
        const AppModel::Done shown = done(u"corrected"_s, 2, {}, true);
        r.show(shown);
        LogTail log;
        r.model->redo();
        ASSERT_EQ(r.asked.size(), 1);
        EXPECT_EQ(r.asked[0], (QStringList{u"Edits go"_s, u"whole"_s, u"Redo"_s, u"Cancel"_s}));
        EXPECT_EQ(log.starting(u"redo: "_s),
                  QStringList{u"redo: asking before a hand correction is taken away (part -)"_s});
        if (!yes) {
            EXPECT_FALSE(r.model->working());
            EXPECT_EQ(r.model->result(), ResultState(shown));
            EXPECT_EQ(r.engine->count(redoPath), 0);
            continue;
        }
        ASSERT_TRUE(r.endedWithin());
        ASSERT_EQ(r.sent().size(), 1);
        EXPECT_EQ(r.sent()[0], (QJsonObject{{u"id"_s, u"j1"_s}, {u"revert"_s, true}}));
    }
}

TEST(AppModelRedo, PartsOpenTheSheetAndOnlyAChosenPartWithRedosLeftIsSent)
{
    Redo r;
    r.show(done(u"three parts"_s, 4, {part(1, 1), part(2, 0), part(3, 1, true, RedoRange{3, 3})}));

    r.model->redo();
    EXPECT_TRUE(r.model->redoPartsShown());
    EXPECT_FALSE(r.model->working());

    r.model->redoPart(9);
    r.model->redoPart(2);
    EXPECT_TRUE(r.model->redoPartsShown()) << "a part not listed or without redos leaves the sheet up";
    EXPECT_EQ(r.engine->count(redoPath), 0);

    r.answer = false;
    r.model->redoPart(3);
    ASSERT_EQ(r.asked.size(), 1);
    EXPECT_EQ(r.asked[0][1], u"part 3"_s) << "a range of just the part is no range";
    EXPECT_TRUE(r.model->redoPartsShown());
    EXPECT_EQ(r.engine->count(redoPath), 0);

    LogTail log;
    r.model->redoPart(1);
    EXPECT_FALSE(r.model->redoPartsOpen()) << "the start closes the sheet";
    EXPECT_NE(r.model->result().busy(), nullptr);
    ASSERT_TRUE(r.endedWithin());
    ASSERT_EQ(r.sent().size(), 1);
    EXPECT_EQ(r.sent()[0], (QJsonObject{{u"id"_s, u"j1"_s}, {u"part"_s, 1}}));
    EXPECT_EQ(log.starting(u"redo: POST"_s), QStringList{u"redo: POST /api/redo id=j1 part=1"_s});
}

TEST(AppModelRedo, AcceptedTouchedPartGoesWithRevert)
{
    Redo r;
    r.show(done(u"two parts"_s, 4, {part(1, 1), part(2, 1, true, RedoRange{1, 2})}));
    r.model->redo();
    LogTail log;
    r.model->redoPart(2);
    ASSERT_EQ(r.asked.size(), 1);
    EXPECT_EQ(r.asked[0][1], u"part 2 runs 1-2"_s);
    ASSERT_TRUE(r.endedWithin());
    ASSERT_EQ(r.sent().size(), 1);
    EXPECT_EQ(r.sent()[0], (QJsonObject{{u"id"_s, u"j1"_s}, {u"part"_s, 2}, {u"revert"_s, true}}));
    EXPECT_EQ(log.starting(u"redo: POST"_s), QStringList{u"redo: POST /api/redo id=j1 part=2 revert"_s});
}

TEST(AppModelRedo, RevertsEditRefusalAsksAndRetriesOnceWithRevert)
{
    const struct
    {
        const char* name;
        std::optional<int> part;
        bool yes;
    } cases[] = {
        {"whole, accepted", std::nullopt, true},
        {"whole, declined", std::nullopt, false},
        {"part, accepted", 3, true},
        {"part, declined", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Redo r;
        r.answer = c.yes;
        const AppModel::Done shown = c.part ? done(u"parts"_s, 3, {part(1, 1), part(2, 1), part(3, 1)})
                                            : done(u"one piece"_s, 3);
        r.show(shown);
        A::setRestoredRow(*r.model, u"row-7"_s);
        r.engine->on(redoPath, [](const StubRequest& request) {
            if (request.jsonBody().value(u"revert"_s).toBool())
                return StubResponse::json(200, QJsonObject{{u"id"_s, u"j2"_s}});
            return refusedRevertsEdit(2, 3);
        });
        LogTail log;
        r.model->redo();
        if (c.part)
            r.model->redoPart(*c.part);
        ASSERT_TRUE(waitUntil([&] { return !r.asked.isEmpty(); }));
        EXPECT_EQ(r.asked[0][1], c.part ? u"part 3 runs 2-3"_s : u"whole"_s);
        EXPECT_TRUE(log.lines().contains(u"redo: refused with redo_reverts_edit; asking"_s));
        if (!c.yes) {
            EXPECT_FALSE(r.model->working());
            EXPECT_EQ(r.model->result(), ResultState(shown)) << "the result as it was before the redo";
            EXPECT_EQ(r.model->jobID(), u"j1"_s);
            EXPECT_EQ(A::restoredRowID(*r.model), u"row-7"_s);
            EXPECT_EQ(r.model->redoPartsShown(), c.part.has_value()) << "for a part the sheet comes back";
            EXPECT_EQ(r.engine->count(redoPath), 1);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return r.model->result().done() && r.model->result().done()->output == u"again"_s; }));
        ASSERT_EQ(r.sent().size(), 2);
        EXPECT_FALSE(r.sent()[0].contains(u"revert"_s));
        EXPECT_TRUE(r.sent()[1].value(u"revert"_s).toBool());
        EXPECT_EQ(r.sent()[1].value(u"part"_s).toInt(-1), c.part.value_or(-1));
        EXPECT_EQ(r.asked.size(), 1);
    }
}

TEST(AppModelRedo, ASecondRevertsEditRefusalIsAnErrorNotAnotherQuestion)
{
    Redo r;
    r.show(done(u"one piece"_s, 3));
    r.engine->on(redoPath, [](const StubRequest&) { return refusedRevertsEdit(1, 1); });
    r.model->redo();
    ASSERT_TRUE(waitUntil([&] { return r.model->result().done() && r.model->result().done()->isError; }));
    EXPECT_EQ(r.asked.size(), 1);
    EXPECT_EQ(r.engine->count(redoPath), 2) << "the retry with revert is sent once";
    EXPECT_EQ(r.model->result().done()->errorKey, u"redo_reverts_edit"_s);
    EXPECT_FALSE(r.model->working());
}

TEST(AppModelRedo, OtherRefusalsGoThroughTheSubmitErrors)
{
    Redo r;
    r.show(done(u"out"_s, 1));
    r.engine->answer(redoPath, 409, QJsonObject{{u"error"_s, u"status_error_redo_limit_item"_s}});
    r.model->redo();
    ASSERT_TRUE(r.endedWithin());
    ASSERT_NE(r.model->result().done(), nullptr);
    EXPECT_EQ(r.model->result().done()->errorKey, u"status_error_redo_limit_item"_s);
    EXPECT_TRUE(r.asked.isEmpty());
}

TEST(AppModelRedo, RestoredHistoryRowRedoesItsJob)
{
    Redo r;
    A::setResult(*r.model, done(u"from history"_s, 2), std::nullopt);
    A::setRedoTarget(*r.model, u"row-job"_s);
    EXPECT_TRUE(r.model->canRedo());
    r.model->redo();
    ASSERT_TRUE(r.endedWithin());
    ASSERT_EQ(r.sent().size(), 1);
    EXPECT_EQ(r.sent()[0].value(u"id"_s), u"row-job"_s);
    EXPECT_FALSE(r.model->redoTargetID()) << "the run clears the row's target";
}

TEST(AppModelRedo, AnswersForPanesPutAwayChangeNothing)
{
    // The success and the 409 of a redo sent for the old account both come after a sign-out.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "409" : "accepted");
        Redo r;
        r.show(done(u"old account"_s, 2));
        if (refused)
            r.engine->on(redoPath, [](const StubRequest&) { return refusedRevertsEdit(1, 1); });
        r.engine->hold(redoPath);
        r.model->redo();
        ASSERT_TRUE(waitUntil([&] { return r.engine->count(redoPath) == 1; }));
        A::forgetWritingPanes(*r.model);
        r.engine->release(redoPath);
        QCoreApplication::processEvents();
        EXPECT_FALSE(waitUntil([&] { return r.model->jobID().has_value() || !r.asked.isEmpty(); }, 300ms));
        EXPECT_TRUE(r.model->result().isEmpty());
        EXPECT_FALSE(r.model->working());
        EXPECT_EQ(r.engine->count(resultPath), 0) << "no result poll for the old account's job";
    }
}

TEST(AppModelRedo, RevertQuestionPutsCancelFirstAndOnlyTheSecondGoesOn)
{
    Redo r;
    r.answer = false;
    r.show(done(u"corrected"_s, 2, {}, true));
    r.model->redo();
    EXPECT_EQ(r.presenter.asked, QStringList{u"Edits go"_s});
    EXPECT_EQ(r.presenter.keepOrQuitButtons, (QStringList{u"Cancel"_s, u"Redo"_s})) << "cancel first";
    EXPECT_EQ(r.engine->count(redoPath), 0);

    // Without anyone to ask, nothing hand-corrected is taken away.
    r.model->setPresenter(nullptr);
    r.model->redo();
    EXPECT_FALSE(r.model->working());
    EXPECT_EQ(r.engine->count(redoPath), 0);
}

TEST(AppModelRedo, AnAnswerForPanesThatMovedOnWhileTheQuestionWasOpenSendsNothing)
{
    struct Case
    {
        const char* name;
        bool wholeResult;
    };
    for (const Case c : {Case{"whole result", true}, Case{"part", false}}) {
        SCOPED_TRACE(c.name);
        Redo r;
        r.presenter.holding = true;
        if (c.wholeResult) {
            r.show(done(u"corrected"_s, 2, {}, true));
            r.model->redo();
        } else {
            r.show(done(u"parts"_s, 3, {part(1, 1), part(2, 1, true)}, true));
            r.model->redo();
            r.model->redoPart(2);
        }
        ASSERT_EQ(r.presenter.held.open(), 1) << "the question is open and the event loop runs on";
        // A newer result came while the user read the question.
        r.show(done(u"newer"_s, 2), u"j9"_s);
        r.presenter.held.give(true);
        ASSERT_TRUE(waitUntil([&] { return r.presenter.held.open() == 0; }));
        EXPECT_FALSE(waitUntil([&] { return r.engine->count(redoPath) > 0; }, 200ms));
        EXPECT_EQ(r.model->jobID(), u"j9"_s);
    }
}
