#include "onboarding/OnbEditor.h"

#include <QInputMethodEvent>

using namespace Qt::StringLiterals;

OnbEditor::OnbEditor(std::function<QString()> get, std::function<void(const QString&)> set,
                     std::function<void()> changed, int height, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_get(std::move(get))
    , m_set(std::move(set))
    , m_changed(std::move(changed))
{
    setFixedHeight(height);
    setTabChangesFocus(true);
    setStyleSheet(u"QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 64); border-radius: %1px;"
                  u" padding: %2px; background: palette(base); }"_s.arg(cornerRadius).arg(innerInset));
    connect(this, &QPlainTextEdit::textChanged, this, &OnbEditor::editorChanged);
    refresh();
}

void OnbEditor::refresh()
{
    if (m_composing)
        return;
    const QString bound = m_get();
    if (bound == toPlainText())
        return;
    m_showing = true;
    setPlainText(bound);
    moveCursor(QTextCursor::End);
    m_showing = false;
}

void OnbEditor::inputMethodEvent(QInputMethodEvent* event)
{
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
    // The commit ends the composition: its text goes to the model now.
    if (!m_composing)
        editorChanged();
}

void OnbEditor::editorChanged()
{
    if (m_showing || m_composing)
        return;
    const QString typed = toPlainText();
    if (typed == m_get())
        return;
    m_set(typed);
    if (m_changed)
        m_changed();
}
