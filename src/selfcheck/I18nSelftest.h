#pragma once

// The copy-and-language self-check run ("--i18n-selftest").
class I18nSelftest
{
public:
    I18nSelftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
