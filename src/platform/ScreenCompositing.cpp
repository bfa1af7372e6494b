#include "platform/ScreenCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xlib.h>

std::optional<bool> ScreenCompositing::running()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // The manager of screen n owns the selection "_NET_WM_CM_Sn" (the window manager standard).
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != None;
}
