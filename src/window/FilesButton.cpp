/*
 * Offers one of two forms in a single row: a button to pick documents, or a spinner with a cancel
 * button while a plan is pending. Clicks go straight to the file flow and change nothing here; the
 * row follows when the model reports a change and refresh() reads the flow's state again.
 */
#include "window/FilesButton.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int spinnerSide = 16;

} // namespace

FilesButton::FilesButton(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"files-button-row"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The gap is 22 - 16 = 6 pixels, so spinner and gap together put the cancel button at
    // planningInset. Hidden widgets take no room in the layout, so the pick button starts at the
    // left edge.
    row->setSpacing(planningInset - spinnerSide);
    m_planning = Badge::spinner(this, spinnerSide);
    m_planning->setObjectName(u"files-planning"_s);
    m_planning->setFixedHeight(spinnerSide);
    row->addWidget(m_planning);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"files-plan-cancel"_s);
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    m_pick = new QPushButton(this);
    m_pick->setObjectName(u"files-button"_s);
    m_pick->setAutoDefault(false);
    row->addWidget(m_pick);

    FilesFlow& flow = m_model.files();
    connect(m_pick, &QPushButton::clicked, &flow, &FilesFlow::pick);
    connect(m_cancel, &QPushButton::clicked, &flow, &FilesFlow::cancelPlan);
    connect(&m_model, &AppModel::changed, this, &FilesButton::refresh);
    refresh();
}

void FilesButton::refresh()
{
    const FilesFlow& flow = m_model.files();
    const Strings& strings = m_model.strings();
    ViewSync::visible(this, flow.enabled());
    const bool planning = flow.planPending();
    // Spinner and cancel share one condition and the pick button has its opposite, so the two
    // forms never show together.
    ViewSync::visible(m_planning, planning);
    ViewSync::visible(m_cancel, planning);
    ViewSync::visible(m_pick, !planning);
    ViewSync::text(m_cancel, strings.t(u"files_confirm_cancel"_s));
    ViewSync::accessibleName(m_planning, strings.t(u"status_busy"_s));
    ViewSync::text(m_pick, strings.t(u"files_button"_s));
    // The feature can be offered while no plan can start; the button then stays in view but
    // disabled.
    ViewSync::enabled(m_pick, flow.canStart());
}
