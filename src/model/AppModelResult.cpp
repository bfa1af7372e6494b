// Following an accepted job to its end: the result poll and its table of states, the ends of a
// job (stopped, refused at its start), and the cancel request.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

AppModel::Done doneFrom(const JobResult& answer)
{
    AppModel::Done done;
    done.output = answer.output;
    done.warns = answer.warns;
    done.regen = answer.regen;
    done.tookSec = answer.tookSec;
    done.pairs = answer.pairs;
    done.redoLeft = answer.redoLeft;
    done.redoParts = answer.redoParts;
    done.redoEdited = answer.redoEdited;
    done.profileChanged = answer.profileChanged;
    done.form = answer.form;
    done.inputProse = answer.inputProse;
    return done;
}

bool wroteParts(const JobResult& answer)
{
    return answer.doneParts.value_or(0) >= 1;
}

} // namespace

void AppModel::startResultPolling(const QString& id)
{
    if (m_resultTask)
        m_resultTask->cancel();
    m_resultTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"result poll"_s, followResult(id, m_resultTask, ticket()));
}

QCoro::Task<void> AppModel::followResult(QString id, std::shared_ptr<TaskHandle> handle, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    // After every wait: a cancelled poll, a gone model, or panes that moved on touch nothing.
    const auto stale = [&] { return handle->cancelled() || !self || !isCurrent(ticket); };

    co_await handle->sleep(rewriteTimings.resultFirstRead);
    int unanswered = 0;
    while (true) {
        if (stale() || !m_backend)
            co_return;
        std::optional<JobResult> answer;
        bool busy = false;
        try {
            answer = co_await m_backend->result(id);
        } catch (const APIError& refusal) {
            // An engine with every connection taken still runs the job: a missed read, tried
            // again, that says nothing of a lost engine either.
            busy = refusal.engineBusy();
            if (!busy) {
                if (!stale())
                    finishWithError(refusal.key);
                co_return;
            }
        } catch (const std::exception&) {
        }
        if (stale())
            co_return;

        if (!answer) {
            if (!busy && ++unanswered >= rewriteTimings.resultReadFailLimit) {
                NativeLog::write(u"rewrite: job "_s + id + u" lost: "_s + QString::number(unanswered)
                                 + u" result reads in a row got no answer"_s);
                finishWithError(u"status_error_generic"_s);
                co_return;
            }
            co_await handle->sleep(rewriteTimings.resultInterval);
            continue;
        }
        unanswered = 0;

        if (answer->state == u"done"_s) {
            m_result = doneFrom(*answer);
            setWorking(false);
            m_canceling = false;
            m_copied = false;
            m_lastCompletedOutput = answer->output;
            emit changed();
            reportHotkeyJob(answer->output, std::nullopt);
            co_await refreshHistory();
            co_return;
        }
        if (answer->state == u"canceled"_s) {
            if (wroteParts(*answer)) {
                m_result = Stopped::fromAnswer(*answer, id, std::nullopt);
                startStoppedWatch(id);
            } else {
                m_result = ResultState::Canceled{answer->partial};
            }
            setWorking(false);
            m_canceling = false;
            emit changed();
            NativeLog::write(u"cancel: job "_s + id + u" ended canceled, "_s
                             + QString::number(answer->partial.toUcs4().size()) + u" chars kept"_s);
            reportHotkeyJob(std::nullopt, u"canceled_note"_s);
            co_await refreshHistory();
            co_return;
        }
        if (answer->state == u"error"_s) {
            const QString key = answer->errorKey.value_or(u"status_error_generic"_s);
            if (wroteParts(*answer)) {
                finishStopped(Stopped::fromAnswer(*answer, id, unitKey(key)));
                DetachedTask::start(u"history read"_s, refreshHistory());
            } else {
                finishWithError(key);
            }
            co_return;
        }

        Running running;
        running.partial = answer->partial;
        running.chunk = answer->chunk.value_or(0);
        running.chunks = answer->chunks.value_or(0);
        running.etaSec = answer->etaSec;
        running.redoing = answer->redoing;
        if (!(m_result == ResultState(running))) {
            m_result = running;
            emit changed();
        }
        co_await handle->sleep(rewriteTimings.resultInterval);
    }
}

void AppModel::finishStopped(const Stopped& stopped)
{
    if (m_resultTask)
        m_resultTask->cancel();
    m_result = stopped;
    startStoppedWatch(stopped.id);
    setWorking(false);
    m_canceling = false;
    emit changed();
    reportHotkeyJob(std::nullopt, stopped.errorKey);
}

void AppModel::handleSubmitError(const std::exception& error)
{
    const auto* refusal = dynamic_cast<const APIError*>(&error);
    if (!refusal) {
        finishWithError(u"status_error_generic"_s);
        return;
    }
    if (refusal->code != 400) {
        finishWithError(refusal->key);
        return;
    }
    // The refusal is about the input: it shows under the box, and the pane is emptied.
    m_noteKey = refusal->key;
    m_result = ResultState();
    setWorking(false);
    m_canceling = false;
    emit changed();
    reportHotkeyJob(std::nullopt, refusal->key);
}

bool AppModel::isRunningSplit() const
{
    const Running* running = m_result.busy();
    return m_working && running && running->chunks >= 2;
}

// --- Cancel -------------------------------------------------------------------------------

bool AppModel::canCancel() const
{
    return m_working && m_jobID && !m_canceling;
}

void AppModel::cancelRewrite()
{
    if (!m_backend || !m_jobID)
        return;
    if (!m_working || m_canceling)
        return;
    m_canceling = true;
    emit changed();
    NativeLog::write(u"cancel: POST /api/cancel id="_s + *m_jobID);
    DetachedTask::start(u"cancel"_s, runCancel(*m_jobID, ticket()));
}

QCoro::Task<void> AppModel::runCancel(QString id, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    QString failure;
    try {
        co_await m_backend->cancel(id);
        co_return;   // the result poll sees the job end
    } catch (const TransportError& error) {
        failure = error.description;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    NativeLog::write(u"cancel: refused ("_s + failure + u"); the poll decides"_s);
    // A newer job has a cancel button of its own; only this job's button comes back.
    if (self && isCurrent(ticket) && m_canceling) {
        m_canceling = false;
        emit changed();
    }
}
