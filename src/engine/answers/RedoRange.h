#pragma once

#include <QJsonValue>

#include <optional>

// A range of result parts [from, to] with 1 <= from <= to.
struct RedoRange
{
    int from = 1;
    int to = 1;

    // A JSON array of exactly two whole numbers; anything else gives nothing.
    static std::optional<RedoRange> fromJson(const QJsonValue& json);

    friend bool operator==(const RedoRange&, const RedoRange&) = default;
};
