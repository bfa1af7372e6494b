#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class Backend;
class Onboarding;
class TrainingMonitor;

// The relaunch retry leg's state and steps: a failed upload training reopened after simulated
// relaunches, with each way on from its failed screen.
class RelaunchLeg
{
public:
    RelaunchLeg(Backend& client, Onboarding& model, TrainingMonitor& training, QString sid);

    // Runs every stage; answers the failures.
    QCoro::Task<QStringList> run();

private:
    // Makes the engine's record of the session a failed run with `note`; false when not written.
    bool failed(const QString& note, bool usedStored) const;
    // A relaunch within the process: what memory holds goes, the stored pointer and the
    // engine's state stay. The light form keeps the training monitor's knowledge. No suspension
    // between the steps, so nothing of the forgotten state is taken in between.
    void relaunch(bool full);
    // The model shows the session's failed screen with 「文章を足す」.
    bool onAddWritingScreen() const;
    QCoro::Task<bool> firstRun();
    QCoro::Task<bool> reopenWithOwnLine();
    QCoro::Task<void> addWriting();
    QCoro::Task<void> pasteAcrossRelaunch();
    QCoro::Task<void> addAndRestart();
    QCoro::Task<bool> storedWriting();
    QCoro::Task<void> retryAfterRelaunch();
    void check(bool holds, const QString& text);
    // After a start or retry: whether the monitor watched the session again, then whether the
    // training finished.
    struct Restart
    {
        bool restarted = false;
        bool done = false;
    };
    QCoro::Task<Restart> watchRestart();

    Backend& m_client;
    Onboarding& m_model;
    TrainingMonitor& m_training;
    QString m_sid;
    QStringList m_failures;
};
