#pragma once

#include "selfcheck/shots/ShotsSelftest.h"

#include <QSize>

class QMainWindow;

// The main window's content size as the picture groups set and restore it: the client area.
class ShotsWindow
{
public:
    ShotsWindow() = delete;

    static constexpr QSize narrow{760, 660};
    static constexpr QSize normal = ShotsSelftest::shotSize;

    // The client area; `normal` for a window without content.
    static QSize contentSize(const QMainWindow* window);
    static void setContentSize(QMainWindow* window, QSize size);
};
