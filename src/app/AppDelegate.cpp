/*
 * Carries the application from the first turn of the event loop to its exit. The launch writes its
 * log lines, starts the shared services, then follows the branch chosen from the switches; a
 * normal start also starts the model and polls for the main window. A quit request asks at most
 * one question in a coroutine, and both the confirmed and the unasked quit set m_confirmedQuit
 * before they start the shutdown, so it starts once. The end of that shutdown calls
 * replyToTerminate, which by default flushes the log and leaves the event loop.
 */
#include "app/AppDelegate.h"

#include "app/CloseInterceptor.h"
#include "app/LaunchLines.h"
#include "app/LaunchPlan.h"
#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/DetachedTask.h"
#include "core/LaunchSteps.h"
#include "core/NativeLog.h"
#include "desktop/AXAccess.h"
#include "desktop/AXProbe.h"
#include "desktop/BackingStoreRelease.h"
#include "desktop/Clipboard.h"
#include "desktop/DesktopPresenter.h"
#include "desktop/MainWindow.h"
#include "desktop/ServicesProvider.h"
#include "desktop/Shortcuts.h"
#include "desktop/Updates.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "model/QuitAnswer.h"
#include "selfcheck/account/AccountSelftest.h"
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/live/ComposeSelftest.h"
#include "selfcheck/live/HotkeySelftest.h"
#include "selfcheck/languages/I18nSelftest.h"
#include "selfcheck/shots/ShotsSelftest.h"
#include "selfcheck/live/StandaloneSelftest.h"
#include "selfcheck/live/V2Selftest.h"
#include "selfcheck/onboarding/V3Selftest.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The bundle's localisations: a "<code>.lproj" folder in its resources for each UI language it
// carries (they hold the toolkit's translations).
QStringList bundleLocalizations()
{
    const auto resources = AppPaths::mainBundle().resourcesDir();
    if (!resources)
        return {};
    QStringList codes;
    const QStringList folders = QDir(*resources).entryList({u"*.lproj"_s}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        // sizeof counts the terminating zero, hence the minus one: "ja.lproj" loses 6 of its 8
        // characters and leaves "ja".
        const QString code = folder.chopped(qsizetype(sizeof(".lproj") - 1));
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

void startRun(LaunchPlan::Run run)
{
    switch (run) {
    case LaunchPlan::Run::Hotkey:
        HotkeySelftest::start();
        break;
    case LaunchPlan::Run::V2:
        V2Selftest::start();
        break;
    case LaunchPlan::Run::V3:
        V3Selftest::start();
        break;
    case LaunchPlan::Run::Standalone:
        StandaloneSelftest::start();
        break;
    case LaunchPlan::Run::Shots:
        ShotsSelftest::start();
        break;
    case LaunchPlan::Run::Compose:
        ComposeSelftest::start();
        break;
    }
}

} // namespace

// m_questions takes its pointer from m_presenter, which works because the class declares
// m_presenter first; members are initialised in the order of declaration, not of this list.
AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , replyToTerminate([] {
        NativeLog::flush();
        QCoreApplication::exit(0);
    })
    , windows(&AppDelegate::applicationWindows)
    , m_presenter(std::make_unique<DesktopPresenter>())
    , m_questions(m_presenter.get())
{
}

AppDelegate::~AppDelegate()
{
    // The model outlives the delegate; it must not keep asking a presenter that is gone.
    m_selftestAnswers.reset();
    AppModel& model = AppModel::shared();
    // Only the delegate's own presenter is taken away; one set by somebody else stays in place.
    if (model.presenter() == m_presenter.get())
        model.setPresenter(nullptr);
}

void AppDelegate::applicationDidFinishLaunching()
{
    markLaunch("event-loop");
    const Boot::Switches& switches = Boot::switches();

    NativeLog::write(LaunchLines::switches(switches.mock, switches.hotkeySelftest, switches.v2Selftest,
                                           switches.v3Selftest, AppPaths::mainBundle().dir()));
    NativeLog::write(LaunchLines::appDir(AppPaths::appDir()));
    NativeLog::write(LaunchLines::supportDir(AppPaths::supportDir(),
                                             AppPaths::bundledCopyPath(u"app_strings"_s, u"ja"_s).has_value(),
                                             AppPaths::bundledConfigPath().has_value()));
    NativeLog::write(AppLanguage::currentResolution().logLine());
    const QStringList localizations = bundleLocalizations();
    NativeLog::write(LaunchLines::language(localizations,
                                           LaunchLines::preferredLocalization(localizations, AppLanguage::systemPreferred()),
                                           AppPaths::bundledLanguages()));
    NativeLog::write(LaunchLines::ax(AXAccess::diagnostics()));

    Shortcuts::shared().start();
    ServicesProvider::shared().install();
    NativeLog::write(u"service: provider installed, dynamic services updated"_s);
    Updates::shared().start();
    markLaunch("services");

    // The services above run in every branch; what follows depends on the plan.
    const LaunchPlan plan = LaunchPlan::of(switches);
    AppModel& model = AppModel::shared();
    // Set before the self-check's answering presenter is built, since that one stands in front of
    // it.
    if (plan.branch == LaunchPlan::Branch::NormalStart)
        model.setPresenter(m_presenter.get());
    // Nobody is there to answer a self-check run's questions about its work: they answer yes.
    if (Boot::selftest()) {
        m_selftestAnswers = std::make_unique<AnsweringPresenter>(model);
        m_selftestAnswers->keepOrQuit.answer = true;
        m_selftestAnswers->startOrCancel.answer = true;
    }
    // The three branches that return here leave the model unstarted by this function and begin no
    // wait for a window; the runs in plan.runs belong to a normal start.
    switch (plan.branch) {
    case LaunchPlan::Branch::AXProbe:
        AXProbe::start();
        return;
    case LaunchPlan::Branch::I18nSelftest:
        I18nSelftest::start();
        return;
    case LaunchPlan::Branch::AccountSelftest:
        AccountSelftest::start();
        return;
    case LaunchPlan::Branch::NormalStart:
        break;
    }

    model.setPasteboard(&Clipboard::board());
    NativeLog::write(u"start: reading config and copy off the main thread"_s);
    model.start();
    markLaunch("model-started");
    NativeLog::write(LaunchLines::windows(windows().size()));
    // This makes the first look and returns, so the runs below start whether or not the window has
    // been found yet.
    attachWhenWindowExists(windowLooks);
    for (LaunchPlan::Run run : plan.runs)
        startRun(run);
}

void AppDelegate::applicationDidBecomeActive()
{
    AppModel::shared().appBecameActive(QDateTime::currentDateTime());
}

// Counts down through single-shot timers, so the event loop stays free to create the window.
// Starting from 600 there are up to 601 looks, the last about 60 s after the first. The timers are
// bound to this object and lapse if it is destroyed.
void AppDelegate::attachWhenWindowExists(int attemptsLeft)
{
    if (attemptsLeft == stillWaitingAt)
        NativeLog::write(LaunchLines::stillWaiting());

    const QList<QWidget*> all = windows();
    if (QMainWindow* window = MainWindow::find(all)) {
        NativeLog::write(LaunchLines::windowFound(LaunchLines::bareClassName(window->metaObject()->className()),
                                                  window->isVisible(), window->frameGeometry()));
        if (m_launch && m_launch->on()) {
            // Marked before the line is written, so that the line can include this last step.
            markLaunch("window-found");
            NativeLog::write(m_launch->line());
        }
        m_closeInterceptor = std::make_unique<CloseInterceptor>(window);
        m_backingStoreRelease = std::make_unique<BackingStoreRelease>(window);
        return;
    }
    if (attemptsLeft > 0) {
        QTimer::singleShot(windowLookIntervalMs, this, [this, attemptsLeft] { attachWhenWindowExists(attemptsLeft - 1); });
        return;
    }
    // Out of looks: the log gets each window's class and whether it is a QMainWindow, to show what
    // was there instead. The close interceptor and the backing store release are not installed on
    // this path.
    QList<LaunchLines::WindowEntry> entries;
    for (const QWidget* w : all)
        entries.append({LaunchLines::bareClassName(w->metaObject()->className()),
                        qobject_cast<const QMainWindow*>(w) != nullptr});
    NativeLog::write(LaunchLines::noWindow(entries));
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    if (m_confirmedQuit)
        return QuitAnswer::whileStopping();
    if (m_asking) {
        NativeLog::write(u"quit: asked again while the question is open; its answer decides"_s);
        return TerminateReply::Later;
    }
    // The coroutine runs inside this call until it first has to wait, so m_asking and
    // m_confirmedQuit already tell how far it got. Still waiting leaves m_asking set and gives
    // Later; an instant yes leaves m_confirmedQuit set and also gives Later; an instant no leaves
    // both false and gives Cancel.
    DetachedTask::start(u"quit question"_s, askThenQuit());
    // A question answered at once has decided already.
    if (!m_confirmedQuit && !m_asking)
        return TerminateReply::Cancel;
    return TerminateReply::Later;
}

QCoro::Task<void> AppDelegate::askThenQuit()
{
    // The delegate may be destroyed while an answer is awaited; this pointer then turns null,
    // where a plain "this" would dangle.
    QPointer<AppDelegate> self(this);
    m_asking = true;
    // Closed however the question ends, a failure included.
    const auto closed = qScopeGuard([self] {
        if (self)
            self->m_asking = false;
    });
    AppModel& model = AppModel::shared();
    bool quit = false;
    QString cancelled;
    // Running work has its own question in place of the usual one. The log line for a refusal is
    // picked along with the question, because the work may have ended by the time the answer
    // comes.
    switch (model.quitAsks()) {
    case AppModel::QuitAsks::AboutFiles:
        cancelled = u"quit: cancelled at the question about the files being rewritten; the job goes on"_s;
        quit = co_await model.askFilesQuit();
        break;
    case AppModel::QuitAsks::AboutLongRewrite:
        cancelled = u"quit: cancelled at the question about the running long rewrite; it goes on"_s;
        quit = co_await model.askSplitQuit();
        break;
    case AppModel::QuitAsks::Usual:
        cancelled = u"quit: cancelled at the confirmation"_s;
        // Without a presenter nobody can confirm, so quit stays false and the request counts as
        // cancelled.
        if (m_questions)
            quit = co_await m_questions->askOkOrCancel(model.strings().t(u"quit_confirm"_s), AppLanguage::current());
        break;
    }
    if (!self)
        co_return;
    // The guard clears this only when the coroutine ends, which is after startShutdown() has been
    // called; clearing it here closes the question before the shutdown begins.
    m_asking = false;
    // The event loop ran while the question was open: a quit that asks nothing (a signal, the end
    // of the session) may have begun meanwhile. It ends the app; this answer counts for nothing.
    if (m_confirmedQuit) {
        NativeLog::write(u"quit: the question was answered while stopping; the answer is ignored"_s);
        co_return;
    }
    if (!quit) {
        NativeLog::write(cancelled);
        co_return;
    }
    // Set before the shutdown starts: from here on, further quit requests get the answer for a
    // stopping application and terminateWithoutAsking() returns early, so no second shutdown
    // begins.
    m_confirmedQuit = true;
    NativeLog::write(u"quit: confirmed"_s);
    startShutdown();
}

// Does not look at m_asking: an open question does not hold this quit back, and askThenQuit()
// finds m_confirmedQuit set when its answer arrives.
void AppDelegate::terminateWithoutAsking(const QString& reason)
{
    if (m_confirmedQuit) {
        NativeLog::write(u"quit: "_s + reason + u" while stopping; the first quit ends the app"_s);
        return;
    }
    m_confirmedQuit = true;
    NativeLog::write(u"quit: "_s + reason + u", no questions asked; shutting down"_s);
    startShutdown();
}

// Visible windows alone are not enough for the default handling: if another window is showing
// while the main one is hidden, the main one is brought back. With no main window in the list, any
// visible window suffices. The result of show() is inverted, so a true from it means the reopen
// was handled here.
bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    const QMainWindow* main = MainWindow::find(windows());
    if (hasVisibleWindows && (!main || main->isVisible()))
        return true;
    return !MainWindow::show();
}

void AppDelegate::startShutdown()
{
    // Nothing waits for the task here; it runs to its end by itself.
    DetachedTask::start(u"shutdown"_s, shutdownThenReply());
}

QCoro::Task<void> AppDelegate::shutdownThenReply()
{
    QPointer<AppDelegate> self(this);
    try {
        co_await AppModel::shared().shutdown();
    } catch (...) {
        // A shutdown that failed halfway still ends the process.
        DetachedTask::logFailure(u"shutdown"_s, std::current_exception());
    }
    NativeLog::write(u"quit: shutdown complete, terminating"_s);
    // If the delegate went away during the shutdown, or replyToTerminate was emptied, the process
    // is still ended the way the default reply does it.
    if (self && self->replyToTerminate) {
        self->replyToTerminate();
    } else {
        NativeLog::flush();
        QCoreApplication::exit(0);
    }
}

void AppDelegate::markLaunch(const char* step)
{
    // Launch steps are optional; without them a mark does nothing.
    if (m_launch)
        m_launch->mark(step);
}

// Hidden windows are listed too, so a main window hidden by its close button stays in the list.
QList<QWidget*> AppDelegate::applicationWindows()
{
    QList<QWidget*> result;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        // Menus, tool tips and the like belong to a widget of their own and are no windows here;
        // so is the tray's menu, a popup that has no owner.
        if (!w->parentWidget() && w->windowType() != Qt::Popup)
            result.append(w);
    }
    return result;
}
