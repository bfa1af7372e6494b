#pragma once

#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/TransportError.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

// How one engine call of a session action ended: accepted with its value, refused by the engine
// (its key and status), or without an answer (the failure's description).
template <typename T>
struct CallEnd
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::optional<Value> value;
    std::optional<APIError> refusal;
    QString failure;

    bool accepted() const { return value.has_value(); }
};

namespace SessionCall {

// One engine call on the client the action took.
template <typename T>
using Call = std::function<QCoro::Task<T>(Backend&)>;

inline QString describe(const std::exception& error)
{
    if (const auto* transport = dynamic_cast<const TransportError*>(&error))
        return transport->description;
    return QString::fromUtf8(error.what());
}

// Runs the call on the client and never throws. Without a client nothing can be sent: that ends
// as a call without an answer, so the caller's busy flag is cleared like on any failure.
// `call` is held by this frame for the whole call. Callers pass a named local: a closure made
// inside the awaited expression is destroyed twice by the compiler in use.
template <typename T>
QCoro::Task<CallEnd<T>> settle(QPointer<Backend> client, Call<T> call)
{
    CallEnd<T> end;
    if (!client) {
        end.failure = QStringLiteral("no engine client");
        co_return end;
    }
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call(*client);
            end.value = std::monostate{};
        } else {
            end.value = co_await call(*client);
        }
    } catch (const APIError& error) {
        end.refusal = error;
    } catch (const std::exception& error) {
        end.failure = describe(error);
    }
    co_return end;
}

} // namespace SessionCall
