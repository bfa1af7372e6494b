/*
 * Ties a plain-text editor to a bound text: edits, input-method events, refreshes and hiding all
 * go to one CompositionSafeText, which decides when to write the binding and when to call
 * showTaken back.
 */
#include "widgets/ComposingTextEdit.h"

#include "widgets/CompositionSafeText.h"
#include "widgets/WholeText.h"

#include <QInputMethodEvent>
#include <QTextCursor>

ComposingTextEdit::ComposingTextEdit(TextBinding text, CaretOnTake caret, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_caret(caret)
{
    m_sync = new CompositionSafeText(
        std::move(text), [this] { return toPlainText(); }, [this](const QString& value) { showTaken(value); }, this);
    m_sync->outsideChanged();
    connect(this, &QPlainTextEdit::textChanged, m_sync, &CompositionSafeText::editorChanged);
}

void ComposingTextEdit::refresh()
{
    m_sync->outsideChanged();
}

bool ComposingTextEdit::composing() const
{
    return m_sync->composing();
}

bool ComposingTextEdit::waitingForComposition() const
{
    return m_sync->waiting();
}

void ComposingTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QPlainTextEdit::inputMethodEvent(event);
    // Must follow the base handler: when this event closes a composition, the sync reads
    // toPlainText() at once and needs the committed text in it.
    m_sync->inputMethodSeen(*event);
}

void ComposingTextEdit::hideEvent(QHideEvent* event)
{
    // The waiting value is not shown later by itself; that takes another refresh().
    m_sync->dropWaiting();
    QPlainTextEdit::hideEvent(event);
}

void ComposingTextEdit::showTaken(const QString& text)
{
    // The caret stays where it was, as far as the new text reaches, unless asked to the end.
    const int position = textCursor().position();
    WholeText::replace(this, text);
    QTextCursor cursor = textCursor();
    // A kept caret at 10 lands at 4 when the new text has 4 characters.
    if (m_caret == CaretOnTake::End)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.setPosition(qMin(position, int(text.size())));
    setTextCursor(cursor);
}
