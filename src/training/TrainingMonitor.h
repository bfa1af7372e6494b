#pragma once

#include <QCoroTask>
#include <QObject>

// The watch over one style training, one shared instance. This build starts no trainings: there
// is never a running one to restore.
class TrainingMonitor : public QObject
{
    Q_OBJECT
public:
    static TrainingMonitor& shared()
    {
        static TrainingMonitor instance;
        return instance;
    }

    bool isRunning() const { return false; }
    // A training was started and has not ended or been refused.
    bool isOnItsWay() const { return false; }
    // Sign-out: puts away whatever is watched.
    void forgetAll() {}
    // Looks for a running training of the account; false asks to be called again later.
    QCoro::Task<bool> restoreIfNeeded() { co_return true; }

signals:
    void changed();

private:
    TrainingMonitor() = default;
};
