#pragma once

#include "core/Boot.h"

#include <QList>

// What a launch starts, fixed by the switches: exactly one branch, and in the normal start the
// self-check runs that go alongside it, in the order they are started.
struct LaunchPlan
{
    enum class Branch {
        AXProbe,          // the Accessibility diagnostic run only
        I18nSelftest,     // the copy-and-language run only
        AccountSelftest,  // the account self-check run only
        NormalStart,      // the model's start, the window wait and any runs below
    };
    enum class Run { Hotkey, V2, V3, Standalone, Shots, Compose };

    Branch branch = Branch::NormalStart;
    // Empty unless the branch is the normal start.
    QList<Run> runs;

    static LaunchPlan of(const Boot::Switches& switches);

    friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};
