#include "window/HistoryBar.h"

#include "core/Fmt.h"
#include "widgets/Typesetting.h"
#include "model/AppModel.h"
#include "window/ElidedLabel.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int barSpacing = 6;
constexpr int barMarginH = 18;
constexpr int barMarginV = 10;
constexpr int rowSpacing = 2;
constexpr int rowLabelSpacing = 8;

bool isLineBreak(char32_t c)
{
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

QPushButton* makeRow(AppModel& model, const HistoryItem& item, const QString& hint, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    row->setToolTip(hint);
    row->setAccessibleDescription(hint);
    row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(rowLabelSpacing);

    auto* stamp = new QLabel(Fmt::historyTime(item.at), row);
    stamp->setObjectName(u"history-stamp"_s);
    stamp->setFont(TextStyles::font(row->font(), TextStyles::Style::Caption));
    TextStyles::secondary(stamp);
    layout->addWidget(stamp);

    auto* preview = new ElidedLabel(1, row);
    preview->setText(HistoryBar::preview(item.input));
    preview->setObjectName(u"history-preview"_s);
    Typesetting::apply(preview, item.lang);
    preview->setFont(TextStyles::font(preview->font(), TextStyles::Style::Caption));
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(preview, 1);

    if (item.partial) {
        auto* tag = new QLabel(model.strings().t(u"history_partial_tag"_s), row);
        tag->setObjectName(u"history-partial-tag"_s);
        tag->setFont(TextStyles::font(row->font(), TextStyles::Style::Caption));
        tag->setStyleSheet(u"QLabel { color: rgb(255,149,0); border: 0.5px solid rgba(255,149,0,0.7);"
                           " border-radius: 3px; padding: 1px 5px; }"_s);
        tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(tag);
    }
    // The whole row takes the click, the labels only show.
    for (QWidget* label : row->findChildren<QWidget*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setMinimumHeight(layout->sizeHint().height());
    QObject::connect(row, &QPushButton::clicked, &model, [&model, item] { model.restore(item); });
    return row;
}

} // namespace

QString HistoryBar::preview(const QString& text)
{
    QStringList pieces;
    QString piece;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (clusters.toNextBoundary() != -1) {
        const qsizetype end = clusters.position();
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        start = end;
        if (isLineBreak(cluster.toUcs4().value(0))) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += cluster;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    const QString joined = pieces.join(u' ');

    QTextBoundaryFinder cut(QTextBoundaryFinder::Grapheme, joined);
    qsizetype kept = 0;
    while (kept < previewLimit && cut.toNextBoundary() != -1)
        ++kept;
    return kept < previewLimit ? joined : joined.left(cut.position());
}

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
    auto* title = new QLabel(this);
    title->setObjectName(u"history-title"_s);
    QFont titleFont = TextStyles::font(font(), TextStyles::Style::Subheadline);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title, 0, Qt::AlignBaseline);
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

    connect(m_clear, &QPushButton::clicked, &m_model, &AppModel::clearHistory);
    connect(&m_model, &AppModel::changed, this, &HistoryBar::refresh);
    refresh();
}

void HistoryBar::refresh()
{
    const Strings& strings = m_model.strings();
    findChild<QLabel*>(u"history-title"_s)->setText(strings.t(u"history_title"_s));
    m_clear->setText(strings.t(u"history_clear"_s));
    const bool empty = m_model.history().isEmpty();
    m_clear->setVisible(!empty);
    m_empty->setText(strings.t(u"history_empty"_s));
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    const std::optional<QString>& refusal = m_model.historyClearErrorKey();
    m_clearError->setVisible(refusal.has_value());
    if (refusal)
        m_clearError->setText(strings.t(*refusal));
    rebuildRows();
    for (QPushButton* row : std::as_const(m_rows))
        row->setEnabled(m_model.canRestore());
}

void HistoryBar::rebuildRows()
{
    const QList<HistoryItem>& history = m_model.history();
    const QList<HistoryItem> listed = history.mid(0, rowLimit);
    QList<QUuid> ids;
    for (const HistoryItem& item : listed)
        ids.append(item.id);
    if (ids == m_shown)
        return;
    m_shown = ids;
    qDeleteAll(m_rows);
    m_rows.clear();
    const QString hint = m_model.strings().t(u"history_restore_hint"_s);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QPushButton* row = makeRow(m_model, listed[i], hint, m_list->widget());
        row->setObjectName(u"history-row-"_s + QString::number(i));
        m_rowsLayout->insertWidget(int(i), row);
        m_rows.append(row);
    }
}
