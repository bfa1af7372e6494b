// The key-point views offscreen, on the application model and an in-process engine: one input
// per field of the schema, the length hint of the assembled draft, moving between the fields and
// free writing, the controls a running rewrite disables, the use menu, the preview, and field
// editors that never break an input-method composition. Pictures go to test-output/keypoints.
#include "window/DraftPane.h"
#include "window/KeypointFieldsPane.h"
#include "window/KeypointModeSwitch.h"
#include "window/MultiLineField.h"
#include "window/SingleLineField.h"

#include "core/UserDefaults.h"
#include "model/AppModelAccess.h"
#include "model/KeypointFieldsModel.h"
#include "model/KeypointFieldsTestEngine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace KeypointTesting;
using A = AppModelTestAccess;
using Mode = KeypointFieldsModel::Mode;
using TestSupport::waitUntil;

namespace {

// Ids of the schema the stub engine serves for work_mail. The panes name each input "kp-field-"
// plus the id, so the tests find editors through these strings. Of the six, only "points" is
// expected to be a multi-line editor.
const QStringList mailFields{u"party"_s, u"self"_s, u"subject"_s, u"points"_s, u"numbers"_s, u"request"_s};

// The smallest status these tests start from: a signed-in cloud engine that is ready, with the
// key-point form on. Its use has to match the schema SetUp serves, which is why both say
// work_mail.
StatusSnapshot cloudStatus()
{
    StatusSnapshot s;
    s.modelOK = true;
    s.state = u"ready"_s;
    s.engine = u"cloud"_s;
    s.signedIn = true;
    s.form = u"keypoints"_s;
    s.kpUse = u"work_mail"_s;
    return s;
}

QString picturePath(const QString& name)
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/keypoints");
    // Saving a picture does not create missing folders, so the folder is made on every call;
    // mkpath also succeeds when it is already there.
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + u".png"_s);
}

// Composition events as an input method sends them.
void compose(QWidget* editor, const QString& preedit)
{
    // Carries preedit text and no commit string, so nothing enters the field's real text. An empty
    // preedit ends the composition without a result, which is how the tests abandon one.
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(editor, &event);
}

void commit(QWidget* editor, const QString& text)
{
    // A default event has an empty preedit, so this one event both closes the composition and
    // inserts the text.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(editor, &event);
}

// Puts both key-point panes in one offscreen window over a model that talks to a stub engine in
// this process. Typing changes the model's field values, the model asks the engine to assemble
// them, and the answer becomes model->input(). A test therefore types, waits with settled(), and
// only then reads the draft.
class KeypointViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored settings outlive a test, and several tests change the way of writing. The key is
        // cleared before the model is made so that each test starts from the same state.
        UserDefaults::remove(u"rariz.kivo.vavad.keypointMode"_s);
        engine.answer(schemaPath, 200, schemaOf(u"work_mail"_s, mailFields));
        // Builds the answer from the values actually posted, so a draft in model->input() proves
        // that the typed text went to the engine and back.
        engine.on(assemblePath, [](const StubRequest& r) {
            return StubResponse::json(200, assembledFrom(r.jsonBody().value(u"values"_s).toObject()));
        });
        model = A::make(true);
        A::useEngine(*model, port);
        // Loads the application's real English copy. Expected texts are looked up by key through
        // model->strings(), so rewording the copy does not break the tests.
        A::setStrings(*model, Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.en.json"), u"test"_s,
                                      u"en"_s, Strings::required()));
        A::setWritingLangQuietly(*model, u"en"_s);
        A::setStatus(*model, cloudStatus());

        auto* column = new QVBoxLayout(&window);
        modeSwitch = new KeypointModeSwitch(*model, kp(), &window);
        pane = new KeypointFieldsPane(*model, kp(), &window);
        column->addWidget(modeSwitch);
        column->addWidget(pane, 1);
        window.resize(560, 900);
        window.show();
        // Called once the engine, strings, language and status are all set and both panes exist,
        // so the panes live through the schema's arrival instead of starting with it in place.
        kp().statusChanged();
        // Waits for the schema and then for any assembly it sets off, so no request from the
        // set-up is still running when a test begins. A fatal failure here keeps the test body
        // from running, and the streamed values show which step stalled.
        ASSERT_TRUE(waitUntil([&] { return kp().schema().has_value() && !kp().assemblePending(); }))
            << "schema " << kp().schema().has_value() << " asked " << engine.count(schemaPath) << " assembled "
            << engine.count(assemblePath) << " backend " << (model->backend() != nullptr) << " cloud " << model->isCloud() << " kpcloud " << kp().isCloud() << " kpbackend " << (kp().backend() != nullptr) << " form " << kp().isKeypointForm();
    }

    KeypointFieldsModel& kp() { return model->kp(); }

    template <typename T>
    T* child(const QString& name) const
    {
        T* w = window.findChild<T*>(name);
        // ASSERT macros cannot be used in a function that returns a value, so a missing widget is
        // recorded as a failure and null is still returned. Look up widgets that are meant to be
        // absent with window.findChild instead.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Goes through child(), so a widget that does not exist fails the test.
    // EXPECT_FALSE(shows(...)) therefore means "made but hidden", not "absent".
    bool shows(const QString& name) const
    {
        QWidget* w = child<QWidget>(name);
        return w && w->isVisibleTo(&window);
    }

    void picture(const QString& name) { EXPECT_TRUE(window.grab().save(picturePath(name))); }

    // Types as a person would: into the field's own editor.
    void type(const QString& id, const QString& text)
    {
        // This lookup may miss without failing the test; only the second one, through child(),
        // reports an id that has neither kind of editor. Both setters replace the whole text, so
        // typing twice into a field does not append.
        if (auto* single = window.findChild<SingleLineField*>(u"kp-field-"_s + id))
            single->setText(text);
        else if (auto* multi = child<MultiLineField>(u"kp-field-"_s + id))
            multi->setPlainText(text);
    }

    // Assembly is a round trip to the engine, so model->input() can still hold the previous draft
    // until this returns true.
    bool settled() { return waitUntil([&] { return !kp().assemblePending(); }); }

    // The whole input pane, shown in a host of its own.
    DraftPane* shownDraftPane(QWidget& host)
    {
        auto* layout = new QVBoxLayout(&host);
        // The host owns the pane. Tests declare the host as a local, so the pane is gone before
        // the fixture's model, which it refers to, is destroyed.
        auto* draft = new DraftPane(*model, &host);
        layout->addWidget(draft);
        host.resize(520, 900);
        host.show();
        return draft;
    }

    int countTexts(const QString& text) const
    {
        int n = 0;
        // Counts only visible labels whose whole text matches. A count of 1 rules out a duplicate
        // as well as a missing text, and a hidden label counts as 0.
        for (QLabel* label : window.findChildren<QLabel*>())
            n += label->isVisibleTo(&window) && label->text() == text ? 1 : 0;
        return n;
    }

    // The order of these members matters. The port is needed to construct the engine, and
    // destruction runs in reverse: the window and its panes go first, then the model they refer
    // to, then the engine the model talks to.
    const int port = EngineFixture::freePort();
    StubEngine engine{port};
    std::unique_ptr<AppModel> model;
    QWidget window;
    // Not owned here: the window is the parent of both widgets and deletes them.
    KeypointModeSwitch* modeSwitch = nullptr;
    KeypointFieldsPane* pane = nullptr;
};

} // namespace

TEST_F(KeypointViews, OneInputPerFieldOfTheSchemaAndTheLengthHintOfTheDraft)
{
    for (const QString& id : mailFields)
        EXPECT_TRUE(shows(u"kp-field-"_s + id)) << id.toStdString();
    // Only the multi-line field is a multi-line editor, with its hint under it.
    EXPECT_NE(window.findChild<MultiLineField*>(u"kp-field-points"_s), nullptr);
    EXPECT_EQ(window.findChildren<MultiLineField*>().size(), 1);
    const QString multiHint = model->strings().t(u"kp_multi_hint"_s);
    EXPECT_EQ(countTexts(multiHint), 1);
    // The multi-line field is filled like the single-line ones, not in the grey of a field
    // that is switched off.
    QWidget* single = window.findChild<QWidget*>(u"kp-field-party"_s);
    QWidget* multi = window.findChild<MultiLineField*>(u"kp-field-points"_s);
    ASSERT_TRUE(single && multi);
    // Samples the fill near the right edge, clear of the text's start and of the frame. In a
    // single-line field 300 by 30 pixels, that is the pixel at 292, 15. The multi-line field is
    // sampled near its bottom right corner.
    const QColor singleFill = single->grab().toImage().pixelColor(single->width() - 8, single->height() / 2);
    const QColor multiFill = multi->grab().toImage().pixelColor(multi->width() - 8, multi->height() - 8);
    EXPECT_EQ(multiFill.name(), singleFill.name());
    // Comparing the two fields with each other would also pass if both were grey, so the colour is
    // tied to the palette's base as well.
    EXPECT_EQ(multiFill.name(), window.palette().base().color().name());
    EXPECT_EQ(child<QToolButton>(u"kp-use"_s)->text(), model->strings().t(u"kp_use_work_mail"_s));

    // Two points make a draft the engine calls too short: the hint and the rewrite say so.
    type(u"party"_s, u"Ms. Tanaka, Sales"_s);
    type(u"points"_s, u"The meeting moves to Friday\nThe room stays the same"_s);
    ASSERT_TRUE(settled());
    // Fields left blank add no line to the draft, and the two points keep their line break.
    EXPECT_EQ(model->input(), u"party=Ms. Tanaka, Sales\npoints=The meeting moves to Friday\nThe room stays the same"_s);
    EXPECT_EQ(model->lengthHintKey(), u"input_too_short"_s);
    EXPECT_FALSE(model->canRewrite());
    // Asks for the rewrite although canRewrite() is false: the request has to end in a note that
    // gives the same reason as the hint.
    model->rewriteFromWindow();
    ASSERT_TRUE(waitUntil([&] { return model->noteKey().has_value(); }));
    EXPECT_EQ(model->noteKey(), u"input_too_short"_s);
    picture(u"fields-too-short"_s);

    type(u"subject"_s, u"Friday meeting"_s);
    ASSERT_TRUE(settled());
    // One more filled field takes the draft past the engine's "too short" answer, and the hint
    // goes away altogether.
    EXPECT_EQ(model->lengthHintKey(), std::nullopt);

    // A schema without multi-line fields shows no multi-line hint.
    engine.answer(schemaPath, 200, schemaOf(u"blog"_s, {u"title"_s, u"theme"_s}));
    kp().setUseChoice(u"blog"_s);
    ASSERT_TRUE(waitUntil([&] { return kp().shownUse() == u"blog"_s; }));
    EXPECT_EQ(countTexts(multiHint), 0);
    // Looked up without child(), since the inputs of the previous schema must be gone and not
    // merely hidden.
    EXPECT_EQ(window.findChild<QWidget*>(u"kp-field-party"_s), nullptr);
    EXPECT_TRUE(shows(u"kp-field-title"_s));

    // Without a schema the pane is empty.
    engine.answer(schemaPath, 404, QJsonObject());
    kp().refreshSchema(true);
    // The old schema stays until the 404 has arrived, so the checks below have to wait for it to
    // be dropped.
    ASSERT_TRUE(waitUntil([&] { return !kp().schema(); }));
    EXPECT_FALSE(shows(u"kp-fields"_s));
    EXPECT_EQ(window.findChild<QWidget*>(u"kp-field-title"_s), nullptr);
}

TEST_F(KeypointViews, AnAssemblyAnsweredAfterThePanesWerePutAwayStartsNothing)
{
    // Answered: without the check the assembled draft would be sent; refused: a note would show
    // on the emptied panes.
    for (const int assembleStatus : {200, 500}) {
        SCOPED_TRACE(assembleStatus);
        // The status is captured by copy because the handler stays registered with the engine
        // after this round's loop variable is gone.
        engine.on(assemblePath, [assembleStatus](const StubRequest& r) {
            if (assembleStatus != 200)
                return StubResponse::json(assembleStatus, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
            return StubResponse::json(200, assembledFrom(r.jsonBody().value(u"values"_s).toObject()));
        });
        type(u"party"_s, u"Ms. Tanaka, Sales"_s);
        type(u"subject"_s, u"Friday meeting"_s);
        type(u"points"_s, u"The meeting moves to Friday\nThe room stays the same"_s);
        ASSERT_TRUE(settled());
        // Typing has already caused assemblies, so the next one is recognised against this count:
        // after 3 requests, the wait below looks for the 4th.
        const int asked = engine.count(assemblePath);
        // Held only after the typing has settled, so the one request kept waiting is the assembly
        // that the rewrite itself asks for.
        engine.hold(assemblePath);
        // The coroutine runs at once up to its first wait. The task is kept so that the test can
        // let it finish after the panes are gone.
        QCoro::Task<void> start = A::rewriteFromFields(*model);
        ASSERT_TRUE(waitUntil([&] { return engine.count(assemblePath) == asked + 1; }));
        // A sign-out puts the panes away while the assembly is on its way.
        A::forgetWritingPanes(*model);
        // Released only after the panes were put away; the other way round, the answer could be
        // handled while they were still in use and the test would prove nothing.
        engine.release(assemblePath);
        ASSERT_TRUE(TestSupport::runTask(std::move(start)));
        EXPECT_EQ(engine.count(u"/api/rewrite"_s), 0);
        EXPECT_FALSE(model->working());
        EXPECT_EQ(model->noteKey(), std::nullopt);
    }
}

TEST_F(KeypointViews, TheSwitchConvertsBetweenFieldsAndFreeText)
{
    // The user's own draft was in the box before the fields.
    kp().showFreeForExternalText();
    model->setInput(u"My own words about the meeting."_s);
    child<QPushButton>(u"kp-mode-fields"_s)->click();
    EXPECT_EQ(kp().way(), Mode::Fields);
    // The own words are set aside rather than lost. No field is filled yet, so the draft is empty.
    EXPECT_TRUE(model->input().isEmpty());
    EXPECT_TRUE(child<QPushButton>(u"kp-mode-fields"_s)->isChecked());

    type(u"party"_s, u"Mr. Sato"_s);
    type(u"subject"_s, u"Invoice"_s);
    type(u"request"_s, u"Please confirm by Monday"_s);
    ASSERT_TRUE(settled());
    const QString draft = model->input();
    EXPECT_TRUE(draft.startsWith(u"party=Mr. Sato"_s));
    picture(u"fields"_s);

    // To free writing: the own text comes back and the draft is offered.
    child<QPushButton>(u"kp-mode-free"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return kp().way() == Mode::Free; }));
    EXPECT_TRUE(child<QPushButton>(u"kp-mode-free"_s)->isChecked());
    // The own text and the assembled draft are kept apart: the box shows the first while the
    // button offers the second.
    EXPECT_EQ(model->input(), u"My own words about the meeting."_s);
    EXPECT_TRUE(shows(u"kp-replace-button"_s));
    EXPECT_EQ(countTexts(model->strings().t(u"kp_mode_hint_free"_s)), 1);
    picture(u"free-offer"_s);

    // Taking the draft shows the converted note.
    child<QPushButton>(u"kp-replace-button"_s)->click();
    EXPECT_EQ(model->input(), draft);
    EXPECT_FALSE(shows(u"kp-replace-button"_s));
    EXPECT_EQ(countTexts(model->strings().t(u"kp_free_converted_note"_s)), 1);
    picture(u"free-converted"_s);

    // Back to the fields: the converted draft is not kept as own text; the fields assemble again.
    child<QPushButton>(u"kp-mode-fields"_s)->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->input(), draft);
    EXPECT_EQ(countTexts(model->strings().t(u"kp_free_converted_note"_s)), 0);
    child<QPushButton>(u"kp-mode-free"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return kp().way() == Mode::Free; }));
    // No own text was set aside this time, so the draft stays in the box and there is nothing
    // different left to offer.
    EXPECT_EQ(model->input(), draft);
    EXPECT_FALSE(kp().replaceOffered());
}

TEST_F(KeypointViews, ARunningRewriteDisablesTheSwitchTheMenuAndTheReplaceButton)
{
    // The replace button needs two texts to choose between, so an own text is set first and a
    // draft is then assembled from one field.
    kp().showFreeForExternalText();
    model->setInput(u"own"_s);
    kp().goFields();
    type(u"party"_s, u"A"_s);
    ASSERT_TRUE(settled());
    kp().goFree();
    ASSERT_TRUE(kp().replaceOffered());
    // Sets the working state directly; no rewrite request is needed to test the controls.
    model->setWorking(true);
    EXPECT_FALSE(child<QWidget>(u"kp-mode"_s)->isEnabled());
    EXPECT_FALSE(child<QWidget>(u"kp-replace-button"_s)->isEnabled());
    // Moves through the model because the switch is disabled at this point and would ignore a
    // click.
    kp().goFields();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(child<QWidget>(u"kp-use"_s)->isEnabled());
    // The field editors stay enabled, so key points can still be typed while a rewrite runs.
    EXPECT_TRUE(child<QWidget>(u"kp-field-party"_s)->isEnabled());
    EXPECT_TRUE(child<QWidget>(u"kp-field-points"_s)->isEnabled());
    model->setWorking(false);
    EXPECT_TRUE(child<QWidget>(u"kp-mode"_s)->isEnabled());
    EXPECT_TRUE(child<QWidget>(u"kp-use"_s)->isEnabled());
}

TEST_F(KeypointViews, TheUseMenuFollowsTheStyleWhenItsUseIsChosen)
{
    QMenu* menu = child<QToolButton>(u"kp-use"_s)->menu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // The items are addressed by position below. The checks here establish that the first is the
    // current use, work_mail, and the third is blog.
    ASSERT_EQ(items.size(), KeypointFieldsPane::uses().size());
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[2]->text(), model->strings().t(u"kp_use_blog"_s));

    engine.answer(schemaPath, 200, schemaOf(u"blog"_s, {u"title"_s}));
    items[2]->trigger();
    EXPECT_EQ(kp().useChoice(), u"blog"_s);
    // The choice is set at once, but shownUse() changes only when the matching schema arrives,
    // hence the wait here and not above.
    ASSERT_TRUE(waitUntil([&] { return kp().shownUse() == u"blog"_s; }));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());

    // The style's own use: back to following the style.
    engine.answer(schemaPath, 200, schemaOf(u"work_mail"_s, mailFields));
    items[0]->trigger();
    // Choosing the use that the status already names clears the choice instead of storing
    // "work_mail", which would pin that use.
    EXPECT_EQ(kp().useChoice(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return kp().shownUse() == u"work_mail"_s; }));
}

TEST_F(KeypointViews, ThePreviewShowsTheDraftOrSaysThereIsNone)
{
    auto* toggle = child<QPushButton>(u"kp-preview-toggle"_s);
    EXPECT_EQ(toggle->text(), model->strings().t(u"kp_preview_show"_s));
    toggle->click();
    EXPECT_TRUE(kp().previewShown());
    EXPECT_EQ(toggle->text(), model->strings().t(u"kp_preview_hide"_s));
    // With no field filled, the text label exists but is hidden, and the message that there is no
    // draft stands in its place.
    EXPECT_FALSE(shows(u"kp-preview-text"_s));
    EXPECT_EQ(countTexts(model->strings().t(u"kp_preview_empty"_s)), 1);

    type(u"party"_s, u"Mr. Sato"_s);
    type(u"points"_s, u"One\nTwo"_s);
    ASSERT_TRUE(settled());
    // The preview was opened before the typing, so this also shows that an open preview follows
    // the draft without being toggled again.
    EXPECT_TRUE(shows(u"kp-preview-text"_s));
    EXPECT_EQ(child<QLabel>(u"kp-preview-text"_s)->text(), model->input());
    EXPECT_EQ(countTexts(model->strings().t(u"kp_preview_note"_s)), 1);
    EXPECT_EQ(countTexts(model->strings().t(u"kp_preview_empty"_s)), 0);
    picture(u"preview"_s);
    toggle->click();
    EXPECT_FALSE(shows(u"kp-preview-text"_s));
}

TEST_F(KeypointViews, KeptValuesArrivingWhileComposingWaitForTheComposition)
{
    auto* multi = child<MultiLineField>(u"kp-field-points"_s);
    auto* single = child<SingleLineField>(u"kp-field-party"_s);
    // Reads the value the model holds, while Editor::shown reads the text in the widget. The two
    // may differ while a composition is open, which is what this test examines.
    const auto valueOf = [&](const QString& id) { return kp().values(u"work_mail"_s).value(id); };
    // Gives both kinds of editor one shape, so that the same steps run on each although their text
    // getters differ.
    struct Editor
    {
        QWidget* widget;
        QString id;
        std::function<QString()> shown;
    };
    const Editor editors[] = {
        {multi, u"points"_s, [multi] { return multi->toPlainText(); }},
        {single, u"party"_s, [single] { return single->text(); }},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.id.toStdString());
        // Abandoned composition: the arrived value shows afterwards.
        compose(e.widget, u"かい"_s);
        kp().typeForSelftest(e.id, u"arrived"_s);
        // The field is still empty: preedit text is not part of its text, and the arrived value
        // must wait because setting it now would break the composition.
        EXPECT_EQ(e.shown(), QString());
        compose(e.widget, QString());
        ASSERT_TRUE(waitUntil([&] { return e.shown() == u"arrived"_s; }));
        EXPECT_EQ(valueOf(e.id), u"arrived"_s);

        // Committed text wins over the outside value and becomes the field's value.
        compose(e.widget, u"ぎ"_s);
        kp().typeForSelftest(e.id, u"outside"_s);
        commit(e.widget, u"議"_s);
        ASSERT_TRUE(waitUntil([&] { return valueOf(e.id) != u"outside"_s; }));
        // Checks for containment because the field still holds "arrived" from the step before, and
        // the committed character joins that text.
        EXPECT_TRUE(e.shown().contains(u"議"_s));
        EXPECT_EQ(valueOf(e.id), e.shown());
        // The condition is never true, so this just keeps events running for 250 ms. A postponed
        // take of "outside" that fired late would overwrite the committed text and be caught by
        // the next check.
        waitUntil([] { return false; }, 250ms);
        EXPECT_EQ(valueOf(e.id), e.shown());
    }

    // Taken off screen during a deferred take: the take is dropped.
    compose(multi, u"あ"_s);
    kp().typeForSelftest(u"points"_s, u"late"_s);
    EXPECT_TRUE(multi->waitingForComposition());
    multi->hide();
    // Checked without waiting: hiding the field has to drop the pending take at once.
    EXPECT_FALSE(multi->waitingForComposition());
}

TEST_F(KeypointViews, TheInputPaneShowsTheFieldsInPlaceOfTheEditorOnlyWithASchema)
{
    QWidget host;
    DraftPane* draft = shownDraftPane(host);
    // Searches below the draft pane only, because the fixture's window holds widgets with the same
    // names over the same model. Unlike shows(), it returns false for a missing widget without
    // failing the test.
    const auto inPane = [&](const QString& name) {
        QWidget* w = draft->findChild<QWidget*>(name);
        return w && w->isVisibleTo(draft);
    };
    EXPECT_TRUE(inPane(u"kp-mode"_s));
    EXPECT_TRUE(inPane(u"kp-field-party"_s));
    EXPECT_FALSE(inPane(u"input-editor"_s));
    // Goes into the fixture's own pane, while the next two lines use the editors inside the draft
    // pane. Both sets write to the same model.
    type(u"party"_s, u"Ms. Tanaka"_s);
    draft->findChild<SingleLineField*>(u"kp-field-subject"_s)->setText(u"Friday"_s);
    draft->findChild<MultiLineField*>(u"kp-field-points"_s)->setPlainText(u"Moves to Friday"_s);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(model->input().contains(u"subject=Friday"_s));
    EXPECT_TRUE(host.grab().save(picturePath(u"input-pane-fields"_s)));

    // Free writing: the editor shows the draft, the switch stays.
    draft->findChild<QPushButton*>(u"kp-mode-free"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return kp().way() == Mode::Free; }));
    EXPECT_TRUE(inPane(u"input-editor"_s));
    EXPECT_FALSE(inPane(u"kp-field-party"_s));
    EXPECT_TRUE(inPane(u"kp-mode"_s));
    // No own text was written in this test, so free writing starts from the assembled draft.
    EXPECT_EQ(draft->findChild<QPlainTextEdit*>(u"input-editor"_s)->toPlainText(), model->input());
    EXPECT_TRUE(host.grab().save(picturePath(u"input-pane-free"_s)));

    // No schema: neither the switch nor the fields.
    engine.answer(schemaPath, 404, QJsonObject());
    kp().refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return !kp().schema(); }));
    EXPECT_FALSE(inPane(u"kp-mode"_s));
    EXPECT_FALSE(inPane(u"kp-fields"_s));
    EXPECT_TRUE(inPane(u"input-editor"_s));
}

TEST_F(KeypointViews, TheInputPaneMakesTheKeyPointPartsWhenKeyPointsFirstShowUnderTheFormSwitch)
{
    // The schema is taken away before the draft pane is built, so that the pane starts in the
    // state without key points.
    engine.answer(schemaPath, 404, QJsonObject());
    kp().refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return !kp().schema(); }));
    QWidget host;
    DraftPane* draft = shownDraftPane(host);
    // Without a schema the pane shows the editor and has made nothing for key points.
    EXPECT_EQ(draft->findChild<KeypointModeSwitch*>(), nullptr);
    EXPECT_EQ(draft->findChild<KeypointFieldsPane*>(), nullptr);
    EXPECT_TRUE(draft->findChild<QWidget*>(u"input-editor"_s)->isVisibleTo(draft));

    engine.answer(schemaPath, 200, schemaOf(u"work_mail"_s, mailFields));
    kp().refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return kp().schema().has_value() && !kp().assemblePending(); }));
    auto* modeSwitch = draft->findChild<KeypointModeSwitch*>();
    auto* fields = draft->findChild<KeypointFieldsPane*>();
    ASSERT_NE(modeSwitch, nullptr);
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(modeSwitch->isVisibleTo(draft));
    EXPECT_TRUE(fields->isVisibleTo(draft));
    EXPECT_FALSE(draft->findChild<QWidget*>(u"input-block"_s)->isVisibleTo(draft));
    // In the column's order: the form switch, the way switch, the fields, then the editor's block.
    const int formRow = draft->layout()->indexOf(draft->findChild<QWidget*>(u"input-form-switch"_s));
    // Positions are relative to the form switch, so rows above it do not matter. If it sits at 2,
    // the way switch is at 3, the fields at 4 and the editor's block at 5.
    EXPECT_EQ(draft->layout()->indexOf(modeSwitch), formRow + 1);
    EXPECT_EQ(draft->layout()->indexOf(fields), formRow + 2);
    EXPECT_EQ(draft->layout()->indexOf(draft->findChild<QWidget*>(u"input-block"_s)), formRow + 3);
    // The fields made late take typing into the draft like the others.
    auto* subject = draft->findChild<SingleLineField*>(u"kp-field-subject"_s);
    ASSERT_NE(subject, nullptr);
    subject->setText(u"Friday"_s);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(model->input().contains(u"subject=Friday"_s));
    EXPECT_TRUE(host.grab().save(picturePath(u"input-pane-fields-made-late"_s)));

    // Gone again and back: the same parts, made once.
    engine.answer(schemaPath, 404, QJsonObject());
    kp().refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return !kp().schema(); }));
    // The pointers taken earlier are used again on purpose: the parts must be hidden and kept, not
    // deleted.
    EXPECT_FALSE(modeSwitch->isVisibleTo(draft));
    EXPECT_FALSE(fields->isVisibleTo(draft));
    engine.answer(schemaPath, 200, schemaOf(u"work_mail"_s, mailFields));
    kp().refreshSchema(true);
    ASSERT_TRUE(waitUntil([&] { return kp().schema().has_value(); }));
    // A pane that made its parts each time a schema arrived would have two of each by now.
    EXPECT_EQ(draft->findChildren<KeypointModeSwitch*>().size(), 1);
    EXPECT_EQ(draft->findChildren<KeypointFieldsPane*>().size(), 1);
    EXPECT_TRUE(modeSwitch->isVisibleTo(draft));
}
