#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <memory>

class AppDelegate;
class AppMenus;
class AppModel;
class LaunchSteps;
class QTranslator;
class ReopenService;
class TerminationSignals;

// The application type: it installs the delegate, observes the one model, and holds the scene:
// one main window (980 × 860 where the screen has room, the two tabs) and the commands of its
// menu bar. Every quit request (the menu's Ctrl+Q, a quit asked of the application from
// anywhere, the desktop session's end, SIGTERM and SIGINT) goes through the delegate's quit
// decision.
class KIVOVavadApp : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultWidth = 980;
    static constexpr int defaultHeight = 860;

    // With `launch`, the steps of building and showing the window are marked on it, and the
    // launch writes them once the window is found; it must outlive the application object.
    explicit KIVOVavadApp(LaunchSteps* launch = nullptr);
    ~KIVOVavadApp() override;

    AppDelegate& delegate() const { return *m_delegate; }
    AppModel& model() const { return m_model; }
    QMainWindow* window() const { return m_window; }
    AppMenus& menus() const { return *m_menus; }

    // A quit request with its questions.
    void requestQuit();
    // Another launch asked for the window.
    void reopen();
    // Takes reopen requests from later launches.
    void serveReopen(ReopenService* service);

    // Shows the window, launches from the event loop as the platform does, and runs until the
    // application ends. Catches the termination signals while it runs.
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshWindow();
    void markLaunch(const char* step);

    AppModel& m_model;
    std::unique_ptr<AppDelegate> m_delegate;
    QPointer<QMainWindow> m_window;
    std::unique_ptr<AppMenus> m_menus;
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<QTranslator> m_toolkitTranslator;
    LaunchSteps* const m_launch;
};
