/*
 * Shows one page of a stack for the state the model is in: a file job, a running rewrite, the
 * editor, a finished result, a canceled or stopped job, or the empty hint. The model's change
 * signal runs refresh, which picks the page, makes it if it is the first time, turns the stack to
 * it and then fills it. The widgets of the running and done pages stay null until their build
 * method has run, so showRunning and showDone may be called only after onStack made their page.
 * Button clicks go straight to the model; the pane holds no result of its own.
 */
#include "window/ResultPane.h"

#include "account/GuideRefusal.h"
#include "core/AppLanguage.h"
#include "core/Fmt.h"
#include "files/FilesFlow.h"
#include "widgets/Typesetting.h"
#include "widgets/Badge.h"
#include "widgets/GrowingText.h"
#include "widgets/VacatedPlace.h"
#include "widgets/ViewSync.h"
#include "window/CanceledView.h"
#include "window/DiffBody.h"
#include "window/DiffControls.h"
#include "window/EditingView.h"
#include "window/FilesResultView.h"
#include "window/LineOrLinesLayout.h"
#include "window/StoppedView.h"
#include "window/TextStyles.h"
#include "window/WarnCopy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TextStyles::Style;

namespace {

constexpr int padding = 18;
constexpr int spacing = 10;
constexpr int busySpacing = 8;
constexpr int buttonLineSpacing = 8;
constexpr int noteSpacing = 4;

QVBoxLayout* pageColumn(QWidget* page, int gap)
{
    auto* column = new QVBoxLayout(page);
    // Pages and the blocks nested in them add no margin, so the pane's own padding is the single
    // inset and the pages line up.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    return column;
}

// A caption line under the result, secondary, wrapping to its full height.
QLabel* noteLine(const QString& objectName, QWidget* parent)
{
    QLabel* line = TextStyles::wrapping(Style::Caption, parent);
    line->setObjectName(objectName);
    TextStyles::secondary(line);
    return line;
}

QPushButton* fittedButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    // Keeps Return from pressing the button, should the pane ever stand in a dialog.
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The page, made with `make` and put on the stack the first time it is asked for.
template <typename Page, typename Make>
Page* onStack(QStackedWidget* stack, Page*& page, const Make& make)
{
    // `page` is a reference to the pane's own pointer, so what is made here is remembered and
    // `make` runs once for each page. The stack takes ownership in addWidget, which is why the
    // build methods can make their pages without a parent.
    if (!page) {
        page = make();
        stack->addWidget(page);
    }
    return page;
}

} // namespace

ResultPane::ResultPane(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"result-pane"_s);
    setMinimumWidth(narrowest);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages);
    // Only the empty page is there at the start; each other page is made the first time the
    // pane turns to it, so the launch neither builds nor measures what it does not show.
    m_emptyPage = buildEmpty();
    m_pages->addWidget(m_emptyPage);

    connect(&m_model, &AppModel::changed, this, &ResultPane::refresh);
    // The signal tells only of later changes, so the state at the start is read by hand.
    refresh();
}

QSize ResultPane::sizeHint() const
{
    // The preferred width stays 460 whatever page is up, so a long result does not ask for a wider
    // pane; only the height follows the layout.
    return QSize(idealWidth, QWidget::sizeHint().height());
}

QWidget* ResultPane::buildEmpty()
{
    auto* page = new QWidget;
    page->setObjectName(u"result-empty"_s);
    auto* column = pageColumn(page, 0);
    m_emptyHint = TextStyles::wrapping(Style::Callout, page);
    m_emptyHint->setObjectName(u"result-empty-hint"_s);
    TextStyles::secondary(m_emptyHint);
    column->addWidget(m_emptyHint);
    column->addStretch(1);
    return page;
}

// Leaves the texts unset: showRunning puts them in, in the present language, right after refresh
// has made the page.
QWidget* ResultPane::buildRunning()
{
    auto* page = new QWidget;
    page->setObjectName(u"result-running"_s);
    auto* column = pageColumn(page, spacing);

    m_busyRow = new QWidget(page);
    m_busyRow->setObjectName(u"result-busy"_s);
    auto* busy = new QHBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(busySpacing);
    busy->addWidget(Badge::spinner(m_busyRow));
    m_busyText = new QLabel(m_busyRow);
    m_busyText->setObjectName(u"result-busy-text"_s);
    TextStyles::apply(m_busyText, Style::Callout);
    TextStyles::secondary(m_busyText);
    busy->addWidget(m_busyText);
    busy->addStretch(1);
    column->addWidget(m_busyRow, 0, Qt::AlignTop);

    // The running text scrolls in a view of its own, so a new part lays out only what it added.
    m_partialScroll = new QWidget(page);
    m_partialScroll->setObjectName(u"result-partial-scroll"_s);
    auto* partialColumn = pageColumn(m_partialScroll, 0);
    m_partial = new GrowingText(m_partialScroll);
    m_partial->setObjectName(u"result-partial"_s);
    partialColumn->addWidget(m_partial, 1);
    auto* tail = new QWidget(m_partialScroll);
    tail->setObjectName(QString::fromLatin1(tailAnchor));
    tail->setFixedHeight(1);
    partialColumn->addWidget(tail);
    column->addWidget(m_partialScroll, 1);
    // New text keeps its end at the bottom edge once the layout took the new height.
    connect(m_partial->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followTail)
            m_partial->verticalScrollBar()->setValue(max);
    });
    // Takes the free height while the text view is hidden and so keeps Cancel at the bottom. Once
    // the view shows, its stretch of 1 wins over this 0 and the spacer gets nothing.
    column->addStretch(0);

    auto* cancelRow = new QHBoxLayout;
    cancelRow->setSpacing(spacing);
    m_cancelSpinner = Badge::spinner(page);
    m_cancelSpinner->setObjectName(u"result-cancel-spinner"_s);
    cancelRow->addWidget(m_cancelSpinner);
    m_cancel = fittedButton(u"cancel-button"_s, page);
    cancelRow->addWidget(m_cancel);
    cancelRow->addStretch(1);
    column->addLayout(cancelRow);

    connect(m_cancel, &QPushButton::clicked, &m_model, &AppModel::cancelRewrite);
    return page;
}

QWidget* ResultPane::buildDone()
{
    auto* page = new QWidget;
    page->setObjectName(u"result-done"_s);
    auto* column = pageColumn(page, spacing);

    column->addWidget(new DiffControls(m_model, page));
    m_output = new GrowingText(page);
    m_output->setObjectName(u"result-output"_s);
    column->addWidget(m_output, 1);
    // Shares one place with the plain output: both take the free height, and showDone shows
    // exactly one of them.
    m_diffBody = new DiffBody(m_model, page);
    column->addWidget(m_diffBody, 1);

    m_refusalExit = new QWidget(page);
    m_refusalExit->setObjectName(u"result-refusal-exit"_s);
    auto* exitRow = new QHBoxLayout(m_refusalExit);
    exitRow->setContentsMargins(0, 0, 0, 0);
    m_openGuide = fittedButton(u"result-open-guide"_s, m_refusalExit);
    exitRow->addWidget(m_openGuide);
    exitRow->addStretch(1);
    column->addWidget(m_refusalExit);
    connect(m_openGuide, &QPushButton::clicked, &m_model, &AppModel::openOnboarding);

    m_notes = new QWidget(page);
    m_notes->setObjectName(u"result-notes"_s);
    auto* notes = pageColumn(m_notes, noteSpacing);
    m_meta = noteLine(u"result-meta"_s, m_notes);
    notes->addWidget(m_meta);
    m_warnings = new QWidget(m_notes);
    m_warnings->setObjectName(u"result-warnings"_s);
    // setWarnings reads the shown texts back from this layout and empties it whole, so nothing but
    // its warning labels belongs here.
    m_warningLines = pageColumn(m_warnings, noteSpacing);
    notes->addWidget(m_warnings);
    m_editedNote = noteLine(u"result-edited-note"_s, m_notes);
    notes->addWidget(m_editedNote);
    m_proseNote = noteLine(u"result-prose-note"_s, m_notes);
    m_profileChangedNote = noteLine(u"result-profile-changed-note"_s, m_notes);
    m_redoLeft = noteLine(u"result-redo-left"_s, m_notes);
    for (QLabel* line : {m_proseNote, m_profileChangedNote, m_redoLeft})
        notes->addWidget(line);

    auto* buttons = new QWidget(m_notes);
    buttons->setObjectName(u"result-buttons"_s);
    auto* buttonLines = new LineOrLinesLayout(buttons);
    buttonLines->setLineSpacing(buttonLineSpacing);
    buttonLines->setBreaks({2});
    m_copy = fittedButton(u"result-copy"_s, buttons);
    m_again = fittedButton(u"result-again"_s, buttons);
    m_redo = fittedButton(u"result-redo"_s, buttons);
    m_edit = fittedButton(u"result-edit"_s, buttons);
    for (QPushButton* button : {m_copy, m_again, m_redo, m_edit})
        buttonLines->addWidget(button);
    notes->addWidget(buttons);
    column->addWidget(m_notes);

    connect(m_copy, &QPushButton::clicked, &m_model, &AppModel::copyOutput);
    connect(m_again, &QPushButton::clicked, &m_model, &AppModel::again);
    connect(m_redo, &QPushButton::clicked, &m_model, &AppModel::redo);
    connect(m_edit, &QPushButton::clicked, &m_model, &AppModel::beginEdit);
    return page;
}

QString ResultPane::metaLine(const AppModel::Done& done, const Strings& strings, const QString& uiLanguage)
{
    QStringList parts;
    // A part is added only when it has something to say: with no time and a `regen` of 0 the list
    // stays empty, the join gives an empty string and showDone hides the line. With a time and a
    // `regen` of 2 both parts stand side by side, the time first.
    if (done.tookSec > 0) {
        QString sec = Fmt::oneDecimal(done.tookSec, uiLanguage);
        // An empty answer from the formatter falls back to the plain number, so the pattern is not
        // filled with a blank.
        if (sec.isEmpty())
            sec = QString::number(done.tookSec);
        parts.append(strings.fill(u"took_pattern"_s, {{u"sec"_s, sec}}));
    }
    if (done.regen >= 1)
        parts.append(strings.fill(u"regen_note_pattern"_s, {{u"n"_s, QString::number(done.regen)}}));
    // Set apart, so the time and the note read as two things rather than one run-on sentence.
    return parts.join(u" \u00b7 "_s);
}

QWidget* ResultPane::refusalExit(const QString& key)
{
    // The caller gets a new row without a parent and has to place it, or null when the key has no
    // way to the guide. The label is set once, here; unlike the button in buildDone it is not
    // refreshed later, so a new language needs a new row.
    if (GuideRefusal::exitFor(key) != GuideRefusal::Exit::Guide)
        return nullptr;
    auto* row = new QWidget;
    row->setObjectName(u"files-refusal-exit"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QPushButton* guide = fittedButton(u"files-open-guide"_s, row);
    guide->setText(m_model.strings().t(u"status_open_guide"_s));
    line->addWidget(guide);
    line->addStretch(1);
    connect(guide, &QPushButton::clicked, &m_model, &AppModel::openOnboarding);
    return row;
}

QStringList ResultPane::warnKeys(const QStringList& warns, const QString& form, const Strings& strings)
{
    // WarnCopy makes the choice; this lends it a test for whether the catalogue holds a key. The
    // test refers to `strings`, so it must not outlive the call.
    return WarnCopy::keys(warns, form, [&](const QString& key) { return strings.values().contains(key); });
}

void ResultPane::refresh()
{
    const ResultState& result = m_model.result();
    // The order of the branches is the rule of precedence: a held file job hides any rewrite
    // result, and a running job comes before a finished one. When no branch applies, the empty
    // page stays chosen.
    QWidget* shown = m_emptyPage;
    // The file result list takes this place while a file job is held.
    if (const std::optional<FilesJob>& job = m_model.files().job()) {
        shown = onStack(m_pages, m_filesPage, [this] {
            return new FilesResultView(m_model, [this](const QString& key) { return refusalExit(key); });
        });
        turnTo(shown);
        m_filesPage->show(*job);
    } else if (const AppModel::Running* running = result.busy()) {
        shown = onStack(m_pages, m_runningPage, [this] { return buildRunning(); });
        turnTo(shown);
        showRunning(*running);
    } else if (result.done() && m_model.isEditing()) {
        // Asked before the plain done page, because a result being edited is still a done one and
        // would match that branch too. Nothing is filled from here, so the turn at the end is
        // enough.
        shown = onStack(m_pages, m_editingPage, [this] { return new EditingView(m_model); });
    } else if (const AppModel::Done* done = result.done()) {
        shown = onStack(m_pages, m_donePage, [this] { return buildDone(); });
        turnTo(shown);
        showDone(*done);
    } else if (result.canceled()) {
        shown = onStack(m_pages, m_canceledPage, [this] { return new CanceledView(m_model); });
        turnTo(shown);
        m_canceledPage->refresh();
    } else if (result.stopped()) {
        shown = onStack(m_pages, m_stoppedPage, [this] { return new StoppedView(m_model); });
        turnTo(shown);
        m_stoppedPage->refresh();
    }
    // The flag speaks for the running page alone. Left on, a late range change of its scroll bar
    // would still move the hidden text.
    if (shown != m_runningPage)
        m_followTail = false;
    // Set whatever page is up, so the hint has the right language when the pane comes back to it.
    ViewSync::text(m_emptyHint, m_model.strings().t(u"result_empty_hint"_s));
    // Serves the empty and the editing page; for the others, turned to above, it changes nothing.
    turnTo(shown);
}

// Checks for the running page before the switch, since afterwards the stack no longer tells where
// it came from. A second call with the page already up neither holds the place again nor moves the
// stack.
void ResultPane::turnTo(QWidget* page)
{
    // The result's buttons come where Cancel stood: a click aimed at Cancel as the job ends must
    // not press one of them.
    if (page != m_runningPage && m_runningPage && m_pages->currentWidget() == m_runningPage)
        VacatedPlace::hold(m_cancel);
    // Showing the page in the shown stack gives it the stack's size; a page filled before that
    // lays a long text out at the size it was made with, then again at its own.
    m_pages->setCurrentWidget(page);
}

// Runs at each model change, not only when text arrives. Take partials "", "Hel", "Hello",
// "Hello": the first shows the busy row, the second finds the view empty and stays at the top, the
// third finds "Hel" and follows the end. The fourth equals what is shown, so following is off and
// a user who scrolled back is left where they are.
void ResultPane::showRunning(const AppModel::Running& running)
{
    const Strings& strings = m_model.strings();
    const bool hasText = !running.partial.isEmpty();
    // The first text appears at the top; later text keeps the end in sight.
    m_followTail = hasText && !m_partial->text().isEmpty() && m_partial->text() != running.partial;
    // The busy row and the text view take turns, and the spinner beside Cancel comes with the
    // text, so one spinner is in sight at a time.
    ViewSync::visible(m_busyRow, !hasText);
    ViewSync::text(m_busyText, strings.t(running.redoing ? u"redo_busy"_s : u"rewriting"_s));
    ViewSync::visible(m_partialScroll, hasText);
    ViewSync::typeset(m_partial, m_model.writingLang());
    // Must come after the follow flag, which compares the old text with the new. An empty partial
    // is set too: it clears the last job's text, so the next job's first words count as first
    // again.
    m_partial->setText(running.partial);
    // Covers new text that leaves the scroll range as it was; when the range grows, the handler
    // from buildRunning scrolls again.
    if (m_followTail)
        m_partial->scrollToEnd();
    ViewSync::visible(m_cancelSpinner, hasText);
    ViewSync::text(m_cancel, strings.t(u"cancel_button"_s));
    ViewSync::enabled(m_cancel, m_model.canCancel());
}

void ResultPane::showDone(const AppModel::Done& done)
{
    const Strings& strings = m_model.strings();
    // An error's text is the application's own, in its language.
    ViewSync::typeset(m_output, done.isError ? Typesetting::appTag(AppLanguage::current()) : m_model.writingLang());
    m_output->setText(done.output);
    // The comparison stands in for the plain output while it is on.
    const bool diff = m_model.showDiff() && m_model.canShowDiff();
    ViewSync::visible(m_output, !diff);
    ViewSync::visible(m_diffBody, diff);

    // The error key counts only for an error, so a normal result never shows the way to the guide.
    const bool guide = done.isError && GuideRefusal::exitFor(done.errorKey) == GuideRefusal::Exit::Guide;
    ViewSync::visible(m_refusalExit, guide);
    ViewSync::text(m_openGuide, strings.t(u"status_open_guide"_s));

    // The copy, again, redo and edit buttons sit inside this block, so an error hides them along
    // with the notes, though the code below still sets them.
    ViewSync::visible(m_notes, !done.isError);
    const QString meta = metaLine(done, strings, AppLanguage::current());
    ViewSync::visible(m_meta, !meta.isEmpty());
    ViewSync::text(m_meta, meta);
    QStringList warnings;
    for (const QString& key : warnKeys(done.warns, done.form, strings))
        warnings.append(strings.t(key));
    setWarnings(warnings);
    ViewSync::visible(m_editedNote, m_model.editedNoteVisible());
    ViewSync::text(m_editedNote, strings.t(u"edited_saved_note"_s));
    showNote(m_proseNote, m_model.proseNoteText());
    showNote(m_profileChangedNote, m_model.profileChangedText());
    showNote(m_redoLeft, m_model.redoLeftText());

    ViewSync::text(m_copy, m_model.copyButtonText());
    ViewSync::text(m_again, strings.t(u"again_button"_s));
    ViewSync::enabled(m_again, m_model.canAgain());
    ViewSync::text(m_redo, strings.t(u"redo_button"_s));
    // Two separate answers: the redo view decides whether the button is there, canRedo whether it
    // can be pressed, so it may show disabled.
    ViewSync::visible(m_redo, m_model.redoView().has_value());
    ViewSync::enabled(m_redo, m_model.canRedo());
    ViewSync::text(m_edit, strings.t(u"edit_button"_s));
    ViewSync::enabled(m_edit, m_model.canEdit());
}

void ResultPane::showNote(QLabel* line, const std::optional<QString>& text)
{
    // Only a missing text hides the line; one that is present but empty still shows it.
    ViewSync::visible(line, text.has_value());
    ViewSync::text(line, text.value_or(QString()));
}

// Compares the texts wanted with those on the labels and rebuilds all labels on any difference, in
// wording, order or number. An unchanged list keeps its labels, so the frequent refreshes do not
// lay them out anew.
void ResultPane::setWarnings(const QStringList& texts)
{
    QStringList shown;
    for (int i = 0; i < m_warningLines->count(); ++i) {
        if (const auto* label = qobject_cast<QLabel*>(m_warningLines->itemAt(i)->widget()))
            shown.append(label->text());
    }
    // Must stand before the early return: at a first fill without warnings both lists are empty
    // and the method leaves, yet the block still has to be hidden.
    ViewSync::visible(m_warnings, !texts.isEmpty());
    if (shown == texts)
        return;
    // takeAt hands over the item but deletes neither it nor its label, so both go here, the label
    // first because it is reached through the item.
    while (QLayoutItem* item = m_warningLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& text : texts) {
        QLabel* line = TextStyles::wrapping(Style::Caption, m_warnings);
        line->setObjectName(u"result-warning"_s);
        TextStyles::secondary(line);
        line->setText(text);
        m_warningLines->addWidget(line);
    }
}
