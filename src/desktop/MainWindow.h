#pragma once

#include <QList>

class QMainWindow;
class QWidget;

// Finds and fronts the application's one main window: the first top-level main window that is
// a plain window (tool windows, popups and the floating notice panel are never it).
class MainWindow
{
public:
    MainWindow() = delete;

    static bool isMainWindow(const QWidget* widget);
    // The first main window of the list, in the list's order.
    static QMainWindow* find(const QList<QWidget*>& windows);
    // The main window among the application's top-level windows, or none.
    static QMainWindow* window();

    // Shows the main window, restored and in front; answers whether there was one.
    static bool show();
};
