#include "widgets/VacatedPlace.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A hand that aimed at the button a moment before it went has stopped within this.
constexpr int handStops = 1000; // ms

} // namespace

void VacatedPlace::hold(QWidget* gone)
{
    if (!gone || !gone->isVisible())
        return;
    QWidget* window = gone->window();
    const QRect place(gone->mapTo(window, QPoint(0, 0)), gone->size());
    new VacatedPlace(window, place, moment());
}

int VacatedPlace::moment()
{
    return std::max(handStops, QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

VacatedPlace::VacatedPlace(QWidget* window, const QRect& place, int moment)
    : QObject(window)
    , m_window(window)
    , m_place(place)
    , m_moment(moment)
{
    m_since.start();
    // A press reaches the widget under the pointer, whichever it is: only the application sees
    // them all first.
    qApp->installEventFilter(this);
    // Gone once the moment is over and a press held then has been let go.
    QTimer::singleShot(moment, this, [this] {
        if (!m_eaten)
            deleteLater();
    });
}

bool VacatedPlace::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    if (type == QEvent::MouseButtonRelease && m_eaten) {
        if (widget != m_eaten)
            return false;
        m_eaten.clear();
        return true;
    }
    if (m_since.elapsed() >= m_moment) {
        deleteLater();
        return false;
    }
    if (type == QEvent::MouseButtonRelease)
        return false;
    const QPoint at = widget->mapTo(m_window, static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!m_place.contains(at))
        return false;
    m_eaten = widget;
    return true;
}
