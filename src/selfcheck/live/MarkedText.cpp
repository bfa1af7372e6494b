/*
 * Types into one editor through QInputMethodEvents and reads the result back from what the editor
 * shows. setMarkedText, unmarkText and a non-empty insertText go through send, which raises the
 * shared m_typing flag and lets sendTo deliver the event before it returns. That flag keeps the
 * constructor's textChanged connection from answering the adapter's own input with a reset. On the
 * way back, string, hasMarkedText and unmarkText rely on marked, which reads the block layout for
 * text edits and compares drawn with committed text for a line edit.
 */
#include "selfcheck/live/MarkedText.h"

#include "selfcheck/shared/ShownText.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace {

// Returns a copy: changing its position or selection moves nothing on screen until setCursorOf
// hands it back. A line edit or a null editor gives a null cursor.
QTextCursor cursorOf(const QWidget* editor)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
        return plain->textCursor();
    if (auto* rich = qobject_cast<const QTextEdit*>(editor))
        return rich->textCursor();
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

// An input method serves only an editor that says it takes its input: a read-only box turns the
// attribute off, though it would still draw a composition sent to it.
bool takesInputMethod(QWidget* editor)
{
    if (!editor || !editor->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    // sendEvent delivers at once, so the answer is in the query when it returns; a widget that
    // sets none leaves an invalid value, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(editor, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// With both strings empty the event still matters: it closes an open composition and commits
// nothing, which is what the reset connection needs.
void sendTo(QWidget* editor, const QString& preedit, const QString& commit)
{
    if (!takesInputMethod(editor))
        return;
    QList<QInputMethodEvent::Attribute> attributes;
    // The attribute's start is the caret's place in the preedit and a length of 0 would hide it: a
    // preedit of 2 units gives start 2, the end, and length 1.
    if (!preedit.isEmpty())
        attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1});
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(editor, &event);
}

// The line edit's text as it draws it; an empty box draws its placeholder, which is no text.
QString lineShown(QLineEdit* line)
{
    const QString shown = ShownText::of(line);
    if (line->text().isEmpty() && !line->placeholderText().isEmpty() && shown == line->placeholderText())
        return {};
    return shown;
}

// RAII flag: the editor is handling this adapter's own input.
class Typing
{
public:
    explicit Typing(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Writes false, not the earlier value, so guards must not nest; the textChanged handler
    // returns before making one when the flag is already up.
    ~Typing() { m_flag = false; }
    Typing(const Typing&) = delete;
    Typing& operator=(const Typing&) = delete;

private:
    bool& m_flag;
};

} // namespace

MarkedText::MarkedText(QWidget* editor)
    : m_editor(takes(editor) ? editor : nullptr)
{
    // A line edit whose text is set while composing resets the input method and keeps its
    // composition on screen; the reset ends the composition, as the input method's answer does.
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
        // The lambda holds the shared flag, not this adapter, and the box as context object ends
        // the connection when the box goes first.
        m_reset = QObject::connect(line, &QLineEdit::textChanged, line, [line, typing = m_typing] {
            if (*typing)
                return;
            Typing own(*typing);
            sendTo(line, QString(), QString());
        });
    }
}

// The editor may outlive the adapter. For text edits m_reset was never set, and disconnecting it
// does nothing.
MarkedText::~MarkedText()
{
    QObject::disconnect(m_reset);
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
        send(QString(), text);
        return;
    }
    // An empty commit changes nothing in Qt's editors; typing over a selection with nothing is
    // a delete.
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
        // del() emits textChanged; without the guard the handler would take it for a write from
        // elsewhere.
        const Typing own(*m_typing);
        // With no selection, del() would remove the character to the right of the caret.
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
    send(text, QString());
}

void MarkedText::unmarkText()
{
    if (!m_editor)
        return;
    // Read before sending, because the event's empty preedit closes the composition.
    const QString open = marked();
    send(QString(), open);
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
    // characterCount includes the closing paragraph separator: "abc" counts 4, so the last valid
    // position is 3.
    cursor.setPosition(qBound(0, position, cursor.document()->characterCount() - 1));
    setCursorOf(m_editor, cursor);
}

void MarkedText::send(const QString& preedit, const QString& commit)
{
    const Typing own(*m_typing);
    sendTo(m_editor, preedit, commit);
}

bool MarkedText::hasMarkedText() const
{
    return !marked().isEmpty();
}

QString MarkedText::string() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_editor))
        return lineShown(line);
    QString text = committedOf(m_editor);
    const QString open = marked();
    // Committed "abcd" with "X" open at 2 reads "abXcd".
    if (!open.isEmpty())
        text.insert(qBound(0, markedAt(), int(text.size())), open);
    return text;
}

QString MarkedText::marked() const
{
    if (!m_editor)
        return {};
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
        // The composition stands at the caret, between the committed text's two halves.
        const QString shown = lineShown(line);
        const QString committed = line->text();
        const int at = line->cursorPosition();
        // Committed "abcd", caret 2, drawn "abXcd": extra is 1, both halves match, and mid(2, 1)
        // gives "X". Drawn text that is not the committed text with an insertion at the caret
        // counts as no composition.
        const qsizetype extra = shown.size() - committed.size();
        if (extra <= 0 || !shown.startsWith(committed.left(at)) || !shown.endsWith(committed.mid(at)))
            return {};
        return shown.mid(at, extra);
    }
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
    // The preedit position counts within its block, so the block's start is added: in "ab\ncd", a
    // composition at the end of the second line is at 3 + 2 = 5.
    return cursor.block().position() + (layout ? layout->preeditAreaPosition() : 0);
}
