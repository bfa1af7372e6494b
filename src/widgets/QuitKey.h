#pragma once

class QWidget;

// Ctrl+Q in one of the application's windows other than the main one, whose menu holds the key:
// the application's own quit, with the questions it asks, as the menu's entry starts it.
namespace QuitKey {

void give(QWidget* window);

} // namespace QuitKey
