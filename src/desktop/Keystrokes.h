#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Synthetic keystrokes into whichever application has the focus. The command key of a shortcut
// is Ctrl here, and the modifiers the user still holds (the Alt of Alt+C) are let go first.
class Keystrokes
{
public:
    Keystrokes() = delete;

    // The routes a synthetic key can take, in the order they are tried. X11 has one: XTest into
    // the session.
    static const QStringList& taps();
    // The route through which a synthetic copy last moved the clipboard; none at start.
    static std::optional<QString> provenTap();
    // Remembers the route that worked; logs only when it is new.
    static void remember(const QString& tap);

    // The modifiers held now: "cmd", "ctrl", "opt", "shift", sorted and joined with "+"; "none".
    static QString heldModifierNames();

    // Posts the key of `keyCode` (the hot-key letter codes: 8 is c, 9 is v) with Ctrl held.
    // True when the events were posted; that says nothing of what the application did.
    static QCoro::Task<bool> send(quint32 keyCode);

    // Forgets the proven route (tests).
    static void forget();
};
