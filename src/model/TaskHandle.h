#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <functional>

// The handle of a long-running task (a poll). A coroutine cannot be stopped from outside, so the
// task holds its handle and checks `cancelled()` before each step; a cancelled task starts no
// further step. Its sleeps end early when it is cancelled.
class TaskHandle
{
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_wake)
            m_wake();
    }
    bool cancelled() const { return m_cancelled; }

    // Waits `time`, or less when the handle is cancelled meanwhile. One sleep at a time.
    QCoro::Task<void> sleep(std::chrono::milliseconds time)
    {
        if (m_cancelled)
            co_return;
        QTimer timer;
        timer.setSingleShot(true);
        m_wake = [&timer] { timer.start(0); };
        timer.start(time);
        co_await qCoro(&timer, &QTimer::timeout);
        m_wake = nullptr;
    }

private:
    bool m_cancelled = false;
    std::function<void()> m_wake;
};
