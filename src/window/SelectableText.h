#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;

// Result texts the user may select and copy a piece of.
class SelectableText
{
public:
    SelectableText() = delete;

    // Wraps, selects with the mouse and keyboard, and keeps the text plain.
    static void make(QLabel* label);
    // A selectable secondary text in a vertical scroll view that takes the stack's free height.
    static QLabel* addScrolled(QVBoxLayout* stack, const QString& name);
};
