/*
 * Paints a rounded, bordered panel and offers a column layout for its content. The base class
 * paint is not called, so a QFrame frame style would not show.
 */
#include "onboarding/Card.h"

#include "onboarding/OnbLook.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double borderOpacity = 0.18;

} // namespace

Card::Card(QWidget* parent)
    : QFrame(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_column->setSpacing(spacing);
    m_column->setAlignment(Qt::AlignTop);
    // Maximum makes the size hint the upper limit in height, so spare room does not stretch the
    // card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the shape.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(OnbLook::secondaryColour(this, borderOpacity), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
}
