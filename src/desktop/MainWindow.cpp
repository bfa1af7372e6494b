#include "desktop/MainWindow.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "platform/ReopenRequest.h"
#include "platform/ReopenService.h"
#include "training/Onboarding.h"

#include <QApplication>
#include <QMainWindow>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

MainWindow::Clock& reopenClock()
{
    static MainWindow::Clock now = [] { return std::chrono::steady_clock::now(); };
    return now;
}

std::optional<std::chrono::steady_clock::time_point>& reopenAskedAt()
{
    static std::optional<std::chrono::steady_clock::time_point> at;
    return at;
}

} // namespace

bool MainWindow::isMainWindow(const QWidget* widget)
{
    return widget && widget->isWindow() && widget->windowType() == Qt::Window
        && qobject_cast<const QMainWindow*>(widget) != nullptr;
}

QMainWindow* MainWindow::find(const QList<QWidget*>& windows)
{
    for (QWidget* w : windows) {
        if (isMainWindow(w))
            return static_cast<QMainWindow*>(w);
    }
    return nullptr;
}

QMainWindow* MainWindow::window()
{
    return find(QApplication::topLevelWidgets());
}

bool MainWindow::show()
{
    QMainWindow* w = window();
    if (!w) {
        NativeLog::write(u"window: asked to show, but there is none"_s);
        askForReopen();
        return false;
    }
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    // A window put away with its close button comes back where the person left it: a place
    // asked for explicitly is kept by the window manager instead of placing the window anew.
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_Created) && w->windowHandle())
        w->windowHandle()->setPosition(w->geometry().topLeft());
    w->show();
    w->raise();
    // A question or sheet open over the window blocks it: the keyboard goes to that one, so
    // Escape, Return and the shortcuts reach what the person sees in front.
    QWidget* front = QApplication::activeModalWidget();
    if (front && front != w && front->isVisible()) {
        front->raise();
        front->activateWindow();
    } else {
        w->activateWindow();
    }
    AppModel& model = AppModel::shared();
    if (model.tab() == AppModel::Tab::Onboarding)
        Onboarding::shared().open();
    else
        model.warmForRewriteScreen(u"show"_s);
    return true;
}

void MainWindow::askForReopen()
{
    const auto now = reopenClock()();
    if (reopenAskedAt() && now - *reopenAskedAt() < reopenThrottle)
        return;
    reopenAskedAt() = now;
    NativeLog::write(u"window: none; asking LaunchServices to reopen the app"_s);
    ReopenRequest::send(reopenServiceName(), [](const QString& error) {
        NativeLog::write(u"window: the reopen request failed: "_s + error);
    });
}

QString MainWindow::reopenServiceName()
{
    return ReopenService::serviceName(
        AppPaths::mainBundle().info().identifier().value_or(AppPaths::releasedBundleID.toString()),
        AppPaths::supportDir());
}

void MainWindow::setClock(Clock clock_)
{
    reopenClock() = std::move(clock_);
}

void MainWindow::resetReopenThrottle()
{
    reopenAskedAt().reset();
}
