// The engine connection and the status poll: attach or spawn once, then read the status every
// second, respawn a dead bundle engine within its limit, and count failed reads.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/KeypointFieldsModel.h"
#include "training/TrainingMonitor.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::seconds pollInterval{1};
// A dead bundle engine is started again at most this often in the life of the process.
constexpr int respawnLimit = 3;
// Failed status reads in a row from which on the fatal key shows.
constexpr int unreachableAfter = 5;

// Replaces the shown status with a read that differs from it; answers whether it did.
bool takeStatus(std::unique_ptr<StatusSnapshot>& shown, StatusSnapshot read)
{
    if (shown && *shown == read)
        return false;
    shown = std::make_unique<StatusSnapshot>(std::move(read));
    return true;
}

QString spawnFailure(const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const APIError*>(&error))
        return refusal->key;
    return QString::fromUtf8(error.what());
}

} // namespace

QCoro::Task<void> AppModel::connectThenPoll(Backend* backend)
{
    QPointer<AppModel> self(this);
    QPointer<Backend> client(backend);
    const std::optional<int> port = co_await backend->findRunning();
    if (!self || !client || self->m_shuttingDown)
        co_return;
    if (port) {
        backend->adopt(*port);
        startPolling(backend);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await backend->spawn();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !client || self->m_shuttingDown)
        co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            m_fatalKey = error.key;
            // The engine's file that is missing (the interpreter as a rule), for the status line.
            m_fatalDetail = backend->layout().missingFile().value_or(backend->layout().python);
            NativeLog::write(u"spawn failed: "_s + error.key);
        } catch (const std::exception& error) {
            m_fatalKey = u"status_error_generic"_s;
            m_fatalDetail = spawnFailure(error);
            NativeLog::write(u"spawn failed: "_s + *m_fatalDetail);
        } catch (...) {
            m_fatalKey = u"status_error_generic"_s;
            m_fatalDetail = u"unknown error"_s;
            NativeLog::write(u"spawn failed: "_s + *m_fatalDetail);
        }
        emit changed();
        co_return;
    }
    startPolling(backend);
}

void AppModel::startPolling(Backend* backend)
{
    if (m_pollTask)
        m_pollTask->cancel();
    m_pollTask = std::make_shared<TaskHandle>(this);
    runPollPass(backend, m_pollTask);
}

void AppModel::runPollPass(QPointer<Backend> backend, std::shared_ptr<TaskHandle> handle)
{
    if (handle->cancelled() || !backend)
        return;
    // Each pass starts a second after the previous one ended, so passes never overlap. A pass
    // that failed is logged and the next one comes all the same.
    const auto next = [this, backend, handle] {
        QTimer::singleShot(pollInterval, this, [this, backend, handle] { runPollPass(backend, handle); });
    };
    DetachedTask::start(u"status poll"_s, DetachedTask::guarded(u"status poll"_s, pollOnce(backend.data(), handle)), this,
                        [next](bool) { next(); });
}

bool AppModel::polling() const
{
    return m_pollTask && !m_pollTask->cancelled();
}

void AppModel::stopPolling()
{
    if (m_pollTask) {
        m_pollTask->cancel();
        m_pollTask.reset();
    }
}

void AppModel::cancelPoll()
{
    if (m_pollTask)
        m_pollTask->cancel();
}

QCoro::Task<void> AppModel::pollOnce(Backend* backend, std::shared_ptr<TaskHandle> handle)
{
    QPointer<AppModel> self(this);
    QPointer<Backend> client(backend);
    // After every wait: a pass whose poll was stopped meanwhile (shutdown) changes nothing.
    const auto gone = [&] { return !self || !client || handle->cancelled() || self->m_shuttingDown; };

    // A bundle engine is only ever our own child: a dead one is forgotten and started again.
    if (backend->layout().portFile && backend->process() && !backend->childRunning()) {
        backend->forgetDeadChild();
        m_status.reset();
        runStatusObservers();
        emit changed();
        if (m_respawns >= respawnLimit) {
            setFatal(u"status_error_generic"_s);
            NativeLog::write(u"server: gave up after "_s + QString::number(m_respawns) + u" restarts; see "_s
                             + backend->serverOutPath());
            cancelPoll();
            co_return;
        }
        ++m_respawns;
        std::optional<QString> failedKey;
        try {
            co_await backend->spawn();
        } catch (const APIError& error) {
            failedKey = error.key;
        } catch (const std::exception&) {
            failedKey = u"status_error_generic"_s;
        }
        if (gone())
            co_return;
        if (failedKey) {
            setFatal(*failedKey);
            cancelPoll();
            co_return;
        }
        // A new engine has loaded nothing yet.
        m_engineWarmed = false;
        NativeLog::write(u"server: restarted ("_s + QString::number(m_respawns) + u"/"_s
                         + QString::number(respawnLimit) + u")"_s);
        co_return;
    }

    if (!backend->port()) {
        const std::optional<int> port = co_await backend->findRunning();
        if (gone())
            co_return;
        if (!port) {
            if (backend->process() && !backend->childRunning()) {
                setFatal(u"status_error_generic"_s);
                NativeLog::write(u"spawned server exited before it answered; see "_s + backend->serverOutPath());
                cancelPoll();
            } else if (backend->childOverdue()) {
                // Ended like a crash: the next pass starts it again (within the limit) or,
                // without a port file to wait for, says that it ended before it answered.
                NativeLog::write(u"server: the spawned server named no port within "_s
                                 + QString::number(std::chrono::duration<double>(backend->firstPortLimit).count())
                                 + u" s; ending it; see "_s + backend->serverOutPath());
                backend->killChild();
            }
            co_return;
        }
        backend->adopt(*port);
        co_await refreshHistory();
        co_return;
    }

    bool failed = false;
    const std::optional<StatusSnapshot> next = co_await readStatus(backend, &failed);
    if (gone())
        co_return;
    if (failed) {
        ++m_failStreak;
        if (m_failStreak >= unreachableAfter) {
            setFatal(u"status_error_generic"_s);
            NativeLog::write(u"status unreachable "_s + QString::number(m_failStreak) + u"x on port "_s
                             + QString::number(backend->port().value_or(-1)));
        }
        co_return;
    }
    if (!next || statusPinnedForSelftest)
        co_return;

    const bool first = !m_status;
    const bool changedForLog = changesStateLine(*next);
    // An equal read changes nothing that is shown: no signal, so idle views neither lay out nor paint.
    const bool published = applyStatus(*next) || m_fatalKey.has_value();
    m_failStreak = 0;
    m_fatalKey.reset();
    if (published)
        emit changed();
    if (changedForLog)
        NativeLog::write(stateLine());

    const StatusSnapshot status = *m_status;
    warmIdleEngine(status);
    if (first) {
        co_await refreshHistory();
        if (gone())
            co_return;
        m_restoreWatchPending = true;
    }
    if (takeHistoryRead(status)) {
        co_await refreshHistory();
        if (gone())
            co_return;
    }
    if (accountIsKnown(status)) {
        co_await m_kp->readStored();
        if (gone())
            co_return;
    }
    if (m_restoreWatchPending && accountIsKnown(status)) {
        m_restoreWatchPending = false;
        const bool restored = co_await TrainingMonitor::shared().restoreIfNeeded();
        if (gone())
            co_return;
        if (!restored)
            m_restoreWatchPending = true;
    }
    co_await decideGuide(status, backend);
    if (gone())
        co_return;
    if (!status.inbox)
        m_inboxWaited = false;
    // An item taken while the user began typing waits in the model, not in the engine.
    if (status.inbox || m_heldInbox)
        co_await receiveInbox(backend);
}

bool AppModel::changesStateLine(const StatusSnapshot& next) const
{
    return !m_status || m_status->state != next.state || m_status->stage != next.stage
        || m_status->engine != next.engine || m_status->signedIn != next.signedIn;
}

QString AppModel::stateLine() const
{
    const StatusSnapshot& s = *m_status;
    QString line = u"state="_s + s.state + u" stage="_s + s.stage.value_or(u"-"_s) + u" port="_s
        + QString::number(s.port.value_or(-1)) + u" | statusLine=\""_s + statusLine() + u"\" | badge="_s
        + (s.mock ? u"\""_s + m_strings.t(u"mock_badge"_s) + u"\""_s : u"hidden"_s);
    if (s.engine)
        line += u" | engine="_s + *s.engine + u" signedIn="_s
            + (s.signedIn ? (*s.signedIn ? u"true"_s : u"false"_s) : u"-"_s);
    return line;
}

void AppModel::runStatusObservers()
{
    observeAccount();
    m_kp->statusChanged();
    scheduleSplitPlan();
    m_files->statusChanged();
    rememberVavadRow();
}

QCoro::Task<std::optional<StatusSnapshot>> AppModel::readStatus(Backend* backend, bool* failed)
{
    QPointer<AppModel> self(this);
    const quint64 read = ++m_statusReadsIssued;
    const QString lang = m_writingLang;
    std::optional<StatusSnapshot> next;
    try {
        next = co_await backend->status(lang, inputIsUnsent());
    } catch (const std::exception&) {
    }
    if (!self)
        co_return std::nullopt;
    *failed = !next;
    // An answer for a writing language the user has since left, or one that a later read has
    // already answered, would show a stale state.
    if (!next || lang != m_writingLang || read < m_statusReadApplied)
        co_return std::nullopt;
    m_statusReadApplied = read;
    co_return next;
}

bool AppModel::applyStatus(StatusSnapshot next)
{
    const bool published = takeStatus(m_status, std::move(next));
    runStatusObservers();
    return published;
}

QCoro::Task<void> AppModel::refreshStatusOnce()
{
    if (!m_backend || !m_backend->port())
        co_return;
    QPointer<AppModel> self(this);
    bool failed = false;
    const std::optional<StatusSnapshot> next = co_await readStatus(m_backend.get(), &failed);
    if (!self || !next || statusPinnedForSelftest)
        co_return;
    const bool changedForLog = changesStateLine(*next);
    if (applyStatus(*next))
        emit changed();
    if (changedForLog)
        NativeLog::write(stateLine());
}
