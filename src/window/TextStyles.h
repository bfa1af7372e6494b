#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QVBoxLayout;
class QWidget;

// The text sizes and colours of the rewrite screen, relative to the widget's own font and
// palette so they follow the desktop's settings.
class TextStyles
{
public:
    TextStyles() = delete;

    static QFont body(const QWidget* widget);
    // Notes and small labels.
    static QFont caption(const QWidget* widget);
    // Tags, smaller still.
    static QFont caption2(const QWidget* widget);
    // Lines that explain a state, a little smaller than the body.
    static QFont callout(const QWidget* widget);
    // Section titles.
    static QFont subheadlineSemibold(const QWidget* widget);

    // Text that says less than the main text.
    static QColor secondary(const QWidget* widget);
    // The desktop's accent.
    static QColor accent(const QWidget* widget);

    static void makeSecondary(QLabel* label);
    // Wraps, selects with the mouse and keyboard, and keeps the text plain.
    static void makeSelectable(QLabel* label);
    // A selectable secondary text in a vertical scroll view that takes the stack's free height.
    static QLabel* addScrolledText(QVBoxLayout* stack, const QString& name);
};
