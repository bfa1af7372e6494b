#include "selfcheck/live/MarkedText.h"

#include "selfcheck/shared/ShownText.h"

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

} // namespace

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
        return;
    }
    // An empty commit changes nothing in Qt's editors; typing over a selection with nothing is
    // a delete.
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) {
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
}

void MarkedText::unmarkText()
{
    if (!m_editor)
        return;
    const QString open = marked();
    send(m_editor, QString(), open);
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
    cursor.setPosition(qBound(0, position, cursor.document()->characterCount() - 1));
    setCursorOf(m_editor, cursor);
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
    return cursor.block().position() + (layout ? layout->preeditAreaPosition() : 0);
}
