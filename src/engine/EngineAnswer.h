#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// An HTTP answer of the engine, whatever its status. Transport failures never become one.
struct EngineAnswer
{
    int status = 0;                    // 0 when the answer was not an HTTP answer
    QByteArray body;
    std::optional<QJsonValue> json;    // none for an empty body or one that is not JSON
    QJsonObject object;                // `json` when it is an object, else empty

    bool ok() const { return status == 200; }
};
