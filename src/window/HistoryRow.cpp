#include "window/HistoryRow.h"

#include "core/Fmt.h"
#include "core/Strings.h"
#include "widgets/ViewSync.h"
#include "window/ElidedLabel.h"
#include "window/HistoryBar.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int labelSpacing = 8;
constexpr int marginH = 4;

} // namespace

HistoryRow::HistoryRow(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // A button will not shrink below its hint; a row narrows to the list, its preview cut to fit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(marginH, labelMarginV, marginH, labelMarginV);
    layout->setSpacing(labelSpacing);

    m_stamp = new QLabel(this);
    m_stamp->setObjectName(u"history-stamp"_s);
    m_stamp->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_stamp);
    layout->addWidget(m_stamp);

    m_preview = new ElidedLabel(1, this);
    m_preview->setObjectName(u"history-preview"_s);
    m_preview->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_preview, 1);
    // The labels only show; the row takes the click.
    m_stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HistoryRow::showItem(const HistoryItem& item, const Strings& strings)
{
    if (!m_filled || item.at != m_item.at)
        m_stamp->setText(Fmt::historyTime(item.at));
    if (!m_filled || item.input != m_item.input)
        m_preview->setText(HistoryBar::preview(item.input));
    ViewSync::typeset(m_preview, item.lang);

    if (item.partial && !m_tag) {
        m_tag = new QLabel(this);
        m_tag->setObjectName(u"history-partial-tag"_s);
        m_tag->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
        m_tag->setStyleSheet(u"QLabel { color: rgb(255,149,0); border: 0.5px solid rgba(255,149,0,0.7);"
                             " border-radius: 3px; padding: 1px 5px; }"_s);
        m_tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_tag->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QHBoxLayout*>(layout())->addWidget(m_tag);
    } else if (!item.partial && m_tag) {
        delete m_tag;
        m_tag = nullptr;
    }
    if (m_tag)
        ViewSync::text(m_tag, strings.t(u"history_partial_tag"_s));
    m_item = item;
    m_filled = true;
}

QSize HistoryRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize HistoryRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}
