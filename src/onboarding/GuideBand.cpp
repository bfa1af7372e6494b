/*
 * Lays out a row of step marks joined by connector lines, with a progress line below, and fits the
 * step names to the width at hand. refresh() asks the model for the band, passing in the training
 * monitor's done and failed flags, and hands it to show(). That updates the steps first, then
 * colours the connectors from the step states, and last calls chooseNames(), which measures the
 * texts just set. A resize repeats only that last choice. Without a band the widget is hidden and
 * the steps keep what they last showed.
 */
#include "onboarding/GuideBand.h"

#include "onboarding/OnbLook.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"
#include "widgets/ViewSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Step = GuideRules::Step;
using State = GuideRules::StepState;

namespace {

constexpr int markSide = 22;
constexpr int markToName = 6;
constexpr double doneFill = 0.28;
constexpr double upcomingFill = 0.12;
constexpr double connectorFaint = 0.2;
constexpr double connectorPlain = 0.5;
constexpr int numberPixels = 11;
constexpr int checkPixels = 10;

// Whether a row of the names mode shows the name of a step in that state.
bool showsName(GuideBand::Names names, State state)
{
    // A failed step counts as the current one here, so its name stays in the shorter form. None
    // matches neither test and hides every name.
    return names == GuideBand::Names::All
           || (names == GuideBand::Names::Current && (state == State::Current || state == State::Failed));
}

// The step's round mark: a check when done, its number when current or upcoming, an
// exclamation mark when failed.
class StepMark : public QWidget
{
public:
    StepMark(Step step, QWidget* parent)
        : QWidget(parent)
        , m_step(step)
    {
        setFixedSize(markSide, markSide);
    }

    void setState(State state)
    {
        // Refreshes often bring the same state again; only a change asks for a repaint.
        if (m_state != state) {
            m_state = state;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill;
        QColor mark;
        switch (m_state) {
        case State::Done:
            fill = OnbLook::secondaryColour(this, doneFill);
            mark = palette().color(QPalette::WindowText);
            break;
        case State::Current:
            fill = OnbLook::accentColour(this);
            mark = Qt::white;
            break;
        case State::Upcoming:
            fill = OnbLook::secondaryColour(this, upcomingFill);
            mark = OnbLook::secondaryColour(this);
            break;
        case State::Failed:
            fill = QColor(Qt::red);
            mark = Qt::white;
            break;
        }
        painter.setBrush(fill);
        painter.drawEllipse(rect());

        QFont font = this->font();
        font.setPixelSize(m_state == State::Done ? checkPixels : numberPixels);
        font.setWeight(m_state == State::Current || m_state == State::Upcoming ? QFont::DemiBold : QFont::Bold);
        painter.setFont(font);
        painter.setPen(mark);
        if (m_state == State::Done) {
            // The points are fractions of the mark's side, so the check scales with it: at 22 they
            // are about (6.6, 11.4), (9.7, 14.5) and (15.8, 7.9).
            QPainterPath check;
            check.moveTo(markSide * 0.3, markSide * 0.52);
            check.lineTo(markSide * 0.44, markSide * 0.66);
            check.lineTo(markSide * 0.72, markSide * 0.36);
            painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
            return;
        }
        // The number is the enum's own value, which also goes into the object name and the spoken
        // label, so renumbering the steps changes all three.
        const QString over = m_state == State::Failed ? u"!"_s : QString::number(static_cast<int>(m_step));
        painter.drawText(rect(), Qt::AlignCenter, over);
    }

private:
    Step m_step;
    State m_state = State::Upcoming;
};

} // namespace

// One step: its mark and, when the row shows it, its name; one accessibility element.
class GuideStep : public QWidget
{
public:
    GuideStep(Step step, QWidget* parent)
        : QWidget(parent)
        , step(step)
    {
        setObjectName(u"guide-step-"_s + QString::number(static_cast<int>(step)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(markToName);
        mark = new StepMark(step, this);
        name = OnbLook::label(OnbLook::Size::Callout, this, false);
        name->setObjectName(objectName() + u"-name"_s);
        row->addWidget(mark);
        row->addWidget(name);
        // Kept so that show() starts from the plain weight each time; a step that was current
        // loses its heavier weight once it is done.
        baseFont = name->font();
    }

    // Must run before widthWith() is asked, because it sets the text, font and state the row is
    // measured by. It hides QWidget::show() for callers that hold a GuideStep.
    void show(const Strings& copy, State state)
    {
        this->state = state;
        mark->setState(state);
        ViewSync::text(name, copy.t(GuideRules::nameKey(step)));
        QFont font = baseFont;
        if (state == State::Current || state == State::Failed)
            font.setWeight(QFont::DemiBold);
        if (name->font() != font)
            name->setFont(font);
        name->setForegroundRole(state == State::Done ? QPalette::PlaceholderText : QPalette::WindowText);
        if (state == State::Upcoming)
            OnbLook::tertiary(name);
        else
            name->setPalette(QPalette());
        // The label carries the step's name and state even while the visible name is hidden for
        // lack of room.
        ViewSync::accessibleName(this, GuideBand::stepLabel(copy, step, state));
    }

    int widthWith(bool withName) const
    {
        // Measured from the font and text, not the label's size, so a hidden name can be measured
        // too. A name 60 pixels wide gives 22 + 6 + 60 = 88, or 22 without it.
        return markSide + (withName ? markToName + name->fontMetrics().horizontalAdvance(name->text()) : 0);
    }

    Step step;
    State state = State::Upcoming;
    StepMark* mark = nullptr;
    QLabel* name = nullptr;
    QFont baseFont;
};

GuideBand::GuideBand(Onboarding& model, TrainingMonitor& training, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_training(training)
{
    setObjectName(u"guide-band"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowsApart);
    // The row gives up names rather than widen the column.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    auto* row = new QHBoxLayout;
    row->setSpacing(itemsApart);
    for (Step step : GuideRules::allSteps()) {
        // Use gets no connector. The indexing in show() relies on Use coming first, so that there
        // is one connector fewer than steps.
        if (step != Step::Use) {
            auto* connector = new QWidget(this);
            connector->setFixedSize(connectorWidth, 1);
            connector->setAutoFillBackground(true);
            m_connectors.append(connector);
            row->addWidget(connector);
        }
        auto* view = new GuideStep(step, this);
        m_steps.append(view);
        row->addWidget(view);
    }
    row->addStretch(1);
    column->addLayout(row);
    m_progress = OnbLook::label(OnbLook::Size::Caption, this);
    m_progress->setObjectName(u"guide-band-progress"_s);
    OnbLook::secondary(m_progress);
    column->addWidget(m_progress);
    refresh();
}

void GuideBand::refresh()
{
    show(m_model.band(m_training.isDone(), m_training.isFailed()), m_model.bandProgressLine());
}

void GuideBand::show(const std::optional<GuideRules::Band>& band, const std::optional<QString>& progress)
{
    // Stored before the visibility changes, because showing the widget can bring a resize event
    // and resizeEvent() reads it.
    m_band = band;
    ViewSync::visible(this, band.has_value());
    if (!band)
        return;
    // The steps take their new states before the loop below reads them for the connectors.
    for (GuideStep* view : std::as_const(m_steps))
        view->show(m_model.copy(), band->state(view->step));
    for (int i = 0; i < m_connectors.size(); ++i) {
        // The connector before step i + 1 fades when that step is still to come.
        QPalette palette = m_connectors[i]->palette();
        const bool toUpcoming = m_steps[i + 1]->state == State::Upcoming;
        palette.setColor(QPalette::Window, OnbLook::secondaryColour(this, toUpcoming ? connectorFaint : connectorPlain));
        m_connectors[i]->setPalette(palette);
    }
    ViewSync::text(m_progress, progress.value_or(QString()));
    ViewSync::visible(m_progress, progress.has_value());
    chooseNames();
}

QString GuideBand::stepLabel(const Strings& copy, Step step, State state)
{
    return OnbLook::joined(copy.language(), QString::number(static_cast<int>(step)) + u' ' + copy.t(GuideRules::nameKey(step)),
                           copy.t(GuideRules::wordKey(state)));
}

int GuideBand::rowWidth(Names names) const
{
    // Counts the gaps between neighbours: five steps and four connectors are nine items with eight
    // gaps, plus four connector widths. The marks and shown names are added below.
    int width = itemsApart * (m_steps.size() + m_connectors.size() - 1) + connectorWidth * m_connectors.size();
    for (const GuideStep* view : m_steps)
        width += view->widthWith(showsName(names, view->state));
    return width;
}

void GuideBand::chooseNames()
{
    // Tries the fullest form first and keeps None if neither fits, even when the bare marks are
    // too wide. If All needs 520 and Current 300, a width of 400 gives Current and 200 gives None.
    m_names = Names::None;
    for (Names names : {Names::All, Names::Current}) {
        if (rowWidth(names) <= width()) {
            m_names = names;
            break;
        }
    }
    for (GuideStep* view : std::as_const(m_steps))
        ViewSync::visible(view->name, showsName(m_names, view->state));
}

void GuideBand::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before the first band the steps have no texts to measure, and without one nothing is shown.
    if (m_band)
        chooseNames();
}
