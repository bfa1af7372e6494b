// The style-training models' waiting tasks when the model goes: each sleeping task resumes at
// once, sees the model gone and ends, so its frame (which holds the task's handle) is freed even
// when no event loop runs again.
#include "support/TestSupport.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace TrainingTest;

TEST(TrainingTasksEnd, SleepingTasksEndWithTheirModelWithoutAnEventLoop)
{
    clearStore();
    {
        // Without an engine the poll goes straight to its wait between looks.
        auto monitor = TrainingMonitorTestAccess::make();
        monitor->watch(u"s1"_s);
        const std::weak_ptr<TaskHandle> poll = TrainingMonitorTestAccess::pollTask(*monitor);
        ASSERT_FALSE(poll.expired());
        monitor.reset();
        EXPECT_TRUE(poll.expired());
    }
    {
        // Opening without an engine starts the clock and a connect waiting for the engine's port.
        auto monitor = TrainingMonitorTestAccess::make();
        auto model = OnboardingTestAccess::make(*monitor);
        model->open();
        const std::weak_ptr<TaskHandle> clock = OnboardingTestAccess::clockTask(*model);
        const std::weak_ptr<TaskHandle> connect = OnboardingTestAccess::connectTask(*model);
        ASSERT_FALSE(clock.expired());
        ASSERT_FALSE(connect.expired());
        model.reset();
        EXPECT_TRUE(clock.expired());
        EXPECT_TRUE(connect.expired());
    }
    finish();
}
