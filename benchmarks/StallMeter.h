#pragma once
// How long the GUI thread leaves the window without an answer, read as a window manager reads
// it: a thread of its own pings the GUI thread every millisecond, one ping at a time, and the
// time each ping waits for its answer is the stall it met. Work the GUI thread does between two
// turns of its event loop (a layout, a paint, a model change and the views that follow it) shows
// as one long wait; work done on other threads does not.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

class StallMeter
{
public:
    StallMeter()
        : m_state(std::make_shared<State>())
        , m_thread([state = m_state] { run(state); })
    {
    }

    ~StallMeter()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->ending = true;
        }
        m_state->wake.notify_all();
        m_thread.join();
    }

    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    // Forgets the longest wait so far.
    void reset() { m_state->longestMicros.store(0); }
    // The longest wait since the last reset, in milliseconds.
    double longestMs() const { return m_state->longestMicros.load() / 1000.0; }

    // Runs the GUI thread's event loop until `done` holds, then for `settle` more, so that the
    // layout and paint a change leaves behind are taken too. False when `limit` passed first.
    template <typename Done>
    static bool runUntil(Done&& done, std::chrono::milliseconds settle, std::chrono::milliseconds limit)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > limit.count())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < settle.count())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return true;
    }

private:
    static constexpr std::chrono::milliseconds pingEvery{1};

    // Shared with the pings still queued when the meter goes.
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool answered = false;
        bool ending = false;
        std::atomic<long long> longestMicros{0};
    };

    static void run(const std::shared_ptr<State>& state)
    {
        std::unique_lock lock(state->mutex);
        while (!state->ending) {
            state->wake.wait_for(lock, pingEvery, [&] { return state->ending; });
            if (state->ending)
                break;
            const auto sent = std::chrono::steady_clock::now();
            state->answered = false;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state, sent] {
                    const long long waited = std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - sent)
                                                 .count();
                    long long longest = state->longestMicros.load();
                    while (waited > longest && !state->longestMicros.compare_exchange_weak(longest, waited)) {
                    }
                    {
                        std::lock_guard answered(state->mutex);
                        state->answered = true;
                    }
                    state->wake.notify_all();
                },
                Qt::QueuedConnection);
            state->wake.wait(lock, [&] { return state->answered || state->ending; });
        }
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
