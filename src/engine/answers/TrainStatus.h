#pragma once

#include "engine/answers/TrainSelection.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The state of one session's training, the answer of GET "/api/train/status".
struct TrainStatus
{
    QString state; // "none", "running", "done", "failed", ...
    std::optional<QString> stage;
    double elapsedSec = 0;
    std::optional<QString> logTail;
    QString sid;
    std::optional<QString> errorKey;
    std::optional<TrainSelection> selection;
    bool retry = false; // only ever true for a failed run
    bool usedStored = false;

    bool isFinished() const;

    // The status of a session the engine knows no training for.
    static TrainStatus none(const QString& sid);

    // None unless an object with a string "state".
    static std::optional<TrainStatus> fromJson(const QJsonValue& json);

    bool operator==(const TrainStatus&) const = default;
};
