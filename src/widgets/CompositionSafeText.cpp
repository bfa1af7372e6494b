#include "widgets/CompositionSafeText.h"

#include <QInputMethodEvent>

CompositionSafeText::CompositionSafeText(TextBinding binding, std::function<QString()> shown,
                                         std::function<void(const QString&)> show, QObject* parent)
    : QObject(parent)
    , m_binding(std::move(binding))
    , m_shown(std::move(shown))
    , m_show(std::move(show))
    , m_lastShown(m_shown())
{
    m_waiting.setInterval(compositionLook);
    connect(&m_waiting, &QTimer::timeout, this, &CompositionSafeText::look);
}

void CompositionSafeText::inputMethodSeen(const QInputMethodEvent& event)
{
    const bool was = m_composing;
    m_composing = !event.preeditString().isEmpty();
    // What the composition committed is written once it has closed.
    if (was && !m_composing)
        editorChanged();
}

void CompositionSafeText::editorChanged()
{
    if (m_taking || m_composing)
        return;
    // Editors also report changes of layout alone; only a changed text is the user's.
    const QString shown = m_shown();
    if (shown == m_lastShown)
        return;
    m_lastShown = shown;
    if (shown != m_binding.get())
        m_binding.set(shown);
}

void CompositionSafeText::outsideChanged()
{
    const QString value = m_binding.get();
    if (m_shown() == value)
        return;
    dropWaiting();
    if (m_composing) {
        m_shownAtWait = m_shown();
        m_waiting.start();
        return;
    }
    take(value);
}

void CompositionSafeText::dropWaiting()
{
    m_waiting.stop();
    m_shownAtWait.reset();
}

void CompositionSafeText::look()
{
    if (m_composing)
        return;
    const std::optional<QString> before = m_shownAtWait;
    dropWaiting();
    if (!before)
        return;
    if (m_shown() == *before) {
        // Nothing was committed: the outside value shows now.
        const QString value = m_binding.get();
        if (m_shown() != value)
            take(value);
        return;
    }
    // Committed text wins over the outside value.
    editorChanged();
}

void CompositionSafeText::take(const QString& value)
{
    m_taking = true;
    m_show(value);
    m_taking = false;
    m_lastShown = m_shown();
}
