// Small operations that connect the rewrite screen and the menus to style training, the AI-app
// connection and the account service's pages.
#include "model/AppModel.h"

#include "account/AccountPage.h"
#include "account/ConsentPage.h"
#include "account/SupportPage.h"
#include "core/AppLanguage.h"
#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "model/Presenter.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QPointer>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

void AppModel::bringWindowForward()
{
    if (m_presenter)
        m_presenter->showMainWindow();
}

void AppModel::openOnboarding()
{
    bringWindowForward();
    if (m_tab == Tab::Onboarding)
        Onboarding::shared().open();
    else
        setTab(Tab::Onboarding);
}

GuideRules::AnotherUse AppModel::anotherUse() const
{
    const std::optional<GuideInfo>& guide = Onboarding::shared().guide();
    // Just signed in, the engine may still read the account for seconds: the entry stands greyed
    // in its place from the first opening, so that it does not come into a menu later under the
    // pointer. Once the guide is read it turns on, or goes at the menu's next closing.
    if (!guide && m_signedInHere)
        return GuideRules::AnotherUse::Off;
    return GuideRules::anotherUse(guide, TrainingMonitor::shared().isOnItsWay(), Onboarding::perUse(guide));
}

void AppModel::followAnotherUse()
{
    const GuideRules::AnotherUse now = anotherUse();
    if (now == m_anotherUseShown)
        return;
    m_anotherUseShown = now;
    // The entry comes or goes in both menus: a change a person sees in an open menu.
    NativeLog::write(u"menus: training for another use "_s + GuideRules::toText(now));
    emit changed();
}

void AppModel::watchAnotherUse()
{
    // The menus follow the offer; the training models change far more often than it does.
    connect(&Onboarding::shared(), &Onboarding::changed, this, &AppModel::followAnotherUse);
    connect(&TrainingMonitor::shared(), &TrainingMonitor::changed, this, &AppModel::followAnotherUse);
}

void AppModel::menuOpening()
{
    // The guide behind the another-use entry is read again for the next opening; the menu does
    // not wait.
    if (isCloud())
        Onboarding::shared().refreshGuide(false, {});
}

void AppModel::openAnotherUse()
{
    if (anotherUse() != GuideRules::AnotherUse::On)
        return;
    bringWindowForward();
    if (m_tab != Tab::Onboarding)
        setTab(Tab::Onboarding);
    Onboarding::shared().startNewSession();
}

void AppModel::openAIConnect()
{
    bringWindowForward();
    m_claudeConnect.reset();
    m_aiConnectAdvanced = false;
    emit changed();
    // The AI sheet is never raised over the sign-in sheet.
    if (signInSheetShown())
        return;
    setAIConnectShown(true);
}

void AppModel::setAIConnectShown(bool value)
{
    if (m_aiConnectShown == value)
        return;
    m_aiConnectShown = value;
    emit changed();
}

void AppModel::setAIConnectAdvanced(bool value)
{
    if (m_aiConnectAdvanced == value)
        return;
    m_aiConnectAdvanced = value;
    emit changed();
}

QCoro::Task<void> AppModel::connectClaude()
{
    if (m_claudeConnectBusy)
        co_return;
    m_claudeConnectBusy = true;
    emit changed();
    QPointer<AppModel> self(this);
    ClaudeOutcome outcome = ClaudeOutcome::Failed;
    if (claudeConnector)
        outcome = co_await claudeConnector(m_strings.t(u"ai_connect_mcpb_description"_s), AppLanguage::current());
    else
        NativeLog::write(u"ai connect: claude: nothing to connect with in this build"_s);
    if (!self)
        co_return;
    m_claudeConnect = outcome;
    m_claudeConnectBusy = false;
    emit changed();
}

void AppModel::clearClaudeConnect()
{
    if (!m_claudeConnect)
        return;
    m_claudeConnect.reset();
    emit changed();
}

void AppModel::setClaudeConnectForSelftest(const std::optional<ClaudeOutcome>& outcome)
{
    if (m_claudeConnect == outcome)
        return;
    m_claudeConnect = outcome;
    emit changed();
}

QString AppModel::fillTraining(const QString& key, double seconds) const
{
    // std::round rounds halves away from zero; what is not a finite count of minutes that fits
    // a 64-bit integer reads as none.
    const double minutes = std::round(seconds / 60.0);
    qint64 whole = 0;
    if (std::isfinite(minutes) && minutes > 0 && minutes < double(std::numeric_limits<qint64>::max()))
        whole = qint64(minutes);
    QString text = Fmt::integer(whole);
    if (text.isEmpty())
        text = QString::number(whole);
    return m_strings.fill(key, {{u"minutes"_s, text}});
}

void AppModel::openPage(const QString& area, const QUrl& address)
{
    const QString text = address.toString();
    NativeLog::write(area + u": opening "_s + text);
    if (openURL)
        openURL(address);
}

void AppModel::openAccountPage()
{
    openPage(u"account"_s, AccountPage::url(AppLanguage::current()));
}

void AppModel::openConsentPage()
{
    openPage(u"account"_s, ConsentPage::url(AppLanguage::current()));
}

void AppModel::openSupportPage()
{
    openPage(u"support"_s, SupportPage::url(AppLanguage::current()));
}
