#pragma once

#include "core/AppConfig.h"

#include <QString>

#include <memory>
#include <optional>

// A check-only updater: it may read a feed and open the page of a newer version; it never
// downloads or runs anything.
class UpdateController
{
public:
    virtual ~UpdateController() = default;

    // A check can be made now (a feed is known and no check is running).
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;
};

// The one holder of the update controller.
class Updates
{
public:
    static Updates& shared();

    // Makes the controller; self-check runs never do.
    void start();
    // The settings were read: their "update_feed" is where checks look.
    void useSettings(const std::optional<AppConfig>& settings);
    // The check of the menus: only logs when there is no controller.
    void checkNow();

    // None until `start()` made one.
    UpdateController* controller() const { return m_controller.get(); }

private:
    Updates() = default;

    std::unique_ptr<UpdateController> m_controller;
};
