#pragma once

// The X display the application runs on, when it runs on one.
namespace XDisplay {

// An X display is there and it offers the XTest extension (synthetic keystrokes).
bool hasXTest();

} // namespace XDisplay
