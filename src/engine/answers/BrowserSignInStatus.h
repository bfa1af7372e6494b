#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The engine's browser sign-in status, the answer of GET "/api/account/browser/status".
struct BrowserSignInStatus
{
    enum class State { Idle, Waiting, Done, Error };

    State state = State::Idle;
    std::optional<QString> errorKey;

    static QString toText(State state);
    static std::optional<State> fromText(const QString& text);

    // None unless the answer is an object whose "state" is one of the four state words.
    static std::optional<BrowserSignInStatus> fromJson(const QJsonValue& json);

    bool operator==(const BrowserSignInStatus&) const = default;
};
