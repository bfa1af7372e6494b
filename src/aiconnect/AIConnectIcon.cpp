#include "aiconnect/AIConnect.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int iconSide = 512;

// The application's mark, drawn: a rounded square with a white stroke. Used while the
// application has no window icon of its own.
QImage drawnMark()
{
    QImage image(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, iconSide);
    fill.setColorAt(0, QColor(0x3b, 0x6c, 0xe0));
    fill.setColorAt(1, QColor(0x23, 0x3f, 0x9a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(24, 24, iconSide - 48, iconSide - 48), 96, 96);
    QPainterPath stroke;
    stroke.moveTo(150, 170);
    stroke.lineTo(256, 350);
    stroke.lineTo(362, 170);
    painter.setPen(QPen(Qt::white, 48, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    return image;
}

} // namespace

bool AIConnect::writeIcon(const QString& path)
{
    QImage image(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        icon.paint(&painter, QRect(0, 0, iconSide, iconSide));
    } else {
        image = drawnMark();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}
