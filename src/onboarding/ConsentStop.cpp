/*
 * Builds a message with two buttons and a spinner, and fills them from the model's current state.
 * The open button runs the callback given at construction, while the recheck button goes straight
 * to the model. Nothing here listens to the model, so refresh() has to be called after a change of
 * language or checking state.
 */
#include "onboarding/ConsentStop.h"

#include "account/ConsentPage.h"
#include "core/AppLanguage.h"
#include "core/NativeLog.h"
#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowsApart = 8;
constexpr int buttonsApart = 10;

} // namespace

ConsentStop::ConsentStop(Onboarding& model, std::function<void()> openPage, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_openPage(std::move(openPage))
{
    setObjectName(u"consent-stop"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);
    m_message = OnbLook::label(OnbLook::Size::Callout, this);
    column->addWidget(m_message);

    auto* row = new QHBoxLayout;
    row->setSpacing(buttonsApart);
    m_open = new QPushButton(this);
    m_open->setObjectName(u"consent-open-account"_s);
    m_recheck = new QPushButton(this);
    m_recheck->setObjectName(u"consent-recheck"_s);
    m_spinner = Badge::spinner(this, OnbLook::spinnerWidth);
    row->addWidget(m_open);
    row->addWidget(m_recheck);
    row->addWidget(m_spinner);
    row->addStretch(1);
    column->addLayout(row);

    connect(m_open, &QPushButton::clicked, this, [this] {
        // An empty callback is allowed; the click then does nothing.
        if (m_openPage)
            m_openPage();
    });
    // The model is held by reference and must outlive this widget.
    connect(m_recheck, &QPushButton::clicked, this, [this] { m_model.recheckConsent(); });
    // The buttons have no text until this first call.
    refresh();
}

void ConsentStop::refresh()
{
    const Strings& copy = m_model.copy();
    const Strings strings = m_model.host.strings();
    // The consent text is used only if the table holds its key; otherwise the general blocked text
    // stands in.
    ViewSync::text(m_message, copy.values().contains(u"guide_blocked_policy_consent"_s)
                                 ? copy.t(u"guide_blocked_policy_consent"_s)
                                 : copy.t(u"guide_blocked_other"_s));
    ViewSync::text(m_open, strings.t(u"account_menu_open_page"_s));
    ViewSync::text(m_recheck, copy.t(u"guide_recheck"_s));
    // Recheck is off during a check and during a send, but the spinner turns only for a check.
    ViewSync::enabled(m_recheck, !m_model.guideChecking() && !m_model.sending());
    ViewSync::visible(m_spinner, m_model.guideChecking());
}

void ConsentStop::openConsentPage()
{
    const QUrl page = ConsentPage::url(AppLanguage::current());
    NativeLog::write(u"account: opening "_s + page.toString());
    QDesktopServices::openUrl(page);
}
