#pragma once

#include <QString>

class QWidget;

// The text a widget draws, in the order it draws it: the widget is painted into a device that
// keeps the text of each run of glyphs and nothing else. It reads what a person sees, such as an
// open composition in a line edit, which no property or input-method query of the editor gives.
class ShownText
{
public:
    ShownText() = delete;

    // Empty for no widget or one that draws no text.
    static QString of(QWidget* widget);
};
