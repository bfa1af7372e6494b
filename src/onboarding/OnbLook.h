#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QFont;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// How the style-training screens set their texts and small controls: the named text sizes, the
// label colours, and setters that touch a widget only when the value differs (so an unchanged
// value never relayouts or moves a cursor).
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

void text(QLabel* label, const QString& value);
void text(QAbstractButton* button, const QString& value);
void visible(QWidget* widget, bool value);
void enabled(QWidget* widget, bool value);
void accessibleName(QWidget* widget, const QString& value);
// Typesets the widget for a writing language, again only when the language changes.
void typeset(QWidget* widget, const QString& lang);

// A small indeterminate progress indicator.
QProgressBar* spinner(QWidget* parent);
// A borderless button drawn as a link.
QPushButton* link(QWidget* parent);

// The separator between two texts joined into one accessibility label, by the onboarding
// catalogue's language: "。" for Japanese and Chinese, ". " otherwise.
QString joined(const QString& language, const QString& first, const QString& second);

} // namespace OnbLook
