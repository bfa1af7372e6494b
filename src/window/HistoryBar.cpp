#include "window/HistoryBar.h"

#include "core/Units.h"
#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/HistoryRow.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int barSpacing = 6;
constexpr int barMarginH = 18;
constexpr int barMarginV = 10;
constexpr int rowSpacing = 2;

} // namespace

HistoryBar::HistoryBar(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"history-bar"_s);
    setFixedHeight(barHeight);
    auto* bar = new QVBoxLayout(this);
    bar->setContentsMargins(barMarginH, barMarginV, barMarginH, barMarginV);
    bar->setSpacing(barSpacing);

    auto* titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(u"history-title"_s);
    QFont titleFont = TextStyles::font(font(), TextStyles::Style::Subheadline);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(u"history-clear"_s);
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    QPalette link = m_clear->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_clear->setPalette(link);
    titleRow->addWidget(m_clear, 0, Qt::AlignBaseline);
    // Gone with the last row, the link leaves its room: the title stays on its line.
    ViewSync::keepsRoom(m_clear, true);
    bar->addLayout(titleRow);

    m_clearError = new QLabel(this);
    m_clearError->setObjectName(u"history-clear-error"_s);
    m_clearError->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    m_clearError->setWordWrap(true);
    bar->addWidget(m_clearError);

    m_empty = new QLabel(this);
    m_empty->setObjectName(u"history-empty"_s);
    m_empty->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_empty);
    bar->addWidget(m_empty);

    m_list = new QScrollArea(this);
    m_list->setObjectName(u"history-list"_s);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(rowSpacing);
    m_rowsLayout->addStretch(1);
    m_list->setWidget(rows);
    bar->addWidget(m_list, 1);
    bar->addStretch(0);
    m_measure = new QLabel(this);
    m_measure->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    m_measure->hide();

    connect(m_clear, &QPushButton::clicked, &m_model, &AppModel::clearHistory);
    connect(&m_model, &AppModel::changed, this, &HistoryBar::refresh);
    refresh();
}

void HistoryBar::refresh()
{
    const Strings& strings = m_model.strings();
    ViewSync::text(m_title, strings.t(u"history_title"_s));
    ViewSync::text(m_clear, strings.t(u"history_clear"_s));
    const bool empty = m_model.history().isEmpty();
    ViewSync::visible(m_clear, !empty);
    ViewSync::text(m_empty, strings.t(u"history_empty"_s));
    // Before the engine has said what the history holds, an empty list is no news: the bar shows
    // its title alone rather than tell someone whose history is on its way that there is none.
    ViewSync::visible(m_empty, empty && m_model.historyKnown());
    ViewSync::visible(m_list, !empty);
    const std::optional<QString>& refusal = m_model.historyClearErrorKey();
    ViewSync::visible(m_clearError, refusal.has_value());
    if (refusal)
        ViewSync::text(m_clearError, strings.t(*refusal));
    showRows();
    fitHeight();
}

void HistoryBar::fitHeight()
{
    // The row's labels, stamp and preview, in the caption font in the UI language's letters (the
    // stamp is written in them; previews mostly are).
    ViewSync::text(m_measure, m_model.strings().t(u"history_restore_hint"_s));
    ViewSync::typeset(m_measure, m_model.strings().language());
    int row = std::max(m_measure->sizeHint().height() + 2 * HistoryRow::labelMarginV, tallestRow());
    for (const HistoryRow* shown : std::as_const(m_rows))
        row = std::max(row, shown->sizeHint().height());
    const QMargins margins = layout()->contentsMargins();
    int needed = margins.top() + std::max(m_title->sizeHint().height(), m_clear->sizeHint().height()) + barSpacing
        + rowLimit * row + (rowLimit - 1) * rowSpacing + margins.bottom();
    if (!m_clearError->isHidden())
        needed += m_clearError->heightForWidth(width() - margins.left() - margins.right()) + barSpacing;
    const int height = std::max(int(barHeight), needed);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

int HistoryBar::tallestRow()
{
    // The bar is fitted at every change of the model, a running rewrite's too: the rows laid out
    // again only when what they are measured in changed.
    const QString key = m_model.strings().language() + u'\n' + m_measure->text() + u'\n' + font().toString();
    if (key == m_tallestKey)
        return m_tallestHeight;
    // Made anew: a row never shown keeps the sizes its layout first read from its labels, whose
    // font may have changed since.
    delete m_tallest;
    m_tallest = new HistoryRow(this);
    m_tallest->hide();
    int height = 0;
    for (const QString& lang : Units::offeredWritingLanguages()) {
        HistoryItem tallest;
        tallest.input = m_measure->text();
        tallest.lang = lang;
        tallest.partial = true;
        m_tallest->showItem(tallest, m_model.strings());
        height = std::max(height, m_tallest->sizeHint().height());
    }
    m_tallestKey = key;
    m_tallestHeight = height;
    return height;
}

void HistoryBar::showRows()
{
    const QList<HistoryItem> listed = m_model.history().mid(0, rowLimit);
    const QString hint = m_model.strings().t(u"history_restore_hint"_s);
    while (m_rows.size() > listed.size())
        delete m_rows.takeLast();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (i == m_rows.size()) {
            auto* row = new HistoryRow(m_list->widget());
            row->setObjectName(u"history-row-"_s + QString::number(i));
            // A copy: putting the row back changes the model, which shows the rows again.
            connect(row, &QPushButton::clicked, this, [this, row] {
                const HistoryItem item = row->item();
                m_model.restore(item);
            });
            m_rowsLayout->insertWidget(int(i), row);
            m_rows.append(row);
        }
        HistoryRow* row = m_rows[i];
        row->showItem(listed[i], m_model.strings());
        ViewSync::toolTip(row, hint);
        if (row->accessibleDescription() != hint)
            row->setAccessibleDescription(hint);
        ViewSync::enabled(row, m_model.canRestore());
    }
}
