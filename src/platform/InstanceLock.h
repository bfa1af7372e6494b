#pragma once

#include <QString>

// One running copy per support folder, session bus or not: an exclusive lock on a file in that
// folder, held while the object lives (in practice the life of the process). The lock goes with
// the process however it ends, so a crashed copy never blocks the next launch.
class InstanceLock
{
public:
    enum class Outcome {
        Held,     // this process holds the lock
        Taken,    // another process holds it
        Failed,   // the file could not be opened; nothing is known about other copies
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the folder and the file when missing and takes the lock without waiting.
    Outcome acquire(const QString& path);

    // Why the last `acquire` failed; empty otherwise.
    QString failure() const { return m_failure; }

private:
    int m_fd = -1;
    QString m_failure;
};
