// The choice of the way (write or upload), and the answer and failure rules of session actions.
#include "training/Onboarding.h"

#include "core/NativeLog.h"
#include "training/SessionCall.h"

using namespace Qt::StringLiterals;

void Onboarding::pick(const QString& use)
{
    if (!m_sid || m_sending || m_phase != Phase::Intro)
        return;
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    sendUse(use, m_epoch, *m_sid, ticket);
}

QCoro::Task<void> Onboarding::sendUse(QString use, int epoch, QString sid, int ticket)
{
    QPointer<Onboarding> self(this);
    const CallEnd<OnbSession> end = co_await SessionCall::settle<OnbSession>(
        host.client(), [sid, use](Backend& client) -> QCoro::Task<OnbSession> {
            co_await client.onbUse(sid, use);
            co_return co_await client.onbSession(sid);
        });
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

void Onboarding::chooseRoute(const QString& route, bool automatic)
{
    if (!m_sid || m_phase != Phase::Route)
        return;
    if (!automatic && m_sending)
        return;
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    sendRoute(route, m_epoch, *m_sid, ticket);
}

QCoro::Task<void> Onboarding::sendRoute(QString route, int epoch, QString sid, int ticket)
{
    QPointer<Onboarding> self(this);
    const CallEnd<OnbSession> end = co_await SessionCall::settle<OnbSession>(
        host.client(), [sid, route](Backend& client) { return client.onbRoute(sid, route); });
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

bool Onboarding::answerStillWanted(int epoch, const QString& sid) const
{
    if (m_epoch == epoch && m_sid == sid)
        return true;
    NativeLog::write(u"onb: an answer for a session that is no longer on screen is dropped"_s);
    return false;
}

bool Onboarding::keepAnswer(int epoch, const QString& sid, Busy which, int ticket)
{
    if (answerStillWanted(epoch, sid))
        return true;
    releaseBusy(which, ticket);
    return false;
}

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

template void Onboarding::showFailure(const CallEnd<OnbSession>&, const QString&, const QString&);
template void Onboarding::showFailure(const CallEnd<OnbPieceResult>&, const QString&, const QString&);
template void Onboarding::showFailure(const CallEnd<void>&, const QString&, const QString&);
