#include "desktop/AXAccess.h"

#include "platform/XDisplay.h"

using namespace Qt::StringLiterals;

bool AXAccess::trusted()
{
    return XDisplay::hasXTest();
}

bool AXAccess::canPostEvents()
{
    return XDisplay::hasXTest();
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
