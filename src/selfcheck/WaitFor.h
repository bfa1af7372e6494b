#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>

#include <chrono>
#include <functional>

// A self-check's wait for a state the event loop brings about: tests the condition at once, then
// after each look, until it holds or the limit has passed; a look ends early when `source` emits
// `changed`, so a state that lasts less than one look is not missed. Answers whether it held. A
// wait never fails by itself; the check after it does. `source` must outlive the wait.
template <typename Source, typename Signal>
QCoro::Task<bool> waitFor(std::function<bool()> condition, Source* source, Signal changed,
                          std::chrono::milliseconds limit = std::chrono::seconds(5),
                          std::chrono::milliseconds look = std::chrono::milliseconds(50))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            co_return false;
        co_await qCoro(source, changed, look);
        // Resumed from inside the emission: go on once the emitter has finished its step.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return true;
}
