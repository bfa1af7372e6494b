/*
 * Reads and sets a main window's size, with a null window tolerated in both directions.
 */
#include "selfcheck/shots/ShotsWindow.h"

#include <QMainWindow>

QSize ShotsWindow::contentSize(const QMainWindow* window)
{
    if (!window || !window->centralWidget())
        return normal;
    return window->size();
}

void ShotsWindow::setContentSize(QMainWindow* window, QSize size)
{
    if (window)
        window->resize(size);
}
