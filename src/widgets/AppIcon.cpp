/*
 * Paints the application's mark in coordinates of a 512-unit square, which one scale maps to the
 * wanted pixel size. `icon()` calls `image()` for each entry of `sizes()`, so every pixmap is
 * painted at its own size, not shrunk from a larger one.
 */
#include "widgets/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace AppIcon {

namespace {

// The drawing's own grid: everything below is in units of a 512-pixel side.
constexpr qreal grid = 512;
constexpr qreal inset = 24;
constexpr qreal cornerRadius = 96;
constexpr qreal strokeWidth = 48;
constexpr qreal busyBorder = 28;
// At tray sizes a stroke of the grid's proportion thins to a hairline; it keeps this many pixels.
constexpr qreal thinnestStroke = 2;
const QColor topBlue(0x3b, 0x6c, 0xe0);
const QColor bottomBlue(0x23, 0x3f, 0x9a);

} // namespace

const QList<int>& sizes()
{
    static const QList<int> list{16, 22, 24, 32, 48, 64, 128, 256};
    return list;
}

QImage image(int side, Look look)
{
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Returns before the painter opens an empty image and before a scale of 0 becomes a divisor
    // below.
    if (side <= 0)
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = side / grid;
    painter.scale(scale, scale);

    QLinearGradient blue(0, 0, 0, grid);
    blue.setColorAt(0, topBlue);
    blue.setColorAt(1, bottomBlue);
    const QRectF square(inset, inset, grid - 2 * inset, grid - 2 * inset);
    if (look == Look::Idle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawRoundedRect(square, cornerRadius, cornerRadius);
    } else {
        const qreal border = std::max(busyBorder, thinnestStroke / scale);
        painter.setPen(QPen(QBrush(blue), border));
        painter.setBrush(Qt::white);
        // The pen is centred on the outline, so moving it in by half the border keeps the outer
        // edge on `square`: 14 units for a border of 28.
        painter.drawRoundedRect(square.adjusted(border / 2, border / 2, -border / 2, -border / 2), cornerRadius,
                                cornerRadius);
    }

    QPainterPath stroke;
    stroke.moveTo(150, 170);
    stroke.lineTo(256, 350);
    stroke.lineTo(362, 170);
    // Dividing by the scale turns pixels into grid units. At 16 pixels the scale is 1/32, so 48
    // units would give 1.5 pixels and the minimum of 64 units wins; at 32 pixels 48 units give 3.
    const qreal width = std::max(strokeWidth, thinnestStroke / scale);
    painter.setPen(QPen(look == Look::Idle ? QBrush(Qt::white) : QBrush(blue), width, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    return out;
}

QIcon icon(Look look)
{
    QIcon out;
    for (const int side : sizes())
        out.addPixmap(QPixmap::fromImage(image(side, look)));
    return out;
}

} // namespace AppIcon
