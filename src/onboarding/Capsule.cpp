/*
 * Draws a rounded shape behind a plain-text label. The constructor sets the insets as contents
 * margins, so the label's size hint includes the room around the text. Painting then draws the
 * shape over that whole area and leaves the text to QLabel.
 */
#include "onboarding/Capsule.h"

#include "onboarding/OnbLook.h"

#include <QPainter>

namespace {

constexpr double fillOpacity = 0.16;
constexpr double outlineOpacity = 0.5;

} // namespace

Capsule::Capsule(Look look, int insetX, int insetY, QWidget* parent)
    : QLabel(parent)
    , m_look(look)
{
    setTextFormat(Qt::PlainText);
    OnbLook::setSize(this, OnbLook::Size::Caption);
    setContentsMargins(insetX, insetY, insetX, insetY);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (look == Look::Outline)
        OnbLook::secondary(this);
}

void Capsule::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height makes the ends semicircles: a widget 20 high gives a shape of 19 and a
        // radius of 9.5.
        const double radius = shape.height() / 2;
        switch (m_look) {
        case Look::SecondaryFill:
            painter.setPen(Qt::NoPen);
            painter.setBrush(OnbLook::secondaryColour(this, fillOpacity));
            break;
        case Look::AccentFill:
            painter.setPen(Qt::NoPen);
            painter.setBrush(OnbLook::accentColour(this, fillOpacity));
            break;
        case Look::Outline:
            painter.setPen(QPen(OnbLook::secondaryColour(this, outlineOpacity), 1));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        painter.drawRoundedRect(shape, radius, radius);
    }
    QLabel::paintEvent(event);
}
