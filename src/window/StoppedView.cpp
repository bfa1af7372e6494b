/*
 * Builds the view of a stopped result once and fills it from the model at each refresh. The
 * constructor stacks the written text, five wrapping notes and a row of buttons, and sends the
 * button clicks straight to the model. Refreshing reads the stopped result, picks the cause to
 * show, and shows or hides the notes and buttons that depend on it. The view keeps no copy of the
 * result, so what it shows is as fresh as the last refresh.
 */
#include "window/StoppedView.h"

#include "widgets/GrowingText.h"
#include "widgets/Typesetting.h"
#include "model/AppModel.h"
#include "window/LineOrLinesLayout.h"
#include "window/SelectableText.h"
#include "window/TextStyles.h"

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

    m_text = SelectableText::addScrolled(stack, u"result-stopped-text"_s);

    m_cause = wrapping(u"result-stopped-cause"_s, this);
    stack->addWidget(m_cause);
    m_parts = wrapping(u"result-stopped-parts"_s, this);
    m_parts->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_parts);
    stack->addWidget(m_parts);
    m_historyNote = wrapping(u"result-history-partial-note"_s, this);
    m_historyNote->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_historyNote);
    stack->addWidget(m_historyNote);
    m_stopReason = wrapping(u"result-split-stop-reason"_s, this);
    m_stopReason->setFont(TextStyles::font(font(), TextStyles::Style::Callout));
    stack->addWidget(m_stopReason);
    m_redoLeft = wrapping(u"result-stopped-redo-left"_s, this);
    m_redoLeft->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
    TextStyles::secondary(m_redoLeft);
    stack->addWidget(m_redoLeft);

    // One line when the buttons fit, else copy and redo, and resume on a line of its own.
    auto* buttons = new QWidget(this);
    buttons->setObjectName(u"result-stopped-buttons"_s);
    auto* lines = new LineOrLinesLayout(buttons);
    lines->setLineSpacing(twoLineSpacing);
    // The break index counts the widgets in the order the loop below adds them, so 2 stands for
    // the resume button.
    lines->setBreaks({2});
    m_copy = new QPushButton(buttons);
    m_copy->setObjectName(u"result-stopped-copy"_s);
    m_redo = new QPushButton(buttons);
    m_redo->setObjectName(u"result-stopped-redo"_s);
    m_resume = new QPushButton(buttons);
    m_resume->setObjectName(u"result-split-resume"_s);
    for (QPushButton* button : {m_copy, m_redo, m_resume}) {
        // Inside a dialog a push button is an auto-default one, and Enter could press it.
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        lines->addWidget(button);
    }
    stack->addWidget(buttons);

    connect(m_copy, &QPushButton::clicked, &m_model, &AppModel::copyStopped);
    connect(m_redo, &QPushButton::clicked, &m_model, &AppModel::redo);
    connect(m_resume, &QPushButton::clicked, &m_model, &AppModel::resumeStopped);
}

void StoppedView::refresh()
{
    const AppModel::Stopped* stopped = m_model.result().stopped();
    // With no stopped result the earlier contents stay as they are, and nothing below may read the
    // pointer.
    if (!stopped)
        return;
    const Strings& strings = m_model.strings();
    Typesetting::apply(m_text, m_model.writingLang());
    m_text->setText(stopped->partial);

    // An error key decides first, also for a result from the history. Without one, a fresh result
    // counts as cancelled, and one from the history shows no cause, as the history note below
    // speaks for it.
    if (stopped->errorKey) {
        m_cause->setText(strings.t(m_model.formKey(*stopped->errorKey, m_model.runForm())));
        // The size is worked out from the view's own font, not the label's, because this runs at
        // each refresh: a 10 point caption stays at 8 points instead of going on to 6.4.
        m_cause->setFont(TextStyles::font(font(), TextStyles::Style::Callout));
        // The same label may still carry the secondary colour of an earlier cancelled result, so
        // the role is set back here.
        m_cause->setForegroundRole(QPalette::WindowText);
        m_cause->show();
    } else if (!stopped->fromHistory) {
        m_cause->setText(strings.t(u"canceled_note"_s));
        m_cause->setFont(TextStyles::font(font(), TextStyles::Style::Caption));
        TextStyles::secondary(m_cause);
        m_cause->show();
    } else {
        m_cause->hide();
    }
    m_parts->setText(m_model.stoppedLine(*stopped));
    m_historyNote->setText(strings.t(u"history_partial_note"_s));
    m_historyNote->setVisible(stopped->fromHistory);
    // A result from the history gets no stop reason, whatever the model could say about it.
    const std::optional<QString> reason = stopped->fromHistory ? std::nullopt : m_model.stopReasonText(*stopped);
    m_stopReason->setText(reason.value_or(QString()));
    m_stopReason->setVisible(reason.has_value());

    const std::optional<QString> redoLeft = m_model.redoLeftText();
    m_redoLeft->setText(redoLeft.value_or(QString()));
    m_redoLeft->setVisible(redoLeft.has_value());

    m_copy->setText(m_model.copyButtonText());
    m_redo->setText(strings.t(u"redo_button"_s));
    // Whether redo is offered and whether it can run now are separate questions: the button can be
    // visible yet disabled.
    m_redo->setVisible(m_model.redoView().has_value());
    m_redo->setEnabled(m_model.canRedo());
    m_resume->setText(strings.t(u"split_resume_button"_s));
    // A set stop hides the button even when the result is marked resumable.
    m_resume->setVisible(stopped->resumable && !stopped->stop);
    m_resume->setEnabled(m_model.canResume());
}
