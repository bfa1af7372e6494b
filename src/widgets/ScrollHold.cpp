#include "widgets/ScrollHold.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The height the page's layout asks for at its width, as the scroll area sizes it.
int ownHeight(const QWidget* page)
{
    if (!page)
        return 0;
    if (page->layout() && page->layout()->hasHeightForWidth())
        return page->heightForWidth(page->width());
    return page->sizeHint().height();
}

} // namespace

ScrollHold::ScrollHold(QScrollArea* area)
    : QObject(area)
    , m_area(area)
    , m_viewport(area->viewport())
{
    m_viewHeight = m_viewport->height();
    m_viewport->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollHold::scrolled);
    // A widget says it is going away before it deletes its children, the viewport among them,
    // which still send events on their way out: from here on nothing of the area is touched.
    connect(area, &QObject::destroyed, this, &ScrollHold::areaGoing);
}

void ScrollHold::areaGoing()
{
    m_area = nullptr;
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

void ScrollHold::hold()
{
    if (!m_area)
        return;
    setFloor(m_area->verticalScrollBar()->value() + m_area->viewport()->height());
}

void ScrollHold::release()
{
    setFloor(0);
}

void ScrollHold::scrolled(int value)
{
    // Scrolled back up, the room below the view is let go as far as the view has left it, and
    // wholly once the page's own height reaches the view's bottom: a later change of the page
    // (another phase) is then not held.
    if (!m_area)
        return;
    const int bottom = value + m_area->viewport()->height();
    if (m_floor == 0 || bottom >= m_floor)
        return;
    setFloor(bottom <= ownHeight(m_area->widget()) ? 0 : bottom);
}

void ScrollHold::setFloor(int floor)
{
    QWidget* page = m_area ? m_area->widget() : nullptr;
    if (!page || floor == m_floor)
        return;
    m_floor = floor;
    page->setMinimumHeight(floor);
}

bool ScrollHold::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_viewport && event->type() == QEvent::Resize) {
        const int height = m_viewport->height();
        if (height != m_viewHeight) {
            m_viewHeight = height;
            release();
        }
    }
    return QObject::eventFilter(watched, event);
}
