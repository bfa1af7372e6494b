#include "core/DetachedTask.h"

#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds later{1};

// Throws `error` after a suspension, as an engine call that fails does.
template <typename T>
QCoro::Task<T> failingLater(std::exception_ptr error)
{
    co_await QCoro::sleepFor(later);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return T{};
}

QCoro::Task<int> valueLater(int value)
{
    co_await QCoro::sleepFor(later);
    co_return value;
}

} // namespace

TEST(DetachedTask, WhatATaskNobodyAwaitsThrowsIsLogged)
{
    LogTail log;
    DetachedTask::start(u"plain"_s, failingLater<void>(std::make_exception_ptr(std::runtime_error("went wrong"))));
    QObject context;
    bool called = false;
    DetachedTask::start(u"valued"_s, failingLater<int>(std::make_exception_ptr(42)), &context, [&](int) { called = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return log.lines().size() == 2; }));
    EXPECT_EQ(log.lines(), (QStringList{u"task plain failed: went wrong"_s, u"task valued failed: unknown exception"_s}));
    EXPECT_FALSE(called);
}

TEST(DetachedTask, TheCallbackGetsTheValueWhileItsContextLives)
{
    LogTail log;
    std::optional<int> got;
    QObject context;
    DetachedTask::start(u"value"_s, valueLater(7), &context, [&](int value) { got = value; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got, 7);

    // A context that went: the callback is not called.
    bool called = false;
    auto gone = std::make_unique<QObject>();
    DetachedTask::start(u"gone"_s, valueLater(8), gone.get(), [&](int) { called = true; });
    gone.reset();
    // A failing callback is logged as the task's failure.
    DetachedTask::start(u"callback"_s, valueLater(9), &context,
                        [](int) { throw std::logic_error("callback broke"); });
    // Timers of one length fire in the order they were started: this one ends last.
    bool last = false;
    DetachedTask::start(u"last"_s, valueLater(10), &context, [&](int) { last = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return last; }));
    EXPECT_EQ(log.lines(), QStringList{u"task callback failed: callback broke"_s});
    EXPECT_FALSE(called);

    // Awaited through the guard, a failure is a plain outcome.
    const auto guarded = TestSupport::runTask(
        DetachedTask::guarded(u"guard"_s, failingLater<int>(std::make_exception_ptr(std::runtime_error("no")))));
    ASSERT_TRUE(guarded.has_value());
    EXPECT_EQ(*guarded, std::nullopt);
}
