/*
 * Drives the sign-in flow one answer at a time through a scripted transport and checks its step,
 * error key, generation, hook calls and log lines after each. The usual path is start, accept,
 * sleep, read, and then sleep and read again until an answer ends the wait. Most tests break into
 * that path with a refusal, a cancel, a start over or a second start, and then let the old answer
 * arrive late. Log lines are compared as whole lists, so an extra line fails as well as a missing
 * one.
 */
#include "account/SignInFlow.h"

#include "ScriptedTransport.h"
#include "support/LogTail.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace SignInTesting;
using State = BrowserSignInStatus::State;
using Step = SignInFlow::Step;

class SignInFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flow = std::make_unique<SignInFlow>(Script::transport(script));
        // Replaces the timed sleep, so an interval passes only when the test calls tick().
        flow->sleep = Script::sleep(script);
        flow->onSignedIn = [this] { ++signedIn; };
        // There is no context object, so the connection lives as long as the flow; TearDown
        // destroys the flow while the counter still exists.
        QObject::connect(flow.get(), &SignInFlow::changed, [this] { ++changes; });
        // Drops whatever was logged up to here, so the first take() in a test returns only that
        // test's lines.
        log.take();
    }

    void TearDown() override
    {
        // The flow goes first, so the calls resumed by drain() find it gone. A living flow could
        // answer a failed read by polling on and file new calls.
        flow.reset();
        script->drain();
    }

    // Start, accept, and let the first interval pass: a status read is on its way.
    void waitForFirstRead()
    {
        flow->start();
        script->accept();
        script->tick();
        ASSERT_TRUE(script->readOpen());
    }

    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<SignInFlow> flow;
    LogTail log;
    int signedIn = 0;
    int changes = 0;
};

TEST_F(SignInFlowTest, StartsWaitsOneIntervalThenReadsUntilDone)
{
    EXPECT_TRUE(flow->canStart());
    flow->start();
    EXPECT_TRUE(flow->sending());
    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_FALSE(flow->canStart());
    // A new flow is at generation 0 and each start that goes through raises it by one; answers of
    // an older generation can be told apart by it.
    EXPECT_EQ(flow->generation(), 1u);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("signin: browser requested")});

    script->accept();
    EXPECT_FALSE(flow->sending());
    EXPECT_EQ(flow->step(), Step::Waiting);
    // The first read comes one interval after the wait began, never at once.
    EXPECT_TRUE(script->reads.empty());
    ASSERT_TRUE(script->sleeping());
    EXPECT_EQ(script->sleepLengths.back(), std::chrono::seconds(1));

    script->tick();
    script->answer(status(State::Waiting));
    EXPECT_TRUE(script->sleeping());
    script->tick();
    script->answer(status(State::Done));

    EXPECT_EQ(signedIn, 1);
    // Success does not move the flow back to Start by itself; it only calls the hook and stops
    // polling.
    EXPECT_EQ(flow->step(), Step::Waiting);
    EXPECT_FALSE(script->sleeping());
    // Two ticks gave two reads: the first was answered with waiting and led to another sleep, the
    // second with done and led to none.
    EXPECT_EQ(script->reads.size(), 2u);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("signin: browser accepted")});
}

TEST_F(SignInFlowTest, PollIntervalIsSettable)
{
    SignInFlow::setPollInterval(std::chrono::milliseconds(20));
    flow->start();
    script->accept();
    // The interval is static, so it is put back before the ASSERT, which could leave the test
    // early. The wait has already taken its 20 ms at accept().
    SignInFlow::setPollInterval(SignInFlow::defaultPollInterval);
    ASSERT_FALSE(script->sleepLengths.empty());
    EXPECT_EQ(script->sleepLengths.back(), std::chrono::milliseconds(20));
}

struct KeyCase {
    const char* name;
    // A function, so the exception is made while the test runs and not while the table is
    // registered.
    std::function<std::exception_ptr()> error;
    const char* copyKey;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from the gtest base class, so the parameter comes in through the
// interface alone; TestWithParam would bring that base in a second time.
class StartRefusal : public SignInFlowTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(StartRefusal, ShowsTheMappedKeyAndStaysAtStart)
{
    flow->start();
    // Drops the line about the request, which leaves the refusal as the only one to compare.
    log.take();
    script->refuse(GetParam().error());
    EXPECT_FALSE(flow->sending());
    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_EQ(flow->errorKey(), QString::fromLatin1(GetParam().copyKey));
    EXPECT_TRUE(flow->canStart());
    EXPECT_FALSE(script->sleeping());
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("signin: browser start refused -> ") + QString::fromLatin1(GetParam().copyKey)});
}

// Refusals by the engine carry a key that is mapped to the key of the text shown, as
// "too_many_requests" to "signin_error_rate_limited". A transport failure becomes the network
// error, and an exception of an unrelated type still ends in the generic one instead of escaping.
INSTANTIATE_TEST_SUITE_P(
    Table, StartRefusal,
    ::testing::Values(KeyCase{"rate_limited", [] { return refusal("too_many_requests", 429); }, "signin_error_rate_limited"},
                      KeyCase{"no_browser", [] { return refusal("browser_unavailable", 503); }, "signin_browser_error_unavailable"},
                      KeyCase{"no_client", [] { return refusal("status_error_generic", 0); }, "status_error_generic"},
                      KeyCase{"no_answer", [] { return noAnswer(); }, "status_error_network"},
                      KeyCase{"other_error", [] { return std::make_exception_ptr(std::runtime_error("x")); }, "status_error_generic"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    BrowserSignInStatus answer;
    std::optional<QString> errorKey;
    QString logLine;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaitEnd : public SignInFlowTest, public ::testing::WithParamInterface<EndCase>
{
};

// Covers the ends that arrive as a proper answer to a read. Each goes back to Start with no
// further sleep and without calling the hook.
TEST_P(WaitEnd, EndsTheWaitWithTheMappedKey)
{
    waitForFirstRead();
    log.take();
    script->answer(GetParam().answer);
    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_EQ(flow->errorKey(), GetParam().errorKey);
    EXPECT_EQ(signedIn, 0);
    EXPECT_FALSE(script->sleeping());
    EXPECT_EQ(log.take(), QStringList{GetParam().logLine});
}

// An error without a key gets the general browser failure. Keys compare exactly, so
// "Browser_Timeout" counts as unknown and gives the generic error. An idle answer means the engine
// no longer knows of the wait: the flow returns to Start with no error to show.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitEnd,
    ::testing::Values(
        EndCase{"timeout", status(State::Error, QStringLiteral("browser_timeout")), QStringLiteral("signin_browser_error_timeout"),
                QStringLiteral("signin: browser ended -> signin_browser_error_timeout")},
        EndCase{"error_without_key", status(State::Error), QStringLiteral("signin_browser_error_failed"),
                QStringLiteral("signin: browser ended -> signin_browser_error_failed")},
        EndCase{"unknown_key", status(State::Error, QStringLiteral("Browser_Timeout")), QStringLiteral("status_error_generic"),
                QStringLiteral("signin: browser ended -> status_error_generic")},
        EndCase{"engine_dropped_the_wait", status(State::Idle), std::nullopt, QStringLiteral("signin: browser wait is gone")}),
    [](const auto& info) { return std::string(info.param.name); });

// Nine failures, one waiting answer and nine more failures leave the flow waiting, because the
// answer set the count back to zero; the tenth failure in a row then ends it. Without the reset
// the wait would have ended at the first failure of the second round.
TEST_F(SignInFlowTest, TenFailedReadsInARowEndTheWaitAndAWaitingAnswerResetsTheCount)
{
    waitForFirstRead();
    log.take();
    // Each round fails the open read and lets the next sleep pass, so a tenth read is open after
    // the loop and takes the waiting answer.
    for (int i = 0; i < 9; ++i) {
        script->fail(noAnswer());
        script->tick();
    }
    script->answer(status(State::Waiting));
    for (int i = 0; i < 9; ++i) {
        // Here a sleep is open at the start, so the tick comes first. These failures are refusals
        // and not lost connections: both kinds count alike.
        script->tick();
        script->fail(refusal("status_error_generic", 502));
    }
    EXPECT_EQ(flow->step(), Step::Waiting);
    script->tick();
    script->fail(noAnswer());

    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_EQ(flow->errorKey(), QStringLiteral("status_error_network"));
    EXPECT_FALSE(script->sleeping());
    // This end writes no log line, unlike the ends the engine reports itself.
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInFlowTest, CancelDuringAReadDropsItsAnswer)
{
    waitForFirstRead();
    log.take();
    const quint64 before = flow->generation();
    flow->cancel();
    // The new generation is what makes the open read stale: its coroutine stays suspended and has
    // to notice the change when it wakes.
    EXPECT_EQ(flow->generation(), before + 1);
    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_FALSE(flow->sending());
    EXPECT_EQ(script->cancels, 1);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("signin: browser wait put away")});

    // Had this answer been taken, it would have set the timeout error and written a log line.
    script->answer(status(State::Error, QStringLiteral("browser_timeout")));
    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_FALSE(flow->errorKey().has_value());
    EXPECT_FALSE(script->sleeping());
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInFlowTest, CancelWhileTheStartIsOnItsWayDropsItsAnswer)
{
    flow->start();
    flow->cancel();
    EXPECT_EQ(flow->step(), Step::Start);
    EXPECT_FALSE(flow->sending());
    // The engine is told even though the start has not been answered yet, since the request may
    // already have opened a wait there.
    EXPECT_EQ(script->cancels, 1);

    script->accept();
    EXPECT_EQ(flow->step(), Step::Start);
    // No sleep was opened, so the late acceptance started no poll.
    EXPECT_TRUE(script->sleeps.empty());

    // The same with a refusal. refuse() settles the newest start, which is the one just cancelled,
    // so its error must not show.
    flow->start();
    flow->cancel();
    script->refuse(refusal("too_many_requests", 429));
    EXPECT_FALSE(flow->errorKey().has_value());
}

TEST_F(SignInFlowTest, CancelWhenNothingRunsDoesNothing)
{
    flow->cancel();
    EXPECT_EQ(flow->generation(), 0u);
    EXPECT_EQ(script->cancels, 0);

    waitForFirstRead();
    flow->cancel();
    const quint64 after = flow->generation();
    log.take();
    // The second cancel finds the flow at Start with nothing being sent, so neither the generation
    // nor the engine is touched.
    flow->cancel();
    EXPECT_EQ(flow->generation(), after);
    EXPECT_EQ(script->cancels, 1);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInFlowTest, StartWhileSendingChangesNothing)
{
    flow->start();
    log.take();
    const int changesBefore = changes;
    // Ignored as a whole: a second request would raise the generation and make the answer to the
    // first one stale.
    flow->start();
    EXPECT_EQ(flow->generation(), 1u);
    EXPECT_EQ(script->starts.size(), 1u);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInFlowTest, StartOverCancelsAtTheEngineOnlyAWait)
{
    flow->start();
    flow->startOver();
    EXPECT_EQ(flow->generation(), 2u);
    // Before the acceptance there is no wait to end, so the engine hears nothing. cancel() in the
    // same position does tell it.
    EXPECT_EQ(script->cancels, 0);
    EXPECT_FALSE(flow->sending());
    script->accept();
    EXPECT_EQ(flow->step(), Step::Start);

    waitForFirstRead();
    log.take();
    flow->startOver();
    EXPECT_EQ(script->cancels, 1);
    EXPECT_EQ(flow->step(), Step::Start);
    // Starting over is silent in the log, while cancel() writes a line.
    EXPECT_TRUE(log.take().isEmpty());

    // Always a new generation, even with nothing to put away.
    const quint64 before = flow->generation();
    flow->startOver();
    EXPECT_EQ(flow->generation(), before + 1);
    EXPECT_EQ(script->cancels, 1);
}

// A start during the wait asks for the browser again. The step stays at Waiting while the request
// runs and after its refusal, so the user keeps the waiting view with the error added.
TEST_F(SignInFlowTest, ReopenRefusedKeepsWaitingWithTheErrorAndNoPoll)
{
    waitForFirstRead();
    script->answer(status(State::Waiting));
    ASSERT_TRUE(script->sleeping());

    flow->start();
    EXPECT_EQ(flow->step(), Step::Waiting);
    EXPECT_TRUE(flow->sending());
    script->refuse(refusal("browser_unavailable", 503));
    EXPECT_EQ(flow->step(), Step::Waiting);
    EXPECT_FALSE(flow->sending());
    EXPECT_EQ(flow->errorKey(), QStringLiteral("signin_browser_error_unavailable"));

    // The earlier wait ends at its next check; nothing reads any more.
    const size_t reads = script->reads.size();
    // The refused request opened no sleep, so the newest one is still the earlier wait's. Its loop
    // wakes, finds that the generation has moved and ends without reading.
    script->tick();
    EXPECT_EQ(script->reads.size(), reads);
    EXPECT_FALSE(script->sleeping());
}

TEST_F(SignInFlowTest, ReopenAcceptedRunsOneFreshPoll)
{
    waitForFirstRead();
    script->answer(status(State::Waiting));
    flow->start();
    script->accept();
    // Two sleeps are open: the old loop's and the new one's. The old one ends at its check.
    script->sleeps.front()->settle();
    EXPECT_EQ(script->reads.size(), 1u);
    // Settles the newest sleep, the one opened by the second acceptance, so the read that follows
    // belongs to the new poll.
    script->tick();
    ASSERT_TRUE(script->readOpen());
    script->answer(status(State::Done));
    EXPECT_EQ(signedIn, 1);
}

TEST_F(SignInFlowTest, NewStartClearsTheOldErrorBeforeTheRequest)
{
    flow->start();
    script->refuse(refusal("too_many_requests", 429));
    ASSERT_TRUE(flow->errorKey().has_value());
    flow->start();
    // Checked while the request is still unanswered, which shows that the start itself clears the
    // error and not its answer.
    EXPECT_FALSE(flow->errorKey().has_value());
    EXPECT_TRUE(flow->sending());
}

// An accepted sign-in is the engine's real state: a done answer in flight when the user cancelled
// or started over still signs the user in.
TEST_F(SignInFlowTest, LateDoneStillSignsIn)
{
    for (const bool viaCancel : {true, false}) {
        waitForFirstRead();
        if (viaCancel)
            flow->cancel();
        else
            flow->startOver();
        log.take();
        script->answer(status(State::Done));
        // The counter runs on through both passes, so it reads 1 after the cancel and 2 after the
        // start over.
        EXPECT_EQ(signedIn, viaCancel ? 1 : 2);
        EXPECT_EQ(flow->step(), Step::Start);
        EXPECT_EQ(log.take(), QStringList{QStringLiteral("signin: browser accepted")});
        EXPECT_FALSE(script->sleeping());
    }
}

TEST_F(SignInFlowTest, LateAnswersOtherThanDoneAreDropped)
{
    // Kept as functions, so each answer is given only after its round has set up the open read.
    const std::vector<std::function<void()>> answers = {
        [this] { script->answer(status(State::Waiting)); },
        [this] { script->answer(status(State::Idle)); },
        [this] { script->answer(status(State::Error, QStringLiteral("browser_failed"))); },
        [this] { script->fail(noAnswer()); },
    };
    for (const auto& late : answers) {
        waitForFirstRead();
        flow->startOver();
        // The late answer settles the old read while this start stays open. If the flow took it
        // for its own, the new request would lose its sending state or show an error.
        flow->start(); // a new request of the next generation is on its way
        log.take();
        late();
        EXPECT_TRUE(flow->sending());
        EXPECT_FALSE(flow->errorKey().has_value());
        EXPECT_FALSE(script->sleeping());
        EXPECT_TRUE(log.take().isEmpty());
        // Puts the open request away; otherwise the next round's start() would be ignored as one
        // already being sent.
        flow->cancel();
    }
    EXPECT_EQ(signedIn, 0);
}

TEST_F(SignInFlowTest, AnswersAfterTheFlowIsGoneAreIgnored)
{
    waitForFirstRead();
    // The read is still suspended when the flow is destroyed, so its coroutine must find that out
    // on waking and touch neither the flow nor its hook.
    flow.reset();
    script->answer(status(State::Done));
    EXPECT_EQ(signedIn, 0);
}

} // namespace

// The request runs on by itself: what goes wrong in it after the start is logged, never lost.
TEST_F(SignInFlowTest, AFailureInsideTheRunningRequestIsLogged)
{
    // Takes the place of the fixture's counter. The hook runs after the acceptance has been
    // logged, so that line still stands before the failure.
    flow->onSignedIn = [] { throw std::runtime_error("the sign-in hook broke"); };
    flow->start();
    script->accept();
    script->tick();
    script->answer(status(State::Done));
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("signin: browser requested"), QStringLiteral("signin: browser accepted"),
                                       QStringLiteral("task signin request failed: the sign-in hook broke")}));
}

// At the quit the flow's own sleep ends at once and its poll with it: the status is not read
// again, and no poll is left asleep past the event loop's end.
TEST_F(SignInFlowTest, AtTheQuitTheWaitsOwnSleepEndsAndItsPollReadsNoMore)
{
    // Restores the interval in its destructor, so it is put back even when the ASSERT below leaves
    // the test early.
    struct Interval
    {
        const std::chrono::nanoseconds kept = SignInFlow::pollInterval();
        ~Interval() { SignInFlow::setPollInterval(kept); }
    } interval;
    constexpr std::chrono::milliseconds shortInterval(20);
    SignInFlow::setPollInterval(shortInterval);
    // Removes the scripted sleep, so the flow waits by its own timer; tick() has nothing to settle
    // in this test.
    flow->sleep = {};
    flow->start();
    script->accept();
    ASSERT_EQ(flow->step(), Step::Waiting);

    flow->endWaits();
    QEventLoop loop;
    // Runs the event loop for 200 ms, ten times the interval, so a poll that had survived would
    // have had time to file a read.
    QTimer::singleShot(shortInterval * 10, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(script->reads.empty()) << "the poll read the status after the quit ended its wait";
    // Ending the waits is not a cancel: the step is left as it was.
    EXPECT_EQ(flow->step(), Step::Waiting);
}
