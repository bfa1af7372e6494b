/*
 * Shows why a training cannot start, and hides itself when there is nothing to say.
 * blockedReason() boils the model's guide down to one key, and refresh() picks one of two cards by
 * it: the consent stop for a missing consent, or a message with a button that asks the guide
 * again.
 */
#include "onboarding/StartCardView.h"

#include "onboarding/Card.h"
#include "onboarding/ConsentStop.h"
#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int buttonsApart = 10;

} // namespace

StartCardView::StartCardView(Onboarding& model, std::function<void()> openConsentPage, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"start-card"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    m_consentCard = new Card(this);
    m_consent = new ConsentStop(model, std::move(openConsentPage), m_consentCard);
    m_consentCard->column()->addWidget(m_consent);
    column->addWidget(m_consentCard);

    m_blockedCard = new Card(this);
    m_blockedCard->setObjectName(u"start-card-blocked"_s);
    m_message = OnbLook::label(OnbLook::Size::Callout, m_blockedCard);
    m_message->setObjectName(u"start-card-message"_s);
    m_blockedCard->column()->addWidget(m_message);
    auto* row = new QHBoxLayout;
    row->setSpacing(buttonsApart);
    m_recheck = new QPushButton(m_blockedCard);
    m_recheck->setObjectName(u"start-card-recheck"_s);
    m_spinner = Badge::spinner(m_blockedCard, OnbLook::spinnerWidth);
    row->addWidget(m_recheck);
    row->addWidget(m_spinner);
    row->addStretch(1);
    m_blockedCard->column()->addLayout(row);
    column->addWidget(m_blockedCard);

    connect(m_recheck, &QPushButton::clicked, this, [this] { m_model.refreshGuide(true, nullptr); });
    refresh();
}

std::optional<QString> StartCardView::blockedReason(const Onboarding& model)
{
    const auto& guide = model.guide();
    // No guide, no training part in it, or a start that is allowed all give no reason. refresh()
    // tells the unanswered case apart by asking the model.
    if (!guide || !guide->train || guide->train->canStart)
        return std::nullopt;
    // A block that names no cause still has to count as one, so it becomes "other".
    return guide->train->blockedBy.value_or(u"other"_s);
}

void StartCardView::refresh()
{
    const auto reason = blockedReason(m_model);
    const bool consent = reason == u"policy_consent"_s;
    // Without an answer nothing is known to block the start: the uses stay, the card asks again.
    const bool unanswered = !reason && m_model.guideUnanswered();
    // The whole widget goes, not just the cards, so it takes no room in the layout around it.
    ViewSync::visible(this, reason.has_value() || unanswered);
    ViewSync::visible(m_consentCard, consent);
    // "job_busy" shows this card, "policy_consent" shows only the consent card, and no reason with
    // an unanswered guide shows this one again.
    ViewSync::visible(m_blockedCard, (reason && !consent) || unanswered);
    if (consent)
        m_consent->refresh();
    const Strings& copy = m_model.copy();
    // Any reason other than "job_busy" falls to the general line. That includes the cases where
    // this card is hidden, so the text set then is not seen.
    const QString message = unanswered            ? copy.t(u"guide_no_answer"_s)
                            : reason == u"job_busy"_s ? copy.t(u"guide_blocked_job_busy"_s)
                                                      : copy.t(u"guide_blocked_other"_s);
    ViewSync::text(m_message, message);
    ViewSync::text(m_recheck, copy.t(u"guide_recheck"_s));
    // While a check is running the button is off and the spinner beside it shows, so a second
    // check cannot be started from here.
    ViewSync::enabled(m_recheck, !m_model.guideChecking());
    ViewSync::visible(m_spinner, m_model.guideChecking());
}
