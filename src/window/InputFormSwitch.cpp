/*
 * A two-segment picker for the input form with a hint under it. A click only writes the chosen
 * form to the model; refresh, run on the model's change signal and once at construction, reads the
 * form in force and sets texts, checked segment and hint from it. The widget keeps no copy of the
 * choice, so a change made elsewhere shows here too.
 */
#include "window/InputFormSwitch.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/LineOrLinesLayout.h"
#include "window/Segments.h"
#include "window/TextStyles.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowSpacing = 6;

} // namespace

InputFormSwitch::InputFormSwitch(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"input-form-switch"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    // The picker at its natural width when it fits, else as wide as the pane.
    auto* fit = new QWidget(this);
    auto* fitLayout = new LineOrLinesLayout(fit);
    m_picker = new QWidget(fit);
    m_picker->setObjectName(u"input-form-picker"_s);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_points = Segments::add(m_picker, m_group, u"input-form-keypoints"_s);
    m_draft = Segments::add(m_picker, m_group, u"input-form-draft"_s);
    fitLayout->addWidget(m_picker);
    column->addWidget(fit);

    m_hint = TextStyles::wrapping(TextStyles::Style::Caption, this);
    m_hint->setObjectName(u"input-form-hint"_s);
    TextStyles::secondary(m_hint);
    column->addWidget(m_hint);

    connect(m_points, &QPushButton::clicked, this, [this] { m_model.setChosenInputForm(u"keypoints"_s); });
    connect(m_draft, &QPushButton::clicked, this, [this] { m_model.setChosenInputForm(u"draft"_s); });
    connect(&m_model, &AppModel::changed, this, &InputFormSwitch::refresh);
    // The signal covers later changes only, so this call gives the first texts. It must follow the
    // creation of the widgets it fills.
    refresh();
}

void InputFormSwitch::refresh()
{
    const Strings& strings = m_model.strings();
    // Any form other than "keypoints" shows as draft.
    const bool points = m_model.inputForm() == u"keypoints"_s;
    ViewSync::text(m_points, strings.t(u"input_form_choice_points"_s));
    ViewSync::text(m_draft, strings.t(u"input_form_choice_draft"_s));
    m_picker->setAccessibleName(strings.t(u"menu_input_form"_s));
    Segments::check(points ? m_points : m_draft);
    // Disabling the picker disables both segments, since they are its children.
    ViewSync::enabled(m_picker, !m_model.working() && !m_model.files().busy());
    ViewSync::text(m_hint, strings.t(points ? u"input_form_hint_points"_s : u"input_form_hint_draft"_s));
}
