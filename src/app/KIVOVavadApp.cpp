#include "app/KIVOVavadApp.h"

#include "aiconnect/AIConnect.h"
#include "aiconnect/AIConnectSheet.h"
#include "app/AppDelegate.h"
#include "app/AppMenus.h"
#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/LaunchSteps.h"
#include "core/ToolkitTranslation.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/MainWindow.h"
#include "desktop/ServicesProvider.h"
#include "model/AppModel.h"
#include "onboarding/OnboardingView.h"
#include "platform/ReopenService.h"
#include "platform/TerminationSignals.h"
#include "training/TrainingMonitor.h"
#include "window/ContentView.h"
#include "window/WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

KIVOVavadApp::KIVOVavadApp(LaunchSteps* launch)
    : m_model(AppModel::shared())
    , m_delegate(std::make_unique<AppDelegate>())
    , m_launch(launch)
{
    markLaunch("model");
    m_delegate->setLaunchSteps(launch);
    QGuiApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // The toolkit's own buttons ("OK", "Cancel") in the UI language, from the bundle.
    if (const std::optional<QString> resources = AppPaths::resourcesDir()) {
        m_toolkitTranslator = ToolkitTranslation::load(*resources, AppLanguage::current());
        if (m_toolkitTranslator)
            QCoreApplication::installTranslator(m_toolkitTranslator.get());
    }

    m_window = new QMainWindow;
    m_window->setObjectName(u"main-window"_s);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The menus measure no text yet: made first, they take their time while the font list is
    // still being read on its thread, which the content's first text waits for.
    m_menus = std::make_unique<AppMenus>(m_model, m_window->menuBar());
    m_menus->requestQuit = [this] { requestQuit(); };
    markLaunch("menus");
    auto* content = new ContentView(m_model);
    markLaunch("content");
    content->setOnboardingScreen([this] {
        auto* onboarding = new OnboardingView(Onboarding::shared(), TrainingMonitor::shared());
        onboarding->setOpenSignIn([this] { m_model.reopenSignIn(); });
        // The screens read the application catalogue through the model: they follow its changes too.
        connect(&m_model, &AppModel::changed, onboarding, &OnboardingView::refresh);
        return onboarding;
    });
    content->setAIConnectSheet([this](QWidget* parent) -> QDialog* {
        return new AIConnectSheet(m_model, DesktopPlatform::generalPasteboard(), parent);
    });
    m_model.claudeConnector = [](QString description, QString language) {
        return AIConnect::connectClaude(std::move(description), std::move(language));
    };
    m_window->setCentralWidget(content);
    m_window->resize(defaultWidth, defaultHeight);
    // A laptop's screen may be lower than that: the window opens within its room, down to the
    // least size of its content.
    WindowFit::keep(m_window);

    connect(&m_model, &AppModel::changed, this, &KIVOVavadApp::refreshWindow);
    refreshWindow();

    // A quit asked of the application from anywhere (the tray, the platform) is a quit request.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_delegate->applicationDidBecomeActive();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { m_delegate->terminateWithoutAsking(u"the desktop session ends"_s); });
}

KIVOVavadApp::~KIVOVavadApp()
{
    qApp->removeEventFilter(this);
    m_menus.reset();
    delete m_window;
}

void KIVOVavadApp::requestQuit()
{
    if (m_delegate->applicationShouldTerminate() == AppDelegate::TerminateReply::Now)
        QCoreApplication::exit(0);
}

void KIVOVavadApp::reopen()
{
    bool visible = false;
    const QList<QWidget*> windows = m_delegate->windows();
    for (const QWidget* w : windows)
        visible = visible || w->isVisible();
    // The default handling has nothing to open: the one main window is never destroyed.
    if (m_delegate->applicationShouldHandleReopen(visible))
        MainWindow::show();
}

void KIVOVavadApp::serveReopen(ReopenService* service)
{
    connect(service, &ReopenService::reopenRequested, this, &KIVOVavadApp::reopen);
    connect(service, &ReopenService::rewriteSelectionRequested, this,
            [](const QString& text) { ServicesProvider::shared().rewriteSelection(text); });
}

int KIVOVavadApp::run()
{
    m_signals = std::make_unique<TerminationSignals>();
    connect(m_signals.get(), &TerminationSignals::received, this,
            [this](int signalNumber) { m_delegate->terminateWithoutAsking(TerminationSignals::name(signalNumber)); });
    m_window->show();
    markLaunch("shown");
    QTimer::singleShot(0, m_delegate.get(), &AppDelegate::applicationDidFinishLaunching);
    const int status = QApplication::exec();
    m_signals.reset();
    return status;
}

bool KIVOVavadApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        requestQuit();
        return true;
    }
    return false;
}

void KIVOVavadApp::markLaunch(const char* step)
{
    if (m_launch)
        m_launch->mark(step);
}

void KIVOVavadApp::refreshWindow()
{
    if (m_window)
        m_window->setWindowTitle(m_model.strings().t(u"app_title"_s));
}
