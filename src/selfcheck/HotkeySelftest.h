#pragma once

// The hot-key self-check run ("--hotkey-selftest").
class HotkeySelftest
{
public:
    HotkeySelftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
