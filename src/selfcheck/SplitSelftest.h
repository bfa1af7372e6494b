#pragma once

#include <QCoroTask>
#include <QStringList>

// The split-rewrite checks: long texts rewritten in parts, stopped jobs, redo by parts and
// revert of hand corrections. Runs only as a step of the account self-check run.
class SplitSelftest
{
public:
    SplitSelftest() = delete;

    struct Outcome
    {
        int checks = 0;
        QStringList failures;
    };

    // Runs the checks, restores what it changed and never ends the process.
    static QCoro::Task<Outcome> run();
};
