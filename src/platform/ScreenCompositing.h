#pragma once

#include <optional>

// Whether a compositing manager draws the application's X screen: only then do the see-through
// parts of a window show what lies behind it, and without one they come out black.
namespace ScreenCompositing {

// None when the application does not run on X11 (offscreen, Wayland), where the toolkit itself
// draws see-through windows right.
std::optional<bool> running();

} // namespace ScreenCompositing
