#pragma once

#include <QPlainTextEdit>

// Read-only, selectable, word-wrapped text in its own scroll view. Text that only grew at its
// end is appended, so a long text costs the layout of what was added, not of all it holds, and
// the reader's selection and scroll position stay where they were.
class GrowingText : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit GrowingText(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Shows the text; appends what was added when the shown text is its start.
    void setText(const QString& text);
    // Keeps the end of the text at the bottom edge.
    void scrollToEnd();

private:
    QString m_text;
};
