#pragma once

#include <QString>

class GrowingText;
class QVBoxLayout;

// Result texts the user may select and copy a piece of.
class SelectableText
{
public:
    SelectableText() = delete;

    // A selectable secondary text in a view built for long text that takes the stack's free
    // height: a label in a scroll view would lay out all it holds at every layout pass.
    static GrowingText* addScrolled(QVBoxLayout* stack, const QString& name);
};
