#pragma once

#include <QColor>
#include <QString>

class QFont;
class QLabel;
class QWidget;

// How the style-training screens set their texts: the named text sizes and the label colours.
// Setters that touch a widget only when the value differs are ViewSync's.
namespace OnbLook {

enum class Size { Title, Headline, Body, Callout, Caption };

// A label of the size, plain text, leading and top aligned; wrapping unless told otherwise.
QLabel* label(Size size, QWidget* parent, bool wraps = true);
void setSize(QWidget* widget, Size size);
void semibold(QWidget* widget);
// The secondary and tertiary label colours, and the accent.
void secondary(QWidget* widget);
void tertiary(QWidget* widget);
QColor secondaryColour(const QWidget* widget, double opacity = 1.0);
QColor accentColour(const QWidget* widget, double opacity = 1.0);

// The training screens' progress indicators are a little narrower than the window's.
constexpr int spinnerWidth = 40;

// The separator between two texts joined into one accessibility label, by the onboarding
// catalogue's language: "。" for Japanese and Chinese, ". " otherwise.
QString joined(const QString& language, const QString& first, const QString& second);

} // namespace OnbLook
