// Onboarding session endpoints.
#include "engine/Backend.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto sessionTimeout = 10s;
// Only onbPiece waits this long; the other calls here give up after 10 s.
constexpr auto pieceTimeout = 20s;

} // namespace

// Returns the answer's object unparsed. A 200 whose body is not a JSON object fails too, and the
// error then carries status 200.
QCoro::Task<QJsonObject> Backend::onbTasks(QString lang)
{
    const EngineAnswer answer = co_await get(u"/api/onb/tasks?lang="_s + encodeQueryValue(lang), sessionTimeout);
    if (answer.ok() && answer.json && answer.json->isObject())
        co_return answer.object;
    // The catalogue never reports the engine's own key, "onb_account_loading" included.
    throw APIError::generic(answer.status);
}

QCoro::Task<QString> Backend::onbStart(QString lang)
{
    const QJsonObject body{{u"lang"_s, lang}};
    const EngineAnswer answer = co_await post(u"/api/onb/start"_s, body, sessionTimeout);
    if (answer.ok()) {
        // A 200 alone is not enough: with "sid" missing or empty, control falls through to the
        // same refusal as a failed status, so the caller never gets an empty id.
        const std::optional<QString> sid = JsonRead::text(answer.object, "sid"_L1);
        if (sid && !sid->isEmpty())
            co_return *sid;
    }
    throw refusal(answer);
}

QCoro::Task<OnbSession> Backend::onbSession(QString sid)
{
    const EngineAnswer answer = co_await get(u"/api/onb/session?sid="_s + encodeQueryValue(sid), sessionTimeout);
    co_return accepted(answer, &OnbSession::fromJson);
}

QCoro::Task<void> Backend::onbUse(QString sid, QString use)
{
    const QJsonObject body{{u"sid"_s, sid}, {u"use"_s, use}};
    co_await expectOK(u"/api/onb/use"_s, body, sessionTimeout);
}

QCoro::Task<OnbSession> Backend::onbRoute(QString sid, QString route)
{
    // No co_await here, so this is a plain function handing on the task of onbSessionPost; the
    // arguments are already copied into the body.
    return onbSessionPost(u"/api/onb/route"_s, QJsonObject{{u"sid"_s, sid}, {u"route"_s, route}}, sessionTimeout);
}

QCoro::Task<OnbPieceResult> Backend::onbPiece(QString sid, QString task, std::optional<int> scene,
                                              std::optional<QString> material, QString text, int sec)
{
    // An absent scene or material goes out as an explicit null, so the body has the same six keys
    // each time. Scene 0 is sent as 0, because presence is tested and not the value.
    const QJsonObject body{
        {u"sid"_s, sid},
        {u"task"_s, task},
        {u"scene"_s, scene ? QJsonValue(*scene) : QJsonValue(QJsonValue::Null)},
        {u"material"_s, material ? QJsonValue(*material) : QJsonValue(QJsonValue::Null)},
        {u"text"_s, text},
        {u"sec"_s, sec},
    };
    const EngineAnswer answer = co_await post(u"/api/onb/piece"_s, body, pieceTimeout);
    if (!answer.ok())
        throw refusal(answer);
    co_return OnbPieceResult::fromJson(answer.json.value_or(QJsonValue()));
}

// Path and body are taken by value: callers such as onbImport return at once, and their locals are
// gone while this coroutine may still be waiting.
QCoro::Task<OnbSession> Backend::onbSessionPost(QString path, QJsonObject body, std::chrono::milliseconds timeout)
{
    const EngineAnswer answer = co_await post(std::move(path), std::move(body), timeout);
    co_return accepted(answer, &OnbSession::fromJson);
}
