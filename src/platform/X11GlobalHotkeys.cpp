#include "platform/X11GlobalHotkeys.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace Qt::StringLiterals;

namespace {

// The modifiers a hot key may carry; the lock keys and pointer buttons of an event are ignored.
constexpr unsigned int hotkeyStateMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned int xModifiers(KeyModifiers modifiers)
{
    unsigned int mask = 0;
    if (modifiers & KeyModifier::Shift)
        mask |= ShiftMask;
    if (modifiers & KeyModifier::Control)
        mask |= ControlMask;
    if (modifiers & KeyModifier::Alt)
        mask |= Mod1Mask;
    if (modifiers & KeyModifier::Super)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

X11GlobalHotkeys::X11GlobalHotkeys(std::optional<QByteArray> displayName, QObject* parent)
    : GlobalHotkeys(parent)
{
    if (!displayName)
        displayName = X11Connection::applicationDisplay();
    if (!displayName) {
        m_reason = u"no X display (offscreen or Wayland without XWayland)"_s;
        return;
    }
    m_x = X11Connection::open(*displayName);
    if (!m_x) {
        m_reason = u"cannot open X display "_s + QString::fromLocal8Bit(*displayName);
        return;
    }
    // A held key then repeats as presses alone, which `handle` folds into one.
    XkbSetDetectableAutoRepeat(m_x->display(), True, nullptr);
    m_x->watch([this](_XEvent& event) { handle(event); });
}

X11GlobalHotkeys::~X11GlobalHotkeys() = default;

bool X11GlobalHotkeys::available() const
{
    return m_x != nullptr;
}

QString X11GlobalHotkeys::unavailableReason() const
{
    return m_reason;
}

unsigned int X11GlobalHotkeys::numLockMask() const
{
    Display* d = m_x->display();
    const KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
    if (numLock == 0)
        return 0;
    unsigned int mask = 0;
    XModifierKeymap* map = XGetModifierMapping(d);
    for (int mod = 0; map && mod < 8; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[mod * map->max_keypermod + k] == numLock)
                mask = 1u << mod;
        }
    }
    if (map)
        XFreeModifiermap(map);
    return mask;
}

GlobalHotkeys::Grab X11GlobalHotkeys::grab(quint32 id, QChar letter, KeyModifiers modifiers)
{
    if (!m_x)
        return {false, noDisplayStatus};
    Display* d = m_x->display();
    const KeySym sym = XStringToKeysym(QString(letter.toLower()).toLatin1().constData());
    const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (keycode == 0)
        return {false, noKeyStatus};

    const unsigned int base = xModifiers(modifiers);
    const unsigned int numLock = numLockMask();
    const unsigned int variants[] = {0, LockMask, numLock, LockMask | numLock};
    const Window root = m_x->root();

    X11ErrorTrap trap(d);
    // Without a Num Lock modifier the last two variants repeat the first two, which X allows.
    for (unsigned int lock : variants)
        XGrabKey(d, keycode, base | lock, root, False, GrabModeAsync, GrabModeAsync);
    // A key another client holds comes back as BadAccess only once the server has answered;
    // the variants that were taken are given back, so a failed key holds nothing.
    const int status = trap.sync();
    if (status != 0) {
        for (unsigned int lock : variants)
            XUngrabKey(d, keycode, base | lock, root);
        trap.sync();
        return {false, status};
    }
    m_ids.insert(Key{keycode, base}, id);
    m_x->drainSoon();
    return {true, 0};
}

void X11GlobalHotkeys::handle(_XEvent& event)
{
    if (event.type == KeyRelease) {
        m_down.remove(event.xkey.keycode);
        return;
    }
    if (event.type != KeyPress)
        return;
    const Key key{event.xkey.keycode, event.xkey.state & hotkeyStateMask};
    const auto found = m_ids.constFind(key);
    if (found == m_ids.cend() || m_down.contains(key.keycode))
        return;
    m_down.insert(key.keycode);
    emit pressed(found.value());
}
