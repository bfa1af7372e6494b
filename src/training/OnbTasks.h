#pragma once

#include "core/UnitsTable.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A use the engine's tasks answer offers.
struct OnbUse
{
    QString id;
    QString label;
    qint64 len = 150; // goal length of one task, in the session's unit

    bool operator==(const OnbUse&) const = default;
};

// The task of one piece.
struct OnbTask
{
    QString prompt;
    std::optional<QString> material;
    std::optional<int> scene; // index into the answer's scenes
    bool warm = false;        // the warm-up, piece index 0
    bool hasAlts = false;     // the task has alternative topics

    bool operator==(const OnbTask&) const = default;
};

// Reading the engine's tasks answer ("/api/onb/tasks"). Pure: every reader walks the answer
// again; values of the wrong kind degrade to the defaults instead of failing.
class OnbTasks
{
public:
    OnbTasks() = delete;

    // The value under a key when it is an object.
    static std::optional<QJsonObject> dict(const QJsonObject& data, const QString& key);
    // The object elements of an array under a key, in order; empty for anything else.
    static QList<QJsonObject> list(const QJsonObject& data, const QString& key);

    // Use objects with text "id" and "label", in answer order; "len" defaults to 150.
    static QList<OnbUse> uses(const QJsonObject& data);
    // The text elements of "scenes".
    static QStringList scenes(const QJsonObject& data);
    // "tasks_" + use, or "tasks" when that list is empty.
    static QList<QJsonObject> taskList(const QJsonObject& data, const QString& use);
    // The task of piece `index`: the warm-up at 0, else the list's task taken round, with the
    // chosen variant's keys laid over it.
    static OnbTask task(const QJsonObject& data, const QString& use, const QMap<qint64, qint64>& variants,
                        qint64 index);
    // The answer's units when they are for `lang`, else the built-in table of the language.
    static UnitsTable units(const QJsonObject& data, const QString& lang);
};
