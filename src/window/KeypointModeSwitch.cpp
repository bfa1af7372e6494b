/*
 * Lets the user switch between filling in fields and writing freely, and offers to replace the
 * free text with the assembled one. Clicks are passed to the key-point model, which may decline
 * them; refresh then shows the way that is really in force. It also runs on changes of either
 * model, since the texts and the working state come from one and the way, notes and offer from the
 * other.
 */
#include "window/KeypointModeSwitch.h"

#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "widgets/ViewSync.h"
#include "window/Segments.h"
#include "window/TextStyles.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TextStyles::Style;
using Mode = KeypointFieldsModel::Mode;

namespace {

QLabel* note(QWidget* parent)
{
    QLabel* label = TextStyles::wrapping(Style::Caption, parent);
    TextStyles::secondary(label);
    return label;
}

} // namespace

KeypointModeSwitch::KeypointModeSwitch(AppModel& model, KeypointFieldsModel& kp, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_kp(kp)
{
    setObjectName(u"kp-mode-switch"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    m_picker = new QWidget(this);
    m_picker->setObjectName(u"kp-mode"_s);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_fields = Segments::add(m_picker, m_group, u"kp-mode-fields"_s);
    m_free = Segments::add(m_picker, m_group, u"kp-mode-free"_s);
    // The model decides whether anything happens; the checked segment follows its way.
    connect(m_fields, &QPushButton::clicked, this, [this] {
        // Qt has already checked the clicked segment by now. The explicit refresh sets it back if
        // the model kept its way, even when it sent no change signal.
        m_kp.goFields();
        refresh();
    });
    connect(m_free, &QPushButton::clicked, this, [this] {
        m_kp.goFree();
        refresh();
    });
    column->addWidget(m_picker, 0, Qt::AlignLeading);

    m_hint = note(this);
    column->addWidget(m_hint);
    m_converted = note(this);
    m_converted->setObjectName(u"kp-converted-note"_s);
    column->addWidget(m_converted);

    auto* replaceRow = new QHBoxLayout;
    replaceRow->setSpacing(rowSpacing);
    m_replaceNote = note(this);
    m_replaceNote->setObjectName(u"kp-replace-note"_s);
    m_replace = new QPushButton(this);
    m_replace->setObjectName(u"kp-replace-button"_s);
    // Inside a dialog, an auto-default button could be pressed by the Enter key; replacing the
    // text should take a deliberate click.
    m_replace->setAutoDefault(false);
    TextStyles::apply(m_replace, Style::Caption);
    connect(m_replace, &QPushButton::clicked, this, [this] { m_kp.replaceWithAssembled(); });
    replaceRow->addWidget(m_replaceNote, 1);
    replaceRow->addWidget(m_replace, 0, Qt::AlignTop);
    column->addLayout(replaceRow);

    connect(&m_model, &AppModel::changed, this, &KeypointModeSwitch::refresh);
    connect(&m_kp, &KeypointFieldsModel::changed, this, &KeypointModeSwitch::refresh);
    // Gives the first texts and visibility, so it comes after the last widget is made.
    refresh();
}

void KeypointModeSwitch::refresh()
{
    const Strings& strings = m_model.strings();
    const Mode way = m_kp.way();
    const bool working = m_model.working();

    ViewSync::text(m_fields, strings.t(u"kp_mode_fields"_s));
    ViewSync::text(m_free, strings.t(u"kp_mode_free"_s));
    m_picker->setAccessibleName(strings.t(u"kp_mode_fields"_s) + u" / "_s + strings.t(u"kp_mode_free"_s));
    // Any way other than Free shows as fields, here and in the hint below.
    Segments::check(way == Mode::Free ? m_free : m_fields);
    ViewSync::enabled(m_picker, !working);

    ViewSync::text(m_hint, way == Mode::Free ? strings.t(u"kp_mode_hint_free"_s) : strings.t(u"kp_mode_hint_fields"_s));
    ViewSync::text(m_converted, strings.t(u"kp_free_converted_note"_s));
    // The text is set even while the note is hidden, so it is already in the right language when
    // it appears.
    ViewSync::visible(m_converted, m_kp.convertedNote());
    ViewSync::text(m_replaceNote, strings.t(u"kp_replace_note"_s));
    ViewSync::text(m_replace, strings.t(u"kp_replace_button"_s));
    // Note and button depend on the same answer and so come and go together.
    ViewSync::visible(m_replaceNote, m_kp.replaceOffered());
    ViewSync::visible(m_replace, m_kp.replaceOffered());
    // An offered replacement stays visible during work but cannot be pressed.
    ViewSync::enabled(m_replace, !working);
}
