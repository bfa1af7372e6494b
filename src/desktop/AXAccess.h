#pragma once

#include <QCoroTask>
#include <QString>

// Whether the application may read other applications' selections and send keystrokes. On X11
// that needs an X display with the XTest extension; anywhere else (offscreen, Wayland) it may not.
class AXAccess
{
public:
    AXAccess() = delete;

    // Never asks the user anything.
    static bool trusted();
    // The focused element's selection can be read and set through the accessibility service:
    // it runs and is switched on. Never starts it and never asks the user.
    static QCoro::Task<bool> selectionServiceEnabled();
    static bool canPostEvents();

    // "trusted=… canPostEvents=… front=… heldModifiers=…" for the launch and probe lines.
    static QString diagnostics();
    static QString diagnosticsText(bool trusted, bool canPostEvents, const QString& front,
                                   const QString& heldModifiers);

    // There is no permission page to open on this desktop; says so in the log.
    static void openSettingsPane();
};
