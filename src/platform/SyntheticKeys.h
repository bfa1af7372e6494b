#pragma once

#include "platform/KeyModifiers.h"

#include <QString>

// Key presses made up by the application and delivered to whichever window has the focus, and
// what the keyboard and the focus look like now.
class SyntheticKeys
{
public:
    virtual ~SyntheticKeys() = default;

    // Keys can be posted (an X display with XTest).
    virtual bool available() const = 0;

    // The modifiers held on the keyboard right now.
    virtual KeyModifiers heldModifiers() const = 0;

    // A key other than a modifier is down now. A synthetic press of a held key is no press, and
    // while the key of a global hot key is down the server gives every key to that key's grab.
    virtual bool keyHeld() const = 0;

    // Posts one key going down or up; the key is named as in X ("Control_L", "Alt_R", "c").
    // False when there is nothing to post with or no key of the keyboard types it.
    virtual bool post(const QString& key, bool down) = 0;

    // The class name of the application that has the focus ("WM_CLASS" of the active window);
    // empty when there is none.
    virtual QString frontApplication() const = 0;
};
