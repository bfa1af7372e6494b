#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>

#include <chrono>
#include <functional>

// A self-check's wait for a state the event loop brings about: tests the condition at once, at
// every `changed` of `source` and after each look, until it has held or the limit has passed.
// Testing at each change catches a state that lasts less than one look. Answers whether it held.
// A wait never fails by itself; the check after it does. `source` must outlive the wait.
template <typename Source, typename Signal>
QCoro::Task<bool> waitFor(std::function<bool()> condition, Source* source, Signal changed,
                          std::chrono::milliseconds limit = std::chrono::seconds(5),
                          std::chrono::milliseconds look = std::chrono::milliseconds(50))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool held = condition();
    const auto onChange = [&held, &condition] {
        if (!held && condition())
            held = true;
    };
    const QMetaObject::Connection watch = QObject::connect(source, changed, onChange);
    while (!held && !condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        co_await QCoro::sleepFor(look);
    }
    QObject::disconnect(watch);
    co_return held || condition();
}

// A self-check's wait that only looks, for conditions no signal announces (or that must be
// sampled at a steady pace): the condition at once and after each look while the limit has not
// passed, then one last look, which is the answer.
inline QCoro::Task<bool> pollFor(std::function<bool()> condition, std::chrono::milliseconds limit,
                                 std::chrono::milliseconds look)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            co_return true;
        co_await QCoro::sleepFor(look);
    }
    co_return condition();
}

// A self-check table's wait counted in steps, not read from a clock: looks at the condition at
// once and after every `stepMs` sleep until it holds or the sleeps add up to `limitMs`, then
// once more, so a slow machine still gets limit / step + 1 looks. Answers the last look.
inline QCoro::Task<bool> pollUntil(int stepMs, int limitMs, std::function<bool()> condition)
{
    for (int waited = 0; waited < limitMs; waited += stepMs) {
        if (condition())
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(stepMs));
    }
    co_return condition();
}
