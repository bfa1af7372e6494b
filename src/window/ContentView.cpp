#include "window/ContentView.h"

#include "account/SignInFlow.h"
#include "files/FilesFlow.h"
#include "widgets/Typesetting.h"
#include "model/AppModel.h"
#include "training/TrainingMonitor.h"
#include "window/Divider.h"
#include "window/FilesConfirmSheet.h"
#include "window/FilesOpenPanel.h"
#include "window/RedoPartsSheet.h"
#include "window/RewriteScreen.h"
#include "window/ScreenSwitch.h"
#include "window/SignInSheet.h"
#include "window/TopBar.h"

#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ContentView::ContentView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"content"_s);
    // The UI language's font and locale before any child: set afterwards, they would reach every
    // child again and send each of its layouts round once more.
    Typesetting::applyApp(this);
    setMinimumSize(narrowest, lowest);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new TopBar(m_model, TrainingMonitor::shared(), this);
    column->addWidget(m_topBar);
    column->addWidget(Divider::horizontal(this));
    m_switch = new ScreenSwitch(m_model, this);
    column->addWidget(m_switch);
    column->addWidget(Divider::horizontal(this));

    m_screens = new QStackedWidget(this);
    m_screens->setObjectName(u"screens"_s);
    m_rewrite = new RewriteScreen(m_model, m_screens);
    m_screens->addWidget(m_rewrite);
    // The style-training screen, and the AI-app sheet over this area, come with their own screens.
    m_onboarding = new QWidget(m_screens);
    m_onboarding->setObjectName(u"onboarding-screen"_s);
    m_screens->addWidget(m_onboarding);
    column->addWidget(m_screens, 1);

    // The redo button of a result in parts opens this sheet over the window.
    RedoPartsSheet::attach(m_model, this);
    // Documents: the plan's question over the window, and the open panel on it.
    FilesConfirmSheet::attach(m_model, this);
    m_model.files().showOpenPanel = FilesOpenPanel::shower(this);

    connect(&m_model, &AppModel::changed, this, &ContentView::refresh);
    refresh();
}

SignInSheet* ContentView::signInSheet()
{
    // Made when it is first wanted: most launches never show it.
    if (!m_signIn) {
        // Over either screen. Its cancel puts the request away; the model then hides it.
        m_signIn = new SignInSheet(
            SignInFlow::shared(), [this]() -> const Strings& { return m_model.strings(); },
            [this] { m_model.cancelSignIn(); }, this);
    }
    return m_signIn;
}

void ContentView::setOnboardingScreen(std::function<QWidget*()> make)
{
    m_makeOnboarding = std::move(make);
    refresh();
}

void ContentView::setAIConnectSheet(std::function<QDialog*(QWidget* parent)> make)
{
    m_makeAIConnect = std::move(make);
    refresh();
}

void ContentView::refreshAIConnect()
{
    const bool wanted = m_model.aiConnectShown() && m_makeAIConnect;
    if (wanted && !m_aiConnect) {
        m_aiConnect = m_makeAIConnect(this);
        m_aiConnect->show();
    } else if (!wanted && m_aiConnect) {
        m_aiConnect->hide();
        m_aiConnect->deleteLater();
        m_aiConnect = nullptr;
    }
}

void ContentView::placeOnboardingScreen(QWidget* screen)
{
    const bool shown = m_screens->currentWidget() == m_onboarding;
    m_screens->insertWidget(m_screens->indexOf(m_onboarding), screen);
    m_screens->removeWidget(m_onboarding);
    m_onboarding->deleteLater();
    m_onboarding = screen;
    if (shown)
        m_screens->setCurrentWidget(screen);
}

void ContentView::refresh()
{
    if (m_model.tab() == AppModel::Tab::Onboarding && m_makeOnboarding)
        placeOnboardingScreen(std::exchange(m_makeOnboarding, nullptr)());
    QWidget* screen = m_model.tab() == AppModel::Tab::Onboarding ? m_onboarding : m_rewrite;
    if (m_screens->currentWidget() != screen)
        m_screens->setCurrentWidget(screen);

    const bool shown = m_model.signInPresenter().shown;
    if (shown && signInSheet()->isHidden()) {
        m_signIn->refresh();
        m_signIn->show();
    } else if (!shown && m_signIn && !m_signIn->isHidden()) {
        m_signIn->hide();
    }
    refreshAIConnect();
}
