/*
 * Builds the writing page once and keeps it in step with the model: text typed in the editor goes
 * to the model through callbacks, and refresh() copies the task, the notes, the progress and the
 * button states back into the widgets. The topic swap and Next only ask the model to act, so what
 * they change becomes visible with a later refresh(). Next can be reached by button or by
 * shortcut, and both pass through next(), which asks the model first.
 */
#include "onboarding/WriteView.h"

#include "onboarding/Capsule.h"
#include "onboarding/Card.h"
#include "onboarding/OnbEditor.h"
#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int chipInsetX = 9;
constexpr int chipInsetY = 3;
constexpr int materialInset = 12;
constexpr int swapApart = 10;
// The bar counts in steps of a twentieth.
constexpr int progressSteps = 1000;

} // namespace

// Most texts are left out here and come from the refresh() at the end, which needs all the widgets
// to have been made before it.
WriteView::WriteView(Onboarding& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"onb-write"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);

    m_closedNote = OnbLook::label(OnbLook::Size::Callout, this);
    m_closedNote->setObjectName(u"write-route-closed-note"_s);
    column->addWidget(m_closedNote);
    m_useLine = OnbLook::label(OnbLook::Size::Callout, this);
    m_useLine->setObjectName(u"write-use-line"_s);
    OnbLook::secondary(m_useLine);
    column->addWidget(m_useLine);

    auto* card = new Card(this);
    card->setObjectName(u"write-task-card"_s);
    QVBoxLayout* rows = card->column();
    m_scene = new Capsule(Capsule::Look::SecondaryFill, chipInsetX, chipInsetY, card);
    m_scene->setObjectName(u"write-scene"_s);
    rows->addWidget(m_scene);
    m_material = OnbLook::label(OnbLook::Size::Callout, card);
    m_material->setObjectName(u"write-material"_s);
    m_material->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_material->setContentsMargins(materialInset, materialInset, materialInset, materialInset);
    m_material->setStyleSheet(u"QLabel { background: rgba(128, 128, 128, 26); border-radius: 7px; }"_s);
    rows->addWidget(m_material);
    m_prompt = OnbLook::label(OnbLook::Size::Headline, card);
    m_prompt->setObjectName(u"write-prompt"_s);
    m_prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(m_prompt);
    m_hint = OnbLook::label(OnbLook::Size::Callout, card);
    m_hint->setObjectName(u"write-hint"_s);
    OnbLook::secondary(m_hint);
    rows->addWidget(m_hint);

    m_swapRow = new QWidget(card);
    auto* swapLine = new QHBoxLayout(m_swapRow);
    swapLine->setContentsMargins(0, 0, 0, 0);
    swapLine->setSpacing(swapApart);
    m_swap = new QPushButton(m_swapRow);
    m_swap->setObjectName(u"write-swap"_s);
    m_swapNote = OnbLook::label(OnbLook::Size::Caption, m_swapRow);
    m_swapNote->setObjectName(u"write-swap-note"_s);
    OnbLook::secondary(m_swapNote);
    swapLine->addWidget(m_swap);
    swapLine->addWidget(m_swapNote, 1);
    rows->addWidget(m_swapRow);

    m_editor = new OnbEditor([this] { return m_model.text(); }, [this](const QString& text) { m_model.setText(text); },
                             [this] { m_model.textChanged(); }, editorHeight, card);
    m_editor->setObjectName(u"write-editor"_s);
    rows->addWidget(m_editor);

    m_progress = Badge::meter(card);
    m_progress->setObjectName(u"write-progress"_s);
    m_progress->setRange(0, progressSteps);
    m_progress->setAccessibleName(QString());
    rows->addWidget(m_progress);

    auto* countRow = new QHBoxLayout;
    m_count = OnbLook::label(OnbLook::Size::Callout, card);
    m_count->setObjectName(u"write-count"_s);
    OnbLook::secondary(m_count);
    m_next = new QPushButton(card);
    m_next->setObjectName(u"write-next"_s);
    m_next->setDefault(true);
    m_spinner = Badge::spinner(card, OnbLook::spinnerWidth);
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_next);
    countRow->addWidget(m_spinner);
    rows->addLayout(countRow);
    column->addWidget(card);

    m_milestone = OnbLook::label(OnbLook::Size::Callout, this);
    m_milestone->setObjectName(u"write-milestone"_s);
    OnbLook::secondary(m_milestone);
    column->addWidget(m_milestone);

    // A click leaves the keyboard in the editor, so the next piece is typed on at once.
    for (QPushButton* button : {m_swap, m_next})
        button->setFocusPolicy(Qt::TabFocus);

    // The button is disabled while a piece is being sent, but only as of the last refresh(), so
    // the handler asks the model again.
    connect(m_swap, &QPushButton::clicked, this, [this] {
        if (!m_model.sending())
            m_model.swapTopic();
    });
    connect(m_next, &QPushButton::clicked, this, &WriteView::next);
    // The shortcut works while the focus is on the view or on a child of it, which takes in the
    // editor where the typing happens. Key_Return is the main key; Enter on the keypad is a
    // different key and is not bound.
    auto* send = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    send->setContext(Qt::WidgetWithChildrenShortcut);
    connect(send, &QShortcut::activated, this, &WriteView::next);
    refresh();
}

// The check cannot be left to the disabled state of the button: the shortcut is connected here
// directly and fires whatever state the button is in.
void WriteView::next()
{
    if (m_model.canGoNext())
        m_model.submit();
}

// Optional values are handled in pairs: visible() follows whether there is a value, and text()
// gets an empty string when there is none, so a hidden label does not keep the words of an earlier
// piece.
void WriteView::refresh()
{
    const Strings& copy = m_model.copy();
    const QString lang = m_model.lang();
    ViewSync::visible(m_closedNote, !m_model.units().writeRoute);
    ViewSync::text(m_closedNote, m_model.floorLine(u"upload_write_route_closed_note"_s, {}));
    const auto useLine = m_model.useLine();
    ViewSync::visible(m_useLine, useLine.has_value());
    ViewSync::text(m_useLine, useLine.value_or(QString()));

    const OnbTask task = m_model.task(m_model.pieces());
    const auto scene = m_model.sceneChip();
    ViewSync::visible(m_scene, scene.has_value());
    ViewSync::text(m_scene, scene.value_or(QString()));
    ViewSync::visible(m_material, task.material.has_value());
    ViewSync::text(m_material, task.material.value_or(QString()));
    ViewSync::text(m_prompt, task.prompt);
    // The material, the prompt and the typed text are set for the model's language; the other
    // labels are not part of the loop. The casts give the braced list a single element type,
    // without which the loop would not compile.
    for (QWidget* written : {static_cast<QWidget*>(m_material), static_cast<QWidget*>(m_prompt),
                             static_cast<QWidget*>(m_editor)})
        ViewSync::typeset(written, lang);
    const QString hint = m_model.hintLine();
    ViewSync::visible(m_hint, !hint.isEmpty());
    ViewSync::text(m_hint, hint);

    const auto swapTitle = m_model.swapButtonTitle();
    // All three have to hold: the task is not a warm one, it has alternatives, and the model gives
    // a title. The note sits inside m_swapRow, so it disappears with the row even if the model has
    // a note to show.
    const bool swaps = !task.warm && task.hasAlts && swapTitle.has_value();
    ViewSync::visible(m_swapRow, swaps);
    ViewSync::text(m_swap, swapTitle.value_or(QString()));
    ViewSync::enabled(m_swap, !m_model.sending());
    const auto swapNote = m_model.swapNote();
    ViewSync::visible(m_swapNote, swapNote.has_value());
    ViewSync::text(m_swapNote, swapNote.value_or(QString()));

    const QString placeholder = copy.t(u"textarea_placeholder"_s);
    if (m_editor->placeholderText() != placeholder)
        m_editor->setPlaceholderText(placeholder);
    ViewSync::accessibleName(m_editor, placeholder);
    m_editor->refresh();
    // The fraction is scaled to the range of the bar and rounded: 0.5 becomes 500 and 0.3337
    // becomes 334. The bar is touched only when the rounded step differs from the one it shows.
    const int progress = qRound(m_model.progress() * progressSteps);
    if (m_progress->value() != progress)
        m_progress->setValue(progress);
    ViewSync::text(m_count, m_model.countLine());
    ViewSync::text(m_next, copy.t(u"next_button"_s));
    ViewSync::enabled(m_next, m_model.canGoNext());
    ViewSync::visible(m_spinner, m_model.sending());
    const auto milestone = m_model.milestoneLine();
    ViewSync::visible(m_milestone, milestone.has_value());
    ViewSync::text(m_milestone, milestone.value_or(QString()));
}
