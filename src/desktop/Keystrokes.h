#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Synthetic keystrokes into whichever application has the focus. The command key of a shortcut
// is Ctrl here (Ctrl+Shift in a terminal), and the modifiers the user still holds (the Alt of
// Alt+C) are let go first.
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

    // How a shortcut reaches the application in front: Ctrl+letter, Ctrl+Shift+letter for a
    // terminal (where Ctrl+C interrupts the running command), or not at all for a terminal that
    // has no such keys.
    enum class Route { Plain, Shifted, None };
    static Route routeFor(const QString& frontClass);
    // Window classes of further terminals that copy and paste with Ctrl+Shift (the settings'
    // "terminal_classes").
    static void setTerminalClasses(const QStringList& classes);

    // Posts the key of `keyCode` (the hot-key letter codes: 8 is c, 9 is v) with Ctrl held, once
    // the keys of the hot key are let go (bounded). True when the events were posted; that says
    // nothing of what the application did.
    static QCoro::Task<bool> send(quint32 keyCode);

    // Forgets the proven route (tests).
    static void forget();
};
