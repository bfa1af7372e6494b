#pragma once

#include "core/TaskHandle.h"
#include "engine/answers/TrainStatus.h"
#include "training/TrainingHost.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Watches one training run of the engine at a time, named by its onboarding session's id: polls
// its status until it is done or failed, keeps the last status for the screens, nudges a run
// that stays "none", looks for a run still going after launch or sign-in, and forgets everything
// at sign-out. One shared instance on the GUI thread; `changed()` follows every published change.
class TrainingMonitor : public QObject
{
    Q_OBJECT
public:
    // A poll follows the end of the previous one after this.
    static constexpr std::chrono::seconds pollInterval{5};

    static TrainingMonitor& shared();
    ~TrainingMonitor() override;

    // What the monitor asks of the application; installed at start-up.
    TrainingHost host;
    std::chrono::milliseconds pollEvery = pollInterval;
    // Reads the account's guide again, forced, after a run is done.
    std::function<void()> readGuideAgain;

    // Starts watching a session's run; the same sid while its poll runs changes nothing.
    void watch(const QString& sid);
    // Watches a run that was just started, forgetting an ended run of the same session first.
    void watchNewRun(const QString& sid);
    // Looks for a running training among the stored sessions and watches it. False only when
    // the engine still loads the account and the check must be made again later.
    QCoro::Task<bool> restoreIfNeeded();
    // Sign-out: puts away whatever is watched.
    void forgetAll();
    // Drops a watch that has ended, or whatever is held when no poll runs.
    void forgetFinished();
    // Self-check hook: takes a status as the watched one without asking the engine.
    void ingestForSelftest(const TrainStatus& status);

    const std::optional<TrainStatus>& status() const { return m_status; }
    const std::optional<QString>& sid() const { return m_sid; }
    const std::optional<QDateTime>& doneAt() const { return m_doneAt; }
    bool polling() const { return m_task != nullptr; }

    bool isRunning() const;
    // A poll exists and the run has not ended and was not refused.
    bool isOnItsWay() const;
    bool isDone() const;
    bool isFailed() const;
    bool hasState() const;
    std::optional<QString> failureKey() const;
    bool canRetry() const;
    // Why the engine refused to start the run ("none" with an error key).
    std::optional<QString> refusalKey() const;
    double elapsedSec() const;

signals:
    void changed();

private:
    friend struct TrainingMonitorTestAccess;
    TrainingMonitor() = default;

    QCoro::Task<void> pollLoop(std::shared_ptr<TaskHandle> token, QString sid);
    QCoro::Task<void> pollOnce(std::shared_ptr<TaskHandle> token, QString sid);
    QCoro::Task<void> nudgeIfStuck(QString sid);
    void cancelTask();
    bool stateIs(const QString& state) const;

    std::optional<TrainStatus> m_status;
    std::optional<QString> m_sid;
    std::optional<QDateTime> m_doneAt;
    std::shared_ptr<TaskHandle> m_task;
    int m_noneStreak = 0;
    bool m_nudged = false;
    int m_epoch = 0;
};
