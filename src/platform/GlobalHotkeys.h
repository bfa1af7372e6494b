#pragma once

#include "platform/KeyModifiers.h"

#include <QObject>
#include <QString>

// Keys that reach the application whichever window has the focus.
class GlobalHotkeys : public QObject
{
    Q_OBJECT

public:
    // What a grab came to: `status` is the server's error code (0 when it took the key).
    struct Grab
    {
        bool ok = false;
        int status = 0;
    };
    // The status of a grab made where there is no display to grab on.
    static constexpr int noDisplayStatus = -1;
    // The status of a letter that no key of the keyboard types.
    static constexpr int noKeyStatus = -2;

    using QObject::QObject;

    // Presses can be delivered (there is a display); when not, `unavailableReason` says why.
    virtual bool available() const = 0;
    virtual QString unavailableReason() const = 0;

    // Takes the key of `letter` (a to z) with exactly these modifiers for the id. A key that
    // another program holds is refused, and nothing of it is kept.
    virtual Grab grab(quint32 id, QChar letter, KeyModifiers modifiers) = 0;

signals:
    // A grabbed key went down.
    void pressed(quint32 id);
};
