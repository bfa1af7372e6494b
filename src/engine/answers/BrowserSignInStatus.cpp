/*
 * Maps the engine's state words to the State enum and back, and reads the status answer through
 * that mapping. The error text is optional and is kept whatever the state is.
 */
#include "engine/answers/BrowserSignInStatus.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

QString BrowserSignInStatus::toText(State state)
{
    switch (state) {
    case State::Idle:
        return u"idle"_s;
    case State::Waiting:
        return u"waiting"_s;
    case State::Done:
        return u"done"_s;
    case State::Error:
        return u"error"_s;
    }
    return u"idle"_s;
}

std::optional<BrowserSignInStatus::State> BrowserSignInStatus::fromText(const QString& text)
{
    // Compares against toText, so each word is spelled once and must match exactly: "Done" gives
    // none. A new state has to be added to this list as well.
    for (State state : {State::Idle, State::Waiting, State::Done, State::Error}) {
        if (text == toText(state))
            return state;
    }
    return std::nullopt;
}

std::optional<BrowserSignInStatus> BrowserSignInStatus::fromJson(const QJsonValue& json)
{
    const auto answer = JsonRead::object(json);
    if (!answer)
        return std::nullopt;
    const auto stateText = JsonRead::text(*answer, "state"_L1);
    if (!stateText)
        return std::nullopt;
    const auto state = fromText(*stateText);
    if (!state)
        return std::nullopt;
    return BrowserSignInStatus{*state, JsonRead::text(*answer, "error"_L1)};
}
