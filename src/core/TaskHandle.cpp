#include "core/TaskHandle.h"

#include <QObject>

#include <utility>

TaskHandle::TaskHandle(QObject* owner)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { wake(); });
    m_ownerConnection = QObject::connect(owner, &QObject::destroyed, [this] { ownerGone(); });
}

TaskHandle::~TaskHandle()
{
    QObject::disconnect(m_ownerConnection);
}

void TaskHandle::cancel()
{
    m_cancelled = true;
    if (m_sleeper)
        m_timer.start(0);
}

void TaskHandle::startSleep(std::coroutine_handle<> sleeper, std::chrono::milliseconds time)
{
    Q_ASSERT(!m_sleeper);
    m_sleeper = sleeper;
    m_timer.start(time);
}

void TaskHandle::wake()
{
    m_timer.stop();
    const std::coroutine_handle<> sleeper = std::exchange(m_sleeper, nullptr);
    // The resumed task may end and drop the last reference to this handle: nothing after this.
    if (sleeper)
        sleeper.resume();
}

void TaskHandle::ownerGone()
{
    // The owner's QPointers are null by now, so the resumed task sees it is gone; it must not
    // wait for an event loop that may never run again.
    m_cancelled = true;
    wake();
}
