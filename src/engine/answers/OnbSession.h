#pragma once

#include "engine/answers/OnbUpload.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// One onboarding session as the engine last reported it.
struct OnbSession
{
    QString sid; // never empty
    QString use;
    qint64 pieces = 0;
    qint64 chars = 0;
    qint64 target = 2000;
    double started = 0;
    std::optional<QString> route; // "write", "upload"
    std::optional<OnbUpload> upload; // only with the route "upload"
    qint64 minAny = 8000;
    QString lang; // "ja" or "en"
    QString unit; // "chars" or "words", as the engine names it

    // Reads a session answer, with or without its "session" wrapper: each field is looked up in
    // the wrapper (the block) and the whole answer in its own order. None without a non-empty id.
    static std::optional<OnbSession> fromJson(const QJsonValue& json);

    bool operator==(const OnbSession&) const = default;
};
