#include "platform/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace {

int g_trappedCode = 0;

int trapHandler(Display*, XErrorEvent* event)
{
    if (g_trappedCode == 0)
        g_trappedCode = event->error_code;
    return 0;
}

using RawHandler = int (*)(_XDisplay*, void*);

} // namespace

X11ErrorTrap::X11ErrorTrap(_XDisplay* display)
    : m_display(display)
    , m_outerCode(g_trappedCode)
{
    g_trappedCode = 0;
    m_previousHandler = reinterpret_cast<RawHandler>(XSetErrorHandler(trapHandler));
}

X11ErrorTrap::~X11ErrorTrap()
{
    // Errors of requests still in flight must land in this trap, not in the handler after it.
    if (m_display)
        XSync(m_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previousHandler));
    g_trappedCode = m_outerCode;
}

int X11ErrorTrap::sync()
{
    if (m_display)
        XSync(m_display, False);
    return g_trappedCode;
}
