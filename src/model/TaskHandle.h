#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

// The handle of a long-running coroutine (a poll): a cancel flag and a sleep that cancelling
// ends at once. A coroutine cannot be stopped from outside, so it holds its handle by shared
// pointer and checks `cancelled()` after every co_await.
class TaskHandle : public QObject
{
    Q_OBJECT
public:
    TaskHandle() = default;

    void cancel();
    bool cancelled() const { return m_cancelled; }

    // Sleeps for `duration`; answers false when the handle was or got cancelled.
    static QCoro::Task<bool> sleep(std::shared_ptr<TaskHandle> handle, std::chrono::milliseconds duration);

signals:
    void cancelRequested();

private:
    bool m_cancelled = false;
};
