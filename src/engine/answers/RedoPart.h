#pragma once

#include "engine/answers/RedoRange.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One part of a split result that can be redone on its own; identified by `i`.
struct RedoPart
{
    int i = 1;                          // 1 or more; sent back as "part" by a redo
    int left = 0;                       // redos the part has left, never negative
    QString head;                       // the beginning of the part's text
    bool edited = false;                // the part carries a hand correction
    std::optional<RedoRange> reverts;   // parts whose hand corrections a redo would drop

    static std::optional<RedoPart> fromJson(const QJsonValue& json);

    // The readable parts of a "redo" object's "parts" array, in the engine's order; anything
    // that is not such an object gives the empty list.
    static QList<RedoPart> list(const QJsonValue& redo);

    friend bool operator==(const RedoPart&, const RedoPart&) = default;
};
