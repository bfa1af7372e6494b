#pragma once

#include <QCoroTask>
#include <QStringList>

// The file-rewriting checks. Runs only as a step of the account self-check run.
class FilesSelftest
{
public:
    FilesSelftest() = delete;

    // Runs the checks, restores what it changed, logs
    // "accountselftest: files: <checks> checks, <failures> failed" and returns the failure texts,
    // each beginning "files: ". Never ends the process.
    static QCoro::Task<QStringList> run();
};
