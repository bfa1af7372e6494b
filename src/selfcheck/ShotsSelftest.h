#pragma once

// The screenshot run ("--shots").
class ShotsSelftest
{
public:
    ShotsSelftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
