#include "platform/ScreenDocks.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The longest lists read: far more windows, or types of one window, than a desktop holds.
constexpr long maxClients = 4096;
constexpr long maxTypes = 64;

// A property of longs (windows or atoms, as Xlib hands 32-bit items); empty when absent.
QList<unsigned long> longs(Display* d, Window w, Atom property, Atom type, long limit)
{
    Atom got = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> out;
    if (XGetWindowProperty(d, w, property, 0, limit, False, type, &got, &format, &count, &after, &data) == Success
        && data) {
        if (got == type && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                out.append(items[i]);
        }
        XFree(data);
    }
    return out;
}

} // namespace

std::optional<QList<QRect>> ScreenDocks::frames()
{
    Display* d = X11Connection::applicationConnection();
    if (!d)
        return std::nullopt;
    const Window root = DefaultRootWindow(d);
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Atom windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    QList<QRect> out;
    // A window may go between the list read and its own reads: its errors are caught here.
    X11ErrorTrap trap(d);
    for (const unsigned long client : longs(d, root, clientList, XA_WINDOW, maxClients)) {
        if (!longs(d, client, windowType, XA_ATOM, maxTypes).contains(dock))
            continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, client, &attributes) || attributes.map_state != IsViewable)
            continue;
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d, client, root, 0, 0, &x, &y, &child))
            continue;
        out.append(QRect(x, y, attributes.width, attributes.height));
    }
    return out;
}
