/*
 * Polls the engine for one training run and keeps the last status for the screens to read.
 * `watch()` makes a token and starts `pollLoop()`, which alternates `pollOnce()` with a sleep
 * until the run ends or the token is cancelled. `m_task` stays set when the loop ends by itself,
 * so a held token means a watch, not a poll in flight. The monitor can be destroyed or told to
 * forget during an await, so the loop and the restore check test for that before they use members
 * again.
 */
#include "training/TrainingMonitor.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "training/OnbRules.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"

using namespace Qt::StringLiterals;

namespace {

// The third "none" in a row, not the second, sends the one nudge.
constexpr int noneAnswersBeforeNudge = 2;
// The end of a failed run's log that goes into the log.
constexpr qsizetype logTailLimit = 400;
constexpr int sidGuardRefusal = 400;
constexpr int accountLoadingCode = 503;

const QString stateNone = u"none"_s;
const QString stateDone = u"done"_s;
const QString stateFailed = u"failed"_s;
const QString stateRunning = u"running"_s;

// One status read: the answer, or the refusal, or neither when no answer came.
struct StatusRead
{
    std::optional<TrainStatus> answer;
    std::optional<APIError> refusal;
};

// Turns a refusal into a value and leaves both members empty for a missing client or any other
// standard exception, so callers need no try block.
QCoro::Task<StatusRead> readStatus(QPointer<Backend> client, QString sid)
{
    StatusRead read;
    if (!client)
        co_return read;
    try {
        read.answer = co_await client->trainStatus(sid);
    } catch (const APIError& error) {
        read.refusal = error;
    } catch (const std::exception&) {
    }
    co_return read;
}

} // namespace

TrainingMonitor& TrainingMonitor::shared()
{
    static TrainingMonitor* instance = [] {
        auto* monitor = new TrainingMonitor();
        monitor->readGuideAgain = [] { Onboarding::shared().refreshGuide(true, {}); };
        return monitor;
    }();
    return *instance;
}

TrainingMonitor::~TrainingMonitor()
{
    if (m_task)
        m_task->cancel();
}

void TrainingMonitor::cancelTask()
{
    // The loop holds its own shared pointer to the token, so it can still read the cancelled flag
    // after the reset below.
    if (m_task)
        m_task->cancel();
    m_task.reset();
}

bool TrainingMonitor::stateIs(const QString& state) const
{
    return m_status && m_status->state == state;
}

void TrainingMonitor::watch(const QString& sid)
{
    // A finished run still holds `m_task`, so this returns for it too; `watchNewRun()` clears it
    // first.
    if (m_sid == sid && m_task)
        return;
    cancelTask();
    // With the same sid, or none held, the last status stays, including the running one that
    // `restoreIfNeeded()` stores just before it calls here.
    if (m_sid && *m_sid != sid) {
        m_status.reset();
        m_doneAt.reset();
    }
    m_sid = sid;
    m_noneStreak = 0;
    m_nudged = false;
    emit changed();
    NativeLog::write(u"train: watching "_s + sid);
    m_task = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"training poll"_s, pollLoop(m_task, sid));
}

QCoro::Task<void> TrainingMonitor::pollLoop(std::shared_ptr<TaskHandle> token, QString sid)
{
    QPointer<TrainingMonitor> self(this);
    for (;;) {
        if (!self || token->cancelled())
            co_return;
        co_await pollOnce(token, sid);
        if (!self || token->cancelled())
            co_return;
        if (stateIs(stateDone) || stateIs(stateFailed))
            co_return;
        co_await token->sleep(pollEvery);
    }
}

QCoro::Task<void> TrainingMonitor::pollOnce(std::shared_ptr<TaskHandle> token, QString sid)
{
    QPointer<TrainingMonitor> self(this);
    const QPointer<Backend> client = host.client();
    if (!client || !client->port())
        co_return;
    // Without an answer the next tick asks again.
    const StatusRead read = co_await readStatus(client, sid);
    const std::optional<TrainStatus>& answer = read.answer;
    const std::optional<APIError>& refusal = read.refusal;
    if (!self || token->cancelled())
        co_return;
    // Code 400 ends the watch whatever its key; after other refusals the next tick asks again.
    // Cancelling makes `pollLoop()` return at its next check, while the sid and the last status
    // stay.
    if (refusal && refusal->code == sidGuardRefusal) {
        NativeLog::write(u"train: "_s + sid + u" refused by the sid guard; giving up the watch"_s);
        if (m_task == token)
            cancelTask();
        emit changed();
        co_return;
    }
    if (!answer)
        co_return;

    // Compared before `m_status` is overwritten. The elapsed time is left out, so a run that only
    // ages is published at each poll but not logged.
    const bool changedState = !m_status || m_status->state != answer->state || m_status->stage != answer->stage
        || m_status->errorKey != answer->errorKey;
    if (answer->state == stateDone && !m_doneAt)
        m_doneAt = QDateTime::currentDateTimeUtc();
    m_status = *answer;
    emit changed();
    if (changedState)
        NativeLog::write(u"train: "_s + sid + u" state="_s + answer->state + u" stage="_s + answer->stage.value_or(u"-"_s)
                         + u" elapsed="_s + QString::number(OnbRules::wholeSeconds(answer->elapsedSec))
                         + u"s error="_s + answer->errorKey.value_or(u"-"_s));

    if (answer->state == stateNone) {
        ++m_noneStreak;
        co_await nudgeIfStuck(sid);
    } else if (answer->state == stateDone) {
        m_noneStreak = 0;
        // Awaited before the guide and the log line, so `host.profiles()` is asked only after the
        // refresh.
        if (host.refreshStatus)
            co_await host.refreshStatus();
        if (!self)
            co_return;
        if (readGuideAgain)
            readGuideAgain();
        NativeLog::write(u"train: "_s + sid + u" done; profiles="_s + QString::number(host.profiles()));
    } else if (answer->state == stateFailed) {
        m_noneStreak = 0;
        const QString tail = answer->logTail ? answer->logTail->right(logTailLimit) : u"-"_s;
        NativeLog::write(u"train: "_s + sid + u" FAILED; log tail: "_s + tail);
    } else {
        m_noneStreak = 0;
    }
}

QCoro::Task<void> TrainingMonitor::nudgeIfStuck(QString sid)
{
    const QPointer<Backend> client = host.client();
    // With a limit of 2, streaks of 1 and 2 return here and 3 sends the request. Another state
    // sets the streak back to 0, while a poll without an answer leaves it as it is.
    if (m_nudged || m_noneStreak <= noneAnswersBeforeNudge || !client)
        co_return;
    // Set before the await and kept even when the request fails, so one watch posts at most once.
    m_nudged = true;
    NativeLog::write(u"train: "_s + sid + u" still none after "_s + QString::number(m_noneStreak)
                     + u" polls -> POST /api/train"_s);
    try {
        co_await client->train(sid, false, false);
    } catch (const APIError& error) {
        NativeLog::write(u"train: manual fire answered "_s + QString::number(error.code) + u' ' + error.key);
    } catch (const std::exception& error) {
        NativeLog::write(u"train: manual fire failed "_s + QString::fromUtf8(error.what()));
    }
}

void TrainingMonitor::watchNewRun(const QString& sid)
{
    // An ended run leaves `m_task` set, and `watch()` would return at once for the same sid.
    // Clearing the task and the status first lets a new poll start and takes the old result off
    // the screens.
    if (m_sid == sid && (stateIs(stateDone) || stateIs(stateFailed))) {
        cancelTask();
        m_status.reset();
        m_doneAt.reset();
        emit changed();
        NativeLog::write(u"train: "_s + sid + u" started again"_s);
    }
    watch(sid);
}

QCoro::Task<bool> TrainingMonitor::restoreIfNeeded()
{
    if (m_task)
        co_return true;
    const QPointer<Backend> client = host.client();
    if (!client || !client->port())
        co_return true;
    QPointer<TrainingMonitor> self(this);
    // `forgetAll()` raises the epoch, so comparing it after each answer reveals a sign-out that
    // happened meanwhile.
    const int epoch = m_epoch;
    // The sessions of the writing language in force: a user writing in English gets a running
    // training back as well. The onboarding's own resume watches what it resumes.
    const QStringList sids = OnbStore::sidsFor(host.writing());
    for (const QString& sid : sids) {
        if (!client)
            co_return true;
        const StatusRead read = co_await readStatus(client, sid);
        const std::optional<TrainStatus>& answer = read.answer;
        // One missing answer ends the whole search, not just this session. Only code 503 together
        // with the loading key returns false; other failures count as checked.
        if (!answer)
            co_return !(read.refusal && read.refusal->code == accountLoadingCode
                        && read.refusal->key == u"onb_account_loading"_s);
        if (!self || m_epoch != epoch || m_task)
            co_return true;
        NativeLog::write(u"train: restore check "_s + sid + u" -> "_s + answer->state);
        if (answer->state == stateRunning) {
            m_status = *answer;
            emit changed();
            watch(sid);
            co_return true;
        }
    }
    co_return true;
}

void TrainingMonitor::forgetAll()
{
    // Raised even when nothing is held, since a restore check may be waiting for an answer at that
    // moment.
    ++m_epoch;
    if (!m_task && !m_status && !m_sid && !m_doneAt)
        return;
    cancelTask();
    m_status.reset();
    m_sid.reset();
    m_doneAt.reset();
    m_noneStreak = 0;
    m_nudged = false;
    emit changed();
    NativeLog::write(u"train: signed out; what was watched is put away"_s);
}

void TrainingMonitor::forgetFinished()
{
    if (m_task) {
        // Without a first answer the run may still be going, so the watch stays. "None" with an
        // error key counts as ended, plain "none" does not.
        if (!m_status)
            return;
        const bool refused = stateIs(stateNone) && m_status->errorKey;
        if (!stateIs(stateDone) && !stateIs(stateFailed) && !refused)
            return;
        m_task->cancel();
    }
    m_task.reset();
    m_status.reset();
    m_sid.reset();
    m_doneAt.reset();
    emit changed();
}

void TrainingMonitor::ingestForSelftest(const TrainStatus& status)
{
    // Stops the poll first, so an answer still under way cannot replace the status given here.
    cancelTask();
    if (!status.sid.isEmpty())
        m_sid = status.sid;
    m_status = status;
    m_doneAt = status.state == stateDone ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt;
    emit changed();
    NativeLog::write(u"train: selftest state="_s + status.state);
}

bool TrainingMonitor::isRunning() const
{
    return stateIs(stateRunning);
}

bool TrainingMonitor::isOnItsWay() const
{
    // `m_task` outlives the end of a run, so the state decides as well; before the first answer a
    // held task is enough.
    if (!m_task)
        return false;
    if (!m_status)
        return true;
    if (stateIs(stateDone) || stateIs(stateFailed))
        return false;
    return !(stateIs(stateNone) && m_status->errorKey);
}

bool TrainingMonitor::isDone() const
{
    return stateIs(stateDone);
}

bool TrainingMonitor::isFailed() const
{
    return stateIs(stateFailed);
}

bool TrainingMonitor::hasState() const
{
    return m_status && m_status->state != stateNone;
}

std::optional<QString> TrainingMonitor::failureKey() const
{
    return isFailed() ? m_status->errorKey : std::nullopt;
}

bool TrainingMonitor::canRetry() const
{
    return isFailed() && m_status->retry;
}

std::optional<QString> TrainingMonitor::refusalKey() const
{
    return stateIs(stateNone) ? m_status->errorKey : std::nullopt;
}

double TrainingMonitor::elapsedSec() const
{
    return m_status ? m_status->elapsedSec : 0;
}
