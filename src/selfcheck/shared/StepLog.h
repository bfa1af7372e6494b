#pragma once

#include "core/NativeLog.h"

#include <QString>

#include <utility>

// Every group of the account run, and every table of the runs it hands over to, says its name as
// it begins, so a reader of the log (and the test around the run) sees which of them ran.
namespace StepLog {

// "accountselftest: running " + name; a step's table is named "<step>: <table>".
inline void running(const QString& name)
{
    NativeLog::write(QStringLiteral("accountselftest: running ") + name);
}

// Says the step's name, then runs it: one statement, so a step taken out leaves no name behind.
template <typename Step>
decltype(auto) step(const QString& name, Step&& body)
{
    running(name);
    return std::forward<Step>(body)();
}

} // namespace StepLog
