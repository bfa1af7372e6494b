// Each phase of the style-training tab shows its rows, driven by the session model and the
// training monitor; every phase is pictured for a person to look at.
#include "ScreensFixture.h"

#include "core/Fmt.h"
#include "onboarding/DropZone.h"
#include "onboarding/GuideBand.h"
#include "onboarding/MaskedSheet.h"
#include "onboarding/RouteView.h"
#include "onboarding/SelectionSummary.h"
#include "onboarding/TrainingView.h"
#include "onboarding/UploadMaterial.h"
#include "onboarding/UploadView.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <limits>

using namespace ScreensTesting;

namespace {

// Drives the style-training tab from outside: a test puts a session and phase into the shared
// model, or hands the training monitor a status, lets the view settle, and then finds widgets by
// object name. Expected texts are mostly read from the same catalogue the view uses, so a reworded
// string breaks nothing. Tables of rows run against one live view, so state left by one row is
// where the next begins. Static helpers of the pages are called directly where a label alone would
// not tell enough, and user input is simulated with clicks, set text and sent drag events.
TrainStatus status(const QString& state, std::optional<QString> error = std::nullopt, bool retry = false)
{
    // The none status supplies the id s1, the id the engine's JSON answers further down carry too;
    // the three fields set after it are what tells one case from another.
    TrainStatus out = TrainStatus::none(u"s1"_s);
    out.state = state;
    out.errorKey = std::move(error);
    out.retry = retry;
    return out;
}

} // namespace

// The rows run in order on one view, so a hidden name often belongs to the phase before:
// onb-connecting is shown in the first row and must be gone in the second. A page that stays up
// after its phase has ended fails here.
TEST_F(Screens, EachPhaseShowsItsRows)
{
    // The set-up is a stored function, so building the table leaves the model alone; a phase is
    // entered when its row is reached.
    struct Row {
        const char* picture;
        std::function<void()> setUp;
        QStringList shown;
        QStringList hidden;
    };
    // The connecting row sets no phase and just refreshes, so it depends on the fixture's starting
    // phase. It has to stay first: further down it would picture the phase of the row before it.
    const QList<Row> rows{
        {"connecting", [this] { view->refresh(); }, {u"onb-connecting"_s, u"onb-fine-print"_s},
         {u"guide-band"_s, u"onb-status-bar"_s, u"onb-intro"_s}},
        {"unreachable", [this] { Access::setPhase(*model, Phase::Unreachable); view->refresh(); },
         {u"onb-reconnect"_s, u"onb-unreachable"_s}, {u"onb-connecting"_s, u"guide-band"_s}},
        {"intro", [this] { at(Phase::Intro, session(QString())); },
         {u"use-card"_s, u"use-work_mail"_s, u"use-collect-work_mail"_s, u"use-custom"_s, u"onb-status-bar"_s},
         {u"use-collect-custom"_s, u"start-card"_s}},
        {"route", [this] { at(Phase::Route, session(u"sns"_s)); },
         {u"route-write"_s, u"route-upload"_s, u"route-recommended-write"_s, u"route-recommended-upload"_s,
          u"route-reason"_s},
         {u"onb-status-bar"_s}},
        {"write", [this] { at(Phase::Write, session(u"work_mail"_s, u"write"_s, 1)); },
         {u"write-editor"_s, u"write-next"_s, u"write-prompt"_s, u"write-material"_s, u"write-swap"_s,
          u"onb-status-bar"_s},
         {u"write-route-closed-note"_s}},
        {"upload", [this] { at(Phase::Upload, session(u"work_mail"_s, u"upload"_s)); },
         {u"upload-drop"_s, u"upload-floor-note"_s, u"upload-source-mac_mail"_s, u"upload-level-line"_s},
         {u"upload-source-pdf"_s, u"onb-fine-print"_s, u"onb-status-bar"_s, u"upload-files"_s,
          u"upload-masked-count"_s, u"upload-excluded"_s}},
        {"done", [this] { at(Phase::Done, session(u"work_mail"_s, u"write"_s, 7)); },
         {u"onb-training"_s, u"training-headline"_s, u"onb-status-bar"_s}, {u"training-retry"_s}},
    };
    for (const Row& row : rows) {
        // Puts the row's name into every failure message below, which would otherwise show a
        // widget name without its phase.
        SCOPED_TRACE(row.picture);
        row.setUp();
        // The picture is taken ahead of the checks, so a row that fails them still leaves an image
        // to look at.
        picture(QString::fromLatin1(row.picture));
        for (const QString& name : row.shown)
            EXPECT_TRUE(shows(name)) << name.toStdString();
        for (const QString& name : row.hidden)
            EXPECT_FALSE(shows(name)) << name.toStdString();
    }
}

// A missing guide answer matters when the engine is in the cloud. The first and third case hand
// the model the same empty guide, so isCloud alone decides between card and no card.
TEST_F(Screens, TheStartCardSaysWhenTheGuideNeverAnswered)
{
    struct Case
    {
        const char* why;
        bool cloud;
        bool answered;
        bool card;
    };
    const QList<Case> cases{
        {"a cloud engine's guide asked and never answered", true, false, true},
        {"a cloud engine's guide that answered, without a training block", true, true, false},
        {"a local engine has no guide to answer", false, false, false},
    };
    // A guide that did answer, with train set to null. Parsing must succeed on it, because an
    // empty optional is how the loop below expresses a guide that never answered.
    const std::optional<GuideInfo> noBlock = GuideInfo::fromJson(
        QJsonDocument::fromJson(R"({"signed_in": true, "has_vavad": false, "train": null, "uses": {}})").object());
    ASSERT_TRUE(noBlock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The flag is copied into the callback, which stays in the host after this turn of the
        // loop and so must not refer to the loop's variable.
        model->host.isCloud = [cloud = c.cloud] { return cloud; };
        at(Phase::Intro, session(QString()));
        // Called after the phase is set, so that the guide given here is the one the intro shows
        // when the view settles.
        model->showIntroForSelftest(c.answered ? noBlock : std::nullopt);
        settle();
        EXPECT_EQ(shows(u"start-card"_s), c.card);
        EXPECT_TRUE(shows(u"use-card"_s)) << "the uses stay: nothing is known to block the start";
        // The text and the recheck button are looked at just where the card is expected; in the
        // other cases its absence is the whole check.
        if (c.card) {
            picture(u"intro-guide-never-answered"_s);
            EXPECT_EQ(textOf(u"start-card-message"_s), model->copy().t(u"guide_no_answer"_s));
            EXPECT_TRUE(shows(u"start-card-recheck"_s));
        }
    }
}

TEST_F(Screens, WhileConnectingTheTextsKeepTheWidthOfTheWindow)
{
    // The tab at the main window's size, back to connecting as after a sign-out on it.
    view->resize(980, 760);
    // The tasks are put in before the phase goes back, so the tab shows connecting while it
    // already holds an answer.
    Access::setData(*model, tasksAnswer(), u"en"_s);
    Access::setPhase(*model, Phase::Connecting);
    settle();
    ASSERT_TRUE(shows(u"onb-connecting"_s));
    ASSERT_TRUE(shows(u"onb-fine-print"_s));
    const QWidget* column = find(u"onb-column"_s);
    // The contents rectangle leaves out the layout's margins, so a text that fills the column can
    // be compared for exact equality.
    const int room = column->layout()->contentsRect().width();
    // Guards the comparisons below: in a column that had itself shrunk, the texts would still
    // match its width and the test would prove nothing.
    EXPECT_GT(room, 800);
    // The texts span the column; the spinner keeps its own small width beside them.
    for (const QString& name : {u"onb-fine-print"_s, u"onb-heading"_s, u"onb-lead"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Heading and lead are measured if this state shows them. The fine print was asserted
        // above, so at least one text is always compared.
        if (shows(name)) {
            EXPECT_EQ(find(name)->width(), room);
        }
    }
    // An upper bound is enough for the spinner: with a room of 900, for instance, it has to stay
    // below 225 pixels.
    EXPECT_LT(find(u"onb-connecting"_s)->width(), room / 4);
    picture(u"connecting-window-wide"_s);
}

TEST_F(Screens, EmptyBarsReadAsBarsNotAsFieldsToFillIn)
{
    at(Phase::Write, session(u"work_mail"_s, u"write"_s, 0));
    // Samples the pixel at the centre of the bar. With no progress the fill does not reach that
    // far, so the sample is the colour of the empty track.
    const auto middle = [this](const QString& name) {
        QWidget* bar = find(name);
        return bar->grab().toImage().pixelColor(bar->width() / 2, bar->height() / 2);
    };
    ASSERT_TRUE(shows(u"write-progress"_s));
    // The palette's base colour is what Qt paints behind text entry widgets, which makes it the
    // colour an empty bar must not have.
    const QColor field = view->palette().base().color();
    // Compared by name, which is the RGB value as text: alpha plays no part, and a failure prints
    // a readable colour.
    EXPECT_NE(middle(u"write-progress"_s).name(), field.name()) << "an empty bar looks like a text field";
    // The height is the second sign that tells a bar from a field: a line of text would not fit
    // into 8 pixels.
    EXPECT_LE(find(u"write-progress"_s)->height(), 8);
    at(Phase::Upload, session(u"work_mail"_s, u"upload"_s));
    ASSERT_TRUE(shows(u"upload-bar"_s));
    EXPECT_NE(middle(u"upload-bar"_s).name(), field.name()) << "an empty bar looks like a text field";
    picture(u"upload-empty-bar"_s);
}

TEST_F(Screens, IntroLengthsArePlainDigitsInTheSessionsUnit)
{
    at(Phase::Intro, session(QString()));
    // 1200 without a grouping separator, in the word unit's form.
    const QString expected = model->copy().fill(u"use_len_suffix_words"_s, {{u"len"_s, u"1200"_s}});
    EXPECT_EQ(textOf(u"use-len-work_mail"_s), expected);
    // The comparison above would also hold for a catalogue text without the len placeholder, since
    // both sides would then lack the figure. This line makes sure the number is really there.
    EXPECT_TRUE(expected.contains(u"1200"_s));
}

TEST_F(Screens, RouteCountsThePiecesPerUse)
{
    // For work_mail at 1200 words, 1925 / 1200 rounds up to 2, plus 1 makes 3. The 14 of sns needs
    // a quotient that rounds up to 13, which any length from 149 to 160 words gives.
    struct Row {
        QString use;
        qint64 pieces;
    };
    // Target 2000 and a warm-up of 75 words: 1 + ceil(1925 / len); a use missing from the tasks
    // answer takes 1.
    for (const Row& row : {Row{u"sns"_s, 14}, Row{u"work_mail"_s, 3}, Row{u"missing"_s, 1}}) {
        SCOPED_TRACE(row.use.toStdString());
        at(Phase::Route, session(row.use));
        // Asks the page's static text function with the model, so the count is checked without
        // depending on which widgets are on screen.
        EXPECT_EQ(RouteView::writeDescription(*model),
                  model->copy().fill(u"route_write_desc_words"_s,
                                     {{u"target"_s, Fmt::integer(2000)}, {u"pieces"_s, Fmt::integer(row.pieces)}}));
    }
    // With false as the last argument the write route is not on offer. There is nothing left to
    // choose, so the page gives way to connecting.
    at(Phase::Route, session(u"work_mail"_s), false);
    picture(u"route-upload-only"_s);
    EXPECT_FALSE(shows(u"route-write"_s));
    // The route page is not on screen at this point, so plain visibility would be false for
    // everything in it. Asking relative to the page tells whether the upload card itself was
    // hidden.
    EXPECT_TRUE(find(u"route-upload"_s)->isVisibleTo(find(u"onb-route"_s)));
    EXPECT_TRUE(shows(u"onb-connecting"_s)) << "the model chooses the upload route by itself";
}

// A label is the step's number, its name and its state. Japanese joins the last two with its own
// full stop and no space, English with a full stop and a space.
TEST_F(Screens, BandLabelsJoinByTheCataloguesLanguage)
{
    using Step = GuideRules::Step;
    using State = GuideRules::StepState;
    // Both catalogues are passed in directly, so the language the model currently has does not
    // matter.
    const Strings ja = onbCatalogue(u"ja"_s);
    const Strings en = onbCatalogue(u"en"_s);
    EXPECT_EQ(GuideBand::stepLabel(ja, Step::Prepare, State::Current),
              u"4 "_s + ja.t(u"guide_step_prepare"_s) + u"。"_s + ja.t(u"guide_step_state_current"_s));
    EXPECT_EQ(GuideBand::stepLabel(en, Step::Prepare, State::Current),
              u"4 "_s + en.t(u"guide_step_prepare"_s) + u". "_s + en.t(u"guide_step_state_current"_s));

    // The row gives up names as the width shrinks; the steps are numbered 3 to 5.
    auto* band = find<GuideBand>(u"guide-band"_s);
    ASSERT_TRUE(band);
    // The three states go to steps 3, 4 and 5 in that order, which makes step 4 the current one,
    // the step whose name is looked for at the end.
    band->show(GuideRules::Band{State::Done, State::Current, State::Upcoming}, u"Progress"_s);
    EXPECT_TRUE(find(u"guide-step-3"_s) && find(u"guide-step-4"_s) && find(u"guide-step-5"_s));
    EXPECT_FALSE(find(u"guide-step-0"_s));
    struct Row {
        int width;
        GuideBand::Names names;
    };
    // The widths are asked of the band, as they depend on the font and the catalogue; fixed
    // numbers would tie the test to one machine.
    const int all = band->rowWidth(GuideBand::Names::All);
    const int current = band->rowWidth(GuideBand::Names::Current);
    // The rows below need room between the two widths. If they were equal, all - 1 would already
    // be too narrow for the current name and the second row would expect the wrong result.
    ASSERT_LT(current, all);
    // Both limits are tested on either side of the edge: a width that fits exactly keeps its
    // names, and one pixel less drops to the next form, from all names to the current one to none.
    for (const Row& row : {Row{all, GuideBand::Names::All}, Row{all - 1, GuideBand::Names::Current},
                           Row{current, GuideBand::Names::Current}, Row{current - 1, GuideBand::Names::None}}) {
        band->resize(row.width, band->height());
        EXPECT_EQ(band->names(), row.names) << row.width;
    }
    // The loop ended one pixel too narrow for any name, so the band is widened again before the
    // current step's name is looked for.
    band->resize(current, band->height());
    // Visibility is asked relative to the band because no phase was set here, so the band itself
    // need not be on screen.
    EXPECT_TRUE(find(u"guide-step-4-name"_s)->isVisibleTo(band));
}

TEST_F(Screens, TrainingShowsFiveStates)
{
    at(Phase::Done, session(u"work_mail"_s, u"upload"_s));
    const Strings strings = appCatalogue();
    // An empty status means that nothing is handed to the monitor for this row.
    struct Row {
        const char* picture;
        std::optional<TrainStatus> status;
        TrainingView::State state;
        QStringList shown;
    };
    TrainStatus done = status(u"done"_s);
    // Of 40 pieces 31 were used, holding 9100 in the session's unit, and 3 were dropped as twin;
    // the summary line below is checked against the first three figures.
    done.selection = TrainSelection{40, 31, 9100, {{u"twin"_s, 3}}};
    // The last two rows both have the state none and differ in the error key alone:
    // policy_consent_required leads to the consent card, onb_quota to a plain refusal.
    const QList<Row> rows{
        {"training-running", std::nullopt, TrainingView::State::Running, {u"training-elapsed"_s}},
        {"training-done", done, TrainingView::State::Done, {u"selection-summary"_s, u"selection-drop-twin"_s}},
        {"training-failed", status(u"failed"_s, u"upload_too_little"_s), TrainingView::State::Failed,
         {u"training-add-writing"_s}},
        {"training-consent", status(u"none"_s, u"policy_consent_required"_s), TrainingView::State::ConsentRefused,
         {u"consent-open-account"_s, u"consent-recheck"_s}},
        {"training-refused", status(u"none"_s, u"onb_quota"_s), TrainingView::State::Refused,
         {u"training-refused-recheck"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        // The running row hands over nothing and shows what the Done phase gives by itself. It has
        // to come first, since later the monitor would still hold the status of the row before.
        if (row.status)
            monitor->ingestForSelftest(*row.status);
        settle();
        picture(QString::fromLatin1(row.picture));
        EXPECT_EQ(TrainingView::state(*monitor), row.state);
        for (const QString& name : row.shown)
            EXPECT_TRUE(shows(name)) << name.toStdString();
        // The consent card takes the place of the headline; the other four states keep it.
        EXPECT_EQ(shows(u"training-headline"_s), row.state != TrainingView::State::ConsentRefused);
    }
    EXPECT_EQ(SelectionSummary::usedLine(*done.selection, strings, true),
              strings.fill(u"selection_used_pattern_words"_s,
                           {{u"used"_s, u"31"_s}, {u"in"_s, u"40"_s}, {u"chars"_s, Fmt::integer(9100)}}));

    // Minutes round half away from zero, and any time the engine reports (beyond every integer,
    // not a number, below zero) gives a count. A text with the placeholder shows the figure.
    const Strings minutesText(QHash<QString, QString>{{u"training_running"_s, u"{minutes} min"_s}}, u"test"_s,
                              u"en"_s, Strings::required(), std::nullopt);
    // By example, 29 / 60 is 0.48 and gives 0, 30 / 60 is 0.5 and gives 1, 90 / 60 is 1.5 and
    // gives 2. A finite time that is too large stops at 2^53, up to which a double holds every
    // whole number; infinity, not-a-number and negative times give 0.
    const QList<std::pair<double, qint64>> spans{{29, 0},
                                                 {30, 1},
                                                 {89, 1},
                                                 {90, 2},
                                                 {1e300, qint64(1) << 53},
                                                 {std::numeric_limits<double>::infinity(), 0},
                                                 {std::numeric_limits<double>::quiet_NaN(), 0},
                                                 {-1e300, 0}};
    for (const auto& [seconds, minutes] : spans)
        EXPECT_EQ(TrainingView::fillTraining(minutesText, u"training_running"_s, seconds),
                  Fmt::integer(minutes) + u" min"_s)
            << seconds;

    // The consent card's page button goes through the given opener.
    monitor->ingestForSelftest(status(u"none"_s, u"policy_consent_required"_s));
    // The table ended on the refused state, so the consent status was handed over once more; the
    // refresh brings its button back before the click.
    view->refresh();
    find<QPushButton>(u"consent-open-account"_s)->click();
    EXPECT_EQ(consentPagesOpened, 1);
}

// The engine's answer for a run whose style could not be kept (a full disk): the screen says so
// with the engine's key, not the bare "did not finish", and offers the retry on either route.
TEST_F(Screens, AStyleThatCouldNotBeKeptShowsTheEnginesFailureAndARetry)
{
    // Parsed from JSON, not built with the helper above, so the way from the engine's field names
    // to the status is tested as well.
    const auto answer = TrainStatus::fromJson(QJsonDocument::fromJson(R"({
        "state": "failed", "stage": "save", "sid": "s1", "elapsed_sec": 7.5, "use_stored": false,
        "error": "training_error_not_kept", "retry": true,
        "log_tail": "[train] s1 failed in save: training_error_not_kept"})").object());
    ASSERT_TRUE(answer);
    const Strings strings = appCatalogue();
    // The route could change which way out a failure offers, as too little material does with its
    // add-writing button. Here both routes must give the same result.
    for (const QString& route : {u"upload"_s, u"write"_s}) {
        SCOPED_TRACE(route.toStdString());
        at(Phase::Done, session(u"work_mail"_s, route));
        monitor->ingestForSelftest(*answer);
        settle();
        EXPECT_EQ(TrainingView::state(*monitor), TrainingView::State::Failed);
        // Converted to std::string so that a failed comparison prints readable text.
        EXPECT_EQ(textOf(u"training-headline"_s).toStdString(), strings.t(u"training_error_not_kept"_s).toStdString());
        EXPECT_TRUE(shows(u"training-retry"_s));
        // A retry stands alone: the material was not at fault, so neither starting over nor adding
        // writing is offered.
        EXPECT_FALSE(shows(u"training-start-over"_s) || shows(u"training-add-writing"_s));
    }
    picture(u"training-not-kept"_s);
}

// The model has a session while it stands in the unreachable phase, so a press on the button must
// not begin another connect.
TEST_F(Screens, ReconnectActsOnlyWithoutSessionOrRunningConnect)
{
    at(Phase::Unreachable, session(u"work_mail"_s));
    LogTail log;
    find<QPushButton>(u"onb-reconnect"_s)->click();
    // The check that follows expects a line to be absent. Without the flush it would also pass
    // while the line was still waiting to be written.
    NativeLog::flush();
    EXPECT_FALSE(log.lines().contains(u"onb: connecting again (pressed)"_s));
}

// Signed out on the cloud engine, the tab says that it needs a sign-in, in the UI language, and
// offers it in place of a spinner; the button asks only while the wait lasts. Once the account
// is signed in and the tab connects, the spinner is back.
TEST_F(Screens, WaitingForASignInSaysSoAndOffersItWithoutASpinner)
{
    // Three values matter: false is signed out, true is signed in, and empty is a status that does
    // not say. The host's callback holds a reference, so a later assignment here is what the model
    // reads when it next asks.
    std::optional<bool> signedIn = false;
    model->host.isCloud = [] { return true; };
    model->host.signedIn = [&signedIn] { return signedIn; };
    int asked = 0;
    view->setOpenSignIn([&asked] { ++asked; });
    for (const char* lang : {"en", "de", "ja"}) {
        SCOPED_TRACE(lang);
        const Strings onb = onbCatalogue(QString::fromLatin1(lang));
        // The catalogue is exchanged while the card is up, so its line and button must follow a
        // change of language in place.
        model->apply(onb);
        settle();
        EXPECT_TRUE(shows(u"onb-signin"_s));
        EXPECT_FALSE(shows(u"onb-connecting"_s));
        EXPECT_TRUE(shows(u"onb-heading"_s));
        EXPECT_TRUE(shows(u"onb-fine-print"_s));
        EXPECT_EQ(find<QLabel>(u"onb-signin-line"_s)->text(), onb.t(u"onb_signin_needed"_s));
        EXPECT_EQ(find<QPushButton>(u"onb-signin-button"_s)->text(), onb.t(u"onb_signin_button"_s));
    }
    picture(u"signin-needed"_s);
    // Back to the default catalogue, as the loop left the tab in Japanese.
    model->apply(onbCatalogue());
    find<QPushButton>(u"onb-signin-button"_s)->click();
    EXPECT_EQ(asked, 1);

    // The variable is all that changes; settling has to be enough for the tab to notice the
    // sign-in and swap the card for the spinner.
    signedIn = true;
    settle();
    EXPECT_FALSE(shows(u"onb-signin"_s)) << "a signed-in account is asked for no sign-in";
    EXPECT_TRUE(shows(u"onb-connecting"_s));
    // In Qt, click() on a hidden but enabled button still emits the signal. Hiding the card would
    // therefore not be enough to keep the count at 1.
    find<QPushButton>(u"onb-signin-button"_s)->click();
    EXPECT_EQ(asked, 1) << "a hidden button asks for nothing";

    // A status that does not say whether anyone is signed in, or a local engine: connecting.
    for (const auto& [cloud, value] : {std::pair{true, std::optional<bool>()}, std::pair{false, std::optional<bool>(false)}}) {
        // The capture makes a copy under the same name, because the binding ends with this turn of
        // the loop while the callback stays in the host.
        model->host.isCloud = [cloud = cloud] { return cloud; };
        signedIn = value;
        settle();
        EXPECT_FALSE(shows(u"onb-signin"_s)) << cloud;
        EXPECT_TRUE(shows(u"onb-connecting"_s)) << cloud;
    }
}

TEST_F(Screens, LevelLineFollowsTheFloor)
{
    struct Row {
        const char* name;
        qint64 counted;
        QString expected;
    };
    at(Phase::Upload, session(u"work_mail"_s, u"upload"_s));
    // The floor is 4000 in all rows. At 2500 the line names the remaining 4000 - 2500 = 1500; at 0
    // and from 4000 on it is empty, since other widgets speak there.
    const QList<Row> rows{
        {"nothing counted", 0, QString()},
        {"below the floor", 2500,
         model->floorLine(u"upload_short_note"_s, {{u"remaining"_s, Fmt::integer(1500)}})},
        {"at the floor", 4000, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Session and upload are made anew for each row, so no figure is carried over from the row
        // before.
        OnbSession s = session(u"work_mail"_s, u"upload"_s);
        OnbUpload upload;
        upload.counted = row.counted;
        upload.minAny = 4000;
        s.upload = upload;
        at(Phase::Upload, s);
        EXPECT_EQ(UploadMaterial::levelLine(*model), row.expected);
        EXPECT_EQ(textOf(u"upload-level-line"_s), row.expected);
        // Taken together, the checks let one message show at a time: the floor note at 0, the
        // remaining line at 2500, the ready mark at 4000. The floor itself counts as reached.
        EXPECT_EQ(shows(u"upload-ready"_s), row.counted >= 4000);
        EXPECT_EQ(shows(u"upload-floor-note"_s), row.counted == 0);
    }
}

TEST_F(Screens, UploadListsAndExcludedLines)
{
    OnbSession s = session(u"work_mail"_s, u"upload"_s);
    OnbUpload upload;
    upload.counted = 5000;
    upload.chars = 4800;
    upload.minAny = 4000;
    // Three kinds of row: a named file, pasted text that has no file name, and a file the engine
    // refused, which carries an error key and zero counts.
    upload.files = {OnbFile{1, u"letters.mbox"_s, u"mbox"_s, 40, 5000, std::nullopt},
                    OnbFile{2, std::nullopt, u"paste"_s, 3, 200, std::nullopt},
                    OnbFile{3, u"scan.pdf"_s, u"pdf"_s, 0, 0, u"unsupported"_s}};
    upload.senders = {OnbSender{u"me@example.com"_s, 30, true}, OnbSender{u"team@example.com"_s, 10, false}};
    // Of these four reasons two give a line: dup has a count of 0, and unknown has a count but no
    // text in the catalogue. The order of the remaining two is kept.
    upload.excluded = {{u"short"_s, 2}, {u"dup"_s, 0}, {u"unknown"_s, 5}, {u"over_cap"_s, 1}};
    // The lines are given without the figure for what they held, so the shorter lines-only text is
    // expected for them.
    upload.boilerLines = 4;
    upload.maskedPlaces = 12;
    upload.cap = 100000;
    s.upload = upload;
    at(Phase::Upload, s);
    picture(u"upload-material"_s);

    EXPECT_TRUE(shows(u"upload-files"_s));
    EXPECT_TRUE(shows(u"upload-senders"_s));
    EXPECT_TRUE(shows(u"upload-excluded"_s));
    const Strings& copy = model->copy();
    // Reasons with no count or no key give no line; the boilerplate's line comes last.
    EXPECT_EQ(UploadMaterial::excludedLines(*model),
              (QStringList{copy.fill(u"upload_ex_short_pattern"_s, {{u"n"_s, u"2"_s}, {u"cap"_s, Fmt::integer(100000)}}),
                           copy.fill(u"upload_ex_over_cap_pattern_words"_s,
                                     {{u"n"_s, u"1"_s}, {u"cap"_s, Fmt::integer(100000)}}),
                           copy.fill(u"upload_boiler_lines_pattern"_s, {{u"n"_s, u"4"_s}})}));

    // The masked button's label joins summary and title by the catalogue's language.
    const auto* masked = find<QPushButton>(u"upload-masked-view"_s);
    // An accessible name is read out as one string, so the count beside the button has to be part
    // of it; the button's own text would not give the number.
    EXPECT_EQ(masked->accessibleName(), textOf(u"upload-masked-count"_s) + u". "_s + masked->text());
}

// The boilerplate's line gives what the engine says its lines held, in the session's unit; from an
// engine that does not say, the lines alone, whatever the other figures.
TEST_F(Screens, TheBoilerplateLineShowsTheEnginesFigureInTheSessionsUnit)
{
    struct Case
    {
        const char* name;
        QString unit; // the unit the engine's tasks answer names, which the page counts in
        // Empty and 0 are different answers: empty means the engine did not say, 0 means that it
        // counted and found nothing. They lead to different texts.
        std::optional<qint64> units;
        QString key;
        QHash<QString, QString> values;
    };
    const Case cases[] = {
        {"word unit", u"words"_s, 1234, u"upload_boiler_pattern_words"_s, {{u"n"_s, u"333"_s}, {u"chars"_s, Fmt::integer(1234)}}},
        {"character unit", u"chars"_s, 5678, u"upload_boiler_pattern"_s, {{u"n"_s, u"333"_s}, {u"chars"_s, Fmt::integer(5678)}}},
        {"nothing in the lines", u"words"_s, 0, u"upload_boiler_pattern_words"_s, {{u"n"_s, u"333"_s}, {u"chars"_s, u"0"_s}}},
        {"figure absent, words", u"words"_s, std::nullopt, u"upload_boiler_lines_pattern"_s, {{u"n"_s, u"333"_s}}},
        {"figure absent, characters", u"chars"_s, std::nullopt, u"upload_boiler_lines_pattern"_s, {{u"n"_s, u"333"_s}}},
    };
    // Works on the model alone: no phase is entered and no widget is read, as the lines come from
    // a static function.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnbSession s = session(u"work_mail"_s, u"upload"_s);
        OnbUpload upload;
        // An upload whose characters far outnumber its counted words, as a long English one's do.
        upload.chars = 160000;
        upload.counted = 24500;
        upload.boilerLines = 333;
        upload.boilerUnits = c.units;
        s.upload = upload;
        Access::adopt(*model, s);
        // Qt's JSON objects are values, so the inner units object is taken out as a copy, changed,
        // and inserted again; changing the copy alone would leave the answer as it was.
        QJsonObject tasks = tasksAnswer();
        QJsonObject units = tasks.value(u"units"_s).toObject();
        units.insert(u"unit"_s, c.unit);
        tasks.insert(u"units"_s, units);
        Access::setData(*model, tasks, u"en"_s);
        // Makes sure the unit arrived in the model. Otherwise a wrong text key below would look
        // like a fault of the line itself.
        ASSERT_EQ(model->units().unit, c.unit);
        // No excluded reasons are set, so the boilerplate's line has to be the sole entry.
        EXPECT_EQ(UploadMaterial::excludedLines(*model), QStringList{model->copy().fill(c.key, c.values)});
    }
}

TEST_F(Screens, UploadRowsChangeInPlaceAndTheFocusedSenderKeepsTheKeyboard)
{
    OnbSession s = session(u"work_mail"_s, u"upload"_s);
    OnbUpload upload;
    upload.counted = 5000;
    upload.minAny = 4000;
    upload.files = {OnbFile{1, u"letters.mbox"_s, u"mbox"_s, 40, 5000, std::nullopt},
                    OnbFile{2, u"notes.txt"_s, u"txt"_s, 3, 200, std::nullopt}};
    upload.senders = {OnbSender{u"me@example.com"_s, 30, true}, OnbSender{u"team@example.com"_s, 10, false}};
    s.upload = upload;
    at(Phase::Upload, s);
    // A widget can hold the keyboard focus only in an active window.
    view->activateWindow();
    // A QPointer turns null when its widget is deleted, which lets the test tell a row that was
    // updated from one that was replaced by a new row of the same name.
    const QPointer<QWidget> firstRow = find(u"upload-file-1"_s);
    // The sender boxes share one object name and are told apart by position, in the order of the
    // senders: index 1 is the team's.
    const QList<QCheckBox*> boxes = find(u"upload-senders"_s)->findChildren<QCheckBox*>(u"upload-sender"_s);
    ASSERT_TRUE(firstRow);
    ASSERT_EQ(boxes.size(), 2);
    const QPointer<QCheckBox> team = boxes.at(1);
    team->setFocus();
    QCoreApplication::processEvents();
    // Whether the window really becomes active depends on the platform the test runs on. The focus
    // is therefore noted here and later compared, not demanded.
    const bool focused = team->hasFocus();

    // The engine takes the team's mail and a third file comes; the second file goes.
    upload.senders[1].picked = true;
    // File 1 stays, 2 goes, 3 and 4 are new. Rows are named after the file's id, not its position,
    // so upload-file-2 must vanish though there are now more rows.
    upload.files = {upload.files[0], OnbFile{3, std::nullopt, u"paste"_s, 5, 300, std::nullopt},
                    OnbFile{4, u"scan.pdf"_s, u"pdf"_s, 0, 0, u"unsupported"_s}};
    // The session holds its own copy of the upload, so the changed one has to be assigned again
    // before it is handed over.
    s.upload = upload;
    at(Phase::Upload, s);
    ASSERT_TRUE(team) << "the sender boxes were made afresh";
    EXPECT_TRUE(team->isChecked());
    EXPECT_EQ(team->hasFocus(), focused) << "the clicked box lost the keyboard";
    EXPECT_EQ(find(u"upload-file-1"_s), firstRow.data()) << "an unchanged file's row was made afresh";
    const QList<QLabel*> counts = find(u"upload-files"_s)->findChildren<QLabel*>(u"upload-file-counts"_s);
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(find(u"upload-file-2"_s), nullptr);
    ASSERT_NE(find(u"upload-file-3"_s), nullptr);
    // A refused file shows the reason in the label where others show their counts; its zeros would
    // tell the user nothing.
    EXPECT_EQ(find(u"upload-file-4"_s)->findChild<QLabel*>(u"upload-file-counts"_s)->text(),
              model->copy().t(u"upload_file_error_unsupported"_s));

    // Another catalogue reaches the rows whose files did not change as well.
    const QString englishRemove = model->copy().t(u"upload_remove_button"_s);
    model->apply(onbCatalogue(u"ja"_s));
    settle();
    // If both languages had the same word, the loop below would pass even for rows that were never
    // updated.
    ASSERT_NE(model->copy().t(u"upload_remove_button"_s), englishRemove);
    for (const QPushButton* link : find(u"upload-files"_s)->findChildren<QPushButton*>(u"upload-remove"_s))
        EXPECT_EQ(link->text(), model->copy().t(u"upload_remove_button"_s));
    // The first label in the row holds the file's name. Pasted text has none, so a text from the
    // catalogue stands in and must change with the language.
    EXPECT_EQ(find(u"upload-file-3"_s)->findChild<QLabel*>()->text(), model->copy().t(u"upload_paste_item"_s));

    // Clicking the remove link of a row removes the file shown in it now.
    LogTail log;
    auto* remove = find(u"upload-file-3"_s)->findChild<QPushButton*>(u"upload-remove"_s);
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The line is written once the request has ended, so the test waits and flushes on each try.
    // The space after the 3 keeps an id such as 30 from matching.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        NativeLog::flush();
        return !log.starting(u"onb: import remove 3 "_s).isEmpty();
    })) << log.lines().join(u'\n').toStdString();
}

TEST(DropZone, HandsOverLocalFilesAndFoldersOnly)
{
    // One inner list per call, so the final comparison also shows that a drop calls the handler
    // exactly once.
    QList<QList<QUrl>> handed;
    DropZone zone([&handed](const QList<QUrl>& urls) { handed.append(urls); });
    QMimeData data;
    // The web address sits between two local paths: it must be left out without ending the list or
    // changing the order of the others.
    data.setUrls({QUrl::fromLocalFile(u"/tmp/letters"_s), QUrl(u"https://example.com/a.txt"_s),
                  QUrl::fromLocalFile(u"/tmp/note.md"_s)});
    // A drag of local files lights the zone up; the drop hands them over in order.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and returns when the zone has handled the event, so its answer
    // can be read on the next line.
    QCoreApplication::sendEvent(&zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(zone.targeted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&zone, &drop);
    // The highlight has to end with the drop, as no leave event follows it here.
    EXPECT_FALSE(zone.targeted());
    EXPECT_EQ(handed, (QList<QList<QUrl>>{{QUrl::fromLocalFile(u"/tmp/letters"_s), QUrl::fromLocalFile(u"/tmp/note.md"_s)}}));

    // A text snippet is no file: the zone does not take it.
    QMimeData text;
    text.setText(u"hello"_s);
    QDragEnterEvent snippet(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The accepted flag is cleared first, so the check below tells what the zone did and not how
    // the event was constructed.
    snippet.ignore();
    QCoreApplication::sendEvent(&zone, &snippet);
    EXPECT_FALSE(snippet.isAccepted());
}

// The drop goes through the model to the engine, and the import ends on the engine's answer.
TEST_F(Screens, DropReachesTheModelsImport)
{
    // The stub gives this answer to any request. Its units of 2 and counted characters of 40 are
    // the figures expected in the log line at the end.
    TrainingTest::StubEngine stub(48101, [](const StubRequest&) {
        return TrainingTest::json(200, R"({"sid": "s1", "use": "work_mail", "route": "upload", "lang": "en",
                                            "import": {"units": 2, "counted_chars": 40, "min_any": 4000}})");
    });
    // The stub has to be in place before the drop, which is when the model needs an engine to send
    // the import to.
    model->host.backend = [&stub] { return &stub.backend(); };
    at(Phase::Upload, session(u"work_mail"_s, u"upload"_s));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(u"/tmp/letters"_s), QUrl::fromLocalFile(u"/tmp/note.md"_s)});
    auto* zone = find<DropZone>(u"upload-drop"_s);
    ASSERT_TRUE(zone);
    LogTail log;
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone, &drop);
    // The request runs on after the drop event has returned. The wait relies on importing() being
    // true by then; if it were set later, the wait would end before anything was sent.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->importing(); }));
    const QList<StubRequest> imports = stub.requests(u"/api/onb/import"_s);
    // Asserted, because the next line reads the first element. It also shows that two dropped
    // paths travel in one request.
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports[0].jsonBody().value(u"paths"_s).toArray(), (QJsonArray{u"/tmp/letters"_s, u"/tmp/note.md"_s}));
    EXPECT_EQ(log.starting(u"onb: import add 2 file(s)"_s), QStringList{u"onb: import add 2 file(s) -> units=2 counted=40"_s});
    settle();
    picture(u"upload-after-drop"_s);
}

TEST_F(Screens, MaskedSheetCutsWordsAtSixtyGraphemes)
{
    // A family emoji is one character as the user sees it, several code units.
    const QString family = u"👨‍👩‍👧"_s;
    // The family is three emoji of two code units and two joiners, 8 units in all. A cut at 60
    // code units would keep seven and a half of them; the cut by graphemes keeps 60 families,
    // which is 480 units.
    struct Row {
        QString typed;
        QString kept;
    };
    const QString sixty = QString(60, u'a');
    for (const Row& row : {Row{sixty, sixty}, Row{sixty + u"b"_s, sixty},
                           Row{family.repeated(61), family.repeated(60)}, Row{u"é"_s, u"é"_s}})
        EXPECT_EQ(MaskedSheet::cutToGraphemes(row.typed, MaskedSheet::wordLimit), row.kept);

    // Heights grow by a fixed step for these counts: a fourth item adds 56, and a third word adds
    // 40.
    EXPECT_EQ(MaskedSheet::itemsHeight(3), 174);
    EXPECT_EQ(MaskedSheet::itemsHeight(4), 230);
    EXPECT_EQ(MaskedSheet::wordsHeight(2), 80);
    EXPECT_EQ(MaskedSheet::wordsHeight(3), 120);

    OnbSession s = session(u"work_mail"_s, u"upload"_s);
    OnbUpload upload;
    upload.files = {OnbFile{1, u"a.txt"_s, u"txt"_s, 1, 10, std::nullopt}};
    upload.maskedItems = {OnbMaskedItem{u"Tanaka"_s, u"name"_s, 4, false}, OnbMaskedItem{u"Acme"_s, u"company"_s, 2, true}};
    upload.maskWords = {OnbMaskWord{u"Project X"_s, u"company"_s}};
    s.upload = upload;
    at(Phase::Upload, s);
    // The sheet is opened through the model's flag, the same flag its close button has to clear at
    // the end.
    model->setMaskSheetOpen(true);
    MaskedSheet* sheet = view->maskedSheet();
    ASSERT_TRUE(sheet->isVisible());
    auto* field = sheet->findChild<QLineEdit*>(u"masked-word-field"_s);
    // setText emits no textEdited signal, so the limit has to hold for text set by the program as
    // well as for typing.
    field->setText(sixty + u"zz"_s);
    EXPECT_EQ(field->text(), sixty);
    EXPECT_TRUE(sheet->findChild<QPushButton*>(u"masked-word-add"_s)->isEnabled());
    // Blanks fill the field but make no word, so the add button must look at the text without
    // them.
    field->setText(u"   "_s);
    EXPECT_FALSE(sheet->findChild<QPushButton*>(u"masked-word-add"_s)->isEnabled());
    // Rows are named by position counted from zero: the single mask word has the number 0.
    EXPECT_TRUE(sheet->findChild<QWidget*>(u"masked-keep-1"_s));
    EXPECT_TRUE(sheet->findChild<QWidget*>(u"masked-word-remove-0"_s));
    sheet->grab().save(QStringLiteral(KIVO_BINARY_DIR "/test-output/onboarding/masked-sheet.png"));
    sheet->findChild<QPushButton*>(u"masked-close"_s)->click();
    // Closing is checked on both sides, since a sheet that hid itself without clearing the model's
    // flag would leave the two in disagreement.
    EXPECT_FALSE(model->maskSheetOpen());
    EXPECT_FALSE(sheet->isVisible());
}
