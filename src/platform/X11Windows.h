#pragma once

struct _XDisplay;

// Which window the user works in, and which program a window belongs to.
namespace X11Windows {

// The window in front: the one the window manager names active (EWMH), else the window that
// holds the input focus; 0 when there is none.
unsigned long active(_XDisplay* display, unsigned long root);

// Both windows were made by one client connection of the server, that is by one program: its
// top-level window, its dialogs and the hidden window a toolkit owns the selections with.
bool sameClient(_XDisplay* display, unsigned long a, unsigned long b);

} // namespace X11Windows
