/*
 * Decides whether a launch runs or ends, from the results of the lock and the bus claim, and
 * gathers the log lines that explain it. It touches neither the lock nor the bus: the caller acts
 * on the decision and writes the lines.
 */
#include "app/SingleInstance.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString SingleInstance::lockPath(const QString& supportDir)
{
    return QDir(supportDir).filePath(u"instance.lock"_s);
}

SingleInstance::Decision SingleInstance::decide(InstanceLock::Outcome lock, ReopenService::Outcome bus,
                                                const QString& lockPath, const QString& lockFailure,
                                                const QString& serviceName)
{
    using Bus = ReopenService::Outcome;
    Decision decision;
    if (lock == InstanceLock::Outcome::Failed)
        decision.lines << u"launch: could not lock "_s + lockPath + u" ("_s + lockFailure
                + u"); only the session bus tells of a running copy"_s;

    // Tested before the lock, so a launch that reached the other copy ends without the line saying
    // that copy cannot be asked.
    if (bus == Bus::Forwarded) {
        decision.lines << ReopenService::logLine(bus, serviceName);
        decision.run = false;
        return decision;
    }
    if (lock == InstanceLock::Outcome::Taken) {
        // The copy that holds the lock cannot be reached over the bus: it is told nothing, and
        // this launch ends as a forwarded one does.
        decision.lines << u"launch: already running ("_s + lockPath + u" is locked); it cannot be asked to reopen"_s
                + (bus == Bus::NoBus ? u" without a session bus"_s : QString()) + u", exiting"_s;
        decision.run = false;
        return decision;
    }
    // The launch still runs here; an unanswered bus name only adds a line.
    if (bus == Bus::Unanswered)
        decision.lines << ReopenService::logLine(bus, serviceName);
    return decision;
}
