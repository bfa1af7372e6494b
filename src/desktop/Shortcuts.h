#pragma once

#include "core/AppConfig.h"

#include <optional>

// The one capture-and-paste controller: the status-bar menu and the global hot keys. This build
// has neither yet; the launch starts it all the same so the order of start-up stays fixed.
class Shortcuts
{
public:
    static Shortcuts& shared();

    // Makes the status-bar menu and follows the model. Nothing to make yet.
    void start();
    // Registers the capture and paste hot keys from the settings (none: the defaults).
    void installHotkeys(const std::optional<AppConfig>& config);

    bool started() const { return m_started; }

private:
    Shortcuts() = default;

    bool m_started = false;
};
