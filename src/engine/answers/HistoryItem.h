#pragma once

#include "engine/answers/RedoPart.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One row of the rewrite history. Any object reads as a row; every member takes its default.
struct HistoryItem
{
    QUuid id; // made at each reading; identifies the row in the application only
    double at = 0; // seconds since 1970-01-01 00:00 UTC
    QString input;
    QString output;
    QStringList warns;
    int regen = 0;
    bool edited = false;
    QString lang; // "ja" or "en"
    std::optional<QString> jobId;
    std::optional<int> redoLeft;
    QList<RedoPart> redoParts;
    bool redoEdited = false;
    QString form; // "keypoints" or "draft"
    bool partial = false;
    std::optional<int> doneParts; // 0 or more
    std::optional<int> partsTotal; // 0 or more
    std::optional<QString> error; // never empty
    std::optional<QString> stop; // never empty

    // None for anything but a JSON object.
    static std::optional<HistoryItem> fromJson(const QJsonValue& json);

    bool operator==(const HistoryItem&) const = default;
};
