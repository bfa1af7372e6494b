#pragma once

#include <QCoroTask>
#include <QStringList>

// The account-switch checks: one screen used by several accounts in turn never shows or sends
// one account's work to another. Runs only as a step of the account self-check run.
class AccountSwitchSelftest
{
public:
    AccountSwitchSelftest() = delete;

    struct Outcome
    {
        int checks = 0;
        QStringList failures;
    };

    // Runs the checks, restores what it changed and never ends the process.
    static QCoro::Task<Outcome> run();
};
