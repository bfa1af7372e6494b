#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Tasks that are started and never awaited. Nobody would see what such a task throws: QCoro
// keeps the exception in the finished task and drops it with it. Here it is caught and written
// to the log as "task <name> failed: <what>", and the task ends normally.
namespace DetachedTask {

// "task " + name + " failed: " + the exception's text ("unknown exception" for a non-standard one).
QString failureLine(const QString& name, std::exception_ptr failure);
void logFailure(const QString& name, std::exception_ptr failure);

// Awaits `task` and catches whatever it throws: true when it ended normally.
inline QCoro::Task<bool> guarded(QString name, QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        logFailure(name, std::current_exception());
    }
    co_return false;
}

// The same for a task with a value: the value, or none when it threw.
template <typename T>
QCoro::Task<std::optional<T>> guarded(QString name, QCoro::Task<T> task)
{
    try {
        co_return std::optional<T>(co_await std::move(task));
    } catch (...) {
        logFailure(name, std::current_exception());
    }
    co_return std::nullopt;
}

// Lets `task` run on by itself; what it throws goes to the log.
inline void start(QString name, QCoro::Task<void> task)
{
    // A dropped task runs to its end and frees itself there.
    [[maybe_unused]] QCoro::Task<bool> running = guarded(std::move(name), std::move(task));
}

// Lets `task` run on by itself and calls `done` (with the task's value, if it has one) when it
// ended normally and `context` still exists. What the task or `done` throws goes to the log.
template <typename T, typename Context, typename Callback>
void start(QString name, QCoro::Task<T> task, Context* context, Callback done)
{
    const auto run = [](QString name, QCoro::Task<T> task, QPointer<Context> context,
                        Callback done) -> QCoro::Task<void> {
        if constexpr (std::is_void_v<T>) {
            const bool ended = co_await guarded(name, std::move(task));
            if (!ended || !context)
                co_return;
            try {
                done();
            } catch (...) {
                logFailure(name, std::current_exception());
            }
        } else {
            std::optional<T> value = co_await guarded(name, std::move(task));
            if (!value || !context)
                co_return;
            try {
                if constexpr (std::is_invocable_v<Callback, T>)
                    done(std::move(*value));
                else
                    done();
            } catch (...) {
                logFailure(name, std::current_exception());
            }
        }
    };
    [[maybe_unused]] QCoro::Task<void> running =
        run(std::move(name), std::move(task), QPointer<Context>(context), std::move(done));
}

} // namespace DetachedTask
