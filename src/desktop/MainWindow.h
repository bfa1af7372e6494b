#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

class QMainWindow;
class QWidget;

// Finds and fronts the application's one main window: the first top-level main window that is
// a plain window (tool windows, popups and the floating notice panel are never it). When there
// is none, it asks the running application to reopen, at most once per `reopenThrottle`.
class MainWindow
{
public:
    MainWindow() = delete;

    static constexpr std::chrono::seconds reopenThrottle{5};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static bool isMainWindow(const QWidget* widget);
    // The first main window of the list, in the list's order.
    static QMainWindow* find(const QList<QWidget*>& windows);
    // The main window among the application's top-level windows, or none.
    static QMainWindow* window();

    // Shows the main window, restored and in front, and warms the screen it shows; answers
    // whether there was one. Does not activate the application.
    static bool show();

    // The session-bus name this application answers "Reopen" on.
    static QString reopenServiceName();

    // Tests replace the clock of the reopen throttle and forget the last request.
    static void setClock(Clock clock);
    static void resetReopenThrottle();

private:
    static void askForReopen();
};
