#include "window/KeypointModeSwitch.h"

#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "window/TextStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Mode = KeypointFieldsModel::Mode;

namespace {

QToolButton* segment(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFont(TextStyle::scaled(button->font(), TextStyle::captionScale));
    return button;
}

} // namespace

KeypointModeSwitch::KeypointModeSwitch(AppModel& model, KeypointFieldsModel& kp, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_kp(kp)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    m_switch = new QWidget(this);
    m_switch->setObjectName(u"kp-mode"_s);
    auto* segments = new QHBoxLayout(m_switch);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_fields = segment(u"kp-mode-fields"_s, m_switch);
    m_free = segment(u"kp-mode-free"_s, m_switch);
    segments->addWidget(m_fields);
    segments->addWidget(m_free);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_group->addButton(m_fields);
    m_group->addButton(m_free);
    // The model decides whether anything happens; the shown segment follows its way.
    connect(m_fields, &QToolButton::clicked, this, [this] {
        m_kp.goFields();
        refresh();
    });
    connect(m_free, &QToolButton::clicked, this, [this] {
        m_kp.goFree();
        refresh();
    });
    column->addWidget(m_switch, 0, Qt::AlignLeading);

    m_hint = TextStyle::label(TextStyle::captionScale, true, this);
    TextStyle::secondary(m_hint);
    column->addWidget(m_hint);
    m_converted = TextStyle::label(TextStyle::captionScale, true, this);
    TextStyle::secondary(m_converted);
    column->addWidget(m_converted);

    auto* replaceRow = new QHBoxLayout;
    replaceRow->setSpacing(rowSpacing);
    m_replaceNote = TextStyle::label(TextStyle::captionScale, true, this);
    TextStyle::secondary(m_replaceNote);
    m_replace = new QPushButton(this);
    m_replace->setObjectName(u"kp-replace-button"_s);
    m_replace->setAutoDefault(false);
    m_replace->setFont(TextStyle::scaled(m_replace->font(), TextStyle::captionScale));
    connect(m_replace, &QPushButton::clicked, this, [this] { m_kp.replaceWithAssembled(); });
    replaceRow->addWidget(m_replaceNote, 1);
    replaceRow->addWidget(m_replace, 0, Qt::AlignTop);
    column->addLayout(replaceRow);

    connect(&m_model, &AppModel::changed, this, &KeypointModeSwitch::refresh);
    connect(&m_kp, &KeypointFieldsModel::changed, this, &KeypointModeSwitch::refresh);
    refresh();
}

void KeypointModeSwitch::refresh()
{
    const Strings& strings = m_model.strings();
    const Mode way = m_kp.way();
    const bool working = m_model.working();

    m_fields->setText(strings.t(u"kp_mode_fields"_s));
    m_free->setText(strings.t(u"kp_mode_free"_s));
    m_switch->setAccessibleName(strings.t(u"kp_mode_fields"_s) + u" / "_s + strings.t(u"kp_mode_free"_s));
    (way == Mode::Free ? m_free : m_fields)->setChecked(true);
    m_switch->setEnabled(!working);

    m_hint->setText(way == Mode::Free ? strings.t(u"kp_mode_hint_free"_s) : strings.t(u"kp_mode_hint_fields"_s));
    m_converted->setText(strings.t(u"kp_free_converted_note"_s));
    m_converted->setVisible(m_kp.convertedNote());
    m_replaceNote->setText(strings.t(u"kp_replace_note"_s));
    m_replace->setText(strings.t(u"kp_replace_button"_s));
    m_replaceNote->setVisible(m_kp.replaceOffered());
    m_replace->setVisible(m_kp.replaceOffered());
    m_replace->setEnabled(!working);
}
