#pragma once

#include <QString>

#include <optional>

// The exit a refusal card offers (the top bar's status line and the result pane's card).
class GuideRefusal
{
public:
    GuideRefusal() = delete;

    enum class Exit { None, Guide };

    // "status_error_no_profile" leads to the style-training guide; every other key, and none,
    // offers no exit.
    static Exit exitFor(const std::optional<QString>& key);
};
