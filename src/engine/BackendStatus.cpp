#include "engine/Backend.h"

using namespace Qt::StringLiterals;

QCoro::Task<StatusSnapshot> Backend::status(QString lang, bool unsent)
{
    QString path = u"/api/status?lang="_s + encodeQueryValue(lang);
    if (unsent)
        path += u"&unsent=1"_s;
    const EngineAnswer answer = co_await get(std::move(path), statusTimeout);
    // The engine's error state travels inside a 200 answer; a refusal's "error" is not taken.
    if (answer.ok()) {
        if (std::optional<StatusSnapshot> snapshot = StatusSnapshot::fromJson(answer.json.value_or(QJsonValue())))
            co_return std::move(*snapshot);
    }
    throw APIError::generic(answer.status);
}
