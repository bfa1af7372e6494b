/*
 * Drives input-method composition in a plain text, rich text or line editor by sending it
 * QInputMethodEvents, and reads back the resulting text. The editor kind is picked by qobject_cast
 * in each step. The two text editors keep the open composition in the layout of the caret's block,
 * where marked() reads it; for a line edit, m_lineMarked keeps a copy of what was sent. string()
 * joins committed and open text.
 */
#include "selfcheck/MarkedText.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace {

QTextCursor cursorOf(const QWidget* editor)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
        return plain->textCursor();
    if (auto* rich = qobject_cast<const QTextEdit*>(editor))
        return rich->textCursor();
    // Line edits and null get a null cursor, which setCaret() tests before it asks for the
    // document.
    return {};
}

void setCursorOf(QWidget* editor, const QTextCursor& cursor)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->setTextCursor(cursor);
    else if (auto* rich = qobject_cast<QTextEdit*>(editor))
        rich->setTextCursor(cursor);
}

QString committedOf(const QWidget* editor)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(editor))
        return rich->toPlainText();
    if (auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    return {};
}

void send(QWidget* editor, const QString& preedit, const QString& commit)
{
    QList<QInputMethodEvent::Attribute> attributes;
    // Puts the caret after the last composed character; the 1 keeps it visible.
    if (!preedit.isEmpty())
        attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1});
    // With both texts empty, the event just closes an open composition.
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(editor, &event);
}

} // namespace

// An unsupported widget is stored as null, which turns edits into no-ops and reads into empty
// text.
MarkedText::MarkedText(QWidget* editor)
    : m_editor(takes(editor) ? editor : nullptr)
{
}

bool MarkedText::takes(const QWidget* widget)
{
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QLineEdit*>(widget);
}

void MarkedText::selectAll()
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_editor))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(m_editor))
        rich->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(m_editor))
        line->selectAll();
}

void MarkedText::insertText(const QString& text)
{
    if (!m_editor)
        return;
    if (!text.isEmpty()) {
        send(m_editor, QString(), text);
        m_lineMarked.clear();
        return;
    }
    // An empty commit changes nothing in Qt's editors; typing over a selection with nothing is
    // a delete.
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
        // Without a selection, del() would remove the character after the caret.
        if (line->hasSelectedText())
            line->del();
        return;
    }
    QTextCursor cursor = cursorOf(m_editor);
    cursor.removeSelectedText();
    setCursorOf(m_editor, cursor);
}

void MarkedText::setMarkedText(const QString& text)
{
    if (!m_editor)
        return;
    send(m_editor, text, QString());
    if (qobject_cast<QLineEdit*>(m_editor))
        m_lineMarked = text;
}

void MarkedText::unmarkText()
{
    if (!m_editor)
        return;
    // Read first: the commit below ends the composition, after which a text editor's layout no
    // longer holds it.
    const QString open = marked();
    send(m_editor, QString(), open);
    m_lineMarked.clear();
}

void MarkedText::setCaret(int position)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
        line->setCursorPosition(position);
        return;
    }
    QTextCursor cursor = cursorOf(m_editor);
    if (cursor.isNull())
        return;
    // characterCount() includes the closing paragraph separator: for "abc" it is 4, so the caret
    // stops at 3.
    cursor.setPosition(qBound(0, position, cursor.document()->characterCount() - 1));
    setCursorOf(m_editor, cursor);
}

bool MarkedText::hasMarkedText() const
{
    return !marked().isEmpty();
}

QString MarkedText::string() const
{
    QString text = committedOf(m_editor);
    // Committed "abc" with the caret at 1 and "X" open gives "aXbc".
    const QString open = marked();
    if (!open.isEmpty())
        text.insert(qBound(0, markedAt(), int(text.size())), open);
    return text;
}

QString MarkedText::marked() const
{
    if (!m_editor)
        return {};
    if (qobject_cast<const QLineEdit*>(m_editor))
        return m_lineMarked;
    const QTextCursor cursor = cursorOf(m_editor);
    const QTextLayout* layout = cursor.block().layout();
    return layout ? layout->preeditAreaText() : QString();
}

int MarkedText::markedAt() const
{
    if (auto* line = qobject_cast<const QLineEdit*>(m_editor))
        return line->cursorPosition();
    const QTextCursor cursor = cursorOf(m_editor);
    const QTextLayout* layout = cursor.block().layout();
    // The layout counts from its own block: with lines "abc" and "def" the second block starts at
    // 4, so offset 2 becomes 6.
    return cursor.block().position() + (layout ? layout->preeditAreaPosition() : 0);
}
