#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// Views re-read the model on every change and set only what differs, so an unchanged value
// never relayouts, restarts an animation or moves a cursor.
namespace ViewSync {

void text(QLabel* label, const QString& value);
void text(QAbstractButton* button, const QString& value);
void visible(QWidget* widget, bool value);
// Whether a hidden widget keeps its room in the layout, so that nothing moves when it shows.
void keepsRoom(QWidget* widget, bool value);
void enabled(QWidget* widget, bool value);
void toolTip(QWidget* widget, const QString& value);
void accessibleName(QWidget* widget, const QString& value);
// Typesets the widget for a language tag ("ja", "en", or the UI language's tag).
void typeset(QWidget* widget, const QString& tag);

} // namespace ViewSync
