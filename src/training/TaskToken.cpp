/*
 * Stops a task cooperatively: `cancel()` sets the flag before it emits, so a sleeper woken by the
 * queued signal already finds the token cancelled when it checks again.
 */
#include "training/TaskToken.h"

#include <QCoroSignal>
#include <QTimer>

void TaskToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelRequested();
}

QCoro::Task<void> TaskToken::sleep(std::shared_ptr<TaskToken> token, std::chrono::milliseconds time)
{
    if (!token || token->cancelled())
        co_return;
    const auto wait = std::make_unique<TaskWait>();
    QTimer::singleShot(time, wait.get(), &TaskWait::finish);
    QObject::connect(token.get(), &TaskToken::cancelRequested, wait.get(), &TaskWait::finish, Qt::QueuedConnection);
    co_await qCoro(wait.get(), &TaskWait::over);
}
