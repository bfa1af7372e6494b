#pragma once

struct _XDisplay;

// Catches the X errors of the requests made while it lives, instead of Xlib's default handler
// that ends the process. Used on the GUI thread only; traps may nest.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has answered every request so far; the first error code caught
    // since the trap was set (0: none).
    int sync();

private:
    _XDisplay* m_display;
    int (*m_previousHandler)(_XDisplay*, void*) = nullptr;
    int m_outerCode = 0;
};
