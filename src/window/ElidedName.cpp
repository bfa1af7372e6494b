#include "window/ElidedName.h"

#include <QFontMetrics>
#include <QResizeEvent>

ElidedName::ElidedName(const QString& name, QWidget* parent)
    : QLabel(parent)
    , m_name(name)
{
    setTextFormat(Qt::PlainText);
    setToolTip(name);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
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
