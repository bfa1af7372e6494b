#pragma once

#include "core/Strings.h"
#include "engine/answers/RedoRange.h"

#include <QString>

#include <optional>

// The body of the question asked before a redo takes a hand correction away. It lives with the
// model, which asks the question; the redo-by-parts sheet shows the same parts.
class RedoRevert
{
public:
    RedoRevert() = delete;

    // No part: the whole result. A range that reaches beyond the part names the run of parts;
    // a range of just the part counts as none. Numbers are plain digits.
    static QString body(std::optional<int> part, const std::optional<RedoRange>& reverts, const Strings& strings);
};
