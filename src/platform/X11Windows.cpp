#include "platform/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr const char* activeWindowAtom = "_NET_ACTIVE_WINDOW";

} // namespace

unsigned long X11Windows::active(Display* d, unsigned long root)
{
    const Atom active = XInternAtom(d, activeWindowAtom, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window window = 0;
    if (XGetWindowProperty(d, root, active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
        && data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            window = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    if (window != 0)
        return window;
    int revert = 0;
    XGetInputFocus(d, &window, &revert);
    return window == PointerRoot ? 0 : window;
}

bool X11Windows::sameClient(Display* d, unsigned long a, unsigned long b)
{
    if (a == 0 || b == 0)
        return false;
    // The server hands each client a range of resource ids: the bits above the mask it gave us
    // at connection time (the same for every client) name the client. Xlib keeps that mask in
    // the display's fourth private id field, the one its own id allocator reads.
    const XID clientBits = ~reinterpret_cast<_XPrivDisplay>(d)->private4;
    return (a & clientBits) == (b & clientBits);
}
