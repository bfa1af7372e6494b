#pragma once

// A check-only updater: it may read a feed and say that a newer version exists; it never
// downloads or runs anything.
class UpdateController
{
public:
    virtual ~UpdateController() = default;

    // A check can be made now (none is running).
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;
};

// The one holder of the update controller.
class Updates
{
public:
    static Updates& shared();

    // Self-check runs never start it. This build has no update feed, so no controller is made.
    void start();

    // None until `start()` made one.
    UpdateController* controller() const { return m_controller; }

private:
    Updates() = default;

    UpdateController* m_controller = nullptr;
};
