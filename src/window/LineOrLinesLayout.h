#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in one line when they fit the width at their natural sizes; otherwise
// in the lines that the breaks start (a break is the index of the item that begins a line).
// Items in a line are centred vertically; an item wider than the line is narrowed to it, so a
// narrow pane stretches a menu to the full width instead of cutting it. Hidden widgets take no
// room. Lines start at the left, or end at the right for a row of buttons that stands there.
class LineOrLinesLayout : public QLayout
{
public:
    explicit LineOrLinesLayout(QWidget* parent = nullptr);
    ~LineOrLinesLayout() override;

    void setBreaks(QList<int> breaks) { m_breaks = std::move(breaks); invalidate(); }
    void setLineSpacing(int spacing) { m_lineSpacing = spacing; invalidate(); }
    void setRightAligned(bool right) { m_rightAligned = right; invalidate(); }
    // Whether the widgets stand in one line at this width.
    bool fitsOneLine(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QList<QLayoutItem*>> lines(int width) const;
    int arrange(const QRect& rect, bool apply) const;
    int itemSpacing() const;

    QList<QLayoutItem*> m_items;
    QList<int> m_breaks;
    int m_lineSpacing = 8;
    bool m_rightAligned = false;
};
