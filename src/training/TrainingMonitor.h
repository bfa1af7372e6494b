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
    // Looks for a running training of the account; false asks to be called again later.
    QCoro::Task<bool> restoreIfNeeded() { co_return true; }

signals:
    void changed();

private:
    TrainingMonitor() = default;
};
