#include "desktop/AXAccess.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace Qt::StringLiterals;

namespace {

bool xTestAvailable()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
}

} // namespace

bool AXAccess::trusted()
{
    return xTestAvailable();
}

bool AXAccess::canPostEvents()
{
    return xTestAvailable();
}

QString AXAccess::diagnostics()
{
    // The front application and the held keys are read once the keystroke layer exists.
    return diagnosticsText(trusted(), canPostEvents(), QString(), {});
}

QString AXAccess::diagnosticsText(bool trusted, bool canPostEvents, const QString& front,
                                  const QStringList& heldModifiers)
{
    const auto flag = [](bool b) { return b ? u"true"_s : u"false"_s; };
    return u"trusted="_s + flag(trusted) + u" canPostEvents="_s + flag(canPostEvents) + u" front="_s
        + (front.isEmpty() ? u"-"_s : front) + u" heldModifiers="_s + heldModifiers.join(u' ');
}
