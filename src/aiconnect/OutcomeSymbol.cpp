/*
 * Paints an outcome's symbol at run time instead of loading an image. The colour fills the shape,
 * the mark goes on top in white, and every measure is a fraction of the side length, so the
 * drawing scales to any size.
 */
#include "aiconnect/OutcomeSymbol.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

QColor OutcomeSymbol::color(AppModel::ClaudeOutcome outcome)
{
    return outcome == AppModel::ClaudeOutcome::Opened ? QColor(0x34, 0xc7, 0x59) : QColor(0xff, 0x95, 0x00);
}

QPixmap OutcomeSymbol::pixmap(AppModel::ClaudeOutcome outcome, int side)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // With side 16 and a ratio of 2 this holds 32 x 32 pixels; setting the ratio on the pixmap
    // lets the painter still work in units of 0 to 16.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(outcome));
    QPen mark(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (outcome == AppModel::ClaudeOutcome::Opened) {
        painter.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
        QPainterPath check;
        check.moveTo(s * 0.28, s * 0.52);
        check.lineTo(s * 0.44, s * 0.68);
        check.lineTo(s * 0.72, s * 0.36);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else {
        QPainterPath triangle;
        triangle.moveTo(s * 0.5, s * 0.06);
        triangle.lineTo(s * 0.96, s * 0.9);
        triangle.lineTo(s * 0.04, s * 0.9);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.setPen(mark);
        painter.drawLine(QPointF(s * 0.5, s * 0.36), QPointF(s * 0.5, s * 0.6));
        // A point drawn with a round-capped pen becomes a dot as wide as the stroke.
        painter.drawPoint(QPointF(s * 0.5, s * 0.76));
    }
    return pixmap;
}
