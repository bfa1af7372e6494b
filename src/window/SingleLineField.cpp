/*
 * Ties a one-line editor to a bound text through a CompositionSafeText, which reads and writes the
 * editor by two callbacks and is told of edits, outside changes and input-method events.
 */
#include "window/SingleLineField.h"

#include "widgets/Typesetting.h"
#include "window/CompositionSafeText.h"

#include <QInputMethodEvent>

SingleLineField::SingleLineField(TextBinding text, const QString& lang, QWidget* parent)
    : QLineEdit(parent)
{
    m_sync = new CompositionSafeText(
        std::move(text), [this] { return this->text(); },
        [this](const QString& value) {
            // setText moves the cursor to the end, so the old position is put back, cut to the new
            // length: 9 in a four-character value becomes 4.
            const int position = cursorPosition();
            setText(value);
            setCursorPosition(qMin(position, int(value.size())));
        },
        this);
    Typesetting::apply(this, lang);
    m_sync->outsideChanged();
    // Connected after the first fill, so that fill is not reported as an edit.
    connect(this, &QLineEdit::textChanged, m_sync, &CompositionSafeText::editorChanged);
}

void SingleLineField::refresh()
{
    m_sync->outsideChanged();
}

bool SingleLineField::composing() const
{
    return m_sync->composing();
}

void SingleLineField::inputMethodEvent(QInputMethodEvent* event)
{
    // The base class goes first, so the editor already holds the event's result when m_sync looks
    // at it.
    QLineEdit::inputMethodEvent(event);
    m_sync->inputMethodSeen(*event);
}

void SingleLineField::hideEvent(QHideEvent* event)
{
    m_sync->dropWaiting();
    QLineEdit::hideEvent(event);
}
