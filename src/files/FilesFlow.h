#pragma once

#include "platform/KeepAwake.h"

#include <QObject>

#include <memory>

// The file-rewriting flow, owned by the application model. This build has no file jobs yet: the
// flow is never busy and shows no job.
class FilesFlow : public QObject
{
    Q_OBJECT
public:
    FilesFlow() = default;

    // A file plan or job is under way; rewrite starts and quit wait longer while it is.
    bool busy() const { return false; }
    // A file job is shown in the window.
    bool hasJob() const { return false; }
    // For the quit and sign-out questions: a file job runs.
    bool runs() const { return false; }
    // File rewriting is offered, and a job could start now.
    bool enabled() const { return false; }
    bool canStart() const { return false; }
    // Shows the file open panel when a job can start.
    void pick() {}
    // A sign-out stopped a running file job; the quit then gives the engine more time.
    bool signOutStoppedRun = false;
    // A sign-out request is on its way; set before it is sent, cleared by `signOutAnswered()`.
    bool signingOut = false;
    // A file job may be running at the engine.
    bool hasRunInFlight() const { return false; }
    // The sign-out request ended and the status was read again.
    void signOutAnswered() { signingOut = false; }
    // Sign-out: the plan, the job and the list are put away.
    void forget() {}
    // Held while a file job runs.
    std::unique_ptr<KeepAwakeActivity> keepAwakeActivity;

    // Puts a finished job away.
    void close() {}
    // Follows the file job the engine's status reports.
    void statusChanged() {}

signals:
    void changed();
};
