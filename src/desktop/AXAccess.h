#pragma once

#include <QString>
#include <QStringList>

// Whether the application may read other applications' selections and send keystrokes. On X11
// that needs an X display with the XTest extension; anywhere else (offscreen, Wayland) it may not.
class AXAccess
{
public:
    AXAccess() = delete;

    static bool trusted();
    static bool canPostEvents();

    // "trusted=… canPostEvents=… front=… heldModifiers=…" for the launch and probe lines.
    static QString diagnostics();
    static QString diagnosticsText(bool trusted, bool canPostEvents, const QString& front,
                                   const QStringList& heldModifiers);
};
