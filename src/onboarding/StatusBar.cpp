/*
 * Lays out three caption labels in one row and fills them from the model. The constructor builds
 * the labels once and ends with refresh(), which later calls repeat to bring the texts up to date.
 */
#include "onboarding/StatusBar.h"

#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

StatusBar::StatusBar(Onboarding& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"onb-status-bar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(insetX, insetY, insetX, insetY);
    row->setSpacing(apart);
    // The loop goes over the member pointers themselves, so each field is set here, before the
    // naming below uses it.
    for (QLabel** line : {&m_chars, &m_pieces, &m_minutes}) {
        *line = OnbLook::label(OnbLook::Size::Caption, this, false);
        OnbLook::secondary(*line);
        row->addWidget(*line);
    }
    m_chars->setObjectName(u"onb-status-chars"_s);
    m_pieces->setObjectName(u"onb-status-pieces"_s);
    m_minutes->setObjectName(u"onb-status-minutes"_s);
    row->addStretch(1);
    refresh();
}

void StatusBar::refresh()
{
    const QString chars = m_model.statusChars();
    ViewSync::text(m_chars, chars);
    // An empty amount hides its label, so it takes no room in the row.
    ViewSync::visible(m_chars, !chars.isEmpty());
    ViewSync::text(m_pieces, m_model.statusPieces());
    ViewSync::text(m_minutes, m_model.statusMinutes());
}
