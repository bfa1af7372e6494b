#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps a top-level window within the room its screen gives windows (the screen less its panels
// and docks): as large as it asks, down to its least size, and moved in where it would stand
// out. It fits as the window is shown and again once the window manager has framed it, so a
// laptop's screen shows the whole window and a size kept from a larger screen is fitted to the
// one it comes back on; a window that fits keeps the place the person moved it to.
class WindowFit : public QObject
{
    Q_OBJECT
public:
    // Fits `window` now and each time it is shown; the fitting goes with the window.
    static void keep(QWidget* window);

    // The frame (decorations included) fitted into `room`: no larger than the room, yet not below
    // `least`, and moved in so that as much as fits is inside, its top left corner first. A frame
    // that fits already is left as it is.
    static QRect fitted(const QRect& frame, const QSize& least, const QRect& room);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFit(QWidget* window);

    // Fits the window once into the room of the screen it stands on, with the decorations the
    // window manager gave it (none known before it first shows). Only a window that has a place
    // (framed once, or moved there) is moved: the first placement is the window manager's.
    void fit();

    QWidget* m_window;
    // Shown, and not yet fitted with its frame.
    bool m_framing = false;
    bool m_placed = false;
    // Fitted once with its frame where the window manager placed it.
    bool m_settled = false;
    bool m_watchingHandle = false;
};
