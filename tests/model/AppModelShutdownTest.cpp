// The quit: how long it waits for the engine, and the style-training input typed in the last
// moments before it.
#include "model/AppModelAccess.h"

#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;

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
