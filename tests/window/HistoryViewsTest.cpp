// The history bar, the stopped, canceled and editing views, and the diff display, offscreen,
// found by object name; pictures go to <build>/test-output/history/.
#include "widgets/GrowingText.h"
#include "window/CanceledView.h"
#include "window/DiffBody.h"
#include "window/DiffControls.h"
#include "window/DiffVavad.h"
#include "window/EditingView.h"
#include "window/HistoryBar.h"
#include "window/StoppedView.h"
#include "widgets/Typesetting.h"

#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
#include "model/StubEngine.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

// The path comes from a macro set at build time, so pictures land in the build tree whatever the
// working directory. Making a folder that is already there counts as success, so each picture can
// call this without checking first.
QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/history");
    QDir().mkpath(folder);
    return folder;
}

// Saves what the widget draws as a PNG named after the case. The outcome of the save is not looked
// at, so a picture that cannot be written fails no test. Turning the event loop here also settles
// pending layout, which the checks that follow a picture can build on.
void picture(QWidget& widget, const QString& name)
{
    // Widgets added to a shown parent show on the next turn of the event loop.
    QCoreApplication::processEvents();
    widget.grab().save(QDir(outputFolder()).filePath(name + u".png"_s));
}

// The output is made from the input, so a test can tell from the restored result which row was
// clicked. Each call gives a fresh id, even for the same job id.
HistoryItem row(const QString& jobId, const QString& input, bool partial = false)
{
    HistoryItem item;
    item.id = QUuid::createUuid();
    // A fixed value rather than the clock's, the same for each row: 1767225600 + 34200 =
    // 1767259800.
    item.at = 1767225600.0 + 3600 * 9.5;
    item.jobId = jobId;
    item.input = input;
    item.output = u"Rewritten: "_s + input;
    item.lang = u"en"_s;
    item.form = u"draft"_s;
    item.partial = partial;
    // A whole row keeps the default of this field; a partial one says two parts were done.
    if (partial)
        item.doneParts = 2;
    return item;
}

// The bar at the foot of a window, under the room of the panes, as the rewrite screen holds it.
HistoryBar* underPanes(QWidget& window, AppModel& model)
{
    auto* column = new QVBoxLayout(&window);
    // The stretch takes all spare height and keeps the bar at the foot. If the bar grew by 10
    // pixels its top would move up by 10, which is what the tests on its place look for.
    column->addStretch(1);
    auto* bar = new HistoryBar(model, &window);
    column->addWidget(bar);
    window.resize(760, 400);
    window.show();
    return bar;
}

// One part of three is done in each result made here, and the arguments vary only what the view
// chooses by. A wait of 5 goes with any stop, and none is set without one.
AppModel::Stopped stopped(std::optional<QString> errorKey, bool resumable, std::optional<QString> stop, bool fromHistory)
{
    AppModel::Stopped s;
    s.partial = u"Dear team,"_s;
    s.errorKey = errorKey;
    s.doneParts = 1;
    s.partsTotal = 3;
    s.resumable = resumable;
    s.id = u"j"_s;
    s.stop = stop;
    s.waitMin = stop ? std::optional<int>(5) : std::nullopt;
    s.fromHistory = fromHistory;
    return s;
}

// Each test gets its own engine, presenter and model. Members are built from top to bottom and
// destroyed in reverse, so the port is known before the engine starts on it, and the model goes
// before the presenter and the engine it talks to.
class HistoryViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model must point at the stub's port before a test makes it send anything. The
        // strings are read from the source tree, so expected texts can be looked up by key instead
        // of being written out here.
        A::useEngine(*model, port);
        A::fastTimings(*model);
        A::setStrings(*model, Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.en.json"), u"test"_s, u"en"_s,
                                      Strings::required()));
        A::setWritingLangQuietly(*model, u"en"_s);
        model->setPresenter(&presenter);
    }

    // The model lets go of the presenter while both still exist.
    void TearDown() override { model->setPresenter(nullptr); }

    // Searches the whole tree below the root by object name, and gives null when nothing of that
    // name has the type asked for. With the default type any widget of that name will do.
    template <typename T = QWidget>
    T* find(QWidget& root, const QString& name) const
    {
        return root.findChild<T*>(name);
    }

    // Asks whether the widget would be seen if the root were, so the root's own state does not
    // matter. A widget that was not made counts the same as a hidden one, so a check for false
    // accepts either.
    static bool shows(QWidget* widget, QWidget& root) { return widget && widget->isVisibleTo(&root); }

    const int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    FakePresenter presenter;
    std::unique_ptr<AppModel> model = A::make(false);
};

} // namespace

TEST(HistoryBarPreview, OneLineOfAtMostSeventyCharactersCutAfterAWordWithAnEllipsis)
{
    // Two UTF-16 units but one character to a reader, so counting units instead of clusters would
    // give a wrong length.
    const QString acute = u"e\u0301"_s;
    // The limit of seventy includes the ellipsis: 100 letters x become 69 and the ellipsis. In the
    // meeting sentence "and I" ends at 65 characters; "will" would end at 70 and leave no room for
    // the ellipsis, so the cut comes before it. After the lone "a" a cut at the word would leave
    // almost nothing, so the long word is split: 2 + 67 + 1 = 70.
    const struct
    {
        const char* name;
        QString input;
        QString preview;
    } cases[] = {
        {"empty line dropped", u"a\n\nb"_s, u"a b"_s},
        {"only line breaks", u"\n\r\n\u2028"_s, QString()},
        {"every kind of line break", u"one\r\ntwo\u0085three\u2029four"_s, u"one two three four"_s},
        {"other white space stays", u"tab\tstays  spaced"_s, u"tab\tstays  spaced"_s},
        {"seventy fit whole", QString(70, u'x'), QString(70, u'x')},
        {"cut after the last whole word",
         u"Thank you for the meeting yesterday, the notes are attached and I will send the plan on Friday."_s,
         u"Thank you for the meeting yesterday, the notes are attached and I\u2026"_s},
        {"a word longer than half is cut where the limit falls", QString(100, u'x'), QString(69, u'x') + u"\u2026"_s},
        {"a first word too short to end on", u"a\n"_s + QString(100, u'x'), u"a "_s + QString(67, u'x') + u"\u2026"_s},
        {"Japanese breaks between letters", u"かきくけこ"_s.repeated(20), u"かきくけこ"_s.repeated(14).left(69) + u"\u2026"_s},
        // A letter and its accent count once.
        {"clusters counted", acute.repeated(80), acute.repeated(69) + u"\u2026"_s},
        // The start is read a window at a time: what lies past the first window, and a cluster
        // that one window's end splits, read as a whole text does.
        {"text after many line breaks", QString(1000, u'\n') + u"tail"_s, u"tail"_s},
        {"a cluster split by a window's end", QString(201, u'\n') + acute.repeated(70), acute.repeated(70)},
        {"a cluster longer than a window", u"e"_s + QString(600, QChar(0x0301)) + u"nd"_s,
         u"e"_s + QString(600, QChar(0x0301)) + u"nd"_s},
    };
    // A case that fails does not stop the others, and its name tells which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(HistoryBar::preview(c.input), c.preview) << c.name;
}

// Follows one bar from knowing nothing, through an empty history, to rows and a restored result.
// The order matters, as each step starts from what the model was left with by the one before.
TEST_F(HistoryViews, TheBarListsFiveRowsTagsPartialOnesAndRestoresOnAClickAnywhereInTheRow)
{
    // The engine's first status came, as before every read that tells the history.
    StatusSnapshot ready;
    ready.modelOK = true;
    ready.state = u"ready"_s;
    A::setStatus(*model, ready);
    HistoryBar bar(*model);
    bar.resize(760, HistoryBar::barHeight);
    bar.show();
    // Before the engine has said what the history holds, and while it still loads the account,
    // the bar says nothing of it; an empty history read says there is none.
    const auto says = [&] {
        // The three flags stand for the empty note, the clear button and the list, in that order.
        return std::make_tuple(shows(find(bar, u"history-empty"_s), bar), shows(find(bar, u"history-clear"_s), bar),
                               shows(find(bar, u"history-list"_s), bar));
    };
    EXPECT_EQ(says(), std::make_tuple(false, false, false)) << "before any answer";
    picture(bar, u"history-not-known"_s);
    // An empty list that comes while the account loads does not prove there is no history, so the
    // bar must stay silent.
    engine->answer(u"/api/history"_s, 200, QJsonObject{{u"items"_s, QJsonArray()}, {u"account_loading"_s, true}});
    ASSERT_TRUE(TestSupport::runTask(model->refreshHistory()));
    EXPECT_EQ(says(), std::make_tuple(false, false, false)) << "while the account loads";
    // The same empty list without the loading flag is now a real answer, and the empty note may
    // appear.
    engine->answer(u"/api/history"_s, 200, QJsonObject{{u"items"_s, QJsonArray()}});
    ASSERT_TRUE(TestSupport::runTask(model->refreshHistory()));
    EXPECT_EQ(says(), std::make_tuple(true, false, false)) << "with an empty history";
    picture(bar, u"history-empty"_s);

    QList<HistoryItem> rows;
    // Six rows, one more than the bar lists, and only the one at index 1 is partial.
    for (int i = 0; i < 6; ++i)
        rows.append(row(u"j"_s + QString::number(i), u"Draft number "_s + QString::number(i) + u"\nsecond line"_s, i == 1));
    A::setHistory(*model, rows);
    EXPECT_FALSE(shows(find(bar, u"history-empty"_s), bar));
    EXPECT_TRUE(shows(find(bar, u"history-clear"_s), bar));
    // Row names count from 0, so the fifth row ends in 4 and a sixth would end in 5.
    EXPECT_NE(find(bar, u"history-row-4"_s), nullptr);
    EXPECT_EQ(find(bar, u"history-row-5"_s), nullptr);
    // The tag is looked for inside one row; a search from the bar would find the tag of row 1 and
    // prove nothing about row 0.
    EXPECT_EQ(find(*find(bar, u"history-row-0"_s), u"history-partial-tag"_s), nullptr);
    EXPECT_NE(find(*find(bar, u"history-row-1"_s), u"history-partial-tag"_s), nullptr);
    EXPECT_EQ(find(bar, u"history-row-0"_s)->toolTip(), model->strings().t(u"history_restore_hint"_s));
    picture(bar, u"history-rows"_s);

    // The empty space after the preview takes the click too.
    QWidget* second = find(bar, u"history-row-2"_s);
    // Three pixels in from the right edge, at half the row's height, well past the short preview.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() - 3, second->height() / 2));
    // The next line reads through this pointer, so the test must stop here if nothing was
    // restored.
    ASSERT_NE(model->result().done(), nullptr);
    // The full output comes back with its second line, not the single line the row shows.
    EXPECT_EQ(model->result().done()->output, u"Rewritten: Draft number 2\nsecond line"_s);

    // While a job runs no row can be put back.
    model->setWorking(true);
    EXPECT_FALSE(find(bar, u"history-row-0"_s)->isEnabled());
    model->setWorking(false);
}

TEST_F(HistoryViews, FiveRowsShowWholeInTheLettersOfEachLanguage)
{
    // The UI language, typeset as the window typesets it, and drafts written in its letters.
    const struct {
        const char* code;
        QString draft;
    } languages[] = {
        {"en", u"Draft number"_s},
        {"hi", u"बैठक के बारे में मसौदा संख्या"_s},
        {"ko", u"회의에 관한 초안 번호"_s},
    };
    for (const auto& language : languages) {
        const QString code = QString::fromLatin1(language.code);
        SCOPED_TRACE(language.code);
        A::setStrings(*model, Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + code + u".json"_s, u"test"_s,
                                      code, Strings::required()));
        QWidget window;
        // The typesetting is put on the window before the bar is made in it, so the bar is built
        // with the letters of that language.
        Typesetting::apply(&window, Typesetting::appTag(code));
        HistoryBar* bar = underPanes(window, *model);
        QList<HistoryItem> rows;
        for (int i = 0; i < 5; ++i)
            rows.append(row(u"j"_s + QString::number(i), language.draft + u' ' + QString::number(i)));
        A::setHistory(*model, rows);
        picture(*bar, u"history-rows-"_s + code);
        auto* list = find<QScrollArea>(*bar, u"history-list"_s);
        ASSERT_TRUE(list);
        // A missing scroll bar alone would not prove that the rows fit, so each row's place is
        // checked as well.
        EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "five rows need the scroll bar";
        for (int i = 0; i < 5; ++i) {
            QWidget* shown = find(*bar, u"history-row-"_s + QString::number(i));
            ASSERT_TRUE(shown);
            // The row's rectangle in the coordinates of the visible part of the list. A row that
            // starts at 80 and is 24 high ends at 103, so a view 100 high would not contain it and
            // the check would fail.
            const QRect inView(shown->mapTo(list->viewport(), QPoint(0, 0)), shown->size());
            EXPECT_TRUE(list->viewport()->rect().contains(inView))
                << "row " << i << " is cut: " << inView.bottom() << " below a list " << list->viewport()->height()
                << " high";
        }
    }
}

// Under the rewrite screen the bar's top is where the panes above end: as rows of any kind come
// and go (none, plain ones, one in other letters, one that stopped part-way) the bar keeps its
// height and its title its place, and nothing above it moves.
TEST_F(HistoryViews, TheBarKeepsItsHeightAndItsTitleItsPlaceWhateverRowsItShows)
{
    StatusSnapshot ready;
    ready.modelOK = true;
    ready.state = u"ready"_s;
    A::setStatus(*model, ready);
    QWidget window;
    HistoryBar* bar = underPanes(window, *model);
    // Gives the three numbers as one text, so a mismatch prints which of them moved. The event
    // loop turns first, because a layout takes in new rows only when its posted events are
    // handled.
    const auto places = [&] {
        QCoreApplication::processEvents();
        const QWidget* title = find(*bar, u"history-title"_s);
        return QString::asprintf("bar at %d, %d high; title at %d", bar->y(), bar->height(),
                                 title->mapTo(&window, QPoint(0, 0)).y())
            .toStdString();
    };
    // Taken before any rows are set, so every case is held against the bar as it first stood.
    const std::string before = places();
    HistoryItem japanese = row(u"ja"_s, u"会議の資料を金曜日までに送ります"_s);
    japanese.lang = u"ja"_s;
    // The five-row case uses the Japanese row twice, with the same id in both. The case without
    // rows comes last, so going back from a full list to none is covered too.
    const struct
    {
        const char* name;
        QList<HistoryItem> rows;
    } cases[] = {
        {"plain rows", {row(u"a"_s, u"Draft one"_s), row(u"b"_s, u"Draft two"_s)}},
        {"a row in Japanese", {japanese, row(u"a"_s, u"Draft one"_s)}},
        {"a row that stopped part-way", {row(u"p"_s, u"Draft in parts"_s, true), row(u"a"_s, u"Draft one"_s)}},
        {"five of every kind",
         {row(u"p"_s, u"Draft in parts"_s, true), japanese, row(u"a"_s, u"Draft one"_s), japanese,
          row(u"q"_s, u"Draft in parts"_s, true)}},
        {"none", {}},
    };
    // Nothing is reset between cases: each set of rows replaces the one before it in the same bar.
    for (const auto& shown : cases) {
        SCOPED_TRACE(shown.name);
        A::setHistory(*model, shown.rows);
        EXPECT_EQ(places(), before);
        picture(*bar, u"history-still-"_s + QString::fromLatin1(shown.name).replace(u' ', u'-'));
    }
}

TEST_F(HistoryViews, ARefusedClearKeepsTheRowsAndSaysSo)
{
    // The stub refuses the clear with a server error, so the model has to report a failure.
    engine->answer(u"/api/history/clear"_s, 500, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    HistoryBar bar(*model);
    bar.resize(760, HistoryBar::barHeight);
    bar.show();
    A::setHistory(*model, {row(u"j1"_s, u"Private draft"_s), row(u"j2"_s, u"Another"_s)});
    // Set before the click, so that a question put to the presenter on the way is answered with
    // yes.
    presenter.answer = true;
    QTest::mouseClick(find<QPushButton>(bar, u"history-clear"_s), Qt::LeftButton);
    // The refusal comes back through the event loop, so the checks on rows and message must wait
    // for the error key.
    ASSERT_TRUE(waitUntil([&] { return model->historyClearErrorKey().has_value(); }));
    EXPECT_EQ(model->history().size(), 2);
    EXPECT_NE(find(bar, u"history-row-1"_s), nullptr);
    auto* refusal = find<QLabel>(bar, u"history-clear-error"_s);
    EXPECT_TRUE(shows(refusal, bar));
    EXPECT_EQ(refusal->text(), model->strings().t(u"history_clear_failed"_s));
    picture(bar, u"history-clear-refused"_s);
}

TEST_F(HistoryViews, StoppedViewShowsCauseReasonNoteAndResumeByItsOrigin)
{
    StoppedView view(*model);
    view.resize(460, 360);
    view.show();
    // The flags after each result say what should show. Two cases carry a stop of "wait": the
    // fresh one shows cause and reason, while the one from history shows its own note instead of
    // both. The waiting case is resumable yet offers no resume, since the stop comes first.
    const struct
    {
        const char* name;
        AppModel::Stopped stopped;
        bool cause;
        bool historyNote;
        bool reason;
        bool resume;
    } cases[] = {
        {"error, not restored", stopped(u"status_error_generic"_s, false, std::nullopt, false), true, false, false, false},
        {"canceled", stopped(std::nullopt, false, std::nullopt, false), true, false, false, false},
        {"waiting", stopped(std::nullopt, true, u"wait"_s, false), true, false, true, false},
        {"resumable", stopped(u"status_error_generic"_s, true, std::nullopt, false), true, false, false, true},
        {"from history", stopped(std::nullopt, false, u"wait"_s, true), false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One view serves all five cases, so a label left over from an earlier result would be
        // caught by a later one.
        A::setResult(*model, c.stopped);
        view.refresh();
        EXPECT_EQ(shows(find(view, u"result-stopped-cause"_s), view), c.cause);
        EXPECT_TRUE(shows(find(view, u"result-stopped-parts"_s), view));
        EXPECT_EQ(shows(find(view, u"result-history-partial-note"_s), view), c.historyNote);
        EXPECT_EQ(shows(find(view, u"result-split-stop-reason"_s), view), c.reason);
        EXPECT_EQ(shows(find(view, u"result-split-resume"_s), view), c.resume);
        EXPECT_EQ(find<GrowingText>(view, u"result-stopped-text"_s)->text(), u"Dear team,"_s);
        // Spaces become hyphens and commas go: "error, not restored" is saved as
        // stopped-error-not-restored.
        picture(view, u"stopped-"_s + QString::fromLatin1(c.name).replace(u' ', u'-').remove(u','));
    }
    // The model still holds the result of the last case here, the one from history.
    EXPECT_EQ(find<QLabel>(view, u"result-stopped-parts"_s)->text(), model->stoppedLine(*model->result().stopped()));
}

TEST_F(HistoryViews, CanceledViewShowsTheTextSelectableWithItsNote)
{
    CanceledView view(*model);
    view.resize(460, 300);
    view.show();
    // The view is brought up to date by hand below, after the result is in the model.
    A::setResult(*model, ResultState::Canceled{u"Dear team, thank you"_s});
    view.refresh();
    auto* text = find<GrowingText>(view, u"result-canceled-text"_s);
    EXPECT_EQ(text->text(), u"Dear team, thank you"_s);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(find<QLabel>(view, u"result-canceled-note"_s)->text(), model->strings().t(u"canceled_note"_s));
    picture(view, u"canceled"_s);
}

TEST_F(HistoryViews, CtrlReturnSavesOnlyATextThatIsNotBlank)
{
    engine->answer(u"/api/output"_s, 200, QJsonObject{{u"ok"_s, true}});
    AppModel::Done done;
    done.output = u"Dear team"_s;
    A::setResult(*model, done, u"j1"_s);
    // Editing must have begun before the view is made, as the view is there to show the text being
    // edited.
    model->beginEdit();
    EditingView view(*model);
    view.resize(460, 300);
    view.show();
    auto* editor = find<QWidget>(view, u"result-edit-text"_s);
    editor->setFocus();
    // Selects everything, so the space typed next replaces the whole text and leaves a blank one.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_EQ(model->editingText(), u" "_s);
    EXPECT_FALSE(find<QPushButton>(view, u"result-edit-save"_s)->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // Neither the disabled button nor the shortcut let the blank text reach the engine.
    EXPECT_EQ(engine->count(u"/api/output"_s), 0);

    // The letters go in after the space already there, which gives " Dear all".
    QTest::keyClicks(editor, u"Dear all"_s);
    EXPECT_TRUE(find<QPushButton>(view, u"result-edit-save"_s)->isEnabled());
    picture(view, u"editing"_s);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // Editing ends after the engine has answered, so the saved text is read only then.
    ASSERT_TRUE(waitUntil([&] { return !model->isEditing(); }));
    // The leading space is kept: blankness decides whether a text may be saved, but the text is
    // not trimmed.
    EXPECT_EQ(model->lastCompletedOutput(), u" Dear all"_s);
}

TEST(DiffVavadTest, AddedAndRemovedRunsKeepTheirOwnMarks)
{
    QPalette palette;
    const QList<TextDiff::Run> runs = {{QUuid::createUuid(), TextDiff::Op::Equal, u"Dear "_s},
                                       {QUuid::createUuid(), TextDiff::Op::Removed, u"team"_s},
                                       {QUuid::createUuid(), TextDiff::Op::Added, u"all"_s}};
    const std::unique_ptr<QTextDocument> document = DiffVavad::attributed(runs, palette);
    // Runs are joined with nothing between them, so a removed word and the one that replaces it
    // stand side by side.
    EXPECT_EQ(document->toPlainText(), u"Dear teamall"_s);
    QList<QTextCharFormat> formats;
    QStringList texts;
    // Walks the pieces of the first paragraph. Qt joins neighbouring text of equal format into one
    // fragment, so three fragments also show that three different formats were used.
    for (auto it = document->begin().begin(); !it.atEnd(); ++it) {
        formats.append(it.fragment().charFormat());
        texts.append(it.fragment().text());
    }
    // The formats are read by index below, so the count has to be right before going on.
    ASSERT_EQ(texts, (QStringList{u"Dear "_s, u"team"_s, u"all"_s}));
    EXPECT_FALSE(formats[0].fontUnderline() || formats[0].fontStrikeOut());
    EXPECT_TRUE(formats[1].fontStrikeOut());
    EXPECT_EQ(formats[1].foreground().color(), palette.color(QPalette::PlaceholderText));
    EXPECT_TRUE(formats[2].fontUnderline());
    EXPECT_EQ(formats[2].foreground().color(), palette.color(QPalette::Highlight));
    // No runs give an empty document, not a null pointer.
    EXPECT_TRUE(DiffVavad::attributed({}, palette)->isEmpty());
}

TEST_F(HistoryViews, TheCheckboxShowsTheLegendAndTheBodyMarksEachPair)
{
    AppModel::Done done;
    done.output = u"Dear all,\n\nSee you soon."_s;
    done.pairs = {DiffPair{u"Dear team,"_s, u"Dear all,"_s}, DiffPair{u"See you."_s, u"See you soon."_s}};
    A::setResult(*model, done, u"j1"_s);
    QWidget root;
    auto* column = new QVBoxLayout(&root);
    column->addWidget(new DiffControls(*model, &root));
    column->addWidget(new DiffBody(*model, &root), 1);
    root.resize(460, 300);
    root.show();
    EXPECT_FALSE(shows(find(root, u"diff-legend-added"_s), root));
    find<QCheckBox>(root, u"diff-show"_s)->click();
    EXPECT_TRUE(model->showDiff());
    EXPECT_TRUE(shows(find(root, u"diff-legend-added"_s), root));
    EXPECT_TRUE(shows(find(root, u"diff-legend-removed"_s), root));
    // One paragraph per pair in the engine's order, the pairs an empty line apart.
    auto* body = find<QPlainTextEdit>(root, u"diff-body"_s);
    ASSERT_NE(body, nullptr);
    // The comparison may be filled in after the click returns, so the test waits for three blocks:
    // a pair, the empty line, a pair.
    ASSERT_TRUE(waitUntil([&] { return body->document()->blockCount() == 3; }));
    QTextDocument* document = body->document();
    // Old and new text merged: "team" against "all" shares the letter a, so "te" and "m" stay as
    // removed and "ll" is added, which reads "teamll".
    EXPECT_EQ(document->toPlainText(), u"Dear teamll,\n\nSee you soon."_s);
    // Block 1 is the empty line between the pairs. Its height may fall short of the spacing by up
    // to 2, but not exceed it.
    const QRectF gap = document->documentLayout()->blockBoundingRect(document->findBlockByNumber(1));
    EXPECT_LE(gap.height(), DiffBody::pairSpacing);
    EXPECT_GE(gap.height(), DiffBody::pairSpacing - 2);
    // Each run its own piece: removed text struck through in the secondary colour, added text
    // underlined in the accent colour, the rest plain.
    QList<std::tuple<QString, bool, bool>> shown;
    // The empty block has no fragments, so it adds nothing to the list.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            shown.append({it.fragment().text(), format.fontStrikeOut(), format.fontUnderline()});
            if (format.fontStrikeOut()) {
                EXPECT_EQ(format.foreground().color(), body->palette().color(QPalette::PlaceholderText));
            }
            if (format.fontUnderline()) {
                EXPECT_EQ(format.foreground().color(), body->palette().color(QPalette::Highlight));
            }
        }
    }
    // Plain and struck pieces together give the old text, plain and underlined ones the new: "te",
    // "a", "m" spell team, and "a", "ll" spell all.
    const QList<std::tuple<QString, bool, bool>> expected = {
        {u"Dear "_s, false, false}, {u"te"_s, true, false}, {u"a"_s, false, false}, {u"m"_s, true, false},
        {u"ll"_s, false, true}, {u","_s, false, false},
        {u"See you"_s, false, false}, {u" soon"_s, false, true}, {u"."_s, false, false}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(body->isReadOnly());
    EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    picture(root, u"diff-on"_s);

    // A hand-corrected result offers no comparison.
    done.edited = true;
    A::setResult(*model, done, u"j1"_s);
    // Sent by hand so that the widgets look at the model again before the check.
    emit model->changed();
    EXPECT_FALSE(shows(find(root, u"diff-controls"_s), root));
}

// The bar keeps the tallest row there may be as measured while the model changes, and measures
// it again once the UI language or the font changed: after each it stands as high as a bar made
// anew in that language and font.
TEST_F(HistoryViews, TheBarMeasuresItsTallestRowAgainWhenTheLanguageOrTheFontChanges)
{
    QWidget window;
    HistoryBar* bar = underPanes(window, *model);
    // The new bar lives just long enough to give its height. It is made inside the window to take
    // on the window's font, but is not added to the layout, so the bar under test keeps its place.
    const auto anew = [&] { return HistoryBar(*model, &window).height(); };
    const auto uiLanguage = [&](const QString& code) {
        A::setStrings(*model, Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + code + u".json"_s, u"test"_s,
                                      code, Strings::required()));
    };
    const int first = bar->height();
    ASSERT_EQ(first, anew());
    QSet<int> heights{first};
    // The changes build on one another. The language returns to English before the fonts change,
    // so the last two steps differ from the start by font alone.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the UI language in Hindi", [&] { uiLanguage(u"hi"_s); }},
        {"the UI language in Korean", [&] { uiLanguage(u"ko"_s); }},
        {"the UI language in English", [&] { uiLanguage(u"en"_s); }},
        {"the window's font for Japanese", [&] { Typesetting::apply(&window, u"ja"_s); }},
        {"the window's font for English", [&] { Typesetting::apply(&window, u"en"_s); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.change();
        // Any change of the model fits the bar again.
        A::setHistory(*model, {});
        const int fresh = anew();
        EXPECT_EQ(bar->height(), fresh);
        heights.insert(fresh);
    }
    // Otherwise the case shows nothing.
    EXPECT_GT(heights.size(), 2) << "no change moved the bar";
}
