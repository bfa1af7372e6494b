/*
 * Runs the browser sign-in as a chain of coroutines: start() launches request(), which sends the
 * start call and, once that is accepted, enters the waiting step and goes on into poll(). The
 * tasks hold the flow through a QPointer and test it after a wait, since the flow can be destroyed
 * while they are suspended. They share the generation, the step and the sending flag with the
 * methods called from outside, and a raised generation makes a running task drop out at its next
 * check.
 */
#include "account/SignInFlow.h"

#include "account/SignInRules.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/APIError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shared by all flows and read again in each poll round, so a change takes effect at the next
// sleep.
std::chrono::nanoseconds g_pollInterval = SignInFlow::defaultPollInterval;

} // namespace

std::chrono::nanoseconds SignInFlow::pollInterval()
{
    return g_pollInterval;
}

void SignInFlow::setPollInterval(std::chrono::nanoseconds interval)
{
    g_pollInterval = interval;
}

SignInFlow::SignInFlow(Transport transport, QObject* parent)
    : QObject(parent)
    , m_transport(std::move(transport))
{
}

bool SignInFlow::isCurrent(quint64 generation) const
{
    return m_generation == generation && m_step == Step::Waiting;
}

void SignInFlow::start()
{
    if (m_sending)
        return;
    const quint64 generation = ++m_generation;
    // The step stays: a start from the waiting step opens the browser again and keeps waiting.
    m_errorKey.reset();
    // Set before the signal, so that a slot calling start() again is turned back by the guard
    // above.
    m_sending = true;
    emit changed();
    NativeLog::write(u"signin: browser requested"_s);
    DetachedTask::start(u"signin request"_s, request(QPointer<SignInFlow>(this), generation));
}

void SignInFlow::cancel()
{
    if (m_step != Step::Waiting && !m_sending)
        return;
    // Makes the running request or poll stale; resetting the step alone would not stop a request
    // that is still being sent.
    ++m_generation;
    m_sending = false;
    m_step = Step::Start;
    m_errorKey.reset();
    emit changed();
    DetachedTask::start(u"signin cancel"_s, sendCancel(m_transport));
    NativeLog::write(u"signin: browser wait put away"_s);
}

void SignInFlow::startOver()
{
    const bool wasWaiting = m_step == Step::Waiting;
    // Worked out before the fields are reset below, because afterwards nothing would tell whether
    // listeners have a change to hear of.
    const bool differs = wasWaiting || m_sending || m_errorKey.has_value();
    ++m_generation;
    m_sending = false;
    m_errorKey.reset();
    m_step = Step::Start;
    if (differs)
        emit changed();
    // A request that is only being sent is left to the engine; its answer is dropped here.
    if (wasWaiting)
        DetachedTask::start(u"signin cancel"_s, sendCancel(m_transport));
}

void SignInFlow::endWaits()
{
    // The list is emptied before the first cancel, so the loop does not depend on m_sleeps staying
    // unchanged. The lock keeps a handle alive during its cancel and skips polls that have already
    // ended.
    for (const std::weak_ptr<TaskHandle>& sleep : std::exchange(m_sleeps, {})) {
        if (const std::shared_ptr<TaskHandle> handle = sleep.lock())
            handle->cancel();
    }
}

void SignInFlow::endWait(std::optional<QString> errorKey, bool keepErrorKey)
{
    m_step = Step::Start;
    // With keepErrorKey the passed key is ignored and the earlier message stays; without it, an
    // empty errorKey would clear the message.
    if (!keepErrorKey)
        m_errorKey = std::move(errorKey);
    emit changed();
}

QCoro::Task<void> SignInFlow::request(QPointer<SignInFlow> self, quint64 generation)
{
    // The calls run from copies held in this frame, so replacing the transport mid-call is safe.
    const Transport transport = self->m_transport;
    std::exception_ptr failure;
    try {
        co_await transport.start();
    } catch (...) {
        // Kept for later rather than handled here, so that the staleness check below drops a late
        // failure just as it drops a late success.
        failure = std::current_exception();
    }
    // Cancelled or started over meanwhile: the answer belongs to a request nobody waits for.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_sending = false;
    if (failure) {
        const QString key = SignInRules::messageKey(failure);
        self->m_errorKey = key;
        emit self->changed();
        NativeLog::write(u"signin: browser start refused -> "_s + key);
        co_return;
    }
    // Must come before poll(), whose loop runs only while the step is Waiting.
    self->m_step = Step::Waiting;
    emit self->changed();
    co_await poll(self, generation);
}

QCoro::Task<void> SignInFlow::poll(QPointer<SignInFlow> self, quint64 generation)
{
    int failedReads = 0;
    // This frame owns the handle and the flow's list only points to it weakly, so the entry
    // expires when the poll ends. Expired entries are swept out as the next poll begins.
    const auto ownSleep = std::make_shared<TaskHandle>(self.data());
    std::erase_if(self->m_sleeps, [](const std::weak_ptr<TaskHandle>& sleep) { return sleep.expired(); });
    self->m_sleeps.push_back(ownSleep);
    while (self && self->isCurrent(generation)) {
        const Sleep sleep = self->sleep;
        try {
            // The cast cuts to whole milliseconds: one second gives 1000, while 500 microseconds
            // would give 0.
            if (sleep)
                co_await sleep(g_pollInterval);
            else
                co_await ownSleep->sleep(std::chrono::duration_cast<std::chrono::milliseconds>(g_pollInterval));
        } catch (...) {
        }
        // Tested after a replaced sleep too, so endWaits() also ends a poll that does not sleep on
        // its own handle.
        if (!self || ownSleep->cancelled() || !self->isCurrent(generation))
            co_return;

        const Transport transport = self->m_transport;
        std::optional<BrowserSignInStatus> answer;
        std::exception_ptr failure;
        try {
            answer = co_await transport.status();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;

        // An accepted sign-in is the account's real state at the engine, so it counts even when
        // the user cancelled or started over while the read was on its way.
        if (answer && answer->state == BrowserSignInStatus::State::Done) {
            NativeLog::write(u"signin: browser accepted"_s);
            if (self->onSignedIn)
                self->onSignedIn();
            co_return;
        }
        if (!self->isCurrent(generation))
            co_return;

        if (failure) {
            // Refusals and missing answers count alike. Nine failures, one Waiting answer and nine
            // more failures keep the wait going; ten in a row end it with the message of the
            // tenth.
            if (++failedReads >= failedReadLimit) {
                self->endWait(SignInRules::messageKey(failure), false);
                co_return;
            }
            continue;
        }
        switch (answer->state) {
        case BrowserSignInStatus::State::Waiting:
            failedReads = 0;
            break;
        case BrowserSignInStatus::State::Error: {
            // Wrapped as an APIError so that the key goes through the same mapping as a thrown
            // refusal; an absent key counts as "browser_failed".
            const APIError refusal(answer->errorKey.value_or(u"browser_failed"_s), 0);
            const QString key = SignInRules::messageKey(refusal);
            NativeLog::write(u"signin: browser ended -> "_s + key);
            self->endWait(key, false);
            co_return;
        }
        case BrowserSignInStatus::State::Idle:
            NativeLog::write(u"signin: browser wait is gone"_s);
            self->endWait(std::nullopt, true);
            co_return;
        case BrowserSignInStatus::State::Done:
            break;
        }
    }
}

// The transport is taken by value and lives in this frame, so the call can finish after the flow
// is gone.
QCoro::Task<void> SignInFlow::sendCancel(Transport transport)
{
    // The flow is back at its start already; a failed cancel changes nothing.
    try {
        if (transport.cancel)
            co_await transport.cancel();
    } catch (...) {
    }
}
