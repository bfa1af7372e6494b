#include "window/StoppedView.h"

#include "core/Typesetting.h"
#include "model/AppModel.h"
#include "window/TextStyles.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int twoLineSpacing = 8;

QLabel* wrapping(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

StoppedView::StoppedView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"result-stopped"_s);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    m_text = TextStyles::addScrolledText(stack, u"result-stopped-text"_s);

    m_cause = wrapping(u"result-stopped-cause"_s, this);
    stack->addWidget(m_cause);
    m_parts = wrapping(u"result-stopped-parts"_s, this);
    m_parts->setFont(TextStyles::caption(this));
    TextStyles::makeSecondary(m_parts);
    stack->addWidget(m_parts);
    m_historyNote = wrapping(u"result-history-partial-note"_s, this);
    m_historyNote->setFont(TextStyles::caption(this));
    TextStyles::makeSecondary(m_historyNote);
    stack->addWidget(m_historyNote);
    m_stopReason = wrapping(u"result-split-stop-reason"_s, this);
    m_stopReason->setFont(TextStyles::callout(this));
    stack->addWidget(m_stopReason);

    m_copy = new QPushButton(this);
    m_copy->setObjectName(u"result-stopped-copy"_s);
    m_resume = new QPushButton(this);
    m_resume->setObjectName(u"result-split-resume"_s);
    m_buttons = new QGridLayout;
    m_buttons->setVerticalSpacing(twoLineSpacing);
    stack->addLayout(m_buttons);
    arrangeButtons();

    connect(m_copy, &QPushButton::clicked, &m_model, &AppModel::copyStopped);
    connect(m_resume, &QPushButton::clicked, &m_model, &AppModel::resumeStopped);
    connect(&m_model, &AppModel::changed, this, &StoppedView::refresh);
    refresh();
}

void StoppedView::refresh()
{
    const AppModel::Stopped* stopped = m_model.result().stopped();
    if (!stopped)
        return;
    const Strings& strings = m_model.strings();
    Typesetting::apply(m_text, m_model.writingLang());
    m_text->setText(stopped->partial);

    if (stopped->errorKey) {
        m_cause->setText(strings.t(m_model.formKey(*stopped->errorKey, m_model.runForm())));
        m_cause->setFont(TextStyles::callout(this));
        m_cause->setPalette(palette());
        m_cause->show();
    } else if (!stopped->fromHistory) {
        m_cause->setText(strings.t(u"canceled_note"_s));
        m_cause->setFont(TextStyles::caption(this));
        TextStyles::makeSecondary(m_cause);
        m_cause->show();
    } else {
        m_cause->hide();
    }
    m_parts->setText(m_model.stoppedLine(*stopped));
    m_historyNote->setText(strings.t(u"history_partial_note"_s));
    m_historyNote->setVisible(stopped->fromHistory);
    const std::optional<QString> reason = stopped->fromHistory ? std::nullopt : m_model.stopReasonText(*stopped);
    m_stopReason->setText(reason.value_or(QString()));
    m_stopReason->setVisible(reason.has_value());

    m_copy->setText(m_model.copyButtonText());
    m_resume->setText(strings.t(u"split_resume_button"_s));
    m_resume->setVisible(stopped->resumable && !stopped->stop);
    m_resume->setEnabled(m_model.canResume());
    arrangeButtons();
}

void StoppedView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeButtons();
}

void StoppedView::arrangeButtons()
{
    const bool resume = !m_resume->isHidden();
    const int needed = m_copy->sizeHint().width() + (resume ? m_buttons->horizontalSpacing() + m_resume->sizeHint().width() : 0);
    const bool twoLines = resume && needed > width();
    if (twoLines == m_twoLines && m_buttons->count() > 0)
        return;
    m_twoLines = twoLines;
    // Taking an item out leaves its widget alive; only the layout's wrapper goes.
    while (QLayoutItem* item = m_buttons->takeAt(0))
        delete item;
    m_buttons->addWidget(m_copy, 0, 0);
    m_buttons->addWidget(m_resume, twoLines ? 1 : 0, twoLines ? 0 : 1);
    m_buttons->setColumnStretch(0, 0);
    m_buttons->setColumnStretch(1, twoLines ? 1 : 0);
    m_buttons->setColumnStretch(2, 1);
}
