#include "desktop/BackingStoreRelease.h"

#include <QBackingStore>
#include <QEvent>

namespace {

// Not empty: some platforms' stores warn when asked for a surface without pixels.
constexpr QSize releasedSize{1, 1};

} // namespace

BackingStoreRelease::BackingStoreRelease(QWidget* window)
    : m_window(window)
{
    if (m_window)
        m_window->installEventFilter(this);
}

BackingStoreRelease::~BackingStoreRelease()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool BackingStoreRelease::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == m_window && !m_window->isVisible()) {
        if (QBackingStore* store = m_window->backingStore())
            store->resize(releasedSize);
    }
    return false;
}
