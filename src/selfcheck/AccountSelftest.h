#pragma once

// The account self-check run ("--account-selftest").
class AccountSelftest
{
public:
    AccountSelftest() = delete;

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();
};
