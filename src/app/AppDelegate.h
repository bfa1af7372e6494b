#pragma once

#include "model/QuitAnswer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AnsweringPresenter;
class BackingStoreRelease;
class CloseInterceptor;
class DesktopPresenter;
class LaunchSteps;
class Presenter;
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

    // The quit decision for every quit request: never "now". "Later": the question is open (its
    // answer cancels the quit or runs the orderly shutdown, which calls `replyToTerminate`), or
    // the confirmed quit is already stopping. A request while a question is open asks nothing more.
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
    bool quitQuestionOpen() const { return m_asking; }
    CloseInterceptor* closeInterceptor() const { return m_closeInterceptor.get(); }

    // Who asks the plain quit question (the application's own presenter unless replaced; tests
    // answer it through theirs, self-check runs do not). The questions about running work are
    // the model's and go through the model's presenter.
    void setPresenter(Presenter* presenter) { m_questions = presenter; }
    // Where the launch marks its steps and, once the window is found, writes them; may be none.
    void setLaunchSteps(LaunchSteps* launch) { m_launch = launch; }
    // Ends the process once the shutdown is done.
    std::function<void()> replyToTerminate;
    // The application's windows in the platform's order.
    std::function<QList<QWidget*>()> windows;

    // The application's top-level windows (menus and other owned popups are not windows here).
    static QList<QWidget*> applicationWindows();

private:
    void startShutdown();
    void markLaunch(const char* step);
    QCoro::Task<void> shutdownThenReply();
    // Asks the one quit question that applies and acts on its answer.
    QCoro::Task<void> askThenQuit();

    std::unique_ptr<CloseInterceptor> m_closeInterceptor;
    std::unique_ptr<BackingStoreRelease> m_backingStoreRelease;
    const std::unique_ptr<DesktopPresenter> m_presenter;
    // Under the self-check switches: answers the model's questions in front of the presenter.
    std::unique_ptr<AnsweringPresenter> m_selftestAnswers;
    Presenter* m_questions = nullptr;
    LaunchSteps* m_launch = nullptr;
    bool m_confirmedQuit = false;
    bool m_asking = false;
};
