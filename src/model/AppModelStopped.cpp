// Stopped jobs in parts: the watch that reads a job waiting to go on, the lines for its stop
// reason and its parts, the copy of its written text, and the stopped result of a history row.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"
#include "model/Presenter.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The watch never reads faster than this, whatever its interval says.
constexpr double stoppedWatchFloorSeconds = 0.02;

bool waits(const AppModel::Stopped* stopped)
{
    return stopped && !stopped->fromHistory && stopped->stop == u"wait"_s;
}

} // namespace

void AppModel::stopStoppedWatch()
{
    if (m_stoppedWatchTask) {
        m_stoppedWatchTask->cancel();
        m_stoppedWatchTask.reset();
    }
}

void AppModel::startStoppedWatch(const QString& id)
{
    stopStoppedWatch();
    const Stopped* shown = m_result.stopped();
    if (!shown || shown->id != id || shown->stop != u"wait"_s)
        return;
    m_stoppedWatchTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"stopped watch"_s, runStoppedWatch(id, m_stoppedWatchTask, ticket()));
}

QCoro::Task<void> AppModel::runStoppedWatch(QString id, std::shared_ptr<TaskHandle> handle, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    while (true) {
        if (handle->cancelled() || !self)
            co_return;
        const double seconds = std::max(stoppedWatchSeconds, stoppedWatchFloorSeconds);
        co_await handle->sleep(std::chrono::milliseconds(qint64(seconds * 1000)));
        // The panes of another account, or a newer job or a restored row, end the watch.
        if (handle->cancelled() || !self || !isCurrent(ticket))
            co_return;
        const Stopped* shown = m_result.stopped();
        if (!waits(shown) || shown->id != id)
            co_return;
        if (stoppedWatchIsActive && stoppedWatchIsActive())
            co_await refreshStopped(id, ticket);
    }
}

QCoro::Task<void> AppModel::refreshStopped(QString id, RunTicket ticket)
{
    if (!m_backend)
        co_return;
    QPointer<AppModel> self(this);
    JobResult answer;
    try {
        answer = co_await m_backend->result(id);
    } catch (const std::exception&) {
        // The watch reads again at its next turn.
        co_return;
    }
    if (!self || !isCurrent(ticket) || m_working)
        co_return;
    const Stopped* shown = m_result.stopped();
    // A row put back from the history is never replaced by the engine's job of the same id.
    if (!shown || shown->id != id || shown->fromHistory)
        co_return;
    if (answer.state != u"error"_s && answer.state != u"canceled"_s)
        co_return;
    if (answer.doneParts.value_or(0) < 1)
        co_return;
    const Stopped next = Stopped::fromAnswer(answer, id, shown->errorKey);
    if (next == *shown)
        co_return;
    NativeLog::write(u"stopped: job "_s + id + u" now resumable="_s + (next.resumable ? u"true"_s : u"false"_s)
                     + u" stop="_s + next.stop.value_or(u"-"_s));
    m_result = next;
    emit changed();
}

void AppModel::refreshStoppedNow()
{
    const Stopped* shown = m_result.stopped();
    if (!waits(shown) || m_working)
        return;
    DetachedTask::start(u"stopped read"_s, refreshStopped(shown->id, ticket()));
}

std::optional<QString> AppModel::stopReasonText(const Stopped& stopped) const
{
    if (!stopped.stop)
        return std::nullopt;
    if (*stopped.stop == u"wait"_s) {
        if (stopped.waitMin)
            return m_strings.fill(u"split_stop_wait_pattern"_s, {{u"minutes"_s, QString::number(*stopped.waitMin)}});
        return m_strings.t(u"split_stop_wait"_s);
    }
    if (*stopped.stop == u"limit"_s)
        return m_strings.t(u"split_stop_limit"_s);
    return m_strings.t(u"split_stop_other"_s);
}

QString AppModel::stoppedLine(const Stopped& stopped) const
{
    return m_strings.fill(u"split_stopped_pattern"_s,
                          {{u"i"_s, QString::number(stopped.doneParts)}, {u"n"_s, QString::number(stopped.partsTotal)}});
}

void AppModel::copyStopped()
{
    const Stopped* shown = m_result.stopped();
    if (!shown)
        return;
    if (writeStoppedCopy)
        writeStoppedCopy(shown->partial);
    // What the paste shortcut pastes stays the last finished output.
    markCopied();
}

AppModel::Stopped AppModel::stopped(const HistoryItem& from)
{
    Stopped stopped;
    stopped.partial = from.output;
    stopped.errorKey = from.error;
    stopped.doneParts = from.doneParts.value_or(0);
    stopped.partsTotal = from.partsTotal && *from.partsTotal > stopped.doneParts ? *from.partsTotal : stopped.doneParts;
    stopped.resumable = false;
    stopped.id = from.jobId.value_or(QString());
    stopped.stop = from.stop;
    stopped.fromHistory = true;
    return stopped;
}
