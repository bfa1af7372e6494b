#pragma once

#include "engine/answers/FilesInfo.h"
#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "files/FilesHost.h"
#include "files/FilesPickFilter.h"
#include "platform/KeepAwake.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TaskHandle;

// The waits of file rewriting. The flow holds one copy; tests shorten them.
struct FilesTimings
{
    // After every read of a running job, and after every failed read.
    std::chrono::milliseconds jobPoll{1000};
    // Failed job reads in a row that end following as lost.
    int lostAfterFailedReads = 10;
    // A "busy" plan refusal soon after our own plan cancel is asked again this often ...
    std::chrono::milliseconds quietReask{250};
    // ... for this long after the first such refusal; and only within this long after the cancel.
    double quietDeadlineSeconds = 5.0;
    double quietWindowSeconds = 5.0;
};

// The file-rewriting flow, owned by the application model: the plan being read or asked about,
// the job being followed, and the flags the rest of the application reads (holding rewrites and
// hot keys back, the quit and sign-out questions). Every asynchronous answer is checked against
// `epoch` (grows at each sign-out) and plan answers also against `planTicket` (grows when a
// reading is let go), so a late answer never touches the state of a later account or plan.
class FilesFlow : public QObject
{
    Q_OBJECT
public:
    FilesFlow();
    ~FilesFlow() override;

    // Installed by the model right after it makes the flow.
    FilesHost host;
    // Installed by the window: shows the open panel.
    FilesOpenPanelShow showOpenPanel;
    FilesTimings timings;
    // Seconds of a monotonic clock; tests replace it.
    std::function<double()> uptime;

    // --- Published state (each setter notifies on a real change) ------------------------------

    const std::optional<FilesPlan>& plan() const { return m_plan; }
    void setPlan(std::optional<FilesPlan> value);
    bool planPending() const { return m_planPending; }
    void setPlanPending(bool value);
    const std::optional<FilesJob>& job() const { return m_job; }
    bool startPending() const { return m_startPending; }
    void setStartPending(bool value);
    bool stopping() const { return m_stopping; }
    bool dropTargeted() const { return m_dropTargeted; }
    // Assigns only a different value, so a stream of drag events notifies once per change.
    void setDropTargeted(bool value);
    bool signingOut() const { return m_signingOut; }
    void setSigningOut(bool value);
    bool heldBySignOut() const { return m_heldBySignOut; }
    void setHeldBySignOut(bool value);

    // --- Plain state -------------------------------------------------------------------------

    // Set: replaces the engine's "files" verdict in `enabled` and lets `canStart` skip the
    // engine-ready test (screen self-check runs only).
    std::optional<bool> enabledForSelftest;
    // Held while a file job runs.
    std::unique_ptr<KeepAwakeActivity> keepAwakeActivity;
    // The status's file job is not followed until a status reports none.
    bool ignoresServerRun = false;
    // A sign-out happened while a file job may have run: the quit gives the engine 15 s.
    bool signOutStoppedRun = false;
    // The open panel on screen, if any.
    QPointer<QObject> openPanel;
    std::unique_ptr<FilesPickFilter> pickFilter;
    // The lower-case UUID of the plan being read.
    std::optional<QString> planID;
    // When this flow last began telling the engine to stop reading (monotonic seconds).
    std::optional<double> ownPlanCancelAt;
    // Plan answers dropped because their plan had been let go.
    int droppedPlanAnswers = 0;

    int epoch() const { return m_epoch; }
    int planTicket() const { return m_planTicket; }
    // A plan request is on its way (dropped, never cancelled, when the plan is let go).
    bool hasPlanTask() const { return m_planTask; }
    // A job is being followed.
    bool hasPollTask() const { return m_pollTask != nullptr; }

    // --- Predicates ----------------------------------------------------------------------------

    // File work holds rewrites, hot keys and switches back.
    bool busy() const;
    // A file job runs or is being started, as the quit and sign-out questions see it.
    bool runs() const;
    // A file job may run at the engine, whatever the sign-out state.
    bool hasRunInFlight() const;
    // The feature is offered (the button and the menu item show).
    bool enabled() const;
    // Documents can be chosen and sent for a plan now.
    bool canStart() const;
    bool canStop() const;
    // The result list shows.
    bool showsList() const { return m_job.has_value(); }
    // The job list is on screen (older name kept for the model's callers).
    bool hasJob() const { return showsList(); }
    // The status's "files" block.
    std::optional<FilesInfo> info() const;

    // --- Operations ----------------------------------------------------------------------------

    // Takes in the latest status: adopts a file job nobody follows, or ends an ignored one.
    void statusChanged();
    // Self-check runs: shows the given job (or none) and stops following.
    void showJobForSelftest(std::optional<FilesJob> job);

    // Shows the open panel when a job can start.
    void pick();
    // The panel's choice.
    void picked(const QList<QUrl>& urls);
    // The one road to a plan: the chosen or dropped URLs.
    void ask(const QList<QUrl>& urls);
    // Lets a reading go before the question is asked.
    void cancelPlan();

    // Starts the shown plan.
    void start();
    // Asks the engine to stop the running job.
    void stop();
    // Puts a job that is not running away.
    void close();
    // Follows the engine's job from now on (reads it until it ends).
    void follow();
    // The file step of a sign-out the person accepted: the list is held while the sign-out is on
    // its way and, when a file job may run at the engine, the quit gives the engine time to save.
    void beginSignOut();
    // Sign-out clean-up of the whole flow.
    void forget();
    // The sign-out request ended and the status was read again.
    void signOutAnswered();
    void signOutAnswered(std::optional<bool> signedIn);

    // The key shown for a refused file request: none or empty is generic, "busy" is busy.
    static QString errorKey(const std::optional<QString>& key);
    // A name suffix the engine may use: no separator, NUL or "..", so it stays in the folder.
    static bool safeSuffix(const QString& suffix);

signals:
    void changed();

private:
    struct PlanAsk;

    void setJob(std::optional<FilesJob> value);
    void setStopping(bool value);
    bool engineReportsJob() const;
    bool jobRuns() const;
    void tellServerPlanCancelled();
    void takePlan(const PlanAsk& ask, FilesPlan plan, bool stopped);
    QCoro::Task<void> runPlan(PlanAsk ask);
    QCoro::Task<void> runStart(QPointer<Backend> client, QStringList paths, QString lang,
                               std::optional<QString> suffix, std::optional<QString> suffixPartial,
                               std::vector<FilesJob::File> rows, int epoch);
    QCoro::Task<void> runStop(QPointer<Backend> client, int epoch);
    QCoro::Task<void> runFollow(std::shared_ptr<TaskHandle> handle, QPointer<Backend> client, quint64 serial,
                                std::optional<quint64> generation);
    void lost();
    void updateKeepAwake();
    void stopFollowing();
    void sendClear();
    std::optional<QString> catalogueSuffix(const QString& key) const;

    template <typename T>
    void publish(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }

    std::optional<FilesPlan> m_plan;
    bool m_planPending = false;
    std::optional<FilesJob> m_job;
    bool m_startPending = false;
    bool m_stopping = false;
    bool m_dropTargeted = false;
    bool m_signingOut = false;
    bool m_heldBySignOut = false;
    int m_epoch = 0;
    int m_planTicket = 0;
    bool m_planTask = false;
    std::shared_ptr<TaskHandle> m_pollTask;
};
