#pragma once

class QFont;
class QLabel;
class QWidget;

// The text styles the window's views name (headline, callout, caption, …), as sizes relative to
// the body font, and the secondary and tertiary label colours.
namespace TextStyles {

enum class Style { Headline, Subheadline, Callout, Caption };

QFont font(const QFont& body, Style style);
// Sets the style's font on the widget, from the widget's current body font.
void apply(QWidget* widget, Style style);
// Secondary (and tertiary) label colour.
void secondary(QWidget* widget);
// A label that wraps onto as many lines as it needs, plain text, leading and top aligned.
QLabel* wrapping(Style style, QWidget* parent);

} // namespace TextStyles
