#pragma once

#include <QJsonValue>

// The engine's answer to a written piece: the session's counts after it.
struct OnbPieceResult
{
    qint64 chars = 0;
    qint64 target = 2000;
    qint64 n = 0;

    // Never fails: a value that is not an object reads as the empty object.
    static OnbPieceResult fromJson(const QJsonValue& json);

    bool operator==(const OnbPieceResult&) const = default;
};
