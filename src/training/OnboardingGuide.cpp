// Reading the account's guide: throttled unless forced, forced reads collapsed into one more.
#include "training/Onboarding.h"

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
    readGuide();
}

QCoro::Task<void> Onboarding::readGuide()
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    std::optional<GuideInfo> answer;
    if (client)
        answer = co_await client->guide(true);
    if (!self)
        co_return;
    if (answer) {
        m_guide = answer->signedIn ? answer : std::nullopt;
        m_guideAnsweredAt = now();
    }
    m_guideReadAt = now();
    m_guideChecking = false;
    emit changed();
    if (m_guideAgain) {
        m_guideAgain = false;
        refreshGuide(true, {});
        co_return;
    }
    runGuideThen();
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
