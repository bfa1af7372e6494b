#pragma once

#include <QFont>

class QLabel;
class QWidget;

// The text sizes and the secondary colour of the window's views, relative to the body font.
namespace TextStyle {

constexpr double captionScale = 0.85;
constexpr double smallCaptionScale = 0.78;
constexpr double subheadlineScale = 0.93;
constexpr double calloutScale = 0.95;

QFont scaled(const QFont& base, double factor);
// A plain-text label in a scaled font; wrapping labels grow downwards.
QLabel* label(double scale, bool wrap, QWidget* parent);
// Draws the widget's text in the secondary colour.
void secondary(QWidget* widget);

} // namespace TextStyle
