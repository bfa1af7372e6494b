#include "window/MultiLineField.h"

#include "widgets/Typesetting.h"
#include "window/CompositionSafeText.h"

#include <QInputMethodEvent>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

// Puts a text in the editor with the cursor kept where it was, as far as the text reaches.
void showText(QPlainTextEdit* editor, const QString& text)
{
    const int position = editor->textCursor().position();
    editor->setPlainText(text);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(qMin(position, int(text.size())));
    editor->setTextCursor(cursor);
}

} // namespace

MultiLineField::MultiLineField(TextBinding text, const QString& placeholder, const QString& label,
                               const QString& lang, QWidget* parent)
    : QPlainTextEdit(parent)
{
    m_sync = new CompositionSafeText(
        std::move(text), [this] { return toPlainText(); }, [this](const QString& value) { showText(this, value); },
        this);
    setTabChangesFocus(true);
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    document()->setDocumentMargin(padding);
    setStyleSheet(u"MultiLineField { background: palette(button); border: 1px solid rgba(128, 128, 128, 77);"
                  u" border-radius: %1px; }"_s.arg(cornerRadius));
    Typesetting::apply(this, lang);
    setTexts(placeholder, label);
    m_sync->outsideChanged();
    connect(this, &QPlainTextEdit::textChanged, m_sync, &CompositionSafeText::editorChanged);
}

void MultiLineField::refresh()
{
    m_sync->outsideChanged();
}

void MultiLineField::setTexts(const QString& placeholder, const QString& label)
{
    if (placeholderText() != placeholder)
        setPlaceholderText(placeholder);
    setAccessibleName(label);
}

bool MultiLineField::composing() const
{
    return m_sync->composing();
}

bool MultiLineField::waitingForComposition() const
{
    return m_sync->waiting();
}

QSize MultiLineField::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), preferredHeight);
}

void MultiLineField::inputMethodEvent(QInputMethodEvent* event)
{
    QPlainTextEdit::inputMethodEvent(event);
    m_sync->inputMethodSeen(*event);
}

void MultiLineField::hideEvent(QHideEvent* event)
{
    m_sync->dropWaiting();
    QPlainTextEdit::hideEvent(event);
}
