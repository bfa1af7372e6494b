/*
 * Offers two exclusive segments that set the model's tab and are checked from it. A click goes to
 * the model, and its change signal runs refresh, which sets labels and checked segment again.
 */
#include "window/ScreenSwitch.h"

#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int padX = 18;
constexpr int padY = 9;
constexpr int minimumSpace = 12;

} // namespace

ScreenSwitch::ScreenSwitch(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"screen-switch"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padX, padY, padX, padY);
    row->setSpacing(0);
    auto* picker = new QWidget(this);
    picker->setObjectName(u"tab-picker"_s);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_rewrite = Segments::add(picker, m_group, u"tab-switch-rewrite"_s);
    m_onboarding = Segments::add(picker, m_group, u"tab-switch-onboarding"_s);
    row->addWidget(picker);
    row->addSpacing(minimumSpace);
    row->addStretch(1);

    // Uses `clicked`, which Qt does not emit for setChecked, so refresh can check a segment
    // without setting the tab again.
    connect(m_rewrite, &QPushButton::clicked, this, [this] { m_model.setTab(AppModel::Tab::Rewrite); });
    connect(m_onboarding, &QPushButton::clicked, this, [this] { m_model.setTab(AppModel::Tab::Onboarding); });
    connect(&m_model, &AppModel::changed, this, &ScreenSwitch::refresh);
    refresh();
}

void ScreenSwitch::refresh()
{
    const Strings& strings = m_model.strings();
    ViewSync::text(m_rewrite, strings.t(u"tab_rewrite"_s));
    ViewSync::text(m_onboarding, strings.t(u"tab_onboarding"_s));
    // Any tab other than onboarding checks the rewrite segment. Checking one unchecks the other
    // through the group.
    Segments::check(m_model.tab() == AppModel::Tab::Onboarding ? m_onboarding : m_rewrite);
}
