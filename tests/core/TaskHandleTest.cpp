// The cancellable sleep of long-running tasks: it always resumes its coroutine, at the time,
// soon after a cancel, or at once when the owner goes; a coroutine left waiting would keep its
// frame for good.
#include "core/TaskHandle.h"

#include "support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

struct Sleeper
{
    bool resumed = false;
    bool sawCancel = false;
    bool frameGone = false;
};

// Sets its flag when the coroutine's frame is destroyed.
struct FrameMark
{
    bool* gone;
    ~FrameMark() { *gone = true; }
};

QCoro::Task<void> sleepOnce(std::shared_ptr<TaskHandle> handle, std::chrono::milliseconds time, Sleeper* out)
{
    const FrameMark mark{&out->frameGone};
    co_await handle->sleep(time);
    out->resumed = true;
    out->sawCancel = handle->cancelled();
}

} // namespace

TEST(TaskHandle, ASleepEndsAtItsTimeOrSoonAfterACancelButNeverInsideIt)
{
    QObject owner;
    {
        auto handle = std::make_shared<TaskHandle>(&owner);
        Sleeper s;
        sleepOnce(handle, 10ms, &s);
        handle.reset();
        EXPECT_FALSE(s.resumed);
        ASSERT_TRUE(waitUntil([&] { return s.frameGone; }));
        EXPECT_TRUE(s.resumed);
        EXPECT_FALSE(s.sawCancel);
    }
    {
        auto handle = std::make_shared<TaskHandle>(&owner);
        Sleeper s;
        sleepOnce(handle, 1h, &s);
        handle->cancel();
        // The cancelling caller finishes its own changes before the task looks again.
        EXPECT_FALSE(s.resumed);
        ASSERT_TRUE(waitUntil([&] { return s.frameGone; }));
        EXPECT_TRUE(s.sawCancel);
    }
    {
        // A handle cancelled before the sleep does not wait at all.
        auto handle = std::make_shared<TaskHandle>(&owner);
        handle->cancel();
        Sleeper s;
        sleepOnce(handle, 1h, &s);
        EXPECT_TRUE(s.resumed);
        EXPECT_TRUE(s.sawCancel);
        EXPECT_TRUE(s.frameGone);
    }
}

TEST(TaskHandle, TheOwnersEndResumesTheSleeperAtOnceAndItsFrameIsFreed)
{
    Sleeper s;
    {
        auto owner = std::make_unique<QObject>();
        auto handle = std::make_shared<TaskHandle>(owner.get());
        // Dropped, as the model's tasks are: only the wake can end the frame.
        sleepOnce(handle, 1h, &s);
        handle.reset();
        ASSERT_FALSE(s.resumed);
        // No event loop runs after this: the owner's end alone must finish the task.
        owner.reset();
    }
    EXPECT_TRUE(s.resumed);
    EXPECT_TRUE(s.sawCancel);
    EXPECT_TRUE(s.frameGone);
}
