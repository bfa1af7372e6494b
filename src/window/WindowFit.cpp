#include "window/WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void WindowFit::keep(QWidget* window)
{
    auto* fit = new WindowFit(window);
    window->installEventFilter(fit);
    fit->fit();
}

WindowFit::WindowFit(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

QRect WindowFit::fitted(const QRect& frame, const QSize& least, const QRect& room)
{
    QRect out(frame.topLeft(), frame.size().boundedTo(room.size()).expandedTo(least));
    if (out.right() > room.right())
        out.moveRight(room.right());
    if (out.bottom() > room.bottom())
        out.moveBottom(room.bottom());
    // A window larger than the room keeps its title bar and its leading edge on the screen.
    if (out.left() < room.left())
        out.moveLeft(room.left());
    if (out.top() < room.top())
        out.moveTop(room.top());
    return out;
}

void WindowFit::fit()
{
    QWindow* handle = m_window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    const QRect client = m_window->geometry();
    const QRect framed = client.marginsAdded(frame);
    QScreen* screen = m_placed ? QGuiApplication::screenAt(framed.center()) : nullptr;
    if (!screen)
        screen = m_window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Once the window manager has placed it, the window keeps the place the person gave it (even
    // partly under a panel) while a screen is under it and its size fits that screen's room.
    if (m_settled && QGuiApplication::screenAt(framed.center()) && framed.width() <= room.width()
        && framed.height() <= room.height())
        return;
    const QSize least = m_window->minimumSize().expandedTo(m_window->minimumSizeHint()).grownBy(frame);
    const QRect fits = fitted(framed, least, room);
    if (fits.size() != framed.size())
        m_window->resize(fits.size().shrunkBy(frame));
    if (m_placed && fits.topLeft() != framed.topLeft())
        m_window->move(fits.topLeft());
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        if (!m_watchingHandle && m_window->windowHandle()) {
            m_window->windowHandle()->installEventFilter(this);
            m_watchingHandle = true;
        }
        fit();
        m_framing = true;
    } else if (m_framing && watched == m_window->windowHandle() && event->type() == QEvent::Expose
               && m_window->windowHandle()->isExposed()) {
        // The window manager has framed and placed it: its decorations and place are known now.
        m_framing = false;
        m_placed = true;
        fit();
        m_settled = true;
    }
    return QObject::eventFilter(watched, event);
}
