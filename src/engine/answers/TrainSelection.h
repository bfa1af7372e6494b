#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// What a training took of the session's material.
struct TrainSelection
{
    // One reason texts were left out, with how many.
    struct Drop
    {
        QString reason;
        qint64 n = 0;
        bool operator==(const Drop&) const = default;
    };

    qint64 unitsIn = 0;
    qint64 unitsUsed = 0;
    qint64 charsUsed = 0;
    std::vector<Drop> dropped; // in the fixed order of `dropReasons`

    // The reasons read from "dropped", in the order they are shown.
    static const std::vector<QString>& dropReasons();

    // None unless an object with "units_in" and "units_used" integers of 0 or more.
    static std::optional<TrainSelection> fromJson(const QJsonValue& json);

    bool operator==(const TrainSelection&) const = default;
};

size_t qHash(const TrainSelection::Drop& drop, size_t seed = 0) noexcept;
