// A fresh session in place of the one on screen: to train another use, or to start over.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "training/OnbStore.h"
#include "training/SessionCall.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

bool Onboarding::newSessionReady() const
{
    return m_sid && m_phase != Phase::Connecting && m_phase != Phase::Unreachable && !wayBackBusy();
}

bool Onboarding::wayBackBusy() const
{
    return m_sending || m_importing || m_maskBusy;
}

// While writing or uploading, wayBack() decides. At Done the offer needs a failed training whose
// rules name starting over as the way on. Intro and Route fall to the default and give false.
bool Onboarding::canStartOver() const
{
    if (!newSessionReady() || m_monitor.isOnItsWay())
        return false;
    switch (m_phase) {
    case Phase::Write:
    case Phase::Upload:
        return wayBack() == WayBack::StartOver;
    case Phase::Done:
        // The monitor may hold the training of another session; its failure must not offer to
        // replace this one.
        return m_monitor.sid() == m_sid && m_monitor.isFailed()
            && GuideRules::failedWayOn(m_route, m_monitor.failureKey(), m_monitor.canRetry())
            == GuideRules::FailedWayOn::StartOver;
    default:
        return false;
    }
}

// Checks run from the cheapest refusal to the actual start: session ready, another use on offer,
// already at the choice, work that could be lost. Only the last one puts a question to the user
// first.
void Onboarding::startNewSession()
{
    if (!newSessionReady()) {
        NativeLog::write(u"onb: another use: the session is not ready (phase="_s + toText(m_phase)
                         + u"); nothing is started"_s);
        return;
    }
    if (GuideRules::anotherUse(m_guide, m_monitor.isOnItsWay(), false) != GuideRules::AnotherUse::On) {
        NativeLog::write(u"onb: another use is not on offer; nothing is started"_s);
        return;
    }
    // At Intro no use has been chosen yet, so this session already serves as the fresh one and
    // only the guide is read again.
    if (m_phase == Phase::Intro) {
        refreshGuide(true, {});
        return;
    }
    if (hasWorkInProgress()) {
        DetachedTask::start(u"another use question"_s, newSessionAfterQuestion(u"another use"_s));
        return;
    }
    beginNewSession(u"another use"_s);
}

void Onboarding::startOver()
{
    if (!canStartOver()) {
        NativeLog::write(u"onb: start over is not on offer (phase="_s + toText(m_phase) + u"); nothing is started"_s);
        return;
    }
    // Unlike startNewSession, this asks every time, whether or not work is in progress.
    DetachedTask::start(u"start over question"_s, newSessionAfterQuestion(u"start over"_s));
}

QCoro::Task<bool> Onboarding::ask(Question question, QString text)
{
    // The hook is a copy here: it may be replaced while its question is open. None answers no.
    if (!question)
        co_return false;
    co_return co_await question(text);
}

QCoro::Task<void> Onboarding::newSessionAfterQuestion(QString reason)
{
    QPointer<Onboarding> self(this);
    // Phase and session are noted before the question opens: the log then names the phase it was
    // asked in, and the sid can be compared once the answer comes.
    const QString phase = toText(m_phase);
    const std::optional<QString> sid = m_sid;
    const QString text = m_copy.t(u"new_session_confirm"_s);
    const Question question = confirmNewSession;
    const bool yes = co_await ask(question, text);
    if (!self)
        co_return;
    if (!yes) {
        NativeLog::write(u"onb: "_s + reason + u" declined at phase="_s + phase);
        co_return;
    }
    // The session on screen may have moved on while the question was open.
    if (m_sid != sid || !newSessionReady())
        co_return;
    beginNewSession(reason);
}

void Onboarding::beginNewSession(const QString& reason)
{
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    // The sid and piece count are handed over by value, because the members may already describe
    // the new session when runNewSession needs the old pair to clear its stored entries.
    DetachedTask::start(u"new session"_s, runNewSession(reason, m_sid, m_pieces, m_epoch, ticket));
}

// Three endings: true means a new session stands and the leftovers of the old one are cleared;
// false, or a changed epoch, only gives the busy ticket back; no value under the same epoch shows
// an error.
QCoro::Task<void> Onboarding::runNewSession(QString reason, std::optional<QString> oldSid, qint64 oldPieces,
                                            int epoch, int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    const QString lang = host.writing();
    const SessionCall::Call<bool> call = [this, client, epoch, lang](Backend&) { return startFresh(client, epoch, lang, nullptr); };
    const CallEnd<bool> end = co_await SessionCall::settle<bool>(client, call);
    if (!self)
        co_return;
    if (end.value && *end.value) {
        // The old session's stored entries go only after the new one stands, so a failed start
        // leaves them in place.
        if (oldSid)
            OnbStore::forget(*oldSid, oldPieces);
        m_useStored = false;
        m_pasteText.clear();
        m_resumeNotice.reset();
        m_maskSheetOpen = false;
        m_monitor.forgetFinished();
        refreshGuide(true, {});
        NativeLog::write(u"onb: "_s + reason + u": a new session"_s);
        releaseBusy(Busy::Sending, ticket);
        emit changed();
        co_return;
    }
    // Dropped, or failed after a sign-out: the flag belongs to whatever came since.
    if (end.value || m_epoch != epoch) {
        releaseBusy(Busy::Sending, ticket);
        co_return;
    }
    // The user sees the generic message for refusals too, unlike in showFailure; the refusal's
    // code and key go only to the log.
    setRefusalKey(u"status_error_generic"_s);
    NativeLog::write(u"onb: "_s + reason + u" failed "_s
                     + (end.refusal ? QString::number(end.refusal->code) + u' ' + end.refusal->key : end.failure));
    releaseBusy(Busy::Sending, ticket);
}
