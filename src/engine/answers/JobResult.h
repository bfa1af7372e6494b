#pragma once

#include "engine/answers/RedoPart.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One before/after pair of a finished result.
struct DiffPair
{
    QString before;   // "in"
    QString after;    // "out"

    friend bool operator==(const DiffPair&, const DiffPair&) = default;
};

// The state, progress and result of one rewrite job. Reading never fails: an answer that is not
// an object reads as a failed job, so a poll always ends.
struct JobResult
{
    QString state = QStringLiteral("error");
    QString output;
    QString partial;
    std::optional<int> chunk;
    std::optional<int> chunks;
    QList<DiffPair> pairs;
    QStringList warns;
    int regen = 0;
    double tookSec = 0;
    std::optional<QString> errorKey;
    std::optional<QString> redoRoot;
    std::optional<int> redoLeft;
    QList<RedoPart> redoParts;
    bool redoEdited = false;
    bool redoing = false;           // a running redo of an earlier result
    bool profileChanged = false;
    QString form = QStringLiteral("draft");
    bool inputProse = false;
    std::optional<int> etaSec;      // 1 or more
    std::optional<int> doneParts;
    std::optional<int> partsTotal;
    bool resumable = false;
    std::optional<QString> stop;    // never empty
    std::optional<int> waitMin;     // 1 or more
    std::optional<int> parts;

    static JobResult fromJson(const std::optional<QJsonValue>& json);

    // "done", "canceled" and "error" end a job; any other state still runs.
    bool ended() const;

    friend bool operator==(const JobResult&, const JobResult&) = default;
};
