#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The limits of one writing language, in the unit Units::count() gives for it. The engine sends
// them as a "units" block in its status and onboarding-task answers.
struct UnitsTable
{
    QString lang;
    QString unit;
    qint64 rewriteMin = 0;
    qint64 rewriteMax = 0;
    qint64 onbTarget = 0;
    qint64 onbPieceMin = 0;
    qint64 onbWarmupMin = 0;
    qint64 onbTaskMin = 0;
    qint64 uploadMinAny = 0;
    qint64 uploadMinFull = 0;
    qint64 uploadCap = 0;
    qint64 pointsMin = 0;
    qint64 pointsMax = 0;
    bool writeRoute = false;

    bool operator==(const UnitsTable&) const = default;

    // Reads a "units" block; nothing when it is missing or incomplete.
    static std::optional<UnitsTable> fromJson(const QJsonValue& json);

    // The table to use when the engine sent no usable one: "en" has its own, every other
    // writing language gets the "ja" table. Equal to the engine's own built-in tables.
    static UnitsTable builtIn(const QString& lang);

    // Only the JSON boolean true; 1, "yes" and anything else are false.
    static bool jsonBool(const QJsonValue& value);
};
