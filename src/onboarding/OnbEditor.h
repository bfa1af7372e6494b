#pragma once

#include "widgets/ComposingTextEdit.h"

#include <functional>

// The multi-line editors of the style-training screens (the written piece, the paste box),
// bound to a text of the model. IME-safe (see ComposingTextEdit): nothing is written back while
// a composition is open, and a text set from outside meanwhile shows only if it is dropped.
class OnbEditor : public ComposingTextEdit
{
    Q_OBJECT
public:
    static constexpr int innerInset = 6;
    static constexpr int cornerRadius = 6;

    // `get` reads the bound text, `set` writes the user's change; `changed` follows each change
    // that was written.
    OnbEditor(std::function<QString()> get, std::function<void(const QString&)> set, std::function<void()> changed,
              int height, QWidget* parent = nullptr);
};
