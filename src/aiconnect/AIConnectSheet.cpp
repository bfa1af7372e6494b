/*
 * Builds the sheet's widgets once and afterwards only updates them: refresh() takes texts, flags
 * and the last outcome from the model and sets them on the existing widgets. User actions go the
 * other way, into the model, whose change signal leads back to refresh(). Only the "copied" state
 * and the pending height belong to the sheet itself. The constructor has to build every part
 * before the first refresh(), since that call touches nearly all of them.
 */
#include "aiconnect/AIConnectSheet.h"

#include "aiconnect/AIConnect.h"
#include "aiconnect/OutcomeSymbol.h"
#include "core/DetachedTask.h"
#include "model/AppModel.h"
#include "platform/Pasteboard.h"
#include "widgets/Badge.h"
#include "widgets/ReservedNote.h"
#include "widgets/SheetText.h"
#include "widgets/ViewSync.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetMargin = 24;
constexpr int columnSpacing = 14;
constexpr int offeredSpacing = 8;
constexpr int connectRowSpacing = 10;
constexpr int connectTitleMargin = 6;
constexpr int outcomeSpacing = 6;
constexpr int manualTopMargin = 8;
constexpr int stepsSpacing = 6;
constexpr int stepRowSpacing = 8;
constexpr int stepNumberWidth = 18;
constexpr int codeSpacing = 8;
constexpr int notePadding = 10;
constexpr int noteRadius = 8;
constexpr int spinnerWidth = 32;
// Each step takes its text from a key ending in its number, "ai_connect_step_1" to
// "ai_connect_step_4", so a higher count needs further strings.
constexpr int stepCount = 4;
// Sizes relative to the body font: second title, callout, footnote.
constexpr double titleScale = 1.3;
constexpr double calloutScale = 0.92;
constexpr double footnoteScale = 0.85;

using SheetText::scaled;

// The note box: the secondary colour at a tenth of its strength behind the content.
const QString noteBoxStyle =
    u"background-color: rgba(128, 128, 128, 26); border-radius: %1px;"_s.arg(noteRadius);

// The secondary look comes from a palette role, not a fixed colour, so it follows the palette.
QLabel* wrapping(const QFont& font, QWidget* parent, bool secondary = false)
{
    QLabel* label = SheetText::wrappingLabel(font, parent);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A note box: the content inset on the secondary colour at a tenth of its strength.
QFrame* noteBox(QWidget* parent)
{
    auto* box = new QFrame(parent);
    // The leading dot limits the rule to plain QFrame objects. QLabel and QScrollArea derive from
    // QFrame, and without the dot those inside the box would get a background and corners of their
    // own.
    box->setStyleSheet(u".QFrame { "_s + noteBoxStyle + u" }"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(notePadding, notePadding, notePadding, notePadding);
    row->setSpacing(outcomeSpacing);
    return box;
}

} // namespace

// Lays out the reason box and the offered part one above the other; refresh() decides which of
// them is visible.
AIConnectSheet::AIConnectSheet(AppModel& model, std::shared_ptr<Pasteboard> board, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , m_board(std::move(board))
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    QFont titleFont = scaled(font(), titleScale);
    titleFont.setWeight(QFont::DemiBold);
    const QFont callout = scaled(font(), calloutScale);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(columnSpacing);
    column->setContentsMargins(sheetMargin, sheetMargin, sheetMargin, sheetMargin);

    m_title = wrapping(titleFont, this);
    column->addWidget(m_title);
    m_intro = wrapping(callout, this, true);
    column->addWidget(m_intro);

    m_reasonBox = noteBox(this);
    m_reasonNote = wrapping(callout, m_reasonBox);
    m_reasonBox->layout()->addWidget(m_reasonNote);
    column->addWidget(m_reasonBox);

    m_offered = new QWidget(this);
    buildOffered(m_offered);
    column->addWidget(m_offered);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_ok = new QPushButton(SheetText::systemButtonText(QDialogButtonBox::Ok, u"OK"_s), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // one of them. All three buttons turn this off, which leaves the choice to refresh().
    m_ok->setAutoDefault(false);
    bottom->addWidget(m_ok);
    column->addLayout(bottom);

    // Only the model's flag is turned off here; the button does not close the dialog itself.
    connect(m_ok, &QPushButton::clicked, this, [this] { m_model.setAIConnectShown(false); });
    connect(&m_model, &AppModel::changed, this, &AIConnectSheet::refresh);
    // The sheet is not visible yet, so this call fills in the texts and leaves the height to
    // setVisible().
    refresh();
}

// Builds the connect row, the outcome line, the part for connecting by hand and the notes. Texts
// are left empty here, because refreshOffered() sets them.
void AIConnectSheet::buildOffered(QWidget* parent)
{
    const QFont callout = scaled(font(), calloutScale);
    const QFont footnote = scaled(font(), footnoteScale);

    auto* stack = new QVBoxLayout(parent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(offeredSpacing);

    auto* connectRow = new QHBoxLayout;
    connectRow->setSpacing(connectRowSpacing);
    m_connect = new QPushButton(parent);
    m_connect->setAutoDefault(false);
    // The prominent, large button of the sheet.
    QFont prominent = font();
    prominent.setWeight(QFont::DemiBold);
    m_connect->setFont(prominent);
    // The sideways padding comes to 6 + 6 = 12 pixels.
    m_connect->setStyleSheet(u"QPushButton { padding: 6px %1px; }"_s.arg(connectTitleMargin + 6));
    connectRow->addWidget(m_connect, 0, Qt::AlignVCenter);
    m_busy = Badge::spinner(parent, spinnerWidth);
    connectRow->addWidget(m_busy, 0, Qt::AlignVCenter);
    connectRow->addStretch(1);
    stack->addLayout(connectRow);

    m_hint = wrapping(footnote, parent, true);
    stack->addWidget(m_hint);

    // The outcome line keeps its room while there is none, so "Connect by Hand" under it stays
    // where the person last saw it when an outcome comes.
    m_outcome = noteBox(parent);
    // sizePolicy() returns a copy, so the changed policy has to be set back on the box.
    QSizePolicy room = m_outcome->sizePolicy();
    room.setRetainSizeWhenHidden(true);
    m_outcome->setSizePolicy(room);
    // The cast holds because noteBox() gives each box a QHBoxLayout; a change of layout there has
    // to be matched here.
    auto* outcomeRow = static_cast<QHBoxLayout*>(m_outcome->layout());
    m_outcomeSymbol = new QLabel(m_outcome);
    // As wide with a symbol as without, so the text wraps alike whether an outcome shows or not.
    const int symbolSide = QFontMetrics(callout).height();
    m_outcomeSymbol->setFixedSize(symbolSide, symbolSide);
    outcomeRow->addWidget(m_outcomeSymbol, 0, Qt::AlignTop);
    m_outcomeText = new ReservedNote(m_outcome);
    m_outcomeText->setFont(callout);
    outcomeRow->addWidget(m_outcomeText, 1);
    stack->addWidget(m_outcome);

    m_disclosure = new QToolButton(parent);
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setFont(callout);
    stack->addWidget(m_disclosure, 0, Qt::AlignLeading);
    m_manual = new QWidget(parent);
    // Has to run before the connections below, as it creates m_copy.
    buildManual(m_manual);
    stack->addWidget(m_manual);

    m_note = wrapping(footnote, parent, true);
    stack->addWidget(m_note);
    m_noteRecords = wrapping(footnote, parent, true);
    stack->addWidget(m_noteRecords);

    // The sheet keeps no hold on the started task. The spinner, the disabled button and the
    // outcome all come from the model in refreshOffered().
    connect(m_connect, &QPushButton::clicked, this, [this] {
        DetachedTask::start(u"ai connect"_s, m_model.connectClaude());
    });
    // The click only records the wish in the model; the manual part is shown or hidden when
    // refreshOffered() reads it back.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool expanded) {
        m_model.setAIConnectAdvanced(expanded);
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The entry is looked up again at the press, so the copied text fits the present state,
        // and nothing is copied if there is none. The state folder is named first, because without
        // a separate support folder the snippet has no "env" part to name it.
        if (const std::optional<AIConnect::Entry> entry = AIConnect::entry()) {
            AIConnect::pointToStateWhenUnnamed();
            copy(AIConnect::snippet(*entry));
        }
    });
}

// Lays out the numbered steps, the box with the configuration text and the copy button. The step
// labels are collected in m_steps in order, where refreshOffered() finds them by index.
void AIConnectSheet::buildManual(QWidget* parent)
{
    const QFont callout = scaled(font(), calloutScale);
    auto* stack = new QVBoxLayout(parent);
    stack->setContentsMargins(0, manualTopMargin, 0, 0);
    stack->setSpacing(columnSpacing);

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(stepRowSpacing);
    steps->setVerticalSpacing(stepsSpacing);
    steps->setColumnMinimumWidth(0, stepNumberWidth);
    for (int n = 1; n <= stepCount; ++n) {
        auto* number = new QLabel(QString::number(n) + u"."_s, parent);
        number->setFont(callout);
        number->setForegroundRole(QPalette::PlaceholderText);
        number->setFixedWidth(stepNumberWidth);
        number->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        // Steps count from 1 and grid rows from 0, so step 3 goes into row 2.
        steps->addWidget(number, n - 1, 0, Qt::AlignTop);
        QLabel* text = wrapping(callout, parent);
        steps->addWidget(text, n - 1, 1);
        m_steps << text;
    }
    steps->setColumnStretch(1, 1);
    stack->addLayout(steps);

    auto* code = new QVBoxLayout;
    code->setSpacing(codeSpacing);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font sized in pixels reports a point size of -1; the fixed font then keeps its own size.
    mono.setPointSizeF(callout.pointSizeF() > 0 ? callout.pointSizeF() : mono.pointSizeF());
    QFrame* snippetBox = noteBox(parent);
    // Paths are long and never wrapped: the text scrolls sideways inside its box.
    auto* scroller = new QScrollArea(snippetBox);
    scroller->setObjectName(u"ai-connect-snippet-scroll"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the label would otherwise paint their own background over the tint of the
    // note box.
    scroller->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    m_snippet = wrapping(mono, scroller);
    m_snippet->setObjectName(u"ai-connect-snippet"_s);
    // wrapping() is used for its font and setup only; with word wrap left on, long paths would
    // break instead of scrolling.
    m_snippet->setWordWrap(false);
    m_snippet->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroller->setWidget(m_snippet);
    m_snippetScroll = scroller;
    snippetBox->layout()->addWidget(scroller);
    code->addWidget(snippetBox);
    auto* copyRow = new QHBoxLayout;
    m_copy = new QPushButton(parent);
    m_copy->setAutoDefault(false);
    copyRow->addWidget(m_copy);
    copyRow->addStretch(1);
    code->addLayout(copyRow);
    stack->addLayout(code);
}

void AIConnectSheet::copy(const QString& text)
{
    if (m_board) {
        m_board->clear();
        m_board->setText(text);
    }
    m_copied = true;
    refresh();
    // Each press clears it on its own schedule: a second press does not lengthen the first.
    QTimer::singleShot(copiedShownMs, this, [this] {
        // With presses at 0 and 1000 ms the label goes back at 2500 ms, and the second timer at
        // 3500 ms finds nothing left to clear. The sheet is the timer's context object, so a sheet
        // destroyed earlier is not called.
        m_copied = false;
        refresh();
    });
}

// Safe to repeat, as it sets the whole state anew and adds no widgets. It runs at the end of
// construction, at each model change and when the copied state turns on or off.
void AIConnectSheet::refresh()
{
    const Strings& strings = m_model.strings();
    ViewSync::text(m_title, strings.t(u"ai_connect_title"_s));
    ViewSync::text(m_intro, strings.t(u"ai_connect_intro"_s));

    const std::optional<AIConnect::Unavailable> reason = AIConnect::unavailable();
    // Both are asked because the hooks can make them disagree; with no reason and no entry,
    // neither the box nor the offered part is shown.
    const bool offered = !reason && AIConnect::entry().has_value();
    ViewSync::visible(m_reasonBox, reason.has_value());
    if (reason) {
        ViewSync::text(m_reasonNote, strings.t(*reason == AIConnect::Unavailable::Translocated
                                                  ? u"ai_connect_move_note"_s
                                                  : u"ai_connect_unavailable"_s));
    }
    ViewSync::visible(m_offered, offered);
    if (offered)
        refreshOffered();

    // Return presses "OK" only when there is nothing else to do here; Escape only when there is.
    m_ok->setDefault(reason.has_value());

    // A hidden sheet is not measured. The flag makes setVisible() do it just before the sheet
    // appears.
    if (isVisible())
        fitHeight();
    else
        m_heightStale = true;
}

void AIConnectSheet::fitHeight()
{
    // The width is fixed; the height follows the texts and the parts shown now, measured after
    // the layout took in what was just shown or hidden.
    QLayout* column = layout();
    // Forces the pending layout pass now; otherwise the height would still be that of the parts
    // shown before.
    column->activate();
    // Wrapped labels need more height the narrower they are, so the layout is asked for its height
    // at the sheet's fixed width. The plain size hint serves only when nothing in it depends on
    // width.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth)
                                                   : column->totalSizeHint().height();
    resize(sheetWidth, std::max(height, column->totalMinimumSize().height()));
}

// Called only while the connection is offered, so the widgets in the hidden part may hold old
// texts until then.
void AIConnectSheet::refreshOffered()
{
    const Strings& strings = m_model.strings();
    const bool busy = m_model.claudeConnectBusy();
    ViewSync::text(m_connect, strings.t(u"ai_connect_claude_button"_s));
    ViewSync::enabled(m_connect, !busy);
    ViewSync::visible(m_busy, busy);
    ViewSync::text(m_hint, strings.t(u"ai_connect_claude_hint"_s));

    const std::optional<AIConnect::ClaudeOutcome>& outcome = m_model.claudeConnect();
    // The order matters: the index chosen below picks from this list, with opened at 0, missing at
    // 1 and failed at 2.
    const QStringList outcomeKeys = {u"ai_connect_claude_opened"_s, u"ai_connect_claude_missing"_s,
                                     u"ai_connect_claude_failed"_s};
    QStringList outcomeTexts;
    for (const QString& key : outcomeKeys)
        outcomeTexts.append(strings.t(key));
    // All three texts are passed, not just the one shown, so the room does not depend on which
    // outcome comes.
    m_outcomeText->setRoomFor(outcomeTexts);
    ViewSync::visible(m_outcome, outcome.has_value());
    if (outcome) {
        m_outcomeSymbol->setPixmap(OutcomeSymbol::pixmap(*outcome, m_outcomeText->fontMetrics().height()));
        // Missing gives 1 and so the text of "ai_connect_claude_missing"; whatever is neither
        // Opened nor Missing falls to 2, the failure text.
        const qsizetype shown = *outcome == AIConnect::ClaudeOutcome::Opened    ? 0
                                : *outcome == AIConnect::ClaudeOutcome::Missing ? 1
                                                                                : 2;
        m_outcomeText->setNote(outcomeTexts.at(shown));
    }

    const bool expanded = m_model.aiConnectAdvanced();
    ViewSync::text(m_disclosure, strings.t(u"ai_connect_manual_label"_s));
    if (m_disclosure->isChecked() != expanded) {
        // setChecked() emits toggled, which would write the value just read from the model back
        // into it and could start another refresh.
        const QSignalBlocker quiet(m_disclosure);
        m_disclosure->setChecked(expanded);
    }
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    ViewSync::visible(m_manual, expanded);
    for (int n = 1; n <= m_steps.size(); ++n)
        ViewSync::text(m_steps.at(n - 1), strings.t(u"ai_connect_step_"_s + QString::number(n)));
    if (const std::optional<AIConnect::Entry> entry = AIConnect::entry()) {
        ViewSync::text(m_snippet, AIConnect::snippet(*entry));
        // As tall as the text and the sideways scroll bar under it, so no line is hidden.
        const int bar = m_snippetScroll->horizontalScrollBar()->sizeHint().height();
        m_snippetScroll->setFixedHeight(m_snippet->sizeHint().height() + bar);
    }
    ViewSync::text(m_copy, strings.t(m_copied ? u"ai_connect_copied"_s : u"ai_connect_copy"_s));

    ViewSync::text(m_note, strings.t(u"ai_connect_note"_s));
    ViewSync::text(m_noteRecords, strings.t(u"ai_connect_note_records"_s));
}

// QDialog brings Escape and the closing of the window here. The base method is not called, so the
// dialog does not hide itself; as with "OK", only the model's flag changes.
void AIConnectSheet::reject()
{
    m_model.setAIConnectShown(false);
}

void AIConnectSheet::keyPressEvent(QKeyEvent* event)
{
    // Escape is the cancel action of the form that offers the connection only; where a reason
    // is reported, Return presses "OK" and Escape does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && AIConnect::unavailable()) {
        // Accepting the event keeps it from travelling on to the parent widget. Other keys, Return
        // among them, go to QDialog, which presses the default button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fits the height before the base class shows the window, so the sheet does not appear at an old
// size and then jump. The flag is cleared first, and later changes are measured by refresh() while
// the sheet is visible.
void AIConnectSheet::setVisible(bool visible)
{
    if (visible && m_heightStale) {
        m_heightStale = false;
        fitHeight();
    }
    QDialog::setVisible(visible);
}
