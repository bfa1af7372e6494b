// The choice of the way (write or upload), and the answer and failure rules of session actions.
#include "training/Onboarding.h"

#include "core/NativeLog.h"
#include "engine/APIError.h"

using namespace Qt::StringLiterals;

void Onboarding::chooseRoute(const QString& route, bool automatic)
{
    if (!m_sid || m_phase != Phase::Route)
        return;
    if (!automatic && m_sending)
        return;
    m_sending = true;
    setRefusalKey(std::nullopt);
    sendRoute(route, m_epoch, *m_sid);
}

QCoro::Task<void> Onboarding::sendRoute(QString route, int epoch, QString sid)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    std::optional<OnbSession> session;
    std::optional<APIError> refusal;
    std::optional<QString> failure;
    try {
        if (!client)
            throw APIError::generic(0);
        session = co_await client->onbRoute(sid, route);
    } catch (const APIError& error) {
        refusal = error;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || !answerStillWanted(epoch, sid))
        co_return;
    if (session) {
        adopt(*session);
        NativeLog::write(u"onb: route="_s + route);
    } else {
        showFailure(refusal, failure.value_or(QString()), u"onb: route refused "_s, u"onb: route failed "_s);
    }
    m_sending = false;
    emit changed();
}

bool Onboarding::answerStillWanted(int epoch, const QString& sid) const
{
    if (m_epoch == epoch && m_sid == sid)
        return true;
    NativeLog::write(u"onb: an answer for a session that is no longer on screen is dropped"_s);
    return false;
}

void Onboarding::showFailure(const std::optional<APIError>& refusal, const QString& description,
                             const QString& refusedLine, const QString& failedLine)
{
    if (refusal) {
        setRefusalKey(refusal->key);
        NativeLog::write(refusedLine + QString::number(refusal->code) + u' ' + refusal->key);
        return;
    }
    setRefusalKey(u"status_error_generic"_s);
    NativeLog::write(failedLine + description);
}
