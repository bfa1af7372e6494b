/*
 * Turns a named style into a font scaled from a given one, and applies it to widgets and new
 * labels.
 */
#include "window/TextStyles.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace TextStyles {

namespace {

// Sizes of the named styles relative to the body text.
constexpr double subheadlineScale = 0.85;
constexpr double calloutScale = 0.92;
constexpr double captionScale = 0.8;

double scale(Style style)
{
    switch (style) {
    case Style::Headline:
        return 1.0;
    case Style::Subheadline:
        return subheadlineScale;
    case Style::Callout:
        return calloutScale;
    case Style::Caption:
        return captionScale;
    }
    return 1.0;
}

} // namespace

QFont font(const QFont& body, Style style)
{
    QFont out = body;
    const double factor = scale(style);
    // A 10 point body gives a 9.2 point callout; a font sized in pixels has no point size and is
    // scaled in whole pixels, at least 1.
    if (out.pointSizeF() > 0)
        out.setPointSizeF(out.pointSizeF() * factor);
    else
        out.setPixelSize(qMax(1, qRound(out.pixelSize() * factor)));
    // Headline has the factor 1.0, so its weight alone sets it apart.
    if (style == Style::Headline)
        out.setWeight(QFont::DemiBold);
    return out;
}

void apply(QWidget* widget, Style style)
{
    // Scales the widget's present font, so a second call scales again: caption twice gives 0.64 of
    // the body.
    widget->setFont(font(widget->font(), style));
}

void secondary(QWidget* widget)
{
    // Only the role changes, so the colour still follows the palette.
    widget->setForegroundRole(QPalette::PlaceholderText);
}

QLabel* wrapping(Style style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    apply(label, style);
    return label;
}

} // namespace TextStyles
