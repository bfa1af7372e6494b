/*
 * Shows one of two buttons, a step back or starting over, or hides itself, according to what the
 * model's wayBack() returns. Clicks go straight to the model, and the row itself changes only when
 * refresh() is called.
 */
#include "onboarding/WayBackRow.h"

#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

WayBackRow::WayBackRow(Onboarding& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"onb-way-back"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_back = new QPushButton(this);
    m_back->setObjectName(u"onb-back"_s);
    m_startOver = new QPushButton(this);
    m_startOver->setObjectName(u"onb-start-over"_s);
    row->addWidget(m_back);
    row->addWidget(m_startOver);
    row->addStretch(1);
    connect(m_back, &QPushButton::clicked, this, [this] { m_model.goBack(); });
    connect(m_startOver, &QPushButton::clicked, this, [this] { m_model.startOver(); });
    refresh();
}

void WayBackRow::refresh()
{
    const auto way = m_model.wayBack();
    ViewSync::visible(m_back, way == Onboarding::WayBack::Back);
    ViewSync::visible(m_startOver, way == Onboarding::WayBack::StartOver);
    ViewSync::text(m_back, m_model.copy().t(u"onb_back_button"_s));
    ViewSync::text(m_startOver, m_model.copy().t(u"onb_start_over_button"_s));
    ViewSync::enabled(m_back, !m_model.wayBackBusy());
    ViewSync::enabled(m_startOver, m_model.canStartOver());
    // Hiding the row itself, and not just its two buttons, takes it out of the layout around it,
    // so no empty strip is left when the model offers no way.
    ViewSync::visible(this, way.has_value());
}
