/*
 * Sends fake key events through XTest and reads keyboard state and the front program's name over
 * one X connection opened in the constructor. Sending needs both the connection and XTest; the
 * reading methods need only the connection and return an empty or false answer without it. Calls
 * that may meet a vanished window or a rejected request run inside an X11ErrorTrap.
 */
#include "platform/X11Keyboard.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// WM_CLASS sits on the top-level window; the focus may be on a child of it.
constexpr int maxParentSteps = 16;

} // namespace

X11Keyboard::X11Keyboard(std::optional<QByteArray> displayName)
{
    if (!displayName)
        displayName = X11Connection::applicationDisplay();
    if (displayName)
        m_x = X11Connection::open(*displayName);
}

X11Keyboard::~X11Keyboard() = default;

bool X11Keyboard::available() const
{
    return m_x && m_x->hasXTest();
}

KeyModifiers X11Keyboard::heldModifiers() const
{
    KeyModifiers held;
    if (!m_x)
        return held;
    Display* d = m_x->display();
    Window rootReturn = 0;
    Window childReturn = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // Only the last output matters here: the modifier state that the server reports along with the
    // pointer position. Its button and Caps Lock bits are ignored.
    XQueryPointer(d, m_x->root(), &rootReturn, &childReturn, &rootX, &rootY, &x, &y, &mask);
    if (mask & ShiftMask)
        held |= KeyModifier::Shift;
    if (mask & ControlMask)
        held |= KeyModifier::Control;
    if (mask & Mod1Mask)
        held |= KeyModifier::Alt;
    if (mask & Mod4Mask)
        held |= KeyModifier::Super;
    return held;
}

bool X11Keyboard::keyHeld() const
{
    if (!m_x)
        return false;
    Display* d = m_x->display();
    // One bit per keycode, 256 in all: keycode 50 is bit 2 of byte 6 (50 / 8 = 6, 50 % 8 = 2).
    char down[32] = {};
    XQueryKeymap(d, down);
    XModifierKeymap* map = XGetModifierMapping(d);
    if (map) {
        // Modifiers (and the lock keys, which X counts among them) do not count as held keys.
        for (int i = 0; i < 8 * map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[i];
            // Unused slots in the modifier map hold keycode 0.
            if (code != 0)
                down[code / 8] = char(down[code / 8] & ~(1 << (code % 8)));
        }
        XFreeModifiermap(map);
    }
    for (const char byte : down) {
        if (byte != 0)
            return true;
    }
    return false;
}

bool X11Keyboard::post(const QString& key, bool down)
{
    if (!available())
        return false;
    Display* d = m_x->display();
    const KeySym sym = XStringToKeysym(key.toLatin1().constData());
    // The event carries a bare keycode, so no Shift is added for a symbol that sits on a shifted
    // level.
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0)
        return false;
    X11ErrorTrap trap(d);
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    // The event is in the server's queue before the caller goes on to wait for its effect.
    return trap.sync() == 0;
}

QString X11Keyboard::frontApplication() const
{
    if (!m_x)
        return {};
    Display* d = m_x->display();
    X11ErrorTrap trap(d);   // the window may go away while we look
    Window window = X11Windows::active(d, m_x->root());
    // Climbs parent by parent until a window has a class. Reaching the root sets the window to 0,
    // which ends the loop with an empty name; a window that vanished ends it through the failed
    // tree query.
    for (int step = 0; window != 0 && step < maxParentSteps; ++step) {
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(d, window, &hint) != 0) {
            const QString name = QString::fromLocal8Bit(hint.res_class ? hint.res_class : hint.res_name);
            XFree(hint.res_name);
            XFree(hint.res_class);
            return name;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, window, &root, &parent, &children, &count) == 0)
            break;
        if (children)
            XFree(children);
        window = parent == root ? 0 : parent;
    }
    return {};
}
