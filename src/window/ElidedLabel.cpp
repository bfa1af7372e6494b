/*
 * Breaks a text into a bounded number of lines, cuts the last one with an ellipsis and paints the
 * result. Size hints, painting and the elision query all read one breakdown from linesFor(), which
 * keeps it for the last width asked, so a change of text or font has to reset that width. A resize
 * that changes the line count makes the layout ask for the height again.
 */
#include "window/ElidedLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

// The narrowest the label gets before its row gives up room elsewhere.
constexpr int narrowestWidth = 80;

} // namespace

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_maxLines(qMax(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A laid-out width is not negative, so -1 makes the next linesFor() break the text afresh.
    m_linesWidth = -1;
    setToolTip(text);
    updateGeometry();
    update();
}

void ElidedLabel::setLink(bool link)
{
    if (link == m_link)
        return;
    m_link = link;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

const ElidedLabel::Lines& ElidedLabel::linesFor(int width) const
{
    if (width == m_linesWidth)
        return m_lines;
    m_linesWidth = width;
    m_lines = Lines();
    Lines& out = m_lines;
    if (m_text.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2, the first pass finds 0 texts against 1 and stores a whole line; the
        // second finds 1 and takes everything left. With a limit of 1, the first line already gets
        // the whole text. elidedText() returns its input unchanged when it fits, which is what the
        // comparison tests.
        if (out.texts.size() == m_maxLines - 1) {
            // The last allowed line holds the rest, cut at its end.
            const QString rest = m_text.mid(line.textStart());
            const QString cut = fontMetrics().elidedText(rest, Qt::ElideRight, width);
            out.elided = cut != rest;
            out.texts.append(cut);
            break;
        }
        out.texts.append(m_text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return out;
}

int ElidedLabel::shownLines() const
{
    return qMax(1, int(linesFor(width()).texts.size()));
}

bool ElidedLabel::isElided() const
{
    return linesFor(width()).elided;
}

QSize ElidedLabel::sizeHint() const
{
    const int natural = fontMetrics().horizontalAdvance(m_text) + 1;
    // A text 50 pixels wide asks for 80, one 120 wide for 121. The height is for the current width
    // once there is one.
    return QSize(qMax(narrowestWidth, natural), heightForWidth(width() > 0 ? width() : natural));
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(narrowestWidth, fontMetrics().lineSpacing());
}

int ElidedLabel::heightForWidth(int width) const
{
    // Empty text yields no lines but still takes the height of one.
    return qMax(1, int(linesFor(width).texts.size())) * fontMetrics().lineSpacing();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_linesWidth = -1;
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(m_link ? QPalette::Link : QPalette::PlaceholderText));
    const int step = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : linesFor(width()).texts) {
        // A wrapped line can keep the space it broke at; trimming stops that space from being
        // drawn.
        painter.drawText(QRect(0, y, width(), step), Qt::AlignLeading | Qt::AlignVCenter, line.trimmed());
        y += step;
    }
}

void ElidedLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release also reaches the pressed widget when the pointer has left it, so dragging off
    // the label abandons the click.
    if (m_link && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another line count changes the height the row should give the label.
    const int lines = shownLines();
    if (lines != m_laidOutLines) {
        m_laidOutLines = lines;
        updateGeometry();
    }
}
