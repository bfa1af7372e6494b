#pragma once

// The standalone self-check run ("--standalone-selftest").
class StandaloneSelftest
{
public:
    StandaloneSelftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
