/*
 * Takes local files by drag and drop and passes their URLs to a callback. A drag is accepted on
 * entry only if it carries file URLs, and that acceptance also switches the highlight that
 * paintEvent draws.
 */
#include "onboarding/DropZone.h"

#include "onboarding/OnbLook.h"
#include "onboarding/UploadView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {

constexpr double cornerRadius = 8;
constexpr double borderWidth = 1.2;
constexpr double dash = 5;
constexpr double gap = 4;
constexpr double targetedFill = 0.08;
constexpr double borderOpacity = 0.45;

} // namespace

DropZone::DropZone(std::function<void(const QList<QUrl>&)> dropped, QWidget* parent)
    : QWidget(parent)
    , m_dropped(std::move(dropped))
{
    setAcceptDrops(true);
}

void DropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here, Qt sends this widget no drop for the drag.
    if (UploadView::fileUrls(*event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    setTargeted(false);
}

void DropZone::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight is cleared here.
    setTargeted(false);
    event->acceptProposedAction();
    // The callback must be set, since calling an empty std::function throws.
    m_dropped(UploadView::fileUrls(*event->mimeData()));
}

void DropZone::setTargeted(bool targeted)
{
    if (m_targeted != targeted) {
        m_targeted = targeted;
        update();
    }
}

void DropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_targeted ? OnbLook::accentColour(this) : OnbLook::secondaryColour(this, borderOpacity), borderWidth);
    // Qt counts dash lengths in pen widths, so 5 / 1.2 gives dashes of 5 pixels.
    pen.setDashPattern({dash / borderWidth, gap / borderWidth});
    painter.setPen(pen);
    painter.setBrush(m_targeted ? QBrush(OnbLook::accentColour(this, targetedFill)) : QBrush(Qt::NoBrush));
    const double in = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), cornerRadius, cornerRadius);
}
