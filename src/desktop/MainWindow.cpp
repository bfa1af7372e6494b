#include "desktop/MainWindow.h"

#include "core/NativeLog.h"

#include <QApplication>
#include <QMainWindow>

using namespace Qt::StringLiterals;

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
        return false;
    }
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}
