/*
 * Opens and owns a separate X connection and feeds its events to one handler from the Qt event
 * loop. `watch` ties the connection's socket to `drain`, which empties the queue. The static
 * methods instead look at the connection Qt itself uses, and give nothing when the platform is not
 * xcb.
 */
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& displayName)
{
    // Xlib takes a null name as $DISPLAY.
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

_XDisplay* X11Connection::applicationConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

std::optional<QByteArray> X11Connection::applicationDisplay()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return std::nullopt;
    Display* display = applicationConnection();
    if (!display)
        return qgetenv("DISPLAY");
    return QByteArray(XDisplayString(display));
}

X11Connection::X11Connection(_XDisplay* display)
    : m_display(display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    m_xtest = XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor) == True;
}

X11Connection::~X11Connection()
{
    // The notifier goes first, since closing the display closes the descriptor it watches.
    m_notifier.reset();
    XCloseDisplay(m_display);
}

unsigned long X11Connection::root() const
{
    return DefaultRootWindow(m_display);
}

void X11Connection::watch(std::function<void(_XEvent&)> handler)
{
    m_handler = std::move(handler);
    // A second call swaps the handler and keeps the existing notifier.
    if (!m_notifier) {
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Connection::drain);
    }
    // Events that Xlib already read into its queue no longer make the socket readable, so the
    // notifier alone would leave them waiting.
    drainSoon();
}

void X11Connection::drainSoon()
{
    // Runs from the event loop, never inside the caller, and is dropped if this object is
    // destroyed first.
    QTimer::singleShot(0, this, &X11Connection::drain);
}

void X11Connection::drain()
{
    // XPending reads what the socket holds; XNextEvent then never blocks.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (m_handler)
            m_handler(event);
    }
}
