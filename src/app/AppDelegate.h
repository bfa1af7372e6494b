#pragma once

#include "model/QuitAnswer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BackingStoreRelease;
class CloseInterceptor;
class DesktopPresenter;
class QWidget;

// The application's delegate: the launch sequence and its branches, the wait for the main
// window, the quit decision, reopening and becoming active.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using TerminateReply = QuitAnswer::Reply;

    // The window wait: a first look at once, then up to this many more, this far apart.
    static constexpr int windowLooks = 600;
    static constexpr int windowLookIntervalMs = 100;
    // Looks left when the "still waiting" line is written (4 s after the first look).
    static constexpr int stillWaitingAt = 560;

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Runs once from the event loop: the launch lines, the shared components, then exactly
    // one branch. Waits for none of the tasks it starts.
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();

    // The quit decision for every quit request: never "now"; "later" means the delegate calls
    // `replyToTerminate` itself once the orderly shutdown has finished.
    TerminateReply applicationShouldTerminate();
    // A quit that asks nothing (a termination signal, the end of the desktop session) but
    // still runs the orderly shutdown.
    void terminateWithoutAsking(const QString& reason);
    // True: the caller's default handling applies; false: the reopen was handled here.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    // One look of the window wait; schedules the next one itself. The launch begins it.
    void attachWhenWindowExists(int attemptsLeft);

    bool confirmedQuit() const { return m_confirmedQuit; }
    CloseInterceptor* closeInterceptor() const { return m_closeInterceptor.get(); }

    // The plain quit question: true to quit. Tests answer it; self-check runs do not.
    std::function<bool()> askPlainQuit;
    // Ends the process once the shutdown is done.
    std::function<void()> replyToTerminate;
    // The application's windows in the platform's order.
    std::function<QList<QWidget*>()> windows;

    // The platform's own quit question with "OK" and "Cancel".
    static bool showPlainQuitQuestion();
    // The application's top-level windows (menus and other owned popups are not windows here).
    static QList<QWidget*> applicationWindows();

private:
    void startShutdown();
    QCoro::Task<void> shutdownThenReply();

    std::unique_ptr<CloseInterceptor> m_closeInterceptor;
    std::unique_ptr<BackingStoreRelease> m_backingStoreRelease;
    std::unique_ptr<DesktopPresenter> m_presenter;
    bool m_confirmedQuit = false;
};
