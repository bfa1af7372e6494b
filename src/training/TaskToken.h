#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

// The handle of a long-running task (a connect, a clock, a poll). A coroutine cannot be stopped
// from outside: the task checks `cancelled()` after every await, and its waits end early when the
// token is cancelled.
class TaskToken : public QObject
{
    Q_OBJECT
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // Waits for the time, or less when the token is cancelled meanwhile. The early end comes
    // from the event loop, never inside `cancel()`, so a cancelling caller finishes its own
    // changes before the task looks again.
    static QCoro::Task<void> sleep(std::shared_ptr<TaskToken> token, std::chrono::milliseconds time);

signals:
    void cancelRequested();

private:
    bool m_cancelled = false;
};

// One wait of `TaskToken::sleep`; owned by the waiting coroutine.
class TaskWait : public QObject
{
    Q_OBJECT
public:
    void finish() { emit over(); }

signals:
    void over();
};
