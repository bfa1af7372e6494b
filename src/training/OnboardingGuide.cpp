// The account's guide: reads throttled unless forced, forced reads collapsed into one more, and
// what the guide band and the offers of another use and of a new session make of it.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

void Onboarding::refreshGuide(bool force, std::function<void()> then)
{
    if (!host.client())
        return;
    if (then)
        m_guideThen.append(std::move(then));
    if (m_guideChecking) {
        if (force)
            m_guideAgain = true;
        return;
    }
    if (!force && m_guideReadAt && m_guideReadAt->msecsTo(now()) < timings.guideFresh.count()) {
        runGuideThen();
        return;
    }
    m_guideChecking = true;
    emit changed();
    DetachedTask::start(u"guide read"_s, readGuide(m_epoch));
}

QCoro::Task<void> Onboarding::readGuide(int epoch)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    std::optional<GuideInfo> answer;
    if (client)
        answer = co_await client->guide(true);
    if (!self)
        co_return;
    m_guideChecking = false;
    if (m_epoch != epoch) {
        // Asked for the account that signed out: never shown as the next one's. What waits
        // for an answer waits for one of the account now signed in.
        NativeLog::write(u"onb: a guide answer for an account that is no longer signed in is dropped"_s);
        emit changed();
        if (m_guideAgain || !m_guideThen.isEmpty()) {
            m_guideAgain = false;
            refreshGuide(true, {});
        }
        co_return;
    }
    // While the engine still loads the account that signed in, its answer holds none of the
    // account's training, and one given signed out none of the next account's: the next read,
    // as a menu opens, is not put off.
    const bool accountLoads = answer && answer->signedIn && answer->errorKey == u"onb_account_loading"_s;
    if (answer && !accountLoads) {
        m_guide = answer->signedIn ? answer : std::nullopt;
        m_guideAnsweredAt = now();
    }
    if (!accountLoads && !(answer && !answer->signedIn))
        m_guideReadAt = now();
    emit changed();
    if (m_guideAgain) {
        m_guideAgain = false;
        refreshGuide(true, {});
        co_return;
    }
    runGuideThen();
}

bool Onboarding::guideUnanswered() const
{
    return host.cloud() && !m_guide && m_guideReadAt && !m_guideAnsweredAt;
}

void Onboarding::runGuideThen()
{
    const QList<std::function<void()>> queued = std::exchange(m_guideThen, {});
    for (const auto& followUp : queued)
        followUp();
}

void Onboarding::noteGuide(const GuideInfo& guide)
{
    if (!guide.signedIn)
        return;
    m_guide = guide;
    m_guideReadAt = now();
    m_guideAnsweredAt = m_guideReadAt;
    emit changed();
}

void Onboarding::forgetGuide()
{
    if (!m_guide && !m_guideReadAt)
        return;
    m_guide.reset();
    m_guideReadAt.reset();
    m_guideAnsweredAt.reset();
    emit changed();
}

bool Onboarding::perUse(const std::optional<GuideInfo>& guide)
{
    return guide && guide->train && guide->train->styles;
}

std::optional<QString> Onboarding::heldBadge(const OnbUse& use) const
{
    if (!perUse(m_guide) || !m_guide->train->styles->has(use.id, m_lang))
        return std::nullopt;
    const QString key = u"use_badge_held"_s;
    if (!m_copy.values().contains(key))
        return std::nullopt;
    return m_copy.t(key);
}

std::optional<GuideRules::Band> Onboarding::band(bool trainingDone, bool trainingFailed) const
{
    return band(m_phase, m_guide, trainingDone, trainingFailed);
}

std::optional<GuideRules::Band> Onboarding::band(Phase phase, const std::optional<GuideInfo>& guide,
                                                 bool trainingDone, bool trainingFailed)
{
    using State = GuideRules::StepState;
    switch (phase) {
    case Phase::Connecting:
    case Phase::Unreachable:
        return std::nullopt;
    case Phase::Intro:
        if (guide && guide->train && !guide->train->canStart) {
            // A training of this account on another device; any other block is the start
            // card's to tell.
            if (guide->train->blockedBy.value_or(u"other"_s) == u"job_busy"_s)
                return GuideRules::Band{State::Done, State::Done, State::Current};
            return std::nullopt;
        }
        return GuideRules::Band{State::Current, State::Upcoming, State::Upcoming};
    case Phase::Route:
    case Phase::Write:
    case Phase::Upload:
        return GuideRules::Band{State::Done, State::Current, State::Upcoming};
    case Phase::Done:
        if (trainingDone)
            return GuideRules::Band{State::Done, State::Done, State::Done};
        if (trainingFailed)
            return GuideRules::Band{State::Done, State::Done, State::Failed};
        return GuideRules::Band{State::Done, State::Done, State::Current};
    }
    return std::nullopt;
}

bool Onboarding::hasBandProgressLine(Phase phase)
{
    return phase == Phase::Write || phase == Phase::Upload;
}

std::optional<QString> Onboarding::bandProgressLine() const
{
    if (!hasBandProgressLine(m_phase))
        return std::nullopt;
    if (m_phase == Phase::Upload)
        return m_copy.fill(unitKey(u"guide_progress_upload_pattern"_s),
                           {{u"chars"_s, grouped(m_upload.counted)}, {u"need"_s, grouped(m_upload.minAny)}});
    if (m_phase == Phase::Write)
        return statusChars();
    return std::nullopt;
}

QString Onboarding::statusChars() const
{
    return m_copy.fill(unitKey(u"status_chars_pattern"_s),
                       {{u"chars"_s, grouped(m_chars)}, {u"target"_s, grouped(m_target)}});
}

bool Onboarding::offersAnotherUse(const std::optional<QDateTime>& after) const
{
    if (!after || !m_guideAnsweredAt || *m_guideAnsweredAt < *after)
        return false;
    if (m_guideChecking)
        return false;
    return GuideRules::anotherUse(m_guide, m_monitor.isOnItsWay(), perUse(m_guide)) == GuideRules::AnotherUse::On;
}
