/*
 * Lays out the bar's items once and afterwards only changes their text, visibility and link state.
 * Both the app model and the training monitor announce changes, and either signal runs the same
 * full refresh, which reads the current state from both. Clicks on the status line and the guide
 * link go straight to the model, whose own change signal then brings the bar up to date.
 */
#include "window/TopBar.h"

#include "account/GuideRefusal.h"
#include "model/AppModel.h"
#include "training/TrainingMonitor.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"
#include "window/ElidedLabel.h"
#include "window/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using TextStyles::Style;

namespace {

constexpr int padX = 18;
constexpr int padY = 11;
constexpr int itemSpacing = 12;
constexpr int badgeSpacing = 5;
constexpr int statusLines = 2;
constexpr double trainingOpacity = 0.12;
constexpr double mockOpacity = 0.15;

} // namespace

TopBar::TopBar(AppModel& model, TrainingMonitor& training, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_training(training)
{
    setObjectName(u"top-bar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padX, padY, padX, padY);
    row->setSpacing(itemSpacing);

    m_title = new QLabel(this);
    m_title->setObjectName(u"app-title"_s);
    TextStyles::apply(m_title, Style::Headline);
    // Each item is aligned to the top, so the title, link and badges stay level with the first
    // line when the status takes two.
    row->addWidget(m_title, 0, Qt::AlignTop);

    m_status = new ElidedLabel(statusLines, this);
    m_status->setObjectName(u"status-line"_s);
    TextStyles::apply(m_status, Style::Subheadline);
    row->addWidget(m_status, 0, Qt::AlignTop);

    m_guide = Badge::link(this);
    m_guide->setObjectName(u"status-open-guide"_s);
    TextStyles::apply(m_guide, Style::Subheadline);
    row->addWidget(m_guide, 0, Qt::AlignTop);

    m_trainingBadge = new QWidget(this);
    m_trainingBadge->setObjectName(u"training-badge"_s);
    // The spinner and its text sit in one container, so a single visibility switch and one capsule
    // cover both.
    auto* badge = new QHBoxLayout(m_trainingBadge);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(badgeSpacing);
    badge->addWidget(Badge::spinner(m_trainingBadge), 0, Qt::AlignVCenter);
    m_trainingText = new QLabel(m_trainingBadge);
    TextStyles::apply(m_trainingText, Style::Caption);
    TextStyles::secondary(m_trainingText);
    badge->addWidget(m_trainingText);
    Badge::capsule(m_trainingBadge, trainingOpacity);
    row->addWidget(m_trainingBadge, 0, Qt::AlignTop);

    m_mockBadge = new QLabel(this);
    m_mockBadge->setObjectName(u"mock-badge"_s);
    TextStyles::apply(m_mockBadge, Style::Caption);
    Badge::capsule(m_mockBadge, mockOpacity);
    row->addWidget(m_mockBadge, 0, Qt::AlignTop);
    // The stretch takes the spare width, which keeps the items together at the leading edge.
    row->addStretch(1);

    connect(m_status, &ElidedLabel::clicked, &m_model, &AppModel::reopenSignIn);
    connect(m_guide, &QPushButton::clicked, &m_model, &AppModel::openOnboarding);
    connect(&m_model, &AppModel::changed, this, &TopBar::refresh);
    connect(&m_training, &TrainingMonitor::changed, this, &TopBar::refresh);
    // Fills the texts and hides what does not apply before the first change signal arrives.
    refresh();
}

void TopBar::refresh()
{
    const Strings& strings = m_model.strings();
    ViewSync::text(m_title, strings.t(u"app_title"_s));

    m_status->setText(m_model.statusLine());
    // Read out as it is drawn: a screen reader finds the line that reopens the sign-in.
    ViewSync::accessibleName(m_status, m_model.statusLine());
    // The line is a link only while the model says that it leads back to the sign-in; otherwise it
    // is plain status text.
    m_status->setLink(m_model.statusLineReopensSignIn());

    const std::optional<QString> errorKey = m_model.statusErrorKey();
    // The link needs both an error key and a refusal whose way out is the guide. An error with
    // another exit, or no error, hides it.
    ViewSync::visible(m_guide, errorKey && GuideRefusal::exitFor(errorKey) == GuideRefusal::Exit::Guide);
    ViewSync::text(m_guide, strings.t(u"status_open_guide"_s));

    ViewSync::visible(m_trainingBadge, m_training.isRunning());
    ViewSync::text(m_trainingText, strings.t(u"training_running"_s));
    // The container is a bare widget without text of its own, so it borrows the label's text as
    // its accessible name. This has to come after the label is filled, or the name would lag one
    // refresh behind.
    m_trainingBadge->setAccessibleName(m_trainingText->text());

    ViewSync::visible(m_mockBadge, m_model.isMock());
    ViewSync::text(m_mockBadge, strings.t(u"mock_badge"_s));
    m_mockBadge->setAccessibleName(m_mockBadge->text());
}
