#pragma once

#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

class QObject;

// The handle of a long-running task (a poll, a delayed action). A coroutine cannot be stopped from
// outside, so the task holds its handle and checks `cancelled()` after each wait; a cancelled task
// starts no further step.
//
// A sleep always resumes its coroutine: when the time is up, soon after a `cancel()` (from the
// event loop, so the cancelling caller finishes its own changes first), or at once when the owner
// is destroyed (the handle is then cancelled). A sleeping coroutine is never left waiting for
// good, which would keep its frame for the rest of the run.
class TaskHandle
{
public:
    // `owner` is the object whose state the task works on; its end ends the task's waits.
    explicit TaskHandle(QObject* owner);
    ~TaskHandle();
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;

    void cancel();
    bool cancelled() const { return m_cancelled; }

    class Sleep
    {
    public:
        Sleep(TaskHandle& handle, std::chrono::milliseconds time)
            : m_handle(handle)
            , m_time(time)
        {
        }
        bool await_ready() const noexcept { return m_handle.m_cancelled; }
        void await_suspend(std::coroutine_handle<> sleeper) { m_handle.startSleep(sleeper, m_time); }
        void await_resume() const noexcept {}

    private:
        TaskHandle& m_handle;
        std::chrono::milliseconds m_time;
    };

    // Waits `time`, or less when the handle is cancelled meanwhile. One sleep at a time; the
    // handle must outlive the wait (the task keeps its shared handle).
    Sleep sleep(std::chrono::milliseconds time) { return Sleep(*this, time); }

private:
    void startSleep(std::coroutine_handle<> sleeper, std::chrono::milliseconds time);
    void wake();
    void ownerGone();

    bool m_cancelled = false;
    std::coroutine_handle<> m_sleeper;
    QTimer m_timer;
    QMetaObject::Connection m_ownerConnection;
};
