#pragma once

#include <QList>
#include <QRect>

#include <optional>

// The panels and trays docked on the application's X screen: the windows whose type is "dock"
// in the window manager standard. Not every one reserves its strip from the work area (a tray
// such as trayer sets no strut), so the work area alone may run under them.
namespace ScreenDocks {

// Their frames on the screen, in the screen's own pixels, of those mapped now; none when the
// application does not run on X11.
std::optional<QList<QRect>> frames();

} // namespace ScreenDocks
