#pragma once

// The composition self-check run ("--compose-selftest").
class ComposeSelftest
{
public:
    ComposeSelftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
