#pragma once

#include "platform/InstanceLock.h"
#include "platform/ReopenService.h"

#include <QString>
#include <QStringList>

// Whether a launch runs, from the support folder's lock and the session bus. The lock decides
// who runs: two copies on one state folder would each start an engine of their own. The bus
// only carries the "Reopen" to the copy that runs.
namespace SingleInstance {

// "instance.lock" in the support folder.
QString lockPath(const QString& supportDir);

struct Decision
{
    bool run = true;
    QStringList lines;   // for the log, in order
    friend bool operator==(const Decision&, const Decision&) = default;
};

Decision decide(InstanceLock::Outcome lock, ReopenService::Outcome bus, const QString& lockPath,
                const QString& lockFailure, const QString& serviceName);

} // namespace SingleInstance
