// The rewrite window offscreen against an engine stub: its rows in every result state, a rewrite
// started with Ctrl+Return growing to its result, a click meant for Cancel as it ends pressing no
// result button, the rows under the draft box staying put, a text from the AI app waiting under
// the box, the style switch, and the sign-in sheet.
#include "window/WindowFixture.h"

#include "model/FakePresenter.h"

#include "account/SignInFlow.h"
#include "core/AppLanguage.h"
#include "files/FilesFlow.h"
#include "widgets/GrowingText.h"
#include "window/ContentView.h"
#include "window/HistoryBar.h"
#include "window/ElidedLabel.h"
#include "widgets/ReservedNote.h"
#include "window/ResultPane.h"
#include "window/SignInSheet.h"
#include "window/VavadSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>

using namespace WindowTesting;
using TestSupport::waitUntil;
using S = StatusLineTestAccess;

namespace {

// SetUp gives the view this size before a test body runs, so positions read at two moments of a
// test compare at one window size. Tests that vary the size do so from these numbers.
constexpr int windowWidth = 980;
constexpr int windowHeight = 760;

// Fills in the output alone; the other fields keep their defaults. A test that needs a redo
// allowance, parts or a notice sets them on the returned value before handing it to the model.
AppModel::Done finished(const QString& output)
{
    AppModel::Done done;
    done.output = output;
    return done;
}

QJsonObject runningAnswer(const QString& partial)
{
    return {{u"state"_s, u"running"_s}, {u"partial"_s, partial}};
}

// The values are picked to be told apart on the page: 12.34 has to come out as 12.3, a regen of 1
// brings the second-try note, and of the three warning codes future_code has no row of its own, so
// two warnings are expected from three.
QJsonObject doneAnswer(const QString& output)
{
    return {{u"state"_s, u"done"_s},
            {u"output"_s, output},
            {u"took_sec"_s, 12.34},
            {u"regen"_s, 1},
            {u"warns"_s, QJsonArray{u"typo"_s, u"future_code"_s, u"length"_s}}};
}

// A draft long enough to be rewritten in parts.
QString longDraft()
{
    // Gives word0 to word599 with single spaces between them, 4689 characters in one line. What
    // makes a test treat it as long is the plan the engine stub is told to answer, which the tests
    // set beside it.
    QStringList words;
    for (int n = 0; n < 600; ++n)
        words << u"word%1"_s.arg(n);
    return words.join(u' ');
}

// The width of each long-text view of a page put on the stack, each time its text is filled.
class FillWidths : public QObject
{
public:
    // Grows by one number per change of a watched document. The test empties it before it sets a
    // state, so what it then holds belongs to that state alone.
    QList<int> widths;

    // The stack sends ChildAdded when a page joins it, and the page's text views are looked up at
    // that moment, so they have to exist by then. From there a change of a view's document records
    // the viewport's width at that instant, which tells whether the text came before or after the
    // page had its size. The connections have this object as context and end with it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* page = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                for (GrowingText* text : page->findChildren<GrowingText*>())
                    connect(text->document(), &QTextDocument::contentsChanged, this,
                            [this, text] { widths.append(text->viewport()->width()); });
            }
        }
        // The event goes on to the stack untouched; the filter watches and swallows nothing.
        return QObject::eventFilter(watched, event);
    }
};

// Fixture for a shown ContentView on the stubbed model. The view is built on a reference to the
// model, so the model has to be there before it and outlive it; SetUp and TearDown keep that
// order.
class RewriteWindow : public ModelWithStub
{
protected:
    void SetUp() override
    {
        ModelWithStub::SetUp();
        view = std::make_unique<ContentView>(*model);
        view->resize(windowWidth, windowHeight);
        // Showing the view and letting the events run lays it out, so a test can read sizes and
        // positions from its first line.
        view->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The view goes before the base takes its part down, since it still refers to the model.
        view.reset();
        ModelWithStub::TearDown();
    }

    // Looks through the whole tree below the view by object name and type, hidden widgets
    // included, and gives nullptr when nothing matches. A page that has not been made yet is such
    // a miss, so a lookup for a row on it belongs after its state has shown.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
    bool shows(const QString& name) const
    {
        const QWidget* w = find(name);
        // isVisibleTo asks whether the widget would be seen if the view were, so a hidden page
        // hides the rows on it too. A widget that does not exist counts as not shown: an
        // EXPECT_FALSE on this passes both for a hidden row and for one not made.
        return w && w->isVisibleTo(view.get());
    }

    std::unique_ptr<ContentView> view;
};

} // namespace

TEST_F(RewriteWindow, EveryRowIsThereInEachResultState)
{
    const QStringList inputRows = {u"input-form-switch"_s, u"input-block"_s,     u"input-editor"_s,
                                   u"input-placeholder"_s, u"vavad-switch"_s,    u"input-count"_s,
                                   u"rewrite-button"_s,    u"input-split-note"_s, u"input-length-note"_s,
                                   u"input-writing-lang-note"_s};
    const QStringList resultRows = {u"result-empty-hint"_s, u"result-busy"_s,    u"result-partial"_s,
                                    u"result-tail"_s,       u"cancel-button"_s,  u"result-output"_s,
                                    u"result-refusal-exit"_s, u"result-meta"_s, u"result-warnings"_s,
                                    u"result-copy"_s,       u"result-again"_s,   u"result-edit"_s};
    const QList<QPair<const char*, ResultState>> states = {
        {"empty", ResultState()},
        {"running", ResultState(AppModel::Running{u"Dear"_s, 0, 0, std::nullopt, false})},
        {"done", ResultState(finished(u"Dear team"_s))},
        {"canceled", ResultState(ResultState::Canceled{u"Dear"_s})},
    };
    // Each page of the result pane is made the first time its state shows.
    for (const auto& [name, state] : states) {
        // The state is put straight into the model, and changed() is emitted by hand to make the
        // view follow. The checks further down come right after the emit with no turn of the event
        // loop, so the view has to take the state over within the signal.
        A::setResult(*model, state);
        emit model->changed();
    }
    // The second pass asks that the names exist in whichever state is current, shown or not: going
    // to another state hides a page and must not delete it. Without the first pass the rows of
    // pages not yet visited would be missing.
    for (const auto& [name, state] : states) {
        SCOPED_TRACE(name);
        A::setResult(*model, state);
        emit model->changed();
        for (const QString& row : inputRows + resultRows + QStringList{u"top-bar"_s, u"status-line"_s,
                                                                         u"screen-switch"_s, u"history-bar"_s})
            EXPECT_NE(find(row), nullptr) << row.toStdString();
    }
    // What each state shows of the result pane.
    A::setResult(*model, ResultState());
    emit model->changed();
    EXPECT_TRUE(shows(u"result-empty-hint"_s));
    EXPECT_FALSE(shows(u"result-output"_s));
    // A run with no text yet and the last field true shows the busy row with the redo words and no
    // cancel spinner. The run set after it has text and that field false: the partial text takes
    // the busy row's place and the spinner shows.
    A::setResult(*model, AppModel::Running{QString(), 0, 0, std::nullopt, true});
    emit model->changed();
    EXPECT_TRUE(shows(u"result-busy"_s));
    EXPECT_FALSE(shows(u"result-cancel-spinner"_s));
    EXPECT_EQ(find<QLabel>(u"result-busy-text"_s)->text(), model->strings().t(u"redo_busy"_s));
    A::setResult(*model, AppModel::Running{u"Dear"_s, 0, 0, std::nullopt, false});
    emit model->changed();
    EXPECT_FALSE(shows(u"result-busy"_s));
    EXPECT_TRUE(shows(u"result-partial"_s));
    EXPECT_TRUE(shows(u"result-cancel-spinner"_s));
}

TEST_F(RewriteWindow, TheHistoryShowsFiveWholeRowsWhosePreviewsEndAfterAWordWithAnEllipsis)
{
    // Long drafts of either language, one stopped part-way, as an account's history holds them.
    const QString english = u"Thank you for the meeting yesterday, the notes are attached.\n"_s.repeated(8);
    const QString japanese = u"先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。"_s.repeated(8);
    QList<HistoryItem> rows;
    for (int i = 0; i < HistoryBar::rowLimit; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.at = 1767225600.0 + 60 * i;
        item.jobId = u"j"_s + QString::number(i);
        // Odd rows are Japanese and even ones English, so the part-way row, i == 3, is a Japanese
        // one. The word checks at the end of the loop run on the English rows, which carry no such
        // mark.
        item.lang = i % 2 == 1 ? u"ja"_s : u"en"_s;
        item.input = i % 2 == 1 ? japanese : english;
        item.output = item.input;
        item.form = u"draft"_s;
        item.partial = i == 3;
        rows.append(item);
    }
    A::setHistory(*model, rows);
    QApplication::processEvents();
    picture(*view, u"history-five-rows"_s);

    auto* list = find<QScrollArea>(u"history-list"_s);
    ASSERT_NE(list, nullptr);
    // The viewport's own rectangle starts at 0,0, and rows and labels are mapped into the same
    // coordinates, so contains() is true just when a widget is in sight without scrolling.
    const QRect inSight = list->viewport()->rect();
    for (int i = 0; i < HistoryBar::rowLimit; ++i) {
        auto* row = find(u"history-row-"_s + QString::number(i));
        ASSERT_NE(row, nullptr) << "row " << i;
        // The whole row lies in the list's view: none is cut at the bar's lower edge or its side.
        const QRect at(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        EXPECT_TRUE(inSight.contains(at)) << "row " << i << " at " << at.x() << "," << at.y() << " " << at.width()
                                          << "x" << at.height() << " in a view of " << inSight.width() << "x"
                                          << inSight.height();
        auto* preview = row->findChild<ElidedLabel*>(u"history-preview"_s);
        ASSERT_NE(preview, nullptr);
        // A row squeezed into the bar stays in the view but cuts its letters: each line of text
        // keeps its full height, inside the view.
        for (QWidget* label : {row->findChild<QWidget*>(u"history-stamp"_s), static_cast<QWidget*>(preview)}) {
            ASSERT_NE(label, nullptr) << "row " << i;
            const QRect drawn(label->mapTo(list->viewport(), QPoint(0, 0)), label->size());
            EXPECT_GE(drawn.height(), label->fontMetrics().height())
                << "row " << i << ": " << label->objectName().toStdString() << " is " << drawn.height()
                << " px tall, its letters " << label->fontMetrics().height();
            EXPECT_TRUE(inSight.contains(drawn)) << "row " << i << ": " << label->objectName().toStdString();
        }
        const QString shown = preview->text();
        ASSERT_TRUE(shown.endsWith(u'\u2026')) << "row " << i << ": " << shown.toStdString();
        // The ellipsis is one character, so chopping one leaves the words of the preview.
        // simplified() turns the line break after each repeated English sentence into one space,
        // as the preview does, so the kept words have to be the start of the joined draft.
        const QString kept = shown.chopped(1);
        const QString joined = rows[i].input.simplified();
        ASSERT_TRUE(joined.startsWith(kept)) << "row " << i << ": " << shown.toStdString();
        // The character after the kept words has to be a space. With "Thank you for" kept, 13
        // characters, joined.at(13) is the space before "the"; had it stopped at "Thank you fo",
        // position 12 would hold the r. The Japanese draft has no spaces, so the rule is not asked
        // of it.
        if (rows[i].lang == u"en"_s) {
            // A word is never cut in two, and the row is wide enough to show the preview whole.
            EXPECT_EQ(joined.at(kept.size()), u' ') << "row " << i << ": " << shown.toStdString();
            // The preview's text already ends in an ellipsis of its own. The label must not
            // shorten it a second time for want of width.
            EXPECT_FALSE(preview->isElided()) << "row " << i;
        }
    }
}

TEST_F(RewriteWindow, TheStartBuildsTheFirstScreenOnlyAndEachPageComesTheFirstTimeItsStateShows)
{
    // Shown at the start: the empty page, the editor, the history; nothing the start does not show.
    EXPECT_TRUE(shows(u"result-empty-hint"_s));
    EXPECT_TRUE(shows(u"input-editor"_s));
    EXPECT_TRUE(shows(u"history-bar"_s));
    for (const QString& page : {u"result-running"_s, u"result-done"_s, u"result-editing"_s, u"result-canceled"_s,
                                u"result-stopped"_s, u"files-list"_s, u"kp-mode-switch"_s, u"kp-fields"_s})
        EXPECT_EQ(find(page), nullptr) << page.toStdString() << " was made before it was needed";
    // Looked for among the children and not through signInSheet(): that call hands out a sheet
    // even before the model has asked for one, so using it here would make the very thing that
    // must not exist yet.
    EXPECT_EQ(view->findChild<SignInSheet*>(), nullptr);

    AppModel::Stopped stopped;
    stopped.partial = u"Dear team,"_s;
    stopped.doneParts = 1;
    stopped.partsTotal = 3;
    const QList<QPair<QString, ResultState>> states = {
        {u"result-running"_s, ResultState(AppModel::Running{u"Dear"_s, 0, 0, std::nullopt, false})},
        {u"result-done"_s, ResultState(finished(u"Dear team"_s))},
        {u"result-canceled"_s, ResultState(ResultState::Canceled{u"Dear"_s})},
        {u"result-stopped"_s, ResultState(stopped)},
    };
    QWidget* pane = find(u"result-pane"_s);
    ASSERT_NE(pane, nullptr);
    // Direct children only, so that the stack found is the pane's own and not one nested deeper in
    // a page.
    auto* pages = pane->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pages, nullptr);
    QMap<QString, QWidget*> made;
    FillWidths fills;
    // The empty page is already on the stack by now, so the filter sees the pages added from here
    // on. It lives on the test's stack and is gone before the view; Qt drops the filter and its
    // connections with it.
    pages->installEventFilter(&fills);
    // Twice round: the second visit finds the page made on the first.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, state] : states) {
            SCOPED_TRACE(name.toStdString());
            fills.widths.clear();
            A::setResult(*model, state);
            emit model->changed();
            QWidget* page = find(name);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(pages->currentWidget(), page);
            EXPECT_TRUE(shows(name));
            EXPECT_FALSE(shows(u"result-empty-hint"_s));
            if (round == 0) {
                made.insert(name, page);
                // The page had its size when it was filled, so its text was laid out once, at the
                // width it keeps, not first at the size the page was made with.
                QCoreApplication::processEvents();
                const auto* text = page->findChild<GrowingText*>();
                ASSERT_NE(text, nullptr);
                // Without this check an empty list would let the loop below pass with nothing
                // compared. Text put in before the page joined the stack is not recorded, and that
                // is what the empty list gives away.
                EXPECT_FALSE(fills.widths.isEmpty()) << "filled before it was on the stack";
                for (const int width : std::as_const(fills.widths))
                    EXPECT_EQ(width, text->viewport()->width());
            } else {
                EXPECT_EQ(page, made.value(name)) << "made again";
            }
        }
    }
    // The correction editor over a result, on its first use.
    A::setResult(*model, finished(u"Dear team"_s), u"job-1"_s);
    // The editing page was not in the list of states above, so this is the first time it is needed
    // and beginEdit() has to bring it about. Its text comes from the model's editingText(), and
    // canceling goes back to the result page.
    model->beginEdit();
    ASSERT_TRUE(model->isEditing());
    EXPECT_TRUE(shows(u"result-editing"_s));
    EXPECT_EQ(find<QPlainTextEdit>(u"result-edit-text"_s)->toPlainText(), model->editingText());
    model->cancelEdit();
    EXPECT_TRUE(shows(u"result-output"_s));
    picture(*view, u"pages-made-on-first-use"_s);

    // The sign-in sheet comes the first time the model asks for it.
    engine.setStatus({{u"engine"_s, u"cloud"_s},
                      {u"state"_s, u"error"_s},
                      {u"error"_s, u"status_error_signin"_s},
                      {u"account"_s, QJsonObject{{u"signed_in"_s, false}}}});
    // setStatus changes what the stub will answer; the model and the window learn of it with this
    // read.
    readStatus();
    auto* sheet = view->findChild<SignInSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet the model's request brought up and the one the accessor returns have to be the
    // same object, or the view would hold two.
    EXPECT_EQ(sheet, view->signInSheet());
    EXPECT_TRUE(sheet->findChild<QPushButton*>(u"signin-browser"_s)->isVisibleTo(sheet));
}

TEST_F(RewriteWindow, CtrlReturnStartsTheRewriteAndTheResultGrowsToItsMetaLine)
{
    // The answers the job gives in turn, counted from 0. holdAt(2) keeps the stub at "Dear team,
    // the meeting", so the running state lasts as long as the test looks at it; holdAt(3) later
    // lets the finished answer through.
    engine.job = {runningAnswer(QString()), runningAnswer(u"Dear team,"_s),
                  runningAnswer(u"Dear team, the meeting"_s), doneAnswer(u"Dear team, the meeting moves to Friday."_s)};
    engine.holdAt(2);
    picture(*view, u"idle"_s);
    EXPECT_TRUE(shows(u"input-placeholder"_s));
    EXPECT_FALSE(find<QPushButton>(u"rewrite-button"_s)->isEnabled());

    auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
    editor->setFocus();
    const QString draft = u"Hello team, the meeting moves to Friday at ten. Please bring the notes from last week "
                          "and the figures for the spring plan so we can close it in one go."_s;
    QTest::keyClicks(editor, draft);
    EXPECT_EQ(model->input(), draft);
    EXPECT_FALSE(shows(u"input-placeholder"_s));
    EXPECT_EQ(find<QLabel>(u"input-count"_s)->text(), model->countText());
    ASSERT_TRUE(find<QPushButton>(u"rewrite-button"_s)->isEnabled());

    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // The editor has focus and would take Return as a line break. The text has to stay equal to
    // the model's, so the shortcut must use the key up before the editor does.
    EXPECT_EQ(editor->toPlainText(), model->input()) << "Ctrl+Return typed a line break";
    // The request goes out after the key press has returned, so the test waits for the stub to
    // receive it.
    ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/rewrite"_s).isEmpty(); }));
    EXPECT_EQ(requests(u"/api/rewrite"_s).first().jsonBody().value(u"text"_s).toString(), model->input());

    ASSERT_TRUE(waitUntil([&] { return find<GrowingText>(u"result-partial"_s)->text() == u"Dear team, the meeting"_s; }));
    EXPECT_TRUE(shows(u"cancel-button"_s));
    EXPECT_TRUE(find<QPushButton>(u"cancel-button"_s)->isEnabled());
    picture(*view, u"running"_s);
    engine.holdAt(3);

    ASSERT_TRUE(waitUntil([&] { return shows(u"result-output"_s); }));
    EXPECT_EQ(find<GrowingText>(u"result-output"_s)->text(), u"Dear team, the meeting moves to Friday."_s);
    const QString meta = find<QLabel>(u"result-meta"_s)->text();
    EXPECT_TRUE(shows(u"result-meta"_s));
    // This compares the label with the function that writes the line, which would pass whatever
    // that function wrote. The checks below pin the words themselves: the time first, rounded from
    // 12.34 to 12.3, then the dot, and the note for one more try at the end.
    EXPECT_EQ(meta, ResultPane::metaLine(*model->result().done(), model->strings(), AppLanguage::current()));
    // The time and the note on the engine's second try stand apart: "12.3 s · Rewritten once more…".
    const QString took = model->strings().fill(u"took_pattern"_s, {{u"sec"_s, u"12.3"_s}});
    EXPECT_TRUE(meta.startsWith(took + u" \u00b7 "_s)) << meta.toStdString();
    EXPECT_TRUE(meta.endsWith(model->strings().fill(u"regen_note_pattern"_s, {{u"n"_s, u"1"_s}}))) << meta.toStdString();
    const QList<QLabel*> warnings = find(u"result-warnings"_s)->findChildren<QLabel*>(u"result-warning"_s);
    // Typo and length come through in the order the engine sent them. The code between them,
    // future_code, adds no row and does not stop the one after it.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings.at(0)->text(), model->strings().t(u"warn_typo"_s));
    EXPECT_EQ(warnings.at(1)->text(), model->strings().t(u"warn_length"_s));
    EXPECT_TRUE(find<QPushButton>(u"result-again"_s)->isEnabled());
    picture(*view, u"done"_s);
    // One press, one request: the shortcut must not start the rewrite a second time along the way.
    EXPECT_EQ(requests(u"/api/rewrite"_s).size(), 1);
}

// A click aimed at Cancel as a long rewrite ends lands where a result button has taken its place:
// for as long as a hand takes to stop (a second) it presses nothing; a click there after that
// presses the button, which asks before a second long rewrite.
TEST_F(RewriteWindow, AClickWhereCancelStoodUpToASecondAfterTheEndPressesNothingAndALaterOneDoes)
{
    FakePresenter presenter;
    model->setPresenter(&presenter);
    // The presenter is a local, so the model has to let go of it before it dies. The guard is
    // declared after it and therefore runs first, also when an ASSERT leaves the test early.
    const auto unset = qScopeGuard([&] { model->setPresenter(nullptr); });
    // With confirm true the model puts a question to the presenter before a long rewrite. The test
    // counts questions by their title, so the question after the later click can be told from the
    // one that started this rewrite.
    engine.plan = QJsonObject{{u"parts"_s, 6}, {u"eta_sec"_s, 120}, {u"confirm"_s, true}};
    engine.job = {runningAnswer(u"Dear team,"_s), doneAnswer(u"Dear team, the meeting moves to Friday."_s)};
    engine.holdAt(0);
    auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
    editor->setFocus();
    editor->insertPlainText(longDraft());
    const QString asked = model->strings().t(u"split_confirm_title"_s);
    const auto questions = [&] { return presenter.asked.count(asked); };
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shows(u"cancel-button"_s) && find<GrowingText>(u"result-partial"_s)->text() == u"Dear team,"_s; }));
    ASSERT_EQ(questions(), 1) << "the long rewrite started unasked";
    // The first question has been answered and the job runs. From here on the presenter says no,
    // so the later click gets as far as asking and sends no second rewrite, which the request
    // count at the end relies on.
    presenter.answer = false;
    auto* cancel = find<QPushButton>(u"cancel-button"_s);
    QWidget* window = view->window();
    // Taken in the window's coordinates while Cancel is still in its place. Once the result shows,
    // the same point is used to find the button that took over.
    const QPoint aimed = cancel->mapTo(window, cancel->rect().center());

    // Time since the end lies between these two: one started before the engine may tell it, one
    // once the result shows.
    QElapsedTimer beforeEnd;
    // beforeEnd starts before the stub may end the job, so it reads no less than the true time
    // since the end; afterEnd starts once the result is seen, so it reads no more. A click is
    // judged by whichever bound proves its side of the second.
    beforeEnd.start();
    engine.holdAt(1);
    ASSERT_TRUE(waitUntil([&] { return shows(u"result-output"_s); }));
    QElapsedTimer afterEnd;
    afterEnd.start();
    auto* under = qobject_cast<QPushButton*>(window->childAt(aimed));
    ASSERT_NE(under, nullptr) << "no result button where Cancel stood";
    ASSERT_TRUE(under->isEnabled()) << under->objectName().toStdString();
    int pressed = 0;
    QObject::connect(under, &QPushButton::clicked, under, [&] { ++pressed; });

    // Through the window, as the pointer clicks: the window finds what is under it.
    constexpr qint64 handStops = 1000;
    struct Click
    {
        qint64 at;                  // ms after the end
        const QElapsedTimer* clock; // the bound that keeps the click on its side of the second
    };
    // The two early clicks are timed by the longer clock and the late one by the shorter, so each
    // aims at its own side of 1000 ms. On a slow machine a click may still fall between the
    // bounds, say 960 ms by afterEnd and 1010 by beforeEnd, and then neither branch below judges
    // it.
    for (const Click& click : {Click{400, &beforeEnd}, Click{900, &beforeEnd}, Click{1300, &afterEnd}}) {
        while (click.clock->elapsed() < click.at)
            QTest::qWait(5);
        // The lower bound is read before the click and the upper one after its events have run, so
        // the press happened somewhere between the two.
        const qint64 earliest = afterEnd.elapsed();
        const int before = pressed;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, aimed);
        QApplication::processEvents();
        const qint64 latest = beforeEnd.elapsed();
        SCOPED_TRACE(u"a click %1 to %2 ms after the end"_s.arg(earliest).arg(latest).toStdString());
        if (latest < handStops) {
            EXPECT_EQ(pressed, before) << under->objectName().toStdString() << " was pressed by the click meant for Cancel";
        } else if (earliest >= handStops) {
            EXPECT_EQ(pressed, before + 1) << "a click once the hand had stopped did not press "
                                           << under->objectName().toStdString();
            EXPECT_TRUE(waitUntil([&] { return questions() == 2; })) << "the press asked nothing";
        }
    }
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(requests(u"/api/rewrite"_s).size(), 1);
}

TEST_F(RewriteWindow, TheButtonsStayPutWhenTheLongTextNoteComesAndThePlaceholderSpansTheBox)
{
    // The placeholder wraps at the box's edge, not at half of it.
    auto* placeholder = find<QLabel>(u"input-placeholder"_s);
    const QWidget* block = find(u"input-block"_s);
    ASSERT_TRUE(shows(u"input-placeholder"_s));
    // The room inside the block is its width less the margin on both sides, and 2 pixels are
    // allowed for rounding. A placeholder wrapping at half the box would fall far short of that.
    EXPECT_GE(placeholder->width(), block->width() - 2 * block->contentsMargins().left() - 2);
    // Without its margins the label may be up to one pixel less than two lines tall. That leaves
    // slack around a single line and still fails as soon as the text wraps to a second.
    EXPECT_LE(placeholder->height() - placeholder->contentsMargins().top() - placeholder->contentsMargins().bottom(),
              2 * placeholder->fontMetrics().lineSpacing() - 1)
        << "the short placeholder takes more than one line";

    // confirm is false here, as the test is after the note and not the question. The note appears
    // when the plan has come back for the pasted draft, so its text is waited for.
    engine.plan = QJsonObject{{u"parts"_s, 3}, {u"eta_sec"_s, 600}, {u"confirm"_s, false}};
    auto* button = find<QPushButton>(u"rewrite-button"_s);
    const auto buttonTop = [&] { return button->mapTo(view.get(), QPoint(0, 0)).y(); };
    const int before = buttonTop();
    picture(*view, u"long-text-before"_s);
    // A long draft pasted in: the engine's plan brings the note under the buttons.
    auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
    editor->setFocus();
    editor->insertPlainText(longDraft());
    ASSERT_TRUE(waitUntil([&] { return !find<QLabel>(u"input-split-note"_s)->text().isEmpty(); }));
    QApplication::processEvents();
    EXPECT_TRUE(shows(u"input-split-note"_s));
    EXPECT_EQ(buttonTop(), before) << "the buttons moved when the note came";
    picture(*view, u"long-text-note"_s);
}

// The long-text note, a file plan being asked for and the history's rows come and go around the
// draft pane's lower rows: the style row, both buttons and the history stay where they are, in a window of its usual height and
// in one as low as it goes (a small screen), which the window's least height would move.
TEST_F(RewriteWindow, TheLowerLeftColumnHoldsStillAsTheLongTextNoteAndTheFilePlanComeAndGo)
{
    engine.setStatus(twoStyles());
    // The stub's statuses add up: this call leaves the two styles in place, so a single read
    // brings both the style row and the files row.
    engine.setStatus({{u"files"_s, QJsonObject{{u"enabled"_s, true}}}});
    readStatus();
    engine.plan = QJsonObject{{u"parts"_s, 3}, {u"eta_sec"_s, 600}, {u"confirm"_s, false}};
    auto* note = find<QLabel>(u"input-split-note"_s);
    // Gives the window's size and the top of each row as one line of text, so a failed comparison
    // prints what moved. The size is part of it because a growing minimum height would enlarge the
    // window at its lowest. A row that is missing reads -1.
    const auto places = [&] {
        QApplication::processEvents();
        QStringList out{u"window %1x%2"_s.arg(view->window()->width()).arg(view->window()->height())};
        for (const QString& name : {u"vavad-switch"_s, u"files-button-row"_s, u"rewrite-button"_s, u"history-bar"_s}) {
            const QWidget* w = find(name);
            out << u"%1 at %2"_s.arg(name).arg(w ? w->mapTo(view.get(), QPoint(0, 0)).y() : -1);
        }
        return out.join(u" | "_s).toStdString();
    };
    const auto longText = [&](bool on) {
        model->setInput(on ? longDraft() : QString());
        // For on the wait ends when the note has text, for off when it is empty. An ASSERT inside
        // a lambda leaves just the lambda; the test itself goes on to the next comparison.
        ASSERT_TRUE(waitUntil([&] { return note->text().isEmpty() != on; }));
    };
    const auto planAsked = [&](bool on) { model->files().setPlanPending(on); };
    // In the application's window, under its menu bar.
    QMainWindow host;
    host.menuBar()->addMenu(u"KIVO Vavad"_s);
    host.setCentralWidget(view.get());
    // setCentralWidget makes the host the view's parent and owner, while the fixture's unique_ptr
    // owns it as well. The guard runs before the host is destroyed and takes the view back out, so
    // that it is not deleted twice.
    const auto giveBack = qScopeGuard([&] { host.takeCentralWidget(); view->setParent(nullptr); });
    host.show();
    // A height of 0 is raised by Qt to the window's least height, so the second round runs in the
    // lowest window possible without the test having to know its number.
    for (const int height : {windowHeight, 0}) {
        SCOPED_TRACE(height ? "at its usual height" : "as low as it goes");
        host.resize(windowWidth, height);
        QApplication::processEvents();
        ASSERT_TRUE(shows(u"vavad-switch"_s) && shows(u"files-button-row"_s));
        const std::string before = places();
        // The steps go through the note alone, note and plan together, the plan alone, and
        // neither, with the places read after each change. A layout that lends the room of one row
        // to the other passes the single cases and fails on the way between them.
        longText(true);
        EXPECT_EQ(places(), before) << "the note came";
        planAsked(true);
        EXPECT_TRUE(shows(u"files-plan-cancel"_s));
        EXPECT_EQ(places(), before) << "the file plan was asked for under the note";
        longText(false);
        EXPECT_EQ(places(), before) << "the note went while the plan was asked for";
        planAsked(false);
        EXPECT_EQ(places(), before) << "the plan's question went";
        planAsked(true);
        EXPECT_EQ(places(), before) << "the file plan was asked for alone";
        planAsked(false);
        // A long text stopped part-way leaves its row, tagged, in the history under the column.
        HistoryItem stopped;
        stopped.input = longDraft();
        stopped.lang = u"en"_s;
        stopped.partial = true;
        stopped.doneParts = 1;
        A::setHistory(*model, {stopped});
        EXPECT_EQ(places(), before) << "a row that stopped part-way came into the history";
        // The history is emptied again so that the next height starts from the same state as this
        // one did.
        A::setHistory(*model, {});
        if (height == 0)
            picture(host, u"left-column-lowest"_s);
    }
}

TEST_F(RewriteWindow, NothingUnderTheDraftBoxMovesWhileTheUserTypesPastTheShortestText)
{
    // Two styles and file rewriting: the style row and both buttons show.
    engine.setStatus(twoStyles());
    engine.setStatus({{u"files"_s, QJsonObject{{u"enabled"_s, true}}}});
    readStatus();
    // One row per way of counting: 26 presses of "w " make 26 words, 52 presses of "a" make 52
    // characters. Both have to end past the shortest allowed text, which the lengthHintKey() check
    // after the typing confirms.
    struct Row {
        const char* name;
        QString lang;
        QString keys; // one press of the row's unit
        int presses;  // past the built-in shortest text
    };
    const QList<Row> rows{
        {"English, counted in words", u"en"_s, u"w "_s, 26},
        {"Japanese, counted in characters", u"ja"_s, u"a"_s, 52},
    };
    // Where the draft box, the style row, the buttons and the notes stand in the window.
    const auto places = [&] {
        QStringList out;
        for (const QString& name : {u"input-block"_s, u"vavad-switch"_s, u"files-button"_s, u"rewrite-button"_s,
                                    u"input-split-note"_s, u"input-length-note"_s}) {
            const QWidget* w = find(name);
            const QRect r(w ? w->mapTo(view.get(), QPoint(0, 0)) : QPoint(), w ? w->size() : QSize());
            out << u"%1 %2,%3 %4x%5"_s.arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        return out.join(u" | "_s).toStdString();
    };
    bool langNoteShown = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->setInput(QString());
        // Sets the language without the model's usual reaction, so changed() is emitted by hand
        // for the window to take it up. The places are read after that, since the language itself
        // may bring a note and the typing is what is being tested.
        A::setWritingLangQuietly(*model, row.lang);
        emit model->changed();
        QApplication::processEvents();
        ASSERT_TRUE(shows(u"vavad-switch"_s) && shows(u"files-button"_s));
        langNoteShown = langNoteShown || shows(u"input-writing-lang-note"_s);
        const std::string before = places();
        auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
        editor->setFocus();
        bool shortShown = false;
        for (int n = 1; n <= row.presses; ++n) {
            QTest::keyClicks(editor, row.keys);
            QApplication::processEvents();
            // Gathered over the presses, because the too-short note is gone again by the last one.
            // Without it a note that never appeared would pass as one that moves nothing.
            shortShown = shortShown || !find<QLabel>(u"input-length-note"_s)->text().isEmpty();
            // ASSERT stops at the first press that moves something; the message then names the
            // very press, and the remaining ones do not repeat the failure.
            ASSERT_EQ(places(), before) << "after " << n << " presses";
        }
        EXPECT_TRUE(shortShown) << "the too-short note never came";
        EXPECT_EQ(model->lengthHintKey(), std::nullopt) << "not typed past the shortest text";
        EXPECT_TRUE(find<QLabel>(u"input-length-note"_s)->text().isEmpty());
        picture(*view, u"typed-past-the-shortest-"_s + row.lang);
    }
    // Gathered over both languages: in at least one of them the language note took its room under
    // the box while the places were compared.
    EXPECT_TRUE(langNoteShown) << "the writing-language note showed in neither language";
}

TEST_F(RewriteWindow, NothingUnderTheDraftBoxMovesWhenTheWritingLanguageChanges)
{
    auto* button = find<QPushButton>(u"rewrite-button"_s);
    auto* note = find<QLabel>(u"input-length-note"_s);
    // Runs the pending events before it measures, so a layout change still waiting counts.
    // Position and size go into one string that is easy to read when a comparison fails.
    const auto place = [&] {
        QApplication::processEvents();
        const QRect r(button->mapTo(view.get(), QPoint(0, 0)), button->size());
        return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString();
    };
    // An English draft rewritten as Japanese: the engine refuses it for its language.
    engine.rewriteRefusal = u"input_not_writing_lang"_s;
    auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
    editor->setFocus();
    QTest::keyClicks(editor, u"Hello team, the meeting moves to Friday at ten. Please bring the notes from last week "
                             "and the figures for the spring plan so we can close it in one go."_s);
    // At widths where the refusal takes a line more than the notes foreseen, and where it does not.
    QSet<bool> langNote;
    // Thirteen widths, 760 to 1240 in steps of 40. Whether the refusal needs one more line than
    // was kept free depends on where the text wraps, so a single width could miss it.
    for (int width = 760; width <= 1240; width += 40) {
        SCOPED_TRACE(width);
        view->resize(width, windowHeight);
        // The inner loop ends on English, so the language is set back before the click; the
        // refusal is for a text not in the writing language.
        model->setWritingLang(u"ja"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !note->text().isEmpty(); }));
        EXPECT_EQ(note->text(), model->strings().t(u"input_not_writing_lang"_s));
        const std::string refused = place();
        if (width == 760)
            picture(*view, u"writing-language-refused"_s);

        // The user changes the writing language, and back: the refusal and the language note go
        // and come, and the button stays where it was clicked.
        for (const QString& lang : {u"en"_s, u"ja"_s, u"en"_s}) {
            SCOPED_TRACE(lang.toStdString());
            model->setWritingLang(lang);
            // place() runs the events and so comes first; the note and the language line are
            // looked at after the change has been laid out. Going back to Japanese does not bring
            // the old refusal back, so the note is empty on all three turns.
            const std::string now = place();
            EXPECT_TRUE(note->text().isEmpty());
            langNote.insert(shows(u"input-writing-lang-note"_s));
            EXPECT_EQ(now, refused);
        }
    }
    // The set collects true and false as seen. Both have to be in it, or the language note never
    // came and went and the steady button proves nothing about it.
    EXPECT_EQ(langNote.size(), 2) << "the writing-language note showed in both languages or in neither";
    picture(*view, u"writing-language-changed"_s);
}

TEST_F(RewriteWindow, ATextFromTheAIAppThatWaitsBehindARewriteIsShownAndAClickPutsItIn)
{
    engine.job = {runningAnswer(u"Dear team,"_s), doneAnswer(u"Dear team, the meeting moves to Friday."_s)};
    // The job stays at its first answer, so the rewrite is still running when the text from the AI
    // app arrives. The wait for a request to /api/result below makes sure that the job is really
    // under way.
    engine.holdAt(0);
    auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
    editor->setFocus();
    const QString draft = u"Hello team, the meeting moves to Friday at ten. Please bring the notes from last week "
                          "and the figures for the spring plan so we can close it in one go."_s;
    QTest::keyClicks(editor, draft);
    auto* rewrite = find<QPushButton>(u"rewrite-button"_s);
    QTest::mouseClick(rewrite, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/result"_s).isEmpty(); }));
    ASSERT_FALSE(shows(u"input-inbox-line"_s));
    const auto buttonTop = [&] { return rewrite->mapTo(view.get(), QPoint(0, 0)).y(); };
    const int before = buttonTop();

    // The AI app sends a text while the rewrite runs: the poll finds it, and the line says so.
    engine.inboxText = u"From the AI app: the meeting moves to Monday."_s;
    // One poll is run by hand, so the test does not depend on when the model would next look at
    // the inbox.
    ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
    QApplication::processEvents();
    auto* take = find<QPushButton>(u"input-inbox-take"_s);
    ASSERT_TRUE(shows(u"input-inbox-line"_s)) << "nothing under the box says that a text waits";
    EXPECT_EQ(find<QLabel>(u"input-inbox-note"_s)->text(), model->strings().t(u"inbox_waiting_note"_s));
    // While the rewrite runs the line tells of the text and offers nothing. Taking it in now would
    // change the draft under a running job.
    EXPECT_FALSE(take->isEnabled()) << "offered while the rewrite runs";
    EXPECT_EQ(buttonTop(), before) << "the buttons moved when the line came";
    picture(*view, u"inbox-waits-behind-a-rewrite"_s);

    // The rewrite ends: the draft stays, and the line offers the text.
    engine.holdAt(1);
    ASSERT_TRUE(waitUntil([&] { return shows(u"result-output"_s); }));
    ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
    QApplication::processEvents();
    // A waiting text must not replace the user's draft by itself, not even at the poll after the
    // rewrite has ended. The draft changes with the click on the button further down.
    EXPECT_EQ(editor->toPlainText(), draft);
    ASSERT_TRUE(shows(u"input-inbox-line"_s));
    ASSERT_TRUE(take->isEnabled());
    picture(*view, u"inbox-waits-after-the-rewrite"_s);

    QTest::mouseClick(take, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == u"From the AI app: the meeting moves to Monday."_s; }));
    QApplication::processEvents();
    EXPECT_FALSE(shows(u"input-inbox-line"_s));
    // One click takes the text once, and the line goes as soon as nothing waits any more.
    EXPECT_EQ(requests(u"/api/inbox/take"_s).size(), 1);
    picture(*view, u"inbox-put-in"_s);
}

TEST(ReservedNote, ARefusalNotForeseenKeepsItsRoomWhenTypingClearsIt)
{
    ReservedNote note;
    // The note is told beforehand which texts may come and keeps room for them while it is empty,
    // which is why the height is already above 0 with no note set.
    note.setRoomFor({u"Too short."_s});
    const int foreseen = note.heightForWidth(200);
    EXPECT_GT(foreseen, 0) << "no room while no note shows";
    note.setNote(u"The engine refused the text for a reason that takes several lines to tell in a narrow pane."_s);
    const int refused = note.heightForWidth(200);
    EXPECT_GT(refused, foreseen);
    note.setNote(QString());
    // The room grew with the longer refusal and stays that way once the note is cleared. If it
    // shrank back, whatever lies under it would jump at the first key typed.
    EXPECT_EQ(note.heightForWidth(200), refused);
    // A new set of texts (another language) gives the room up.
    note.setRoomFor({u"Trop court."_s});
    EXPECT_EQ(note.heightForWidth(200), foreseen);
}

TEST_F(RewriteWindow, RunningTextGrowsAtItsEndAndKeepsTheReadersSelection)
{
    const auto run = [&](const QString& text) {
        A::setResult(*model, AppModel::Running{text, 0, 0, std::nullopt, false});
        emit model->changed();
    };
    QString text = u"Dear team,\n"_s;
    run(text);
    // Made with the running page, the first time a job runs.
    auto* partial = find<GrowingText>(u"result-partial"_s);
    ASSERT_NE(partial, nullptr);
    // The reader selects "team" while the job goes on.
    QTextCursor selection = partial->textCursor();
    // Positions count characters from 0: "Dear " fills 0 to 4, so 5 to 9 covers "team".
    selection.setPosition(5);
    selection.setPosition(9, QTextCursor::KeepAnchor);
    partial->setTextCursor(selection);
    // Held from before the updates and compared after them. Adding text at the end leaves the
    // first block as it was; setting the whole text anew would make another one, and would lose
    // the selection and the place in the text as well.
    const QTextBlock firstBlock = partial->document()->firstBlock();
    for (int part = 0; part < 30; ++part) {
        text += u"the meeting moves to Friday and the figures come with it. "_s.repeated(4) + u'\n';
        run(text);
    }
    EXPECT_EQ(partial->toPlainText(), text);
    EXPECT_EQ(partial->textCursor().selectedText(), u"team"_s) << "a new part moved the selection";
    EXPECT_EQ(partial->document()->firstBlock(), firstBlock) << "a new part replaced the text";
    QApplication::processEvents();
    // At the maximum the last line is in sight. The check after it makes sure that the text is
    // taller than the view, as a view with nothing to scroll would pass with 0 equal to 0.
    EXPECT_EQ(partial->verticalScrollBar()->value(), partial->verticalScrollBar()->maximum())
        << "the end of the text is out of sight";
    EXPECT_GT(partial->verticalScrollBar()->maximum(), 0);

    // Text that is not a continuation (another job) replaces what was shown.
    run(u"Hello"_s);
    // "Hello" does not begin with the text shown before, so it cannot be appended. The document is
    // replaced, and the old selection goes with it.
    EXPECT_EQ(partial->toPlainText(), u"Hello"_s);
    EXPECT_FALSE(partial->textCursor().hasSelection());
}

TEST_F(RewriteWindow, DisabledButtonMeansCtrlReturnDoesNothing)
{
    model->setInput(u"Hi"_s);   // below the minimum length
    auto* editor = find<QPlainTextEdit>(u"input-editor"_s);
    EXPECT_EQ(editor->toPlainText(), u"Hi"_s);
    EXPECT_FALSE(find<QPushButton>(u"rewrite-button"_s)->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // The Enter key of the number pad is a key of its own to Qt, so the guard against a rewrite
    // from a text that is too short is tried with both.
    QTest::keyClick(editor, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_TRUE(requests(u"/api/rewrite"_s).isEmpty());
}

TEST_F(RewriteWindow, StyleSwitchListsTheEnginesStylesAndAPickSendsTheSwitch)
{
    EXPECT_FALSE(shows(u"vavad-switch"_s));
    engine.setStatus(twoStyles());
    readStatus();
    ASSERT_TRUE(shows(u"vavad-switch"_s));
    auto* menu = find<QComboBox>(u"vavad-switch"_s);
    ASSERT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->itemText(0), u"letters  2026-01-02"_s);
    EXPECT_EQ(menu->itemText(1), u"mail"_s);
    EXPECT_EQ(menu->currentText(), u"mail"_s);
    // Two styles and no work going on: the menu can be used. The active one is the second, so
    // index 1 below stands for a pick that changes nothing and index 0 for a real one.
    EXPECT_TRUE(menu->isEnabled());

    // The active style again sends nothing.
    emit menu->activated(1);
    EXPECT_TRUE(requests(u"/api/profile"_s).isEmpty());

    emit menu->activated(0);
    // Until a status names the new style the menu shows the engine's.
    EXPECT_EQ(menu->currentText(), u"mail"_s);
    EXPECT_EQ(find<VavadSwitch>(u"vavad-switch-row"_s)->redraw(), 2);
    // The menu moves to the new style when a status from the engine names it, not at the pick. If
    // the switch failed, it would go on showing the style really in use.
    ASSERT_TRUE(waitUntil([&] { return menu->currentText() == u"letters  2026-01-02"_s; }));
    ASSERT_EQ(requests(u"/api/profile"_s).size(), 1);
    EXPECT_EQ(requests(u"/api/profile"_s).first().jsonBody().value(u"sid"_s).toString(), u"letters"_s);

    // During other work the menu is disabled but keeps its place, so the rows under it do not
    // move.
    model->setWorking(true);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_TRUE(shows(u"vavad-switch"_s));
    model->setWorking(false);
}

// Signed out, the engine still names the style the last account used; the switch shows none and
// takes no pick until an account is signed in again.
TEST_F(RewriteWindow, SignedOutTheStyleSwitchShowsNoAccountsStyle)
{
    const QJsonObject signedIn{{u"engine"_s, u"cloud"_s}, {u"account"_s, QJsonObject{{u"signed_in"_s, true}}}};
    engine.setStatus(twoStyles());
    engine.setStatus(signedIn);
    readStatus();
    auto* menu = find<QComboBox>(u"vavad-switch"_s);
    ASSERT_TRUE(shows(u"vavad-switch"_s));
    ASSERT_EQ(menu->currentText(), u"mail"_s);

    // Statuses add up in the stub, so the two styles stay in its answer with mail still named as
    // active. The blank menu therefore has to come from the account's signed_in being false, not
    // from missing styles.
    engine.setStatus({{u"state"_s, u"error"_s},
                      {u"error"_s, u"status_error_signin"_s},
                      {u"account"_s, QJsonObject{{u"signed_in"_s, false}}}});
    readStatus();
    QApplication::processEvents();
    picture(*view, u"style-switch-signed-out"_s);
    EXPECT_EQ(menu->currentText(), QString()) << "the last account's style still shows";
    EXPECT_FALSE(menu->isEnabled());
    // Where it stood: signing in again moves nothing under the draft.
    EXPECT_TRUE(shows(u"vavad-switch"_s));

    // The error has to be set to null by name: since statuses add up, leaving it out would keep
    // the sign-in error in the answer.
    engine.setStatus({{u"state"_s, u"ready"_s}, {u"error"_s, QJsonValue()}});
    engine.setStatus(signedIn);
    readStatus();
    EXPECT_EQ(menu->currentText(), u"mail"_s);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(RewriteWindow, TheSheetFollowsThePresenterAndTheUsersCloseIsACancel)
{
    // The accessor gives a sheet before the model has asked for one; it exists but stays hidden
    // until a status calls for signing in.
    auto* sheet = view->signInSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isVisible());
    engine.setStatus({{u"engine"_s, u"cloud"_s},
                      {u"state"_s, u"error"_s},
                      {u"error"_s, u"status_error_signin"_s},
                      {u"account"_s, QJsonObject{{u"signed_in"_s, false}}}});
    // Over the style-training screen too.
    model->setTab(AppModel::Tab::Onboarding);
    readStatus();
    EXPECT_TRUE(sheet->isVisible());
    auto* status = find<ElidedLabel>(u"status-line"_s);
    // While the sheet is open the status line is plain text. It turns into a link once the user
    // has closed the sheet, as the way back to it.
    EXPECT_FALSE(status->isLink());

    // Escape stands for the user's own closing: the presenter notes it as dismissed, so the sheet
    // stays away until it is asked for again.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(model->signInPresenter().dismissed);
    EXPECT_TRUE(status->isLink());

    // Clicked near the left edge, where the line's text begins, rather than at the middle of a
    // label that may be much wider than its words.
    QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(status->isLink());

    // The model hiding it is no cancel.
    engine.setStatus({{u"state"_s, u"ready"_s}, {u"error"_s, QJsonValue()}, {u"account"_s, QJsonObject{{u"signed_in"_s, true}}}});
    readStatus();
    // The sheet hides in this case as well, but dismissed stays false. If the window took this
    // hiding for the user's, a later need to sign in would find the sheet already waved off.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(model->signInPresenter().dismissed);
    model->setTab(AppModel::Tab::Rewrite);
}

TEST_F(RewriteWindow, TopBarShowsTheGuideExitOnlyForTheMissingStyle)
{
    engine.setStatus({{u"state"_s, u"error"_s}, {u"error"_s, u"status_error_no_profile"_s}});
    readStatus();
    EXPECT_TRUE(shows(u"status-open-guide"_s));
    EXPECT_EQ(find<ElidedLabel>(u"status-line"_s)->text(), model->statusLine());
    find<QPushButton>(u"status-open-guide"_s)->click();
    EXPECT_EQ(model->tab(), AppModel::Tab::Onboarding);
    EXPECT_TRUE(shows(u"onboarding-screen"_s));
    EXPECT_FALSE(shows(u"rewrite-screen"_s));
    find<QPushButton>(u"tab-switch-rewrite"_s)->click();
    EXPECT_EQ(model->tab(), AppModel::Tab::Rewrite);

    // This replaces the error alone; the state stays at error from the status before. So it is the
    // kind of error that decides whether the way to the guide is offered.
    engine.setStatus({{u"error"_s, u"status_error_generic"_s}});
    readStatus();
    EXPECT_FALSE(shows(u"status-open-guide"_s));
    // An override takes the place of the text the status would give, and the line follows at the
    // next changed(). It is cleared again at the end of the test.
    S::setOverride(*model, u"menu_unload_done"_s);
    emit model->changed();
    EXPECT_EQ(find<ElidedLabel>(u"status-line"_s)->text(), model->strings().t(u"menu_unload_done"_s));
    S::setOverride(*model, std::nullopt);
}

TEST_F(RewriteWindow, TheStyleTrainingScreenIsMadeOnItsFirstTurnInFront)
{
    int made = 0;
    // The view takes the label over once the function has returned it, so the test keeps a
    // QPointer, which turns null if the label is deleted, instead of a pointer that could dangle.
    QPointer<QWidget> screen;
    view->setOnboardingScreen([&] {
        ++made;
        screen = new QLabel(u"training"_s);
        screen->setObjectName(u"onboarding-screen"_s);
        return screen.data();
    });
    auto* screens = find<QStackedWidget>(u"screens"_s);
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(made, 0);
    // The place at index 1 is taken from the start, although the function has not run. The real
    // screen later goes in at the same index, so the count stays 2 and the order of the screens
    // does not change.
    EXPECT_EQ(screens->count(), 2);

    model->setTab(AppModel::Tab::Onboarding);
    ASSERT_EQ(made, 1);
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screens->count(), 2);
    EXPECT_EQ(screens->indexOf(screen), 1);
    EXPECT_EQ(screens->currentWidget(), screen.data());
    EXPECT_TRUE(screen->isVisibleTo(view.get()));
    // The stand-in it replaced goes with the deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChildren<QWidget*>(u"onboarding-screen"_s, Qt::FindChildrenRecursively).size(), 1);

    model->setTab(AppModel::Tab::Rewrite);
    EXPECT_TRUE(shows(u"rewrite-screen"_s));
    model->setTab(AppModel::Tab::Onboarding);
    EXPECT_EQ(made, 1);
    // The second turn in front shows the same label: the function ran once, and going back to the
    // rewrite screen did not throw its screen away.
    EXPECT_EQ(screens->currentWidget(), screen.data());
    model->setTab(AppModel::Tab::Rewrite);
}

TEST(RewriteWindowSize, CannotBeSmallerThanItsMinimum)
{
    // Made without the fixture, whose view has a size of its own. The model is declared before the
    // view and so outlives it.
    auto model = AppModelTestAccess::make(true);
    ContentView view(*model);
    EXPECT_EQ(view.minimumSize(), QSize(ContentView::narrowest, ContentView::lowest));
    // At the very minimum the main parts still have to be visible; a layout that drops a pane for
    // lack of room fails here.
    view.resize(ContentView::narrowest, ContentView::lowest);
    view.show();
    QApplication::processEvents();
    for (const char* name : {"top-bar", "screen-switch", "draft-pane", "result-pane", "history-bar"})
        EXPECT_TRUE(view.findChild<QWidget*>(QString::fromLatin1(name))->isVisible()) << name;
}

namespace {

// i is the part's number, which its button on the sheet and the request both carry; left is how
// many redos that part still has.
RedoPart redoPart(int i, int left)
{
    RedoPart part;
    part.i = i;
    part.left = left;
    part.head = u"Opening words of part "_s + QString::number(i);
    return part;
}

QWidget* shownSheet()
{
    // The sheet is a window of its own, so it is looked for among the application's top-level
    // widgets and not below the view. One that is closed but not yet deleted does not count, so
    // nullptr also tells that the sheet has gone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"redo-parts-sheet"_s && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

TEST_F(RewriteWindow, RedoOfAResultInPartsOpensTheSheetAndAPickedPartIsSent)
{
    AppModel::Done done = finished(u"Dear team, the first part. The second part."_s);
    done.redoLeft = 2;
    // Part 1 has one redo left and part 2 has two. With parts present the pane leaves out its own
    // line on the allowance, even though redoLeft is set.
    done.redoParts = {redoPart(1, 1), redoPart(2, 2)};
    done.profileChanged = true;
    A::setResult(*model, done, u"job-1"_s);
    emit model->changed();

    auto* redo = find<QPushButton>(u"result-redo"_s);
    ASSERT_TRUE(shows(u"result-redo"_s));
    EXPECT_EQ(redo->text(), model->strings().t(u"redo_button"_s));
    ASSERT_TRUE(redo->isEnabled());
    EXPECT_TRUE(shows(u"result-profile-changed-note"_s));
    EXPECT_EQ(find<QLabel>(u"result-profile-changed-note"_s)->text(), model->strings().t(u"redo_profile_changed"_s));
    // The allowance of a result in parts is per part, on the sheet's rows.
    EXPECT_FALSE(shows(u"result-redo-left"_s));
    EXPECT_FALSE(shows(u"result-prose-note"_s));
    picture(*view, u"redo-two-parts"_s);

    QTest::mouseClick(redo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return shownSheet() != nullptr; }));
    QWidget* sheet = shownSheet();
    picture(*sheet, u"redo-sheet"_s);
    // Checked while the sheet is open and before a part is picked: opening it must not use up a
    // redo.
    EXPECT_TRUE(requests(u"/api/redo"_s).isEmpty()) << "the button only opens the sheet";

    auto* second = sheet->findChild<QPushButton*>(u"redo-part-2"_s);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/redo"_s).isEmpty(); }));
    const QJsonObject body = requests(u"/api/redo"_s).first().jsonBody();
    EXPECT_EQ(body.value(u"id"_s).toString(), u"job-1"_s);
    EXPECT_EQ(body.value(u"part"_s).toInt(), 2);
    // The sheet closes by itself after the pick; the test does nothing to close it.
    ASSERT_TRUE(waitUntil([] { return shownSheet() == nullptr; }));
}

TEST_F(RewriteWindow, RedoOfAWholeResultShowsItsAllowanceAndSendsTheRedo)
{
    AppModel::Done done = finished(u"Dear team, the meeting moves to Friday."_s);
    done.redoLeft = 1;
    done.inputProse = true;
    A::setResult(*model, done, u"job-1"_s);
    emit model->changed();

    ASSERT_TRUE(shows(u"result-redo-left"_s));
    EXPECT_EQ(find<QLabel>(u"result-redo-left"_s)->text(), *model->redoLeftText());
    EXPECT_TRUE(shows(u"result-prose-note"_s));
    EXPECT_EQ(find<QLabel>(u"result-prose-note"_s)->text(), model->strings().t(u"points_prose_note"_s));
    QTest::mouseClick(find<QPushButton>(u"result-redo"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/redo"_s).isEmpty(); }));
    // A result in one piece is sent without a part number, and no sheet comes up in between. The
    // missing key is what sets this request apart from a redo of one part.
    EXPECT_FALSE(requests(u"/api/redo"_s).first().jsonBody().contains(u"part"_s));
    EXPECT_EQ(shownSheet(), nullptr);

    // No allowance: no button and no line.
    done.redoLeft.reset();
    // The same result under the same job, now without an allowance, so the button and its line
    // have to go because of that one field.
    A::setResult(*model, done, u"job-1"_s);
    emit model->changed();
    EXPECT_FALSE(shows(u"result-redo"_s));
    EXPECT_FALSE(shows(u"result-redo-left"_s));
}

TEST_F(RewriteWindow, AStoppedResultInPartsOffersRedoByParts)
{
    AppModel::Stopped stopped;
    stopped.partial = u"Dear team, the first part."_s;
    stopped.doneParts = 1;
    stopped.partsTotal = 3;
    stopped.id = u"job-1"_s;
    stopped.redoLeft = 1;
    // One of the three parts was finished before the stop, so one part can be redone. The stopped
    // page has a redo button of its own, which opens the same sheet as a finished result does.
    stopped.redoParts = {redoPart(1, 1)};
    A::setResult(*model, stopped, u"job-1"_s);
    emit model->changed();

    auto* redo = find<QPushButton>(u"result-stopped-redo"_s);
    ASSERT_TRUE(shows(u"result-stopped-redo"_s));
    ASSERT_TRUE(redo->isEnabled());
    picture(*view, u"redo-stopped"_s);
    QTest::mouseClick(redo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return shownSheet() != nullptr; }));
    // The sheet was seen open by the wait before, so the lookup finds it, and the number in the
    // button's name is the part expected in the request.
    QTest::mouseClick(shownSheet()->findChild<QPushButton*>(u"redo-part-1"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/redo"_s).isEmpty(); }));
    EXPECT_EQ(requests(u"/api/redo"_s).first().jsonBody().value(u"part"_s).toInt(), 1);
}

TEST_F(RewriteWindow, CtrlReturnInTheCorrectionEditorSavesItAndStartsNoRewrite)
{
    // A draft that could start a rewrite, so the window's own Ctrl+Return is live.
    model->setInput(u"Hello team, the meeting moves to Friday at ten. Please bring the notes from last week "
                    "and the figures for the spring plan so we can close it in one go."_s);
    // Makes sure the rewrite could have started. With the button disabled the window's shortcut
    // would do nothing anyway, and the last check would prove nothing.
    ASSERT_TRUE(find<QPushButton>(u"rewrite-button"_s)->isEnabled());
    A::setResult(*model, finished(u"Dear team, the meeting moves to Friday."_s), u"job-1"_s);
    model->beginEdit();
    ASSERT_TRUE(model->isEditing());
    auto* editor = find<QPlainTextEdit>(u"result-edit-text"_s);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisibleTo(view.get()));
    editor->setFocus();
    QTest::keyClicks(editor, u" Thanks."_s);

    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/output"_s).isEmpty(); }));
    // Looked for anywhere in the saved text, so the check does not hang on where the cursor stood
    // when the editor took focus.
    EXPECT_TRUE(requests(u"/api/output"_s).first().jsonBody().value(u"text"_s).toString().contains(u" Thanks."_s));
    EXPECT_FALSE(editor->toPlainText().contains(u'\n')) << "Ctrl+Return typed a line break";
    // Gives a rewrite started by the same key press the chance to show itself before the test says
    // that there was none.
    QApplication::processEvents();
    EXPECT_TRUE(requests(u"/api/rewrite"_s).isEmpty()) << "the window's shortcut took the key";
}
