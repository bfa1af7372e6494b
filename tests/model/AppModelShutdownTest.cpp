// The quit: how long it waits for the engine, and the style-training input typed in the last
// moments before it.
#include "model/AppModelAccess.h"
#include "model/StubEngine.h"

#include "account/ScriptedTransport.h"
#include "support/SignInPoll.h"

#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using namespace std::chrono_literals;

TEST(AppModelShutdown, TheEngineGetsFifteenSecondsWhileAFileJobMayWriteElseThree)
{
    const struct
    {
        bool filesBusy;
        bool signOutStoppedRun;
        double seconds;
    } cases[] = {
        {false, false, 3.0},
        {true, false, 15.0},
        {false, true, 15.0},
        {true, true, 15.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(A::quitWait(c.filesBusy, c.signOutStoppedRun), c.seconds) << c.filesBusy << c.signOutStoppedRun;
}

TEST(AppModelShutdown, TheLastKeystrokesOfAPieceOrAPasteAreSavedAtOnce)
{
    const struct
    {
        const char* name;
        QString route;
        std::function<std::optional<QString>()> stored;
    } cases[] = {
        {"piece", u"write"_s, [] { return OnbStore::draft(u"s-quit"_s, 2); }},
        {"paste", u"upload"_s, [] { return OnbStore::pasteDraft(u"s-quit"_s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrainingTest::clearStore();
        Onboarding& onb = Onboarding::shared();
        OnbSession session;
        session.sid = u"s-quit"_s;
        session.use = u"blog"_s;
        session.route = c.route;
        session.pieces = 2;
        session.chars = 300;
        session.lang = u"ja"_s;
        session.unit = u"chars"_s;
        if (c.route == u"upload"_s)
            session.upload = OnbUpload();
        OnboardingTestAccess::adopt(onb, session);
        ASSERT_EQ(onb.phase(), c.route == u"write"_s ? Onboarding::Phase::Write : Onboarding::Phase::Upload);
        // Typed just now: the timed save is still 0.3 s away when the quit comes.
        if (c.route == u"write"_s) {
            onb.setText(u"the last words typed"_s);
            onb.textChanged();
        } else {
            onb.setPasteText(u"the last words typed"_s);
            onb.pasteChanged();
        }
        auto model = A::make(true);
        ASSERT_TRUE(TestSupport::runTask(model->shutdown()));
        EXPECT_EQ(c.stored(), u"the last words typed"_s);
        onb.forgetForSelftest();
    }
    TrainingTest::finish();
}

TEST(AppModelShutdown, AClientReplacedWhileItsQuitIsOnItsWayIsNotTouchedAfterIt)
{
    const int port = EngineFixture::freePort();
    StubEngine engine(port);
    engine.answer(u"/api/quit"_s, 200, QJsonObject());
    engine.hold(u"/api/quit"_s);
    auto model = A::make(true);
    A::useEngine(*model, port);
    LogTail log;

    QCoro::Task<void> quitting = model->shutdown();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return engine.count(u"/api/quit"_s) == 1; }));
    // A self-check hands the model another client while the first one's quit waits.
    A::useEngine(*model, port);
    engine.release(u"/api/quit"_s);

    EXPECT_TRUE(TestSupport::runTask(std::move(quitting)));
    EXPECT_EQ(log.starting(u"quit: POST /api/quit -> "_s), QStringList{u"quit: POST /api/quit -> 200"_s});
    EXPECT_TRUE(log.starting(u"quit: nothing was spawned"_s).isEmpty()) << "the wait for the gone client is skipped";
}

// A quit while the sign-in waits for the browser: the wait's poll, asleep between its reads,
// ends with the quit and reads the engine no more, past the end of the event loop.
TEST(AppModelShutdown, TheQuitEndsTheSignInWaitsPoll)
{
    constexpr std::chrono::milliseconds interval = 20ms;
    const SignInPoll quick(interval);
    auto model = A::make(true);
    SignInFlow& flow = SignInFlow::shared();
    const auto script = std::make_shared<SignInTesting::Script>();
    const SignInFlow::Transport kept = flow.transport();
    flow.setTransport(SignInTesting::Script::transport(script));
    flow.sleep = {};
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        flow.cancel();
        script->drain();
        flow.setTransport(kept);
    });
    flow.start();
    script->accept();
    ASSERT_EQ(flow.step(), SignInFlow::Step::Waiting);

    ASSERT_TRUE(TestSupport::runTask(model->shutdown()));
    QEventLoop loop;
    QTimer::singleShot(interval * 10, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(script->reads.empty()) << "the sign-in's poll read the engine after the quit";
}
