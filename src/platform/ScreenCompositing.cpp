#include "platform/ScreenCompositing.h"

#include "platform/X11Connection.h"

#include <QByteArray>

#include <X11/Xlib.h>

std::optional<bool> ScreenCompositing::running()
{
    Display* display = X11Connection::applicationConnection();
    if (!display)
        return std::nullopt;
    // The manager of screen n owns the selection "_NET_WM_CM_Sn" (the window manager standard).
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != None;
}
