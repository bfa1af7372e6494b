// The guide reads (throttle, collapse, answers of a signed-out account), the band, and the new
// sessions: start over and another use.
#include "training/SessionTestSupport.h"

#include <atomic>

#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TrainingTest;
using Phase = Onboarding::Phase;
using TestSupport::waitUntil;

namespace {

// The answer of a signed-in account with one finished training that may start another. With it
// stored, another use can be offered.
const char* trainedGuide = R"({"signed_in": true, "has_vavad": true,
                               "train": {"done": 1, "can_start": true}})";

class Guide : public SessionFixture
{
protected:
    // A clock the test moves by hand.
    void useClock(Onboarding& onb)
    {
        // The lambda reads the member on each call, so moving the clock later takes effect without
        // installing it again.
        onb.now = [this] { return clock; };
    }
    QDateTime clock = QDateTime(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
};

// The three calls are made back to back, before any answer is waited for, so the two forced ones
// arrive while the first read is still out. The follow-ups record their names, which shows both
// that each ran and in which order.
TEST_F(Guide, UnforcedReadsAreThrottledAndForcedOnesCollapse)
{
    StubEngine stub(47801, [](const StubRequest&) { return json(200, trainedGuide); });
    Onboarding& onb = make(&stub.backend());
    useClock(onb);
    QStringList ran;
    onb.refreshGuide(false, [&] { ran << u"first"_s; });
    // Two forced reads asked during the first collapse into one more; every follow-up waits
    // for that second answer.
    onb.refreshGuide(true, [&] { ran << u"second"_s; });
    onb.refreshGuide(true, [&] { ran << u"third"_s; });
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    // Three calls but two requests: one for the unforced read, one shared by both forced reads.
    EXPECT_EQ(stub.requests(u"/api/guide"_s).size(), 2);
    // The first read was not forced, yet its request carries refresh=1 as well. Forcing decides
    // whether the engine is asked, not how.
    EXPECT_EQ(stub.requests(u"/api/guide"_s)[0].rawQuery, u"refresh=1"_s);
    EXPECT_FALSE(onb.guideChecking());

    // 10 s later an unforced read answers from the stored guide at once; 30 s after it asks.
    clock = clock.addSecs(10);
    onb.refreshGuide(false, [&] { ran << u"stored"_s; });
    // Checked without waiting: a throttled read has to run its follow-up before refreshGuide
    // returns.
    EXPECT_EQ(ran.last(), u"stored"_s);
    EXPECT_EQ(stub.requests(u"/api/guide"_s).size(), 2);
    // 10 + 20 = 30 s since the stored answer, so the limit itself already counts as old enough to
    // ask again.
    clock = clock.addSecs(20);
    onb.refreshGuide(false, {});
    // The follow-up was left empty, so the end of the read can be seen only through
    // guideChecking().
    ASSERT_TRUE(waitUntil([&] { return !onb.guideChecking(); }));
    EXPECT_EQ(stub.requests(u"/api/guide"_s).size(), 3);

    // Without an engine nothing is read and the follow-up is not kept.
    onb.host = hostFor(nullptr);
    onb.refreshGuide(true, [&] { ran << u"never"_s; });
    EXPECT_NE(ran.last(), u"never"_s);
}

// The gate holds account A's answer back until A has been forgotten and B has asked. The two
// answers differ in their done count, 4 for A and 1 for B, which tells at the end whose guide was
// kept.
TEST_F(Guide, AGuideOfTheAccountThatSignedOutIsNeverShown)
{
    Gate gate;
    // The handler sits in gate.wait() while the test body goes on, so the counter is shared
    // between threads and has to be atomic.
    std::atomic<int> reads = 0;
    StubEngine stub(47802, [gate, &reads](const StubRequest&) {
        if (++reads == 1) {
            gate.wait();
            return json(200, R"({"signed_in": true, "train": {"done": 4, "can_start": false,
                                 "blocked_by": "job_busy"}})");
        }
        return json(200, trainedGuide);
    });
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    bool followed = false;
    onb.refreshGuide(true, {});
    // Account A signs out; B's flow asks for the guide while A's read is still out.
    onb.forgetGuide();
    onb.forgetSession();
    // Unforced, but nothing is stored after forgetGuide(), so the throttle has nothing to answer
    // from. The follow-up must not run on A's answer; it waits for a second read.
    onb.refreshGuide(false, [&] { followed = true; });
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return followed; }));
    // Exactly two: A's dropped read and the one made for B.
    EXPECT_EQ(reads.load(), 2);
    ASSERT_TRUE(onb.guide());
    EXPECT_EQ(onb.guide()->train->done, 1);
    EXPECT_EQ(log.starting(u"onb: a guide answer for an account that is no longer signed in is dropped"_s).size(), 1);
}

// Walks the three-step band through its inputs: the phase, the noted guide and the two flags. Each
// check builds on the session and guide left by the lines before it, so the order of the blocks
// matters.
TEST_F(Guide, TheBandFollowsThePhaseAndTheGuide)
{
    using S = GuideRules::StepState;
    Onboarding& onb = make(nullptr);
    // No session has been adopted yet, so there is no band at all, which is not the same as a band
    // with every step upcoming.
    EXPECT_EQ(onb.band(false, false), std::nullopt);
    // An empty use puts the session in the intro phase.
    adopt(sessionAnswer(u"g"_s, QString(), 0, 0));
    EXPECT_EQ(onb.band(false, false), (GuideRules::Band{S::Current, S::Upcoming, S::Upcoming}));
    onb.noteGuide(*GuideInfo::fromJson(QJsonDocument::fromJson(
                      R"({"signed_in": true, "train": {"done": 0, "can_start": false, "blocked_by": "job_busy"}})")
                                           .object()));
    // Still the intro session: a running job named by the guide moves the band to its last step.
    EXPECT_EQ(onb.band(false, false), (GuideRules::Band{S::Done, S::Done, S::Current}));
    onb.noteGuide(*GuideInfo::fromJson(QJsonDocument::fromJson(
                      R"({"signed_in": true, "train": {"done": 0, "can_start": false, "blocked_by": "policy_consent"}})")
                                           .object()));
    // The same guide with another blocked_by gives no band, so the reason decides and not
    // can_start alone.
    EXPECT_EQ(onb.band(false, false), std::nullopt);
    adopt(sessionAnswer(u"g"_s, u"blog"_s, 1, 10, u"write"_s));
    EXPECT_EQ(onb.band(false, false), (GuideRules::Band{S::Done, S::Current, S::Upcoming}));
    // 60 characters bring this session to the done phase, where 10 left it in the write phase.
    adopt(sessionAnswer(u"g"_s, u"blog"_s, 3, 60, u"write"_s));
    // In the done phase the flags settle the last step: the first makes it Done, the second
    // Failed.
    EXPECT_EQ(onb.band(true, false), (GuideRules::Band{S::Done, S::Done, S::Done}));
    EXPECT_EQ(onb.band(false, true), (GuideRules::Band{S::Done, S::Done, S::Failed}));

    // A signed-out answer is not noted; forgetting empties the guide.
    onb.noteGuide(GuideInfo{});
    EXPECT_TRUE(onb.guide());
    onb.forgetGuide();
    EXPECT_FALSE(onb.guide());
}

// Start over is on offer only once the run of a done session has failed. The test declines it
// first and accepts it second, then checks that the engine's new session took over and that the
// old draft, stored sid and watched run are gone.
TEST_F(Guide, StartOverReplacesAFailedSessionAndForgetsIt)
{
    StubEngine stub(47803, [](const StubRequest& r) {
        if (r.path == u"/api/onb/start"_s)
            return json(200, R"({"sid": "fresh"})");
        if (r.path == u"/api/onb/session"_s)
            return json(200, sessionAnswer(u"fresh"_s, QString(), 0, 0));
        return json(200, trainedGuide);
    });
    Onboarding& onb = make(&stub.backend());
    QStringList asked;
    bool yes = false;
    // The answer is read through a reference when the question is asked, so changing "yes" below
    // turns the same hook from declining to accepting.
    onb.confirmNewSession = [&](QString text) -> QCoro::Task<bool> {
        asked << text;
        co_return yes;
    };
    adopt(sessionAnswer(u"old"_s, u"blog"_s, 3, 60, u"write"_s));
    OnbStore::setLastSid(u"old"_s, u"ja"_s);
    OnbStore::setDraft(u"a draft"_s, u"old"_s, 2);
    EXPECT_FALSE(onb.canStartOver()); // done, nothing failed
    // The status has to carry the sid of the session on screen, so that the failure belongs to it.
    TrainStatus failed = TrainStatus::none(u"old"_s);
    failed.state = u"failed"_s;
    failed.errorKey = u"training_error"_s;
    monitor->ingestForSelftest(failed);
    ASSERT_TRUE(onb.canStartOver());

    LogTail log;
    onb.startOver();
    // No wait is needed: the hook finishes without suspending, so a declined start over is
    // complete when startOver() returns.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(onb.sid(), u"old"_s);
    EXPECT_EQ(log.starting(u"onb: start over declined at phase=done"_s).size(), 1);
    yes = true;
    onb.startOver();
    // True as soon as the call returns, before the engine has answered; only then does
    // waitSettled() wait for the right thing.
    EXPECT_TRUE(onb.sending());
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(onb.sid(), u"fresh"_s);
    EXPECT_EQ(onb.phase(), Phase::Intro);
    EXPECT_FALSE(OnbStore::draft(u"old"_s, 2));
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"fresh"_s});
    EXPECT_FALSE(monitor->sid());
    EXPECT_EQ(log.starting(u"onb: start over: a new session"_s).size(), 1);
    // A start over is not offered in the intro phase.
    onb.startOver();
    EXPECT_EQ(log.starting(u"onb: start over is not on offer (phase=intro)"_s).size(), 1);
}

// The start request fails with 500 here, so the test can follow one session through refusal,
// decline and failure and find it unchanged after each.
TEST_F(Guide, AnotherUseIsOfferedAfterADoneRunAndAsksBeforeDroppingWork)
{
    StubEngine stub(47804, [](const StubRequest& r) {
        if (r.path == u"/api/onb/start"_s)
            return json(500, R"({"error": "server_error"})");
        return json(200, trainedGuide);
    });
    Onboarding& onb = make(&stub.backend());
    // This local clock is the one the model reads, not the fixture's member. It stands still, so
    // the guide's time is exactly this value.
    QDateTime clock = QDateTime::currentDateTimeUtc();
    onb.now = [&] { return clock; };
    bool yes = false;
    onb.confirmNewSession = [&](QString) -> QCoro::Task<bool> { co_return yes; };
    LogTail log;

    adopt(sessionAnswer(u"a"_s, u"blog"_s, 2, 20, u"write"_s));
    // No guide has been read yet, so the use is not on offer and no question is asked.
    onb.startNewSession();
    EXPECT_EQ(log.starting(u"onb: another use is not on offer"_s).size(), 1);

    onb.refreshGuide(true, {});
    ASSERT_TRUE(waitUntil([&] { return !onb.guideChecking(); }));
    // The guide must be newer than the end of the run: a run that ended 1 s before the read is
    // covered by the answer, one that ended 1 s after it is not, and an unknown end is refused.
    EXPECT_TRUE(onb.offersAnotherUse(clock.addSecs(-1)));
    EXPECT_FALSE(onb.offersAnotherUse(clock.addSecs(1)));
    EXPECT_FALSE(onb.offersAnotherUse(std::nullopt));

    // Two pieces are written, so the question is asked; "yes" is still false.
    onb.startNewSession();
    EXPECT_EQ(log.starting(u"onb: another use declined at phase=write"_s).size(), 1);
    yes = true;
    onb.startNewSession();
    ASSERT_TRUE(waitSettled());
    // The engine failed the new session: the old one stays, with the generic error.
    EXPECT_EQ(onb.sid(), u"a"_s);
    EXPECT_EQ(onb.refusalKey(), u"status_error_generic"_s);
    EXPECT_EQ(log.starting(u"onb: another use failed "_s).size(), 1);

    // From the intro phase only the guide is read again.
    adopt(sessionAnswer(u"a"_s, QString(), 0, 0));
    const qsizetype reads = stub.requests(u"/api/guide"_s).size();
    onb.startNewSession();
    ASSERT_TRUE(waitUntil([&] { return !onb.guideChecking(); }));
    EXPECT_EQ(stub.requests(u"/api/guide"_s).size(), reads + 1);
    // The one start request is the failed attempt above; the intro added none.
    EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).size() == 1);
}

} // namespace
