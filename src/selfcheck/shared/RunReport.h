#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// How every self-check run reports and ends: one line per failure, one summary line, the log
// drained, then exit status 0 or 1. Each run passes its own prefix ("accountselftest: " ...).
namespace RunReport {

// prefix + "FAIL " + text for each failure in order, then prefix + "PASS" or
// prefix + "FAIL (" + count + ")".
QStringList lines(const QString& prefix, const QStringList& failures);

// 0 with no failure, 1 otherwise, however many there are.
int exitStatus(const QStringList& failures);

// What ending a run does besides logging; tests replace the exit.
struct Ending
{
    // A run that drives the application's own engine stops it here, after the summary line and
    // before the drain. Empty: nothing to stop.
    std::function<QCoro::Task<void>()> stopEngine;
    // Ends the process's event loop; QCoreApplication::exit by default.
    std::function<void(int)> exit;
};

// Logs the report, runs `stopEngine` (when set), drains the log so every line is in
// "native.log", then calls the exit with the status. Returns the status.
QCoro::Task<int> finish(QString prefix, QStringList failures, Ending ending = {});

} // namespace RunReport
