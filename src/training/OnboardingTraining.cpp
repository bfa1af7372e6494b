// A started training taken into the done phase, the ways on after a failed run, and the
// re-checks of a start refused for the consent or for another reason.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "training/SessionCall.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

namespace {

// The key of a refused start, as it appears in the answer to train and in the monitor's status.
const QString consentRequired = u"policy_consent_required"_s;
// The guide names the same obstacle differently: this is compared with blockedBy, not with a
// refusal key.
const QString consentBlock = u"policy_consent"_s;
// A run of the session is already under way.
constexpr int alreadyRunning = 409;

} // namespace

// Reached both when the engine accepts the start and when it answers that a run is already under
// way, since the screens that follow are the same.
void Onboarding::startedTraining(const QString& sid)
{
    // The choice belongs to the start just made. After a failed run the stored texts have to be
    // chosen anew, which needsMoreThanLastRun relies on.
    m_useStored = false;
    // The training screens follow: "picking up where you left off" no longer fits, as after a
    // piece sent on the writing route.
    m_resumeNotice.reset();
    m_phase = Phase::Done;
    emit changed();
    m_monitor.watchNewRun(sid);
    NativeLog::write(u"onb: upload training started at counted="_s + QString::number(m_upload.counted)
                     + u", watching"_s);
}

bool Onboarding::canAddWriting() const
{
    // The monitor must be following this very session, otherwise another session's failure would
    // open the way back to the upload.
    return m_phase == Phase::Done && m_sid && m_monitor.sid() == m_sid && m_monitor.isFailed() && !m_sending
        && GuideRules::failedWayOn(m_route, m_monitor.failureKey(), m_monitor.canRetry())
        == GuideRules::FailedWayOn::AddWriting;
}

void Onboarding::addWritingAfterFailure()
{
    if (!canAddWriting())
        return;
    setRefusalKey(std::nullopt);
    m_consentRefused = false;
    // The session and its upload stay as they are, so new material adds to the old. If the run
    // failed for too little text, needsMoreThanLastRun keeps the start closed until the amount
    // grows.
    m_phase = Phase::Upload;
    emit changed();
    NativeLog::write(u"onb: more writing after the failed training of "_s + m_sid.value_or(u"-"_s));
}

bool Onboarding::canRetryTraining() const
{
    return m_phase == Phase::Done && m_sid && m_monitor.sid() == m_sid && m_monitor.canRetry() && !m_sending;
}

void Onboarding::reallyRetryTraining()
{
    if (!m_sid || !canRetryTraining())
        return;
    // The ticket and the current epoch travel with the call and are handed to keepAnswer, which
    // decides whether the answer still counts.
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    m_consentRefused = false;
    DetachedTask::start(u"training retry"_s, sendRetry(*m_sid, m_epoch, ticket));
}

QCoro::Task<void> Onboarding::sendRetry(QString sid, int epoch, int ticket)
{
    // The object can be destroyed while the call is awaited, so self is tested before any member
    // is touched again.
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    // The last argument is true for this retry and false for the other two starts in the session,
    // here and on the upload route.
    const SessionCall::Call<void> call = [sid](Backend& client) { return client.train(sid, false, true); };
    const CallEnd<void> end = co_await SessionCall::settle<void>(client, call);
    if (!self || !keepAnswer(epoch, sid, Busy::Sending, ticket))
        co_return;
    if (end.accepted()) {
        // The session id does not change with a retry, so the monitor is told to expect a new run,
        // not to go on with the failed one.
        m_monitor.watchNewRun(sid);
        // The consent is tested by key before the code is looked at, so that refusal gets its own
        // card whatever code it carries.
        NativeLog::write(u"onb: the failed training of "_s + sid + u" was started again"_s);
    } else if (end.refusal && end.refusal->key == consentRequired) {
        m_consentRefused = true;
        refreshGuide(true, {});
        NativeLog::write(u"onb: training again refused "_s + QString::number(end.refusal->code) + u' '
                         + end.refusal->key);
    } else if (end.refusal && end.refusal->code == alreadyRunning) {
        // A run under way is what the retry was after, so this refusal is treated as a success.
        m_monitor.watchNewRun(sid);
        NativeLog::write(u"onb: training again answered 409 "_s + end.refusal->key + u"; watching"_s);
    } else {
        showFailure(end, u"onb: training again refused "_s, u"onb: training again failed "_s);
    }
    releaseBusy(Busy::Sending, ticket);
    emit changed();
}

void Onboarding::recheckConsent()
{
    const int epoch = m_epoch;
    QPointer<Onboarding> self(this);
    refreshGuide(true, [self, epoch] {
        // The guide's answer may arrive after the object is gone or the session has moved on, and
        // then nothing may be changed.
        if (!self || self->m_epoch != epoch)
            return;
        Onboarding& onb = *self;
        // Just a guide that names the consent keeps the card. If the guide or its training part is
        // absent, the code goes on and leaves the decision to the engine.
        if (onb.m_guide && onb.m_guide->train && onb.m_guide->train->blockedBy == consentBlock) {
            NativeLog::write(u"onb: the consent is still missing; the card stays"_s);
            return;
        }
        onb.m_consentRefused = false;
        emit onb.changed();
        // Clearing the card is enough when the refusal came from the upload's start button, which
        // leaves the phase at Upload. A new start is sent from here only if the monitor still
        // holds the consent refusal for this session.
        if (onb.m_sid && onb.m_phase == Phase::Done && onb.m_monitor.sid() == onb.m_sid
            && onb.m_monitor.refusalKey() == consentRequired)
            onb.startRefusedTraining(*onb.m_sid);
    });
}

void Onboarding::recheckRefusal()
{
    const int epoch = m_epoch;
    QPointer<Onboarding> self(this);
    refreshGuide(true, [self, epoch] {
        if (!self || self->m_epoch != epoch)
            return;
        Onboarding& onb = *self;
        // The refusal may have been resolved while the guide was being read, so the state is
        // examined again before starting.
        if (!onb.m_sid || onb.m_phase != Phase::Done || onb.m_monitor.sid() != onb.m_sid
            || !onb.m_monitor.refusalKey())
            return;
        // Unlike the consent re-check, any reason for canStart being false stops here. An absent
        // guide does not.
        if (onb.m_guide && onb.m_guide->train && !onb.m_guide->train->canStart) {
            NativeLog::write(u"onb: the training is still stopped ("_s + onb.m_guide->train->blockedBy.value_or(u"other"_s)
                             + u"); the line stays"_s);
            return;
        }
        onb.startRefusedTraining(*onb.m_sid);
    });
}

void Onboarding::startRefusedTraining(const QString& sid)
{
    // Both re-checks can end here, and a second start while one is being sent is dropped.
    if (m_sending)
        return;
    const int ticket = markBusy(Busy::Sending);
    DetachedTask::start(u"refused start"_s, sendRefusedStart(sid, m_epoch, ticket));
}

QCoro::Task<void> Onboarding::sendRefusedStart(QString sid, int epoch, int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    const SessionCall::Call<void> call = [sid](Backend& client) { return client.train(sid, false, false); };
    const CallEnd<void> end = co_await SessionCall::settle<void>(client, call);
    // Every outcome, the consent refusal included, is for the session it was sent for: a late
    // one must not open another session's controls.
    if (!self || !keepAnswer(epoch, sid, Busy::Sending, ticket))
        co_return;
    // No refusal key here: the monitor's status still carries the refusal until the new run.
    if (end.accepted()) {
        m_monitor.watchNewRun(sid);
        NativeLog::write(u"onb: the training of "_s + sid + u" was started after it was refused"_s);
    } else if (end.refusal && end.refusal->key == consentRequired) {
        // Nothing is changed beyond the log, because the monitor's status goes on showing the
        // refusal.
        NativeLog::write(u"onb: the training of "_s + sid + u" is still refused for the consent"_s);
    } else if (end.refusal && end.refusal->code == alreadyRunning) {
        m_monitor.watchNewRun(sid);
    } else {
        // A refusal carries its own message, while a call that ended without an answer leaves its
        // reason in failure.
        const QString description = end.refusal ? QString::fromUtf8(end.refusal->what()) : end.failure;
        NativeLog::write(u"onb: the training of "_s + sid + u" could not be started after it was refused: "_s
                         + description);
    }
    releaseBusy(Busy::Sending, ticket);
}
