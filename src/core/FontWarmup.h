#pragma once

#include <thread>

// Reads the system's font list on a thread of its own while the window is being built: the
// first text measured on the GUI thread then finds it read instead of waiting for it. Made
// right after the application object; waits for the thread when it goes.
class FontWarmup
{
public:
    FontWarmup();
    ~FontWarmup();

    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::thread m_thread;
};
