#pragma once

#include <memory>

class AccessibleText;
class GlobalHotkeys;
class Pasteboard;
class SelectionReader;
class SyntheticKeys;

// The desktop services the primitives of this folder act through: the application's X display
// when Qt runs on X11, else stand-ins that answer "unavailable". Each is made on first use;
// tests put recording fakes in their place.
namespace DesktopPlatform {

std::shared_ptr<SyntheticKeys> keys();
void setKeys(std::shared_ptr<SyntheticKeys> keys);

std::shared_ptr<SelectionReader> selection();
void setSelection(std::shared_ptr<SelectionReader> selection);

// The focused element's selection through the desktop's accessibility service.
std::shared_ptr<AccessibleText> accessibility();
void setAccessibility(std::shared_ptr<AccessibleText> accessibility);

// The desktop's own clipboard.
std::shared_ptr<Pasteboard> generalPasteboard();
void setGeneralPasteboard(std::shared_ptr<Pasteboard> board);

std::unique_ptr<GlobalHotkeys> makeHotkeys();

} // namespace DesktopPlatform
