// The choice of the way (write or upload), and the answer and failure rules of session actions.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "training/SessionCall.h"

using namespace Qt::StringLiterals;

void Onboarding::pick(const QString& use)
{
    if (!m_sid || m_sending || m_phase != Phase::Intro)
        return;
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    DetachedTask::start(u"use choice"_s, sendUse(use, m_epoch, *m_sid, ticket));
}

// Two calls in a row: the choice itself returns no session, so the session is read afterwards and
// adopted. The choice counts as taken on screen only when that read succeeds as well.
QCoro::Task<void> Onboarding::sendUse(QString use, int epoch, QString sid, int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    const SessionCall::Call<void> choose = [sid, use](Backend& c) { return c.onbUse(sid, use); };
    const CallEnd<void> chosen = co_await SessionCall::settle<void>(client, choose);
    CallEnd<OnbSession> end;
    // Carries a refusal or failure of the choice into the result type of the read. If the choice
    // was not accepted, end keeps these and has no value, so one branch below reports either call.
    end.refusal = chosen.refusal;
    end.failure = chosen.failure;
    const SessionCall::Call<OnbSession> read = [sid](Backend& c) { return c.onbSession(sid); };
    if (chosen.accepted())
        end = co_await SessionCall::settle<OnbSession>(client, read);
    if (!self || !keepAnswer(epoch, sid, Busy::Sending, ticket))
        co_return;
    if (end.value) {
        adopt(*end.value);
        m_resumeNotice.reset();
        NativeLog::write(u"onb: use="_s + use);
    } else {
        showFailure(end, u"onb: use refused "_s, u"onb: use failed "_s);
    }
    releaseBusy(Busy::Sending, ticket);
    emit changed();
}

// A choice by the user waits for the running send, but an automatic one must not: sendUse calls
// adopt before it releases its ticket, and adopt may call this for the upload. With the m_sending
// check applied there, the session would stay at Route.
void Onboarding::chooseRoute(const QString& route, bool automatic)
{
    if (!m_sid || m_phase != Phase::Route)
        return;
    if (!automatic && m_sending)
        return;
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    DetachedTask::start(u"route choice"_s, sendRoute(route, m_epoch, *m_sid, ticket));
}

QCoro::Task<void> Onboarding::sendRoute(QString route, int epoch, QString sid, int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    const SessionCall::Call<OnbSession> call = [sid, route](Backend& client) { return client.onbRoute(sid, route); };
    const CallEnd<OnbSession> end = co_await SessionCall::settle<OnbSession>(client, call);
    if (!self || !keepAnswer(epoch, sid, Busy::Sending, ticket))
        co_return;
    if (end.value) {
        adopt(*end.value);
        NativeLog::write(u"onb: route="_s + route);
    } else {
        showFailure(end, u"onb: route refused "_s, u"onb: route failed "_s);
    }
    releaseBusy(Busy::Sending, ticket);
    emit changed();
}

// Both values are needed. forgetSession raises the epoch, while writingLanguageChanged leaves it
// alone and only resets the sid, so there the sid comparison is what drops a late answer.
bool Onboarding::answerStillWanted(int epoch, const QString& sid) const
{
    if (m_epoch == epoch && m_sid == sid)
        return true;
    NativeLog::write(u"onb: an answer for a session that is no longer on screen is dropped"_s);
    return false;
}

// A dropped answer still gives back its own ticket here, so callers just return on false. It reads
// members, so callers must test their QPointer first.
bool Onboarding::keepAnswer(int epoch, const QString& sid, Busy which, int ticket)
{
    if (answerStillWanted(epoch, sid))
        return true;
    releaseBusy(which, ticket);
    return false;
}

// A refusal brings its own key for the user and wins over a failure; a plain failure shows the
// generic message and leaves its text to the log.
template <typename T>
void Onboarding::showFailure(const CallEnd<T>& end, const QString& refusedLine, const QString& failedLine)
{
    if (end.refusal) {
        setRefusalKey(end.refusal->key);
        NativeLog::write(refusedLine + QString::number(end.refusal->code) + u' ' + end.refusal->key);
        return;
    }
    setRefusalKey(u"status_error_generic"_s);
    NativeLog::write(failedLine + end.failure);
}

// The template body lives in this source file, so other sources can link only against the types
// instantiated here. A new result type needs its own line.
template void Onboarding::showFailure(const CallEnd<OnbSession>&, const QString&, const QString&);
template void Onboarding::showFailure(const CallEnd<OnbPieceResult>&, const QString&, const QString&);
template void Onboarding::showFailure(const CallEnd<void>&, const QString&, const QString&);
