#include "window/ReservedNote.h"

#include <algorithm>

ReservedNote::ReservedNote(QWidget* parent)
    : QLabel(parent)
    , m_measure(std::make_unique<QLabel>())
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_measure->setWordWrap(true);
    m_measure->setTextFormat(Qt::PlainText);
}

ReservedNote::~ReservedNote() = default;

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
    // Every attribute taken as this note has it: the measure, alone on no window, would
    // otherwise fill those the note inherits (the window's family) from the application's font.
    QFont shown = font();
    shown.setResolveMask(QFont::AllPropertiesResolved);
    m_measure->setFont(shown);
    m_measure->setContentsMargins(contentsMargins());
    for (const QStringList* texts : {&m_foreseen, &m_shown}) {
        for (const QString& text : *texts) {
            m_measure->setText(text);
            tallest = std::max(tallest, m_measure->heightForWidth(width));
        }
    }
    return tallest;
}
