#pragma once

// The Accessibility diagnostic run ("--ax-probe"): logs what the application can see of
// another application's selection, then ends the process with status 0.
class AXProbe
{
public:
    AXProbe() = delete;

    static void start();
};
