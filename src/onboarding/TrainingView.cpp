/*
 * Shows how a watched training stands and offers the step that fits. The constructor builds the
 * widgets once, except the selection summary, and refresh() then derives a single State from the
 * monitor and sets texts, visibility and enabled flags from it. Clicks are handed to the model and
 * change nothing here by themselves: the view follows at the next refresh().
 */
#include "onboarding/TrainingView.h"

#include "core/Fmt.h"
#include "core/Strings.h"
#include "onboarding/ConsentStop.h"
#include "onboarding/OnbLook.h"
#include "onboarding/SelectionSummary.h"
#include "training/GuideRules.h"
#include "training/OnbRules.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"
#include "widgets/Badge.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowsApart = 8;
constexpr int headlineApart = 10;

} // namespace

TrainingView::TrainingView(Onboarding& model, TrainingMonitor& training, std::function<void()> openConsentPage,
                           QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_training(training)
{
    setObjectName(u"onb-training"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);

    auto* headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(headlineApart);
    m_runningSpinner = Badge::spinner(this, OnbLook::spinnerWidth);
    m_headline = OnbLook::label(OnbLook::Size::Headline, this);
    m_headline->setObjectName(u"training-headline"_s);
    m_elapsed = OnbLook::label(OnbLook::Size::Callout, this, false);
    m_elapsed->setObjectName(u"training-elapsed"_s);
    OnbLook::secondary(m_elapsed);
    headlineRow->addWidget(m_runningSpinner, 0, Qt::AlignVCenter);
    headlineRow->addWidget(m_headline, 1);
    headlineRow->addWidget(m_elapsed);
    column->addLayout(headlineRow);

    m_note = OnbLook::label(OnbLook::Size::Callout, this);
    m_note->setObjectName(u"training-note"_s);
    OnbLook::secondary(m_note);
    column->addWidget(m_note);
    m_closedNote = OnbLook::label(OnbLook::Size::Callout, this);
    m_closedNote->setObjectName(u"training-closed-note"_s);
    OnbLook::secondary(m_closedNote);
    column->addWidget(m_closedNote);
    // Keeps the summary's place in the column, because showSummary() deletes and rebuilds the
    // summary itself.
    m_summaryHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(m_summaryHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_summaryHolder);

    // Puts a button in a row of its own; the stretch after it keeps the button at its natural
    // width on the leading side.
    const auto button = [this, column](const QString& name) {
        auto* out = new QPushButton(this);
        out->setObjectName(name);
        auto* row = new QHBoxLayout;
        row->addWidget(out);
        row->addStretch(1);
        column->addLayout(row);
        return out;
    };
    m_anotherUse = button(u"train-another-use"_s);
    m_retry = button(u"training-retry"_s);
    m_addWriting = button(u"training-add-writing"_s);
    m_startOver = button(u"training-start-over"_s);

    // A widget rather than a bare layout, so that refresh() can hide button and spinner together.
    m_recheckRow = new QWidget(this);
    auto* recheckLine = new QHBoxLayout(m_recheckRow);
    recheckLine->setContentsMargins(0, 0, 0, 0);
    recheckLine->setSpacing(headlineApart);
    m_recheck = new QPushButton(m_recheckRow);
    m_recheck->setObjectName(u"training-refused-recheck"_s);
    m_recheckSpinner = Badge::spinner(m_recheckRow, OnbLook::spinnerWidth);
    recheckLine->addWidget(m_recheck);
    recheckLine->addWidget(m_recheckSpinner);
    recheckLine->addStretch(1);
    column->addWidget(m_recheckRow);

    m_consent = new ConsentStop(model, std::move(openConsentPage), this);
    column->addWidget(m_consent);

    connect(m_anotherUse, &QPushButton::clicked, this, [this] { m_model.startNewSession(); });
    // Asked again at the click, since the enabled state dates from the last refresh() and the
    // model may have moved on.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_model.canRetryTraining())
            m_model.reallyRetryTraining();
    });
    connect(m_addWriting, &QPushButton::clicked, this, [this] { m_model.addWritingAfterFailure(); });
    connect(m_startOver, &QPushButton::clicked, this, [this] { m_model.startOver(); });
    connect(m_recheck, &QPushButton::clicked, this, [this] { m_model.recheckRefusal(); });
    // Has to come last: refresh() touches the widgets made above.
    refresh();
}

// The order of the tests decides. Done and failed win over a refusal key, and the consent key is
// tested before the general refusal that would otherwise swallow it. Running is what remains, so
// it also covers a monitor with nothing to report yet.
TrainingView::State TrainingView::state(const TrainingMonitor& training)
{
    if (training.isDone())
        return State::Done;
    if (training.isFailed())
        return State::Failed;
    const auto refusal = training.refusalKey();
    // An absent key compares unequal to the text, so no check for a value is needed first.
    if (refusal == u"policy_consent_required"_s)
        return State::ConsentRefused;
    if (refusal)
        return State::Refused;
    return State::Running;
}

QString TrainingView::fillTraining(const Strings& strings, const QString& key, double seconds)
{
    // The engine's elapsed time may be anything: the one clamped rounding of whole minutes.
    return strings.fill(key, {{u"minutes"_s, Fmt::integer(OnbRules::wholeMinutes(seconds))}});
}

// Rebuilds the summary only when the selection, the catalogue or the unit differs from what was
// last shown, so repeated refreshes leave the existing widget alone.
void TrainingView::showSummary(const std::optional<TrainSelection>& selection, const Strings& strings)
{
    // The unit belongs to the comparison because the summary is told at construction whether to
    // count in words; it would otherwise keep the old unit.
    const QString stringsShape = strings.origin() + strings.language() + m_model.units().unit;
    if (selection == m_shownSelection && stringsShape == m_shownStrings)
        return;
    m_shownSelection = selection;
    m_shownStrings = stringsShape;
    // Deleting the widget also takes it out of the holder's layout. The pointer is cleared at once
    // because the return below may leave no new summary in its place.
    delete m_summary;
    m_summary = nullptr;
    if (!selection)
        return;
    m_summary = new SelectionSummary(*selection, strings, m_model.units().unit == u"words"_s, m_summaryHolder);
    m_summaryHolder->layout()->addWidget(m_summary);
}

void TrainingView::refresh()
{
    const Strings strings = m_model.host.strings();
    const Strings& copy = m_model.copy();
    const State now = state(m_training);
    // Without a status the elapsed time counts as 0.
    const double elapsed = m_training.status() ? m_training.status()->elapsedSec : 0;

    // Both stay empty for a consent refusal, where the headline is hidden and the consent part
    // speaks instead. An empty note hides its label.
    QString headline;
    QString note;
    if (now == State::Done) {
        headline = strings.t(u"training_done"_s);
        note = strings.t(u"training_done_note"_s);
    } else if (now == State::Failed) {
        const auto failure = m_training.failureKey();
        // A failure key the host's catalogue does not hold falls back to the general failure text,
        // as does a failure without a key.
        const QString key = failure && strings.values().contains(*failure) ? *failure : u"training_failed"_s;
        headline = m_model.errorLine(key);
    } else if (now == State::Refused) {
        headline = m_model.errorLine(m_training.refusalKey().value_or(QString()));
    } else if (now == State::Running) {
        headline = fillTraining(strings, u"training_running"_s, elapsed);
        note = fillTraining(strings, u"training_running_note"_s, elapsed);
    }
    ViewSync::visible(m_headline, now != State::ConsentRefused);
    ViewSync::text(m_headline, headline);
    ViewSync::visible(m_runningSpinner, now == State::Running);
    ViewSync::visible(m_elapsed, now == State::Running);
    ViewSync::text(m_elapsed, m_model.elapsedLine(elapsed));
    ViewSync::visible(m_note, !note.isEmpty());
    ViewSync::text(m_note, note);

    // Shown for a failed training that did not come by the upload route while the model's units
    // have the writing route closed.
    const bool closedNote = now == State::Failed && m_model.route() != u"upload"_s && !m_model.units().writeRoute;
    ViewSync::visible(m_closedNote, closedNote);
    ViewSync::text(m_closedNote, m_model.floorLine(u"upload_write_route_closed_note"_s, {}));

    // Any state but Done passes no selection, which removes a summary left from before.
    showSummary(now == State::Done && m_training.status() ? m_training.status()->selection : std::nullopt, strings);
    ViewSync::visible(m_anotherUse, now == State::Done && m_model.offersAnotherUse(m_training.doneAt()));
    ViewSync::text(m_anotherUse, copy.t(u"train_another_use"_s));

    // Worked out in every state but used only together with failed. It is one value, so at most
    // one of the three buttons below shows at a time.
    const auto wayOn = GuideRules::failedWayOn(m_model.route(), m_training.failureKey(), m_training.canRetry());
    const bool failed = now == State::Failed;
    ViewSync::visible(m_retry, failed && wayOn == GuideRules::FailedWayOn::Retry);
    ViewSync::visible(m_addWriting, failed && wayOn == GuideRules::FailedWayOn::AddWriting);
    ViewSync::visible(m_startOver, failed && wayOn == GuideRules::FailedWayOn::StartOver);
    ViewSync::text(m_retry, strings.t(u"training_retry_button"_s));
    ViewSync::text(m_addWriting, copy.t(u"training_add_writing_button"_s));
    ViewSync::text(m_startOver, copy.t(u"onb_start_over_button"_s));
    // Visibility follows the kind of failure, enabling follows the model: a fitting button can
    // therefore be on screen and still be disabled.
    ViewSync::enabled(m_retry, m_model.canRetryTraining());
    ViewSync::enabled(m_addWriting, m_model.canAddWriting());
    ViewSync::enabled(m_startOver, m_model.canStartOver());

    ViewSync::visible(m_recheckRow, now == State::Refused);
    ViewSync::text(m_recheck, copy.t(u"guide_recheck"_s));
    // Sending blocks the button as well as a running check, but the spinner beside it turns for
    // the check alone.
    ViewSync::enabled(m_recheck, !m_model.guideChecking() && !m_model.sending());
    ViewSync::visible(m_recheckSpinner, m_model.guideChecking());

    // The consent part is refreshed only while it is the one shown; its content may be out of date
    // when hidden, so it must be refreshed on each pass that shows it.
    ViewSync::visible(m_consent, now == State::ConsentRefused);
    if (now == State::ConsentRefused)
        m_consent->refresh();
}
