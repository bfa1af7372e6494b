// The guide answer handed over by the application, and a fresh session for another use: when it
// is offered, when it asks, what it replaces and what a failure leaves.
#include "engine/answers/OnbSession.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TrainingTest;
using Access = OnboardingTestAccess;
using Phase = Onboarding::Phase;
using TestSupport::waitUntil;

namespace {

// Builds a session as the engine would report it. Use, pieces and route together decide the phase
// the model shows once it adopts it; an empty use means the intro.
OnbSession session(const QString& sid, const QString& use, qint64 pieces, std::optional<QString> route)
{
    OnbSession s;
    s.sid = sid;
    s.use = use;
    s.pieces = pieces;
    // 200 characters a piece against the target of 2000: 2 pieces give 400 and stay in the write
    // phase, 10 give 2000 and reach the done phase.
    s.chars = pieces * 200;
    s.target = 2000;
    s.route = std::move(route);
    s.lang = u"ja"_s;
    s.unit = u"chars"_s;
    return s;
}

// The train block is set in every case; a caller that needs a guide without one has to reset it.
// With styles the record is present but empty, as its presence is what counts.
GuideInfo guide(bool signedIn, bool hasVavad, qint64 done, bool styles = false)
{
    GuideInfo g;
    g.signedIn = signedIn;
    g.hasVavad = hasVavad;
    GuideInfo::Train train;
    train.done = done;
    if (styles)
        train.styles = GuideInfo::Styles{};
    g.train = train;
    return g;
}

const char* tasksBody = R"({"uses": [{"id": "blog", "label": "Blog"}],
                            "units": {"lang": "ja", "unit": "chars", "rewrite": {"min": 50, "max": 30000},
                                      "onb": {"target": 2000, "piece_min": 100, "warmup_min": 150, "task_min": 180},
                                      "upload": {"min_any": 8000, "min_full": 8000, "cap": 200000,
                                                 "write_route": true}}})";

// Starts "s-new" unless `startStatus` says otherwise; the guide keeps offering another use.
StubEngine::Answer engine(int startStatus)
{
    // The status is captured by value, since the returned handler outlives this call.
    return [startStatus](const StubRequest& r) -> StubResponse {
        if (r.path == u"/api/onb/tasks"_s)
            return json(200, tasksBody);
        if (r.path == u"/api/onb/start"_s)
            return startStatus == 200 ? json(200, R"({"sid": "s-new"})") : json(startStatus, R"({"error": "boom"})");
        if (r.path == u"/api/onb/session"_s)
            return json(200, QJsonObject{{u"sid"_s, u"s-new"_s}, {u"use"_s, u""_s}, {u"pieces"_s, 0},
                                         {u"chars"_s, 0}, {u"target"_s, 2000}, {u"lang"_s, u"ja"_s}});
        if (r.path == u"/api/guide"_s)
            return json(200, R"({"signed_in": true, "has_vavad": true, "train": {"done": 1, "can_start": true}})");
        // An unexpected path gets a 404, so a test cannot pass on an answer nobody planned.
        return json(404, R"({"error": "not_found"})");
    };
}

// Holds a model whose confirmation is answered by the test. Each question is recorded, so a test
// can tell "not asked" from "asked and declined".
class OnbNewSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearStore();
        model = Access::make(*monitor);
        // Supplies the confirmation text. The tests compare the recorded question with "Start
        // anew?", which shows that this key was looked up.
        model->apply(Strings(QHash<QString, QString>{{u"new_session_confirm"_s, u"Start anew?"_s}}, u"test"_s,
                             u"ja"_s, QStringList{u"new_session_confirm"_s}, std::nullopt));
        model->confirmNewSession = [this](QString text) -> QCoro::Task<bool> {
            asked.append(text);
            co_return answer;
        };
    }
    void TearDown() override
    {
        model.reset();
        finish();
    }

    // The session on screen, with another use on offer.
    void show(const OnbSession& s)
    {
        // Both halves are needed: the session alone offers nothing until a guide with a finished
        // training is noted.
        Access::adopt(*model, s);
        model->noteGuide(guide(true, true, 1));
    }

    // Created with the fixture object, before SetUp() builds the model on it. Being declared
    // first, it is also destroyed after the model.
    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
    QStringList asked;
    bool answer = true;
};

} // namespace

TEST_F(OnbNewSession, TheGuideHandedOverIsKeptOnlyForASignedInAccountAndForgottenOnce)
{
    int published = 0;
    // Counts the change signals, so the test sees not only the stored state but also whether
    // watchers were told of it.
    QObject::connect(model.get(), &Onboarding::changed, [&] { ++published; });

    model->noteGuide(guide(false, true, 1));
    EXPECT_FALSE(model->guide());
    EXPECT_EQ(published, 0) << "an answer that is not signed in changes nothing";

    model->noteGuide(guide(true, true, 1));
    ASSERT_TRUE(model->guide());
    EXPECT_TRUE(model->guide()->hasVavad);
    EXPECT_EQ(published, 1);

    // A noted answer is fresh: an unforced read right after it runs its follow-up on it at once.
    StubEngine stub(EngineFixture::freePort(), engine(200));
    model->host = hostFor(&stub.backend());
    bool ran = false;
    // No wait follows: the noted guide answers on the spot, and the engine must get no request.
    model->refreshGuide(false, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(stub.requests(u"/api/guide"_s).isEmpty());

    model->forgetGuide();
    EXPECT_FALSE(model->guide());
    EXPECT_EQ(published, 2);
    model->forgetGuide();
    // Still 2: forgetting twice must not signal a change that did not happen.
    EXPECT_EQ(published, 2) << "with nothing stored nothing is published";
}

// Goes down the chain one link at a time: no guide, a guide without a train block, a train block
// without styles, and last the full record, the only one accepted.
TEST_F(OnbNewSession, PerUseNeedsTheStylesRecordOfTheTrainBlock)
{
    EXPECT_FALSE(Onboarding::perUse(std::nullopt));
    GuideInfo noTrain = guide(true, true, 1);
    noTrain.train.reset();
    EXPECT_FALSE(Onboarding::perUse(noTrain));
    EXPECT_FALSE(Onboarding::perUse(guide(true, true, 1, false)));
    EXPECT_TRUE(Onboarding::perUse(guide(true, true, 1, true)));
}

TEST_F(OnbNewSession, WorkInProgressIsWritingOrMaterialOnScreen)
{
    struct Row {
        const char* name;
        OnbSession session;
        QString text;
        QString paste;
        bool work;
    };
    // The upload without pasted text: units alone must count as work, even though pieces stay 0 on
    // this route.
    OnbSession uploaded = session(u"u"_s, u"blog"_s, 0, u"upload"_s);
    uploaded.upload = OnbUpload();
    uploaded.upload->units = 3;
    // Blank text and blank paste are no work. The last row has 10 * 200 = 2000 characters, which
    // is the target, so the session is done and text left in the field no longer counts.
    const QList<Row> rows{
        {"write, nothing yet", session(u"a"_s, u"blog"_s, 0, u"write"_s), QString(), QString(), false},
        {"write, blank text", session(u"a"_s, u"blog"_s, 0, u"write"_s), u" \n "_s, QString(), false},
        {"write, typed text", session(u"a"_s, u"blog"_s, 0, u"write"_s), u"a line"_s, QString(), true},
        {"write, pieces sent", session(u"a"_s, u"blog"_s, 2, u"write"_s), QString(), QString(), true},
        {"upload, nothing", session(u"u"_s, u"blog"_s, 0, u"upload"_s), QString(), QString(), false},
        {"upload, blank paste", session(u"u"_s, u"blog"_s, 0, u"upload"_s), QString(), u"  "_s, false},
        {"upload, pasted", session(u"u"_s, u"blog"_s, 0, u"upload"_s), QString(), u"pasted"_s, true},
        {"upload, handed over", uploaded, QString(), QString(), true},
        {"intro", session(u"i"_s, QString(), 0, std::nullopt), QString(), QString(), false},
        {"done", session(u"d"_s, u"blog"_s, 10, u"write"_s), u"left over"_s, QString(), false},
    };
    for (const Row& row : rows) {
        Access::adopt(*model, row.session);
        // Both fields are set for every row, also to empty, since the one model is reused and text
        // from the row before would count as work.
        model->setText(row.text);
        model->setPasteText(row.paste);
        EXPECT_EQ(model->hasWorkInProgress(), row.work) << row.name;
    }
}

TEST_F(OnbNewSession, NothingStartsUnlessTheSessionIsReadyAndAnotherUseIsOnOffer)
{
    StubEngine stub(EngineFixture::freePort(), engine(200));
    model->host = hostFor(&stub.backend());
    LogTail log;

    // No session has been adopted, so the model is still in its connecting phase.
    model->startNewSession();
    EXPECT_EQ(log.starting(u"onb: another use"_s),
              QStringList{u"onb: another use: the session is not ready (phase=connecting); nothing is started"_s});

    Access::adopt(*model, session(u"old"_s, u"blog"_s, 2, u"write"_s));
    // Signed in, but without has_vavad and with no finished training, so there is nothing to offer
    // another use on.
    model->noteGuide(guide(true, false, 0));
    model->startNewSession();
    // The longer prefix leaves out the "not ready" line already logged above.
    EXPECT_EQ(log.starting(u"onb: another use is"_s),
              QStringList{u"onb: another use is not on offer; nothing is started"_s});

    // From the intro the fresh session is already there: only the guide is read again.
    Access::adopt(*model, session(u"fresh"_s, QString(), 0, std::nullopt));
    model->noteGuide(guide(true, true, 1));
    model->startNewSession();
    ASSERT_TRUE(waitUntil([&] { return !model->guideChecking(); }));
    EXPECT_EQ(stub.requests(u"/api/guide"_s).size(), 1);
    EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
    // The intro holds no work, so no question may be asked before the guide is read.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(model->sid(), u"fresh"_s);
}

// With a declining answer the call ends at the question. The checks need no wait, because the hook
// answers without suspending.
TEST_F(OnbNewSession, WorkOnScreenIsAskedAboutAndADeclineKeepsIt)
{
    StubEngine stub(EngineFixture::freePort(), engine(200));
    model->host = hostFor(&stub.backend());
    show(session(u"old"_s, u"blog"_s, 2, u"write"_s));
    answer = false;
    LogTail log;
    model->startNewSession();
    EXPECT_EQ(asked, QStringList{u"Start anew?"_s});
    EXPECT_EQ(log.starting(u"onb: another use"_s), QStringList{u"onb: another use declined at phase=write"_s});
    EXPECT_FALSE(model->sending());
    EXPECT_EQ(model->sid(), u"old"_s);
    EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
}

// Sets up everything the old session can leave behind, namely its stored sid, two drafts and a
// failed run, and expects all of it to be gone once the new session is on screen.
TEST_F(OnbNewSession, AFreshSessionReplacesTheOldOneAndItsStoredInput)
{
    StubEngine stub(EngineFixture::freePort(), engine(200));
    model->host = hostFor(&stub.backend());
    OnbStore::setLastSid(u"old"_s, u"ja"_s);
    OnbStore::setDraft(u"piece one"_s, u"old"_s, 1);
    // A second draft under another number, so clearing just one of them would be noticed.
    OnbStore::setDraft(u"piece two, unsent"_s, u"old"_s, 2);
    show(session(u"old"_s, u"blog"_s, 2, u"write"_s));
    TrainStatus failed = TrainStatus::none(u"old"_s);
    failed.state = u"failed"_s;
    monitor->ingestForSelftest(failed);
    LogTail log;

    model->startNewSession();
    // Sending is already on when the call returns, so the wait below cannot pass before the start
    // has begun.
    EXPECT_TRUE(model->sending());
    ASSERT_TRUE(waitUntil([&] { return !model->sending(); }));
    EXPECT_EQ(asked, QStringList{u"Start anew?"_s}) << "pieces were written";
    EXPECT_EQ(model->sid(), u"s-new"_s);
    EXPECT_EQ(model->phase(), Phase::Intro);
    EXPECT_FALSE(model->refusalKey());
    // The new sid stands alone in the list: the old one was taken out and not just pushed down.
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"s-new"_s});
    EXPECT_FALSE(OnbStore::draft(u"old"_s, 1));
    EXPECT_FALSE(OnbStore::draft(u"old"_s, 2));
    EXPECT_FALSE(monitor->status()) << "the ended run went with the old session";
    EXPECT_TRUE(log.lines().contains(u"onb: another use: a new session"_s));
    // Waits for the request count too, because guideChecking() is also false before the read has
    // begun.
    ASSERT_TRUE(waitUntil([&] { return !model->guideChecking() && stub.requests(u"/api/guide"_s).size() == 1; }));
}

// The engine refuses the start with 500. The old session must be given up only after a new one
// exists, so the sid on screen and in the store both stay.
TEST_F(OnbNewSession, AFailedStartShowsTheGenericKeyAndKeepsTheOldSession)
{
    StubEngine stub(EngineFixture::freePort(), engine(500));
    model->host = hostFor(&stub.backend());
    OnbStore::setLastSid(u"old"_s, u"ja"_s);
    // No pieces, hence no work in progress and no question.
    show(session(u"old"_s, u"blog"_s, 0, u"write"_s));
    LogTail log;

    model->startNewSession();
    ASSERT_TRUE(waitUntil([&] { return !model->sending(); }));
    EXPECT_TRUE(asked.isEmpty()) << "nothing was written yet";
    EXPECT_EQ(model->refusalKey(), u"status_error_generic"_s);
    EXPECT_EQ(model->sid(), u"old"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"old"_s});
    EXPECT_EQ(log.starting(u"onb: another use failed "_s).size(), 1);
}
