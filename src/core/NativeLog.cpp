#include "core/NativeLog.h"

#include "core/AppPaths.h"
#include "core/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A serial queue on one thread: appends run in the order they were queued.
class LogQueue
{
public:
    LogQueue() : m_thread([this] { run(); }) {}

    ~LogQueue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    void sync()
    {
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        post([&] {
            std::lock_guard lock(doneMutex);
            done = true;
            doneWake.notify_one();
        });
        std::unique_lock lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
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

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

LogQueue& queue()
{
    static LogQueue q;
    return q;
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
    // The folder is read here, on the writer's thread: at exit the queue drains after the
    // folder's static copy may already be gone.
    queue().post([folder = AppPaths::supportDir(), data] { appendToFile(folder, data); });
}

void NativeLog::flush()
{
    queue().sync();
}
