#pragma once

// The onboarding self-check run ("--v3-selftest").
class V3Selftest
{
public:
    V3Selftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
