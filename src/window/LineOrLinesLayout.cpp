/*
 * A layout that keeps its items in one line while they fit and otherwise splits them at the set
 * breaks. The choice is made in lines, which asks fitsOneLine, and arrange walks the result both
 * to measure and to place. Because heightForWidth and setGeometry share that walk, the height
 * promised for a width is the height used at it. Empty items, such as hidden widgets, are skipped
 * throughout.
 */
#include "window/LineOrLinesLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

LineOrLinesLayout::LineOrLinesLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

LineOrLinesLayout::~LineOrLinesLayout()
{
    // The layout owns its items. takeAt removes each from the list before it is deleted and
    // returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void LineOrLinesLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* LineOrLinesLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int LineOrLinesLayout::itemSpacing() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget* host = parentWidget();
    return host ? host->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal)
                : m_lineSpacing;
}

// Widths 100, 80 and 60 with a gap of 8 and no margins need 240 + 16 = 256: they fit at 256 but
// not at 255.
bool LineOrLinesLayout::fitsOneLine(int width) const
{
    int total = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        total += item->sizeHint().width();
        ++shown;
    }
    if (shown > 1)
        total += itemSpacing() * (shown - 1);
    const QMargins m = contentsMargins();
    return total <= width - m.left() - m.right();
}

QList<QList<QLayoutItem*>> LineOrLinesLayout::lines(int width) const
{
    QList<QList<QLayoutItem*>> out(1);
    const bool oneLine = fitsOneLine(width);
    for (int i = 0; i < m_items.size(); ++i) {
        // Breaks count all items, hidden ones included, so hiding a widget does not shift them.
        // With a break at 2 and the first two items hidden, the current line is still empty and no
        // new one is opened.
        if (!oneLine && m_breaks.contains(i) && !out.last().isEmpty())
            out.append(QList<QLayoutItem*>());
        if (!m_items.at(i)->isEmpty())
            out.last().append(m_items.at(i));
    }
    // A break whose items are all hidden leaves an empty last line, dropped here. At least one
    // line, perhaps empty, is returned.
    if (out.last().isEmpty() && out.size() > 1)
        out.removeLast();
    return out;
}

int LineOrLinesLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = itemSpacing();
    int y = area.top();
    bool first = true;
    for (const QList<QLayoutItem*>& line : lines(rect.width())) {
        if (line.isEmpty())
            continue;
        if (!first)
            y += m_lineSpacing;
        first = false;
        QList<QSize> sizes;
        int height = 0;
        for (QLayoutItem* item : line) {
            // Narrowed first, then measured: a wrapping item grows taller at the smaller width.
            const int w = qMin(item->sizeHint().width(), area.width());
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            sizes.append(QSize(w, h));
            height = qMax(height, h);
        }
        int x = area.left();
        if (m_rightAligned) {
            int used = gap * int(line.size() - 1);
            for (const QSize& size : sizes)
                used += size.width();
            // The max keeps a line that is too wide from starting left of the area.
            x = area.left() + std::max(0, area.width() - used);
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Centred in the line: beside an item 30 high, one 20 high starts 5 lower.
            if (apply)
                line.at(i)->setGeometry(QRect(x, y + (height - sizes.at(i).height()) / 2, sizes.at(i).width(),
                                              sizes.at(i).height()));
            x += sizes.at(i).width() + gap;
        }
        y += height;
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

int LineOrLinesLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void LineOrLinesLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The natural size is that of a single line; breaks play no part in it.
QSize LineOrLinesLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
        ++shown;
    }
    if (shown > 1)
        width += itemSpacing() * (shown - 1);
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// The narrowest width is that of the widest single item, and the height is what the lines need at
// that width.
QSize LineOrLinesLayout::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            width = qMax(width, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    return QSize(width, heightForWidth(width));
}
