// New jobs from the one the result pane shows: again (the same text once more) and resume (a
// stopped job in parts goes on), and the status-line override that a refused resume shows.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"
#include "files/FilesFlow.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// From this length on, again asks for the engine's plan first.
constexpr qint64 againPlanThreshold = 500;

// A null pointer counts as not resumable, so callers can pass m_result.stopped() without testing
// it first.
bool resumable(const AppModel::Stopped* stopped)
{
    return stopped && stopped->resumable && !stopped->stop;
}

} // namespace

bool AppModel::canAgain() const
{
    return m_jobID && !m_working && !m_startPending && !m_files->busy() && !m_isEditing;
}

void AppModel::again()
{
    if (!m_backend || !m_jobID)
        return;
    if (m_working || m_startPending || m_files->busy())
        return;
    const qint64 units = m_runUnits;
    const QString form = m_runForm.value_or(inputForm());
    const QString id = *m_jobID;
    // A text of 499 units starts at once, while one of 500 goes through againAfterQuestion. The
    // values handed over are copies, so they still describe this job after the wait.
    if (units < againPlanThreshold) {
        beginRun();
        DetachedTask::start(u"again"_s, submitJob(m_backend->again(id), ticket()));
        return;
    }
    DetachedTask::start(u"again after the question"_s, againAfterQuestion(units, form, id));
}

QCoro::Task<void> AppModel::againAfterQuestion(qint64 units, QString form, QString id)
{
    QPointer<AppModel> self(this);
    const std::optional<bool> yes = co_await confirmWhilePending(units, form);
    // An empty answer counts as a no, just like false.
    if (!self || !yes || !*yes)
        co_return;
    // The model may have moved on while the question was open. With another id in m_jobID, the yes
    // was given for a job the pane no longer shows.
    if (m_working || m_files->busy() || m_jobID != id)
        co_return;
    beginRun();
    DetachedTask::start(u"again"_s, submitJob(m_backend->again(id), ticket()));
}

bool AppModel::canResume() const
{
    return !m_working && !m_startPending && !m_files->busy() && resumable(m_result.stopped());
}

void AppModel::resumeStopped()
{
    if (!m_backend)
        return;
    const Stopped* stopped = m_result.stopped();
    if (!resumable(stopped))
        return;
    if (m_working || m_startPending || m_files->busy())
        return;
    // Set before the request goes out, so that a second press is turned away by the check above;
    // runResume clears it when the answer arrives.
    m_startPending = true;
    emit changed();
    NativeLog::write(u"resume: POST /api/rewrite/resume id="_s + stopped->id + u" ("_s
                     + QString::number(stopped->doneParts) + u'/' + QString::number(stopped->partsTotal)
                     + u" parts written)"_s);
    // The task gets its own copy of the stopped result, since m_result may be replaced while the
    // engine answers.
    DetachedTask::start(u"resume"_s, runResume(*stopped, ticket()));
}

// Calls beginRun only once the engine has returned an id, unlike again, which calls it before
// submitting. A refusal therefore leaves the pane as it was.
QCoro::Task<void> AppModel::runResume(Stopped stopped, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    std::optional<QString> next;
    QString refusal;
    try {
        next = co_await m_backend->resume(stopped.id);
    } catch (const APIError& error) {
        // The engine's own key reaches the status line unchanged; other exceptions show the
        // generic one.
        refusal = error.key;
    } catch (const std::exception&) {
        refusal = u"status_error_generic"_s;
    }
    // An answer whose ticket is no longer current touches neither the pending flag nor the pane.
    if (!self || !isCurrent(ticket))
        co_return;
    m_startPending = false;
    if (!next) {
        // The stopped result stays, ready for another press.
        emit changed();
        NativeLog::write(u"resume: refused ("_s + refusal + u')');
        showOverride(refusal, rewriteTimings.resumeOverride);
        co_return;
    }
    beginRun();
    m_jobID = *next;
    emit changed();
    startResultPolling(*next);
}

void AppModel::showOverride(const QString& key, std::chrono::milliseconds time)
{
    // The key stands for the given time, then the delayed call resets it and signals again so that
    // the views drop it.
    m_statusOverrideKey = key;
    emit changed();
    later(m_overrideTask, time, [this] {
        m_statusOverrideKey.reset();
        emit changed();
    });
}
