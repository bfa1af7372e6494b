#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// A draft the engine assembled from key points, the answer of POST "/api/kp/assemble".
struct KPAssembled
{
    QString text;
    qint64 chars = 0;
    qint64 lines = 0;
    qint64 blocks = 0;
    std::optional<QString> error; // the engine's verdict: "too_short", "too_long", ...

    // None unless an object with a string "text". Without "chars" the text's grapheme clusters
    // are counted.
    static std::optional<KPAssembled> fromJson(const QJsonValue& json);

    bool operator==(const KPAssembled&) const = default;
};
