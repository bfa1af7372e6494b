#pragma once

#include <QString>

// The report of a self-check run whose checks are not in this build: one failure and a failing
// summary, so a run never passes without having checked anything.
namespace NotBuiltYet {

// Logs prefix + "FAIL not built yet" and prefix + "FAIL (1)", stops the engine this process may
// have started, drains the log and ends the event loop with status 1. Runs from the event loop,
// as every run's end does.
void finishRun(const QString& prefix);

} // namespace NotBuiltYet
