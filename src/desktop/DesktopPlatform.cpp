/*
 * Holds one shared instance of each desktop service, made at the first request. A getter and its
 * setter reach the same static slot, so a fake set by a test is what later callers get. Setting
 * null empties the slot, and the next getter makes the real service again.
 */
#include "desktop/DesktopPlatform.h"

#include "platform/AccessibleText.h"
#include "platform/SystemPasteboard.h"
#include "platform/X11GlobalHotkeys.h"
#include "platform/X11Keyboard.h"
#include "platform/X11SelectionReader.h"

namespace {

template <typename T>
std::shared_ptr<T>& slot()
{
    // One static for each type T, so the type alone picks the slot. It is returned by reference
    // because getters and setters assign to it in place.
    static std::shared_ptr<T> held;
    return held;
}

} // namespace

std::shared_ptr<SyntheticKeys> DesktopPlatform::keys()
{
    auto& held = slot<SyntheticKeys>();
    if (!held)
        held = std::make_shared<X11Keyboard>(std::nullopt);
    return held;
}

void DesktopPlatform::setKeys(std::shared_ptr<SyntheticKeys> keys)
{
    // Callers still holding the earlier pointer go on using it; only later keys() calls see the
    // new one.
    slot<SyntheticKeys>() = std::move(keys);
}

std::shared_ptr<SelectionReader> DesktopPlatform::selection()
{
    auto& held = slot<SelectionReader>();
    if (!held)
        held = std::make_shared<X11SelectionReader>(std::nullopt);
    return held;
}

void DesktopPlatform::setSelection(std::shared_ptr<SelectionReader> selection)
{
    slot<SelectionReader>() = std::move(selection);
}

std::shared_ptr<AccessibleText> DesktopPlatform::accessibility()
{
    auto& held = slot<AccessibleText>();
    if (!held)
        held = AccessibleText::system();
    return held;
}

void DesktopPlatform::setAccessibility(std::shared_ptr<AccessibleText> accessibility)
{
    slot<AccessibleText>() = std::move(accessibility);
}

std::shared_ptr<Pasteboard> DesktopPlatform::generalPasteboard()
{
    auto& held = slot<Pasteboard>();
    if (!held)
        held = std::make_shared<SystemPasteboard>();
    return held;
}

void DesktopPlatform::setGeneralPasteboard(std::shared_ptr<Pasteboard> board)
{
    slot<Pasteboard>() = std::move(board);
}

std::unique_ptr<GlobalHotkeys> DesktopPlatform::makeHotkeys()
{
    // Has no slot: each call makes a new object, owned by the caller.
    return std::make_unique<X11GlobalHotkeys>(std::nullopt);
}
