#include "widgets/GrowingText.h"

#include "widgets/ReadOnlyText.h"
#include "widgets/WholeText.h"

#include <QMimeData>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>

namespace {

// A paragraph's last block is cut once it holds this many characters: a new part then lays out
// at most this much besides its own text.
constexpr int cutLength = 1000;

} // namespace

GrowingText::GrowingText(QWidget* parent)
    : QPlainTextEdit(parent)
{
    ReadOnlyText::setUp(this);
}

void GrowingText::setText(const QString& text)
{
    if (text == m_text)
        return;
    if (!m_text.isEmpty() && text.startsWith(m_text)) {
        // The last block is cut before the new text comes, while its lines are still laid out,
        // so the new text lays out with the last line alone.
        cutLongTail();
        // A cursor of its own writes at the end, so the reader's cursor and selection stay.
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(m_text.size()));
    } else {
        m_cuts.clear();
        WholeText::replace(this, text);
    }
    m_text = text;
}

void GrowingText::scrollToEnd()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void GrowingText::setSecondary()
{
    m_secondary = true;
    followSecondary();
}

void GrowingText::followSecondary()
{
    QPalette shown = palette();
    bool same = true;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor wanted = shown.color(group, QPalette::PlaceholderText);
        same = same && shown.color(group, QPalette::Text) == wanted;
        shown.setColor(group, QPalette::Text, wanted);
    }
    // The palette set here comes back as a change of its own: by then nothing differs.
    if (!same)
        setPalette(shown);
}

void GrowingText::cutLongTail()
{
    QTextBlock last = document()->lastBlock();
    // Right to left, a line's trailing space moves it where the block ends: such text stays whole.
    if (last.length() <= cutLength || last.textDirection() == Qt::RightToLeft)
        return;
    const auto* docLayout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    if (!docLayout)
        return;
    docLayout->ensureBlockLayout(last);
    const QTextLayout* layout = last.layout();
    const QString blockText = last.text();
    // The start of the last line that follows a soft break; a hard line break stays whole.
    int at = 0;
    for (int line = layout->lineCount() - 1; line > 0 && at == 0; --line) {
        const int start = layout->lineAt(line).textStart();
        if (start > 0 && blockText.at(start - 1) != QChar::LineSeparator)
            at = start;
    }
    if (at == 0)
        return;
    if (m_cuts.isEmpty())
        m_cutWidth = viewport()->width();
    // The cut keeps every line where it was, so the line the view starts at stays too.
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const int top = bar->value();
    // The tail goes the way the paragraph's start went, whatever its own first letter.
    QTextBlockFormat format = last.blockFormat();
    format.setLayoutDirection(last.textDirection());
    QTextCursor cut(document());
    cut.setPosition(last.position() + at);
    cut.insertBlock(format);
    m_cuts.append(last.position() + at);
    bar->setValue(atEnd ? bar->maximum() : top);
}

int GrowingText::textPosition(int documentPosition) const
{
    // Each cut before the position is a character the text does not hold.
    const auto before = std::lower_bound(m_cuts.begin(), m_cuts.end(), documentPosition) - m_cuts.begin();
    return documentPosition - int(before);
}

QMimeData* GrowingText::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (m_cuts.isEmpty() || !selection.hasSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    // The plain text has one character for each in the document; the cuts' breaks go.
    QString plain = QTextDocumentFragment(selection).toPlainText();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    for (auto cut = m_cuts.crbegin(); cut != m_cuts.crend(); ++cut) {
        if (*cut >= from && *cut < to)
            plain.remove(*cut - from, 1);
    }
    auto* data = new QMimeData;
    data->setText(plain);
    return data;
}

void GrowingText::resizeEvent(QResizeEvent* event)
{
    // Called for the view's own size and for its viewport's (a scroll bar coming or going).
    QPlainTextEdit::resizeEvent(event);
    if (!m_cuts.isEmpty() && viewport()->width() != m_cutWidth)
        dropCuts();
}

void GrowingText::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (m_secondary && event->type() == QEvent::PaletteChange)
        followSecondary();
    if (!m_cuts.isEmpty() && event->type() == QEvent::FontChange)
        dropCuts();
}

void GrowingText::dropCuts()
{
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const int top = textPosition(cursorForPosition(QPoint(0, 0)).position());
    const QTextCursor was = textCursor();
    const int anchor = textPosition(was.anchor());
    const int position = textPosition(was.position());

    // Whole paragraphs again; the next part cuts the last one at the new line breaks.
    m_cuts.clear();
    WholeText::replace(this, m_text);

    QTextCursor selection(document());
    selection.setPosition(anchor);
    selection.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(selection);
    if (atEnd) {
        scrollToEnd();
        return;
    }
    // Back to the line that holds the character that was at the top.
    const QTextBlock block = document()->findBlock(top);
    const auto* docLayout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    if (!block.isValid() || !docLayout)
        return;
    docLayout->ensureBlockLayout(block);
    const QTextLine line = block.layout()->lineForTextPosition(top - block.position());
    bar->setValue(block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0));
}
