#pragma once

#include <QList>
#include <QPlainTextEdit>

// Read-only, selectable, word-wrapped text in its own scroll view. Text that only grew at its
// end is appended, so a long text costs the layout of what was added, not of all it holds, and
// the reader's selection and scroll position stay where they were.
//
// A paragraph is laid out whole whenever it changes, so a long one growing at its end is cut
// into blocks at its soft line breaks: the text looks the same, and a new part lays out only
// the last block. The cuts are dropped from what is copied, and dropped from the view when the
// width or font moves the line breaks.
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
    // Draws the text in the secondary label colour, following the palette as it changes.
    void setSecondary();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Cuts the last block at the start of its last line once it is long.
    void cutLongTail();
    // Shows the text again without cuts, for new line breaks; keeps selection and scroll.
    void dropCuts();
    int textPosition(int documentPosition) const;
    void followSecondary();

    QString m_text;
    // Document positions of the block breaks that cut a paragraph, ascending.
    QList<int> m_cuts;
    // The viewport's width the cuts were made at.
    int m_cutWidth = -1;
    bool m_secondary = false;
};
