#include "core/NativeLog.h"

#include "core/AppPaths.h"
#include "core/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A serial queue on one thread: appends run in the order they were queued. Made at the first line
// and never destroyed, so that a line written in the static teardown still finds it; its thread
// ends at `stop()`.
class LogQueue
{
public:
    LogQueue() : m_thread([this] { run(); }) {}

    // Read without the lock: a line written after the stop (in the static teardown, when the
    // folder's static copy may be gone) asks for nothing else.
    bool stopped() const { return m_stopped.load(); }

    // False once the queue has stopped: the job is dropped.
    bool post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return true;
    }

    void sync()
    {
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        const bool queued = post([&] {
            std::lock_guard lock(doneMutex);
            done = true;
            doneWake.notify_one();
        });
        if (!queued)
            return;
        std::unique_lock lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
    }

    // The thread runs every job queued before it ends; a second caller waits for the first.
    void stop()
    {
        std::lock_guard stopLock(m_stopMutex);
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stopped.store(true);
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_stopMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

LogQueue& queue()
{
    // Never destroyed: see LogQueue.
    static LogQueue* const q = new LogQueue;
    return *q;
}

void appendToFile(const QString& folder, const QByteArray& data)
{
    // Made private (or narrowed) at every line: the first line of a run narrows what an older
    // build left open.
    PrivateFolder::ensure(folder);
    QFile file(QDir(folder).filePath(NativeLog::fileName.toString()));
    // Opened, written and closed once per line; failures (a full disk, a limit on the size of
    // files) are dropped: reporting them would need the log itself.
    if (!PrivateFolder::openLog(file, data.size()))
        return;
    file.write(data);
}

} // namespace

QString NativeLog::line(const QString& message)
{
    // QDateTime::toString with a format uses the C locale: ASCII digits, 24-hour clock.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QLatin1Char('[') + stamp + QLatin1String("] ") + message + QLatin1Char('\n');
}

void NativeLog::write(const QString& message)
{
    const QByteArray data = line(message).toUtf8();
    // Standard error is unbuffered: the line is out before the call returns.
    std::fwrite(data.constData(), 1, size_t(data.size()), stderr);
    LogQueue& appends = queue();
    if (appends.stopped())
        return;
    // The folder is read here, on the writer's thread, before the stop that precedes its going.
    appends.post([folder = AppPaths::supportDir(), data] { appendToFile(folder, data); });
}

void NativeLog::flush()
{
    queue().sync();
}

void NativeLog::stop()
{
    queue().stop();
}
