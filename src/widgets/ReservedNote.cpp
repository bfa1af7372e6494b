#include "widgets/ReservedNote.h"

#include <algorithm>

ReservedNote::ReservedNote(QWidget* parent)
    : QLabel(parent)
    , m_measure(new QLabel(this))
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // A hidden child: no window of its own, and the note's font by inheritance.
    m_measure->hide();
    m_measure->setWordWrap(true);
    m_measure->setTextFormat(Qt::PlainText);
}

void ReservedNote::setRoomFor(const QStringList& texts)
{
    if (texts == m_foreseen)
        return;
    m_foreseen = texts;
    m_shown.clear();
    updateGeometry();
}

void ReservedNote::setNote(const QString& text)
{
    if (text == this->text())
        return;
    setText(text);
    if (!text.isEmpty() && !m_foreseen.contains(text) && !m_shown.contains(text))
        m_shown.append(text);
}

int ReservedNote::heightForWidth(int width) const
{
    int tallest = QLabel::heightForWidth(width);
    m_measure->setContentsMargins(contentsMargins());
    for (const QStringList* texts : {&m_foreseen, &m_shown}) {
        for (const QString& text : *texts) {
            m_measure->setText(text);
            tallest = std::max(tallest, m_measure->heightForWidth(width));
        }
    }
    return tallest;
}
