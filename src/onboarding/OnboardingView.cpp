/*
 * Builds all parts of the tab once and afterwards only shows, hides and refills them from the
 * model. A change in the model or in the training monitor leads to refresh(), which reads the
 * phase, shows the matching body and refreshes that body alone. Presses go back to the model,
 * whose change signal brings the new state round again. The shown phase is remembered, so that
 * entering a phase can be told from a mere update within it.
 */
#include "onboarding/OnboardingView.h"

#include "core/NativeLog.h"
#include "onboarding/Card.h"
#include "onboarding/ConsentStop.h"
#include "onboarding/GuideBand.h"
#include "onboarding/IntroView.h"
#include "onboarding/MaskedSheet.h"
#include "onboarding/OnbLook.h"
#include "onboarding/RouteView.h"
#include "onboarding/StatusBar.h"
#include "onboarding/TrainingView.h"
#include "onboarding/UploadView.h"
#include "onboarding/WayBackRow.h"
#include "onboarding/WriteView.h"
#include "training/TrainingMonitor.h"
#include "widgets/Badge.h"
#include "widgets/ScrollHold.h"
#include "widgets/ViewSync.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Phase = Onboarding::Phase;

namespace {

constexpr int noticeInset = 12;
constexpr int noticeSpacing = 6;
constexpr int spinnerRoom = 8;
constexpr int finePrintGap = 4;

} // namespace

OnboardingView::OnboardingView(Onboarding& model, TrainingMonitor& training, std::function<void()> openConsentPage,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_training(training)
{
    setObjectName(u"onboarding-screen"_s);
    // Filled in before the consent stop, the intro and the training view are given it, so none of
    // them gets an empty function.
    if (!openConsentPage)
        openConsentPage = &ConsentStop::openConsentPage;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"onb-scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the width of the viewport, so long texts wrap and the missing horizontal bar
    // hides nothing that could have wrapped.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reached with Tab only: a click on the page or on one of its buttons leaves the keyboard
    // in the editor being typed into.
    m_scroll->setFocusPolicy(Qt::TabFocus);
    auto* page = new QWidget(m_scroll);
    page->setObjectName(u"onb-column"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(columnInset, columnInset, columnInset, columnInset);
    column->setSpacing(columnSpacing);
    column->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(page);
    outer->addWidget(m_scroll, 1);
    m_hold = new ScrollHold(m_scroll);

    m_band = new GuideBand(model, training, page);
    column->addWidget(m_band);
    m_heading = OnbLook::label(OnbLook::Size::Title, page);
    m_heading->setObjectName(u"onb-heading"_s);
    column->addWidget(m_heading);
    m_lead = OnbLook::label(OnbLook::Size::Body, page);
    m_lead->setObjectName(u"onb-lead"_s);
    OnbLook::secondary(m_lead);
    column->addWidget(m_lead);

    m_notice = new QWidget(page);
    m_notice->setObjectName(u"onb-notice"_s);
    m_notice->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounding off the two labels inside. An alpha of
    // 26 out of 255 is about a tenth.
    m_notice->setStyleSheet(u"#onb-notice { background: rgba(128, 128, 128, 26); border-radius: 8px; }"_s);
    auto* notice = new QVBoxLayout(m_notice);
    notice->setContentsMargins(noticeInset, noticeInset, noticeInset, noticeInset);
    notice->setSpacing(noticeSpacing);
    m_resumeNotice = OnbLook::label(OnbLook::Size::Callout, m_notice);
    m_resumeNotice->setObjectName(u"onb-resume-notice"_s);
    m_refusal = OnbLook::label(OnbLook::Size::Callout, m_notice);
    m_refusal->setObjectName(u"onb-refusal"_s);
    notice->addWidget(m_resumeNotice);
    notice->addWidget(m_refusal);
    column->addWidget(m_notice);
    m_consentCard = new Card(page);
    m_consentCard->setObjectName(u"onb-consent-card"_s);
    m_consent = new ConsentStop(model, openConsentPage, m_consentCard);
    m_consentCard->column()->addWidget(m_consent);
    column->addWidget(m_consentCard);

    m_connecting = Badge::spinner(page, OnbLook::spinnerWidth);
    m_connecting->setObjectName(u"onb-connecting"_s);
    column->addSpacing(0);
    // Aligned in its row: a fixed-width item that fills the row would cap the whole column at
    // its own width while it shows alone with the heading, and every text would wrap in it.
    column->addWidget(m_connecting, 0, Qt::AlignLeading);
    m_connecting->setContentsMargins(0, spinnerRoom, 0, spinnerRoom);
    m_unreachable = new QWidget(page);
    m_unreachable->setObjectName(u"onb-unreachable"_s);
    auto* unreachable = new QVBoxLayout(m_unreachable);
    unreachable->setContentsMargins(0, 0, 0, 0);
    m_unreachableLine = OnbLook::label(OnbLook::Size::Callout, m_unreachable);
    OnbLook::secondary(m_unreachableLine);
    m_reconnect = new QPushButton(m_unreachable);
    m_reconnect->setObjectName(u"onb-reconnect"_s);
    unreachable->addWidget(m_unreachableLine);
    unreachable->addWidget(m_reconnect, 0, Qt::AlignLeft);
    column->addWidget(m_unreachable);
    // Waiting for a sign-in is no progress: the tab says what it needs and offers it.
    m_signIn = new QWidget(page);
    m_signIn->setObjectName(u"onb-signin"_s);
    auto* signIn = new QVBoxLayout(m_signIn);
    signIn->setContentsMargins(0, 0, 0, 0);
    m_signInLine = OnbLook::label(OnbLook::Size::Callout, m_signIn);
    m_signInLine->setObjectName(u"onb-signin-line"_s);
    m_signInButton = new QPushButton(m_signIn);
    m_signInButton->setObjectName(u"onb-signin-button"_s);
    signIn->addWidget(m_signInLine);
    signIn->addWidget(m_signInButton, 0, Qt::AlignLeft);
    column->addWidget(m_signIn);

    m_intro = new IntroView(model, openConsentPage, page);
    m_route = new RouteView(model, page);
    m_write = new WriteView(model, page);
    m_upload = new UploadView(model, page);
    m_trainingView = new TrainingView(model, training, openConsentPage, page);
    // All five bodies sit in the column together; refresh() leaves at most one of them visible, so
    // their order here does not matter to the user.
    for (QWidget* body : std::initializer_list<QWidget*>{m_intro, m_route, m_write, m_upload, m_trainingView})
        column->addWidget(body);

    m_wayBack = new WayBackRow(model, page);
    column->addWidget(m_wayBack);
    m_finePrint = OnbLook::label(OnbLook::Size::Caption, page);
    m_finePrint->setObjectName(u"onb-fine-print"_s);
    m_finePrint->setContentsMargins(0, finePrintGap, 0, 0);
    column->addWidget(m_finePrint);

    m_statusDivider = new QFrame(this);
    m_statusDivider->setFrameShape(QFrame::HLine);
    m_statusDivider->setFrameShadow(QFrame::Sunken);
    outer->addWidget(m_statusDivider);
    m_status = new StatusBar(model, this);
    outer->addWidget(m_status);

    // A child of the whole view and not of the scrolled page, so it does not move with the column.
    // It is in no layout here; refresh() opens and closes it.
    m_sheet = new MaskedSheet(model, this);

    connect(m_reconnect, &QPushButton::clicked, this, &OnboardingView::reconnect);
    connect(m_signInButton, &QPushButton::clicked, this, [this] {
        // The state is asked again at the press, and the callback may still be unset: calling an
        // empty std::function throws.
        if (m_model.signInNeeded() && m_openSignIn)
            m_openSignIn();
    });
    // A row removed at the end of the page leaves the rows above under the pointer.
    connect(m_upload, &UploadView::removing, m_hold, &ScrollHold::hold);
    connect(&model, &Onboarding::changed, this, &OnboardingView::refresh);
    connect(&training, &TrainingMonitor::changed, this, &OnboardingView::refresh);
    // The first pass fills in every text, as the widgets above were made without any. No phase has
    // been shown yet, so it counts as entering one.
    refresh();
}

void OnboardingView::reconnect()
{
    // Each condition guards against a second connect: the phase has moved on, a session already
    // exists, or an attempt is still running.
    if (m_model.phase() != Phase::Unreachable || m_model.sid() || m_model.connecting())
        return;
    NativeLog::write(u"onb: connecting again (pressed)"_s);
    m_model.open();
}

void OnboardingView::refresh()
{
    const Phase phase = m_model.phase();
    const Strings& copy = m_model.copy();
    // An empty optional differs from every phase, so the first refresh is an entry too. The
    // comparison has to come before m_shownPhase is overwritten in the next statement.
    const bool entered = m_shownPhase != phase;
    m_shownPhase = phase;
    // Another phase is another page: nothing of the last one's is held.
    if (entered)
        m_hold->release();

    m_band->refresh();
    ViewSync::text(m_heading, m_model.headingText());
    const QString lead = m_model.leadText();
    ViewSync::visible(m_lead, !lead.isEmpty());
    ViewSync::text(m_lead, lead);

    const auto& resume = m_model.resumeNotice();
    const auto& refusal = m_model.refusalKey();
    // The box shows when either line is present, and each line is then shown by itself, so a lone
    // refusal leaves no gap for the resume notice.
    ViewSync::visible(m_notice, resume || refusal);
    ViewSync::visible(m_resumeNotice, resume.has_value());
    ViewSync::text(m_resumeNotice, resume.value_or(QString()));
    ViewSync::visible(m_refusal, refusal.has_value());
    ViewSync::text(m_refusal, refusal ? m_model.errorLine(*refusal) : QString());
    ViewSync::visible(m_consentCard, m_model.consentRefused());
    m_consent->refresh();

    // The route screen needs the write route to be on offer or a refusal to show. With neither,
    // the Route phase shows the connecting spinner in place of the two options; with a refusal
    // alone, the route view appears with its write option hidden.
    const bool routeScreen = m_model.units().writeRoute || refusal.has_value();
    const bool signInNeeded = m_model.signInNeeded();
    // The spinner stands for two waits: connecting without a sign-in being needed, and a Route
    // phase whose screen is not ready. In the second case m_route is hidden by the same flag, so
    // the two never show together.
    ViewSync::visible(m_connecting,
                      (phase == Phase::Connecting && !signInNeeded) || (phase == Phase::Route && !routeScreen));
    ViewSync::visible(m_signIn, signInNeeded);
    ViewSync::text(m_signInLine, copy.t(u"onb_signin_needed"_s));
    ViewSync::text(m_signInButton, copy.t(u"onb_signin_button"_s));
    ViewSync::visible(m_unreachable, phase == Phase::Unreachable);
    // This line comes from the host's own strings, while the button under it uses the model's
    // copy.
    ViewSync::text(m_unreachableLine, m_model.host.strings().t(u"status_error_generic"_s));
    ViewSync::text(m_reconnect, copy.t(u"onb_reconnect_button"_s));
    ViewSync::visible(m_intro, phase == Phase::Intro);
    ViewSync::visible(m_route, phase == Phase::Route && routeScreen);
    ViewSync::visible(m_write, phase == Phase::Write);
    ViewSync::visible(m_upload, phase == Phase::Upload);
    ViewSync::visible(m_trainingView, phase == Phase::Done);
    // Only the body on screen follows the model; a body coming into view reads it afresh.
    switch (phase) {
    case Phase::Intro:
        m_intro->refresh();
        break;
    case Phase::Route:
        m_route->refresh();
        break;
    case Phase::Write:
        m_write->refresh();
        break;
    case Phase::Upload:
        // The upload body is the one that tells entry from update: enter() runs once per arrival
        // in the phase, and later changes only refresh it.
        if (entered)
            m_upload->enter();
        else
            m_upload->refresh();
        break;
    case Phase::Done:
        m_trainingView->refresh();
        break;
    case Phase::Connecting:
    case Phase::Unreachable:
        break;
    }

    m_wayBack->refresh();
    // The fine print gives way during Upload only.
    ViewSync::visible(m_finePrint, phase != Phase::Upload);
    ViewSync::text(m_finePrint, copy.t(u"privacy_line_app"_s));

    // The counts need a session and are left out for the whole upload route. The route is tested
    // besides the phase because a session on the upload route can be in another phase, such as
    // Done, where the phase test alone would let the bar through.
    const bool status = m_model.sid() && phase != Phase::Route && phase != Phase::Upload
                        && m_model.route() != u"upload"_s;
    ViewSync::visible(m_statusDivider, status);
    ViewSync::visible(m_status, status);
    // A hidden bar is not kept up to date; it is refreshed in the same pass that shows it again.
    if (status)
        m_status->refresh();

    // The sheet is reset only on the change from closed to open, so refreshes that arrive while it
    // is open do not wipe its state. isHidden() is used and not isVisible(): it reports the
    // sheet's own hidden flag, whereas isVisible() is also false while the tab itself is off
    // screen, and the sheet would then be reset on each refresh.
    if (m_model.maskSheetOpen() && m_sheet->isHidden()) {
        m_sheet->reset();
        m_sheet->show();
    } else if (!m_model.maskSheetOpen() && !m_sheet->isHidden()) {
        m_sheet->hide();
    }
    // Checked after the switch above, so a sheet just opened is filled at once and one just closed
    // is left alone.
    if (!m_sheet->isHidden())
        m_sheet->refresh();
}
