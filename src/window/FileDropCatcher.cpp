/*
 * Decides for each drag over a viewport whether the file flow or the viewport itself handles it.
 * The event filter reads the local files from an enter or move, remembers them and marks the flow
 * as targeted; a timer repeats that offer while the pointer rests, and a leave or drop clears
 * both. destination() asks the same question without a real drag, by playing an enter and a leave
 * to the widget that would receive them.
 */
#include "window/FileDropCatcher.h"

#include "files/FilesFlow.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {

// The drag's target at `pos` of `window` as the toolkit picks it: the widget there, or the
// nearest parent, that accepts drops.
QWidget* dropTarget(QWidget* window, const QPoint& pos)
{
    QWidget* widget = window->childAt(pos);
    if (!widget)
        widget = window;
    // The climb ends at the window at the latest, so a drag is not handed to a parent beyond it.
    while (widget && !widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget && widget->acceptDrops() ? widget : nullptr;
}

// A scroll area's viewport stands for the area (the text box) itself.
QWidget* shownAs(QWidget* widget)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? area : widget;
}

} // namespace

QObject* FileDropCatcher::destination(QWidget* window, QWidget* over, const QMimeData* data)
{
    if (!window || !over || !data)
        return nullptr;
    const QPoint at = over->mapTo(window, over->rect().center());
    QWidget* target = dropTarget(window, at);
    if (!target)
        return nullptr;
    QDragEnterEvent enter(target->mapFrom(window, at), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    // Starts out refused, so isAccepted() is true afterwards only if a handler accepted the drag.
    enter.ignore();
    QDragLeaveEvent leave;
    auto* catcher = target->findChild<FileDropCatcher*>(QString(), Qt::FindDirectChildrenOnly);
    // A true return means the catcher claimed the drag, not that it will take it: a claimed but
    // refused drag has no destination. The leave that follows undoes the mark and the timer the
    // enter set; without it the hint would stay up.
    if (catcher && catcher->eventFilter(target, &enter)) {
        const bool took = enter.isAccepted();
        catcher->eventFilter(target, &leave);
        return took ? catcher : nullptr;
    }
    QCoreApplication::sendEvent(target, &enter);
    const bool took = enter.isAccepted();
    QCoreApplication::sendEvent(target, &leave);
    return took ? shownAs(target) : nullptr;
}

FileDropCatcher* FileDropCatcher::install(QWidget* viewport, FilesFlow& flow)
{
    auto* catcher = new FileDropCatcher(viewport, flow);
    viewport->installEventFilter(catcher);
    return catcher;
}

FileDropCatcher::FileDropCatcher(QWidget* viewport, FilesFlow& flow)
    : QObject(viewport)
    , m_flow(&flow)
{
    m_stillDrag.setInterval(stillDragCheckMs);
    // The hint follows the flow while the pointer rests: no move event comes then.
    connect(&m_stillDrag, &QTimer::timeout, this, [this] { offer(m_dragged); });
}

QList<QUrl> FileDropCatcher::fileUrls(const QMimeData* mime)
{
    QList<QUrl> out;
    if (!mime || !mime->hasUrls())
        return out;
    for (const QUrl& url : mime->urls()) {
        // One URL that is not a local file empties the whole list: two documents and a web link
        // count as no files, and the drag stays with the editor.
        if (!url.isLocalFile())
            return {};
        out.append(url);
    }
    return out;
}

bool FileDropCatcher::offer(const QList<QUrl>& urls)
{
    const bool takes = m_flow && m_flow->canStart() && !urls.isEmpty();
    if (m_flow)
        m_flow->setDropTargeted(takes);
    return takes;
}

// Ends the drag's state in one go: the timer must stop too, or its next tick would make another
// offer. The flow may be destroyed before the viewport, hence the check of the guarded pointer.
void FileDropCatcher::clearMark()
{
    m_stillDrag.stop();
    m_dragged.clear();
    if (m_flow)
        m_flow->setDropTargeted(false);
}

bool FileDropCatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QList<QUrl> urls = fileUrls(drag->mimeData());
        // Not offered (key points, an engine without files): the editor has the drag as ever.
        if (urls.isEmpty() || !m_flow || !m_flow->enabled())
            return QObject::eventFilter(watched, event);
        m_dragged = urls;
        // Starting a running timer would restart its interval, and steady moves would then keep
        // putting off the tick.
        if (!m_stillDrag.isActive())
            m_stillDrag.start();
        if (offer(urls)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            // Documents never land in the editor as text.
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        // A leave event carries no data, so the remembered URLs tell whether this drag was claimed
        // earlier; if not, the editor gets the leave as it got the enter.
        if (!m_dragged.isEmpty()) {
            clearMark();
            return true;
        }
        break;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = fileUrls(drop->mimeData());
        if (urls.isEmpty() || !m_flow || !m_flow->enabled())
            return QObject::eventFilter(watched, event);
        clearMark();
        // Asked again at the drop, because the flow's state can have changed since the last move.
        // The URLs come from the drop itself, so clearing the remembered ones above does not touch
        // them.
        if (m_flow->canStart()) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            m_flow->ask(urls);
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
