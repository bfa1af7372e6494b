#pragma once

#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/TransportError.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <optional>
#include <variant>

namespace EngineTest {

// A JSON text as a value; a bare scalar is allowed ("3", "\"x\"", "null").
inline QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

// What a call ended with: its value, a refusal, or a transport failure.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    std::optional<APIError> api;
    std::optional<TransportError> transport;
};

template <typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> out;
    try {
        out.value = co_await std::move(task);
    } catch (const APIError& e) {
        out.api = e;
    } catch (const TransportError& e) {
        out.transport = e;
    }
    co_return out;
}

inline QCoro::Task<Outcome<bool>> capture(QCoro::Task<void> task)
{
    Outcome<bool> out;
    try {
        co_await std::move(task);
        out.value = true;
    } catch (const APIError& e) {
        out.api = e;
    } catch (const TransportError& e) {
        out.transport = e;
    }
    co_return out;
}

// The client with its call machinery in reach of the tests.
class TestBackend : public Backend
{
public:
    using Backend::Backend;
    using Backend::call;
    using Backend::expectAccountOK;
    using Backend::expectOK;
    using Backend::holdProcess;
    using Backend::submit;
};

} // namespace EngineTest
