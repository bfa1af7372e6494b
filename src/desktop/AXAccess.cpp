/*
 * Tells what the desktop allows, by asking the services held by DesktopPlatform at each call.
 * Nothing is kept here, so a service replaced there counts from the next call on.
 */
#include "desktop/AXAccess.h"

#include "core/NativeLog.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/Keystrokes.h"
#include "platform/AccessibleText.h"
#include "platform/SyntheticKeys.h"

using namespace Qt::StringLiterals;

bool AXAccess::trusted()
{
    return DesktopPlatform::keys()->available();
}

QCoro::Task<bool> AXAccess::selectionServiceEnabled()
{
    // The local pointer keeps the service alive across the wait, even if another is set meanwhile.
    const std::shared_ptr<AccessibleText> accessible = DesktopPlatform::accessibility();
    co_return co_await accessible->enabled();
}

bool AXAccess::canPostEvents()
{
    return DesktopPlatform::keys()->available();
}

QString AXAccess::diagnostics()
{
    return diagnosticsText(trusted(), canPostEvents(), DesktopPlatform::keys()->frontApplication(),
                           Keystrokes::heldModifierNames());
}

QString AXAccess::diagnosticsText(bool trusted, bool canPostEvents, const QString& front, const QString& heldModifiers)
{
    // An empty front name becomes "-", so with nothing in front the line reads "trusted=false
    // canPostEvents=false front=- heldModifiers=" and then the names as given.
    const auto flag = [](bool b) { return b ? u"true"_s : u"false"_s; };
    return u"trusted="_s + flag(trusted) + u" canPostEvents="_s + flag(canPostEvents) + u" front="_s
        + (front.isEmpty() ? u"-"_s : front) + u" heldModifiers="_s + heldModifiers;
}

void AXAccess::openSettingsPane()
{
    // X11 grants every client the selection and XTest; there is nothing to switch on.
    NativeLog::write(u"ax: no Accessibility settings on this desktop; reading and typing need an X display with XTest"_s);
}
