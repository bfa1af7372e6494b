#pragma once

// The rewrite-job self-check run ("--v2-selftest").
class V2Selftest
{
public:
    V2Selftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
