#include "window/ElidedName.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QtMath>

ElidedName::ElidedName(const QString& name, QWidget* parent)
    : QLabel(parent)
    , m_name(name)
{
    setTextFormat(Qt::PlainText);
    setToolTip(name);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
}

// The whole name, not the text shown now: a layout that aligns the label gives it its hint, so a
// hint from an earlier, narrower cut would keep the name cut where there is room for all of it.
QSize ElidedName::sizeHint() const
{
    // Rounded up: the cut compares the name's exact width with the room.
    return QSize(qCeil(QFontMetricsF(font()).horizontalAdvance(m_name)), QLabel::sizeHint().height());
}

QSize ElidedName::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedName::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedName::elide()
{
    const int room = width() > 0 ? width() : fontMetrics().horizontalAdvance(m_name);
    const QString shown = fontMetrics().elidedText(m_name, Qt::ElideMiddle, room);
    if (shown != text())
        setText(shown);
}
