#pragma once

#include <future>

// Parses the system's font configuration on a thread of its own from the first moment of the
// process, while the toolkit starts: the configuration's many files take as long to read as the
// application object takes to make, and the toolkit's font list waits for them. Joined when it
// goes; needs nothing of the toolkit, so it may outlive the application object.
class FontConfigLoad
{
public:
    FontConfigLoad();
    ~FontConfigLoad();

    FontConfigLoad(const FontConfigLoad&) = delete;
    FontConfigLoad& operator=(const FontConfigLoad&) = delete;

    // Blocks until the configuration is read; callable from any thread.
    void wait() const;

private:
    std::shared_future<void> m_done;
};
