/*
 * Puts text sizes and label colours on widgets and builds the plain-text labels of the screens.
 * setSize multiplies the font the widget has at that moment, so a second call on the same widget
 * scales it again. The colour getters return a palette colour with its alpha changed, for callers
 * that paint by hand.
 */
#include "onboarding/OnbLook.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QSet>

using namespace Qt::StringLiterals;

namespace OnbLook {

namespace {

// Text sizes relative to the body font.
constexpr double titleScale = 1.45;
constexpr double calloutScale = 0.92;
constexpr double captionScale = 0.8;
constexpr double tertiaryOpacity = 0.45;

double scale(Size size)
{
    switch (size) {
    case Size::Title:
        return titleScale;
    case Size::Callout:
        return calloutScale;
    case Size::Caption:
        return captionScale;
    case Size::Headline:
    case Size::Body:
        break;
    }
    return 1.0;
}

} // namespace

void setSize(QWidget* widget, Size size)
{
    QFont font = widget->font();
    const double factor = scale(size);
    // A font set in pixels reports a point size of -1, so the factor goes to the unit in use. At
    // 13 pixels Caption gives 13 * 0.8 = 10.4, rounded to 10.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    if (size == Size::Headline || size == Size::Title)
        font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

QLabel* label(Size size, QWidget* parent, bool wraps)
{
    auto* out = new QLabel(parent);
    out->setWordWrap(wraps);
    out->setTextFormat(Qt::PlainText);
    out->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setSize(out, size);
    return out;
}

void semibold(QWidget* widget)
{
    QFont font = widget->font();
    font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

void secondary(QWidget* widget)
{
    widget->setForegroundRole(QPalette::PlaceholderText);
}

void tertiary(QWidget* widget)
{
    // Unlike secondary(), which names a palette role, this stores a colour worked out from the
    // palette at the time of the call.
    QPalette palette = widget->palette();
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(float(tertiaryOpacity));
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QColor secondaryColour(const QWidget* widget, double opacity)
{
    QColor colour = widget->palette().color(QPalette::PlaceholderText);
    // Multiplied, since the placeholder colour may already be translucent; accentColour() replaces
    // the alpha instead.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor accentColour(const QWidget* widget, double opacity)
{
    QColor colour = widget->palette().color(QPalette::Highlight);
    colour.setAlphaF(float(opacity));
    return colour;
}

QString joined(const QString& language, const QString& first, const QString& second)
{
    // The full-width stop carries its own space, so no blank follows it.
    static const QSet<QString> fullStop{u"ja"_s, u"zh-Hans"_s, u"zh-Hant"_s, u"yue-Hant"_s};
    return first + (fullStop.contains(language) ? u"。"_s : u". "_s) + second;
}

} // namespace OnbLook
