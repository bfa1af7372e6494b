// Replacing the session on screen by a fresh one, to train a style for another use.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "training/GuideRules.h"
#include "training/OnbStore.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

bool Onboarding::hasWorkInProgress() const
{
    if (m_phase == Phase::Write)
        return m_pieces > 0 || !m_text.trimmed().isEmpty();
    if (m_phase == Phase::Upload)
        return m_upload.units > 0 || !m_upload.files.empty() || !m_pasteText.trimmed().isEmpty();
    return false;
}

bool Onboarding::newSessionReady() const
{
    return m_sid && m_phase != Phase::Connecting && m_phase != Phase::Unreachable && !m_sending && !m_importing
        && !m_maskBusy;
}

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
    // A session without a use is already the fresh one.
    if (m_phase == Phase::Intro) {
        refreshGuide(true, {});
        return;
    }
    if (hasWorkInProgress()) {
        const bool goOn = confirmNewSession && confirmNewSession(m_copy.t(u"new_session_confirm"_s));
        if (!goOn) {
            NativeLog::write(u"onb: another use declined at phase="_s + toText(m_phase));
            return;
        }
    }
    beginNewSession(u"another use"_s);
}

void Onboarding::beginNewSession(const QString& reason)
{
    m_sending = true;
    setRefusalKey(std::nullopt);
    emit changed();
    DetachedTask::start(u"onb new session"_s, runNewSession(reason, m_sid, m_pieces, m_epoch));
}

QCoro::Task<void> Onboarding::runNewSession(QString reason, std::optional<QString> oldSid, qint64 oldPieces,
                                            int epoch)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    if (!client)
        co_return;
    bool started = false;
    std::optional<QString> failure;
    try {
        started = co_await startFresh(client, epoch, host.writing(), nullptr);
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // A sign-out meanwhile put the old session away: nothing of it is shown any more.
        if (m_epoch != epoch)
            co_return;
        setRefusalKey(u"status_error_generic"_s);
        NativeLog::write(u"onb: "_s + reason + u" failed "_s + *failure);
        m_sending = false;
        emit changed();
        co_return;
    }
    if (!started)
        co_return;
    if (oldSid)
        OnbStore::forget(*oldSid, oldPieces);
    m_useStored = false;
    m_pasteText.clear();
    m_resumeNotice.reset();
    m_maskSheetOpen = false;
    m_monitor.forgetFinished();
    refreshGuide(true, {});
    NativeLog::write(u"onb: "_s + reason + u": a new session"_s);
    m_sending = false;
    emit changed();
}
