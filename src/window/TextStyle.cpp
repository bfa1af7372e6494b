/*
 * Derives scaled fonts, plain-text labels and a dimmed text colour from what a widget already has.
 */
#include "window/TextStyle.h"

#include <QLabel>
#include <QPalette>

namespace TextStyle {

QFont scaled(const QFont& base, double factor)
{
    QFont font = base;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead,
    // rounded and kept at 1 or more.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return font;
}

QLabel* label(double scale, bool wrap, QWidget* parent)
{
    auto* out = new QLabel(parent);
    out->setTextFormat(Qt::PlainText);
    out->setWordWrap(wrap);
    out->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    out->setFont(scaled(out->font(), scale));
    return out;
}

void secondary(QWidget* widget)
{
    // Labels draw with WindowText and text editors with Text, so both roles are changed.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    palette.setColor(QPalette::Text, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

} // namespace TextStyle
