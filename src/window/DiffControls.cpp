/*
 * Shows a checkbox and two legend samples that mirror the model's comparison setting. A click
 * passes the new state to the model, and the model's changed signal runs refresh, which sets
 * labels, check state and visibility from the model again. The setting itself lives in the model,
 * so nothing here has to be kept in step by hand.
 */
#include "window/DiffControls.h"

#include "model/AppModel.h"
#include "window/DiffVavad.h"
#include "window/TextStyles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowSpacing = 14;

// A legend entry drawn with exactly the marks of the body.
void setLegend(QLabel* label, const QString& text, const QTextCharFormat& format)
{
    // A label takes a string, so the format travels as HTML; both labels are set to rich text to
    // render it.
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(text, format);
    label->setText(document.toHtml());
}

} // namespace

DiffControls::DiffControls(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"diff-controls"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    m_show = new QCheckBox(this);
    m_show->setObjectName(u"diff-show"_s);
    m_show->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    m_added = new QLabel(this);
    m_added->setObjectName(u"diff-legend-added"_s);
    m_added->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    m_added->setTextFormat(Qt::RichText);
    m_removed = new QLabel(this);
    m_removed->setObjectName(u"diff-legend-removed"_s);
    m_removed->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    m_removed->setTextFormat(Qt::RichText);
    row->addWidget(m_show);
    row->addWidget(m_added);
    row->addWidget(m_removed);
    row->addStretch(1);

    // toggled fires for setChecked in refresh as well as for a click. When refresh brings the box
    // to the model's value, the two are equal here, so nothing is sent back.
    connect(m_show, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_model.showDiff())
            m_model.setShowDiff(on);
    });
    connect(&m_model, &AppModel::changed, this, &DiffControls::refresh);
    refresh();
}

void DiffControls::refresh()
{
    const Strings& strings = m_model.strings();
    setVisible(m_model.canShowDiff());
    m_show->setText(strings.t(u"diff_show"_s));
    if (m_show->isChecked() != m_model.showDiff())
        m_show->setChecked(m_model.showDiff());
    setLegend(m_added, strings.t(u"diff_legend_added"_s), DiffVavad::addedFormat(palette()));
    setLegend(m_removed, strings.t(u"diff_legend_removed"_s), DiffVavad::removedFormat(palette()));
    m_added->setVisible(m_model.showDiff());
    m_removed->setVisible(m_model.showDiff());
}
