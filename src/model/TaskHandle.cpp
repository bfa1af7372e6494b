#include "model/TaskHandle.h"

#include <QCoroSignal>

void TaskHandle::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelRequested();
}

QCoro::Task<bool> TaskHandle::sleep(std::shared_ptr<TaskHandle> handle, std::chrono::milliseconds duration)
{
    if (handle->cancelled())
        co_return false;
    // The handle is held here, so the awaited object outlives the wait.
    co_await qCoro(handle.get(), &TaskHandle::cancelRequested, duration);
    co_return !handle->cancelled();
}
