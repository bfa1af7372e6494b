// The capture and paste road against a stub engine and a fake desktop: every refusal and outcome
// in the notice and the log, what happens to the clipboard, and the tray menu's rows.
#include "DesktopFakes.h"
#include "model/AppModelAccess.h"
#include "model/StubEngine.h"

#include "core/UserDefaults.h"
#include "desktop/Clipboard.h"
#include "desktop/Keystrokes.h"
#include "desktop/MenuBarController.h"
#include "desktop/Shortcuts.h"
#include "engine/answers/StatusSnapshot.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

// The three routes of one job: a rewrite is started, its result is asked for until it is done, and
// a long draft asks for a plan before either.
const QString rewritePath = u"/api/rewrite"_s;
const QString resultPath = u"/api/result"_s;
const QString planPath = u"/api/rewrite/plan"_s;

// Builds a catalogue whose texts are their own keys in «», so a notice or a menu row shows which
// key it came from. shown() gives the same form for the expected side. Two entries carry
// placeholders instead, so that the filled-in value can be checked as well.
Strings copy()
{
    QHash<QString, QString> raw;
    for (const char* key :
         {"hud_busy", "hud_clipboard_empty", "hud_no_result", "hud_pasted", "hud_copied_result", "hud_done_auto",
          "hud_done_manual", "hud_done_not_copied", "hud_split_confirm", "input_too_short", "input_too_long",
          "status_error_generic", "status_error_generic_hud", "status_error_signin", "menu_capture",
          "menu_paste_result", "menu_open_window", "menu_ax_grant", "menu_onboarding", "menu_ai_connect",
          "menu_login_item", "menu_check_updates", "menu_licenses", "menu_unload", "menu_quit",
          "account_menu_open_page", "account_menu_signout", "writing_lang_label", "menu_profile", "ax_permission_title"})
        raw.insert(QString::fromLatin1(key), u"«"_s + QString::fromLatin1(key) + u"»"_s);
    raw.insert(u"hud_started_pattern"_s, u"Rewriting {n} characters"_s);
    // Replaces the plain entry the loop made. With {key} filled in, the notice reads
    // "«hud_done_auto» Alt+V".
    raw.insert(u"hud_done_auto"_s, u"«hud_done_auto» {key}"_s);
    // Every key of the table is kept, those the application does not require too.
    return Strings(raw, u"test"_s, u"en"_s, Strings::required() + raw.keys(), std::nullopt);
}

QString shown(const char* key)
{
    return u"«"_s + QString::fromLatin1(key) + u"»"_s;
}

// Japanese text of `n` characters.
QString draft(qsizetype n)
{
    // U+3042 is one UTF-16 unit, so `n` is the size of the string as well as its count of
    // characters; in UTF-8 each takes three bytes.
    return QString(n, QChar(0x3042));
}

// The result route's answer for a job that is over. Any other output can be given; "the rewrite",
// used by Desk, is 11 characters, which the paste lines report.
QJsonObject finished(const QString& output)
{
    return QJsonObject{{u"state"_s, u"done"_s}, {u"output"_s, output}, {u"regen"_s, 1}, {u"took_sec"_s, 1.0}};
}

// A status with the model present and no error; engine, sign-in and styles keep their defaults
// until a test sets them.
StatusSnapshot status(const QString& state)
{
    StatusSnapshot s;
    s.modelOK = true;
    s.state = state;
    return s;
}

// The shortcut layer over its own model, a stub engine and a fake desktop.
struct Desk
{
    // Leaves a desk on which a capture succeeds from end to end: engine ready, language Japanese,
    // and an answer on each of the three routes. A test then changes just the part it is about,
    // often by answering one route again.
    Desk()
    {
        A::useEngine(*model, port);
        A::fastTimings(*model);
        A::setStrings(*model, copy());
        A::setWritingLangQuietly(*model, u"ja"_s);
        A::setStatus(*model, status(u"ready"_s));
        engine->answer(rewritePath, 200, QJsonObject{{u"id"_s, u"j1"_s}});
        engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 1}, {u"eta_sec"_s, 30}});
        engine->answer(resultPath, 200, finished(u"the rewrite"_s));
        // The hooks are set before start(), so no real notice or dialog appears. A notice of work
        // under way is stored with "busy:" in front, which lets a test tell it from a final one.
        shortcuts.showNotice = [this](const QString& text, bool busy, double) { notices << (busy ? u"busy:"_s : u""_s) + text; };
        shortcuts.showAXAlert = [this](const QString&, const QString&, const QString&, const QString&,
                                       std::function<void(bool)> answered) {
            // Counts the explanation and declines it at once, so the flow goes on without waiting
            // for a person.
            ++alerts;
            answered(false);
        };
        shortcuts.start();
        // Proven posting and the mark that the explanation was shown both live outside this
        // object. Cleared here, they make proven=false and the alert counts the same in whatever
        // order the tests run.
        Keystrokes::forget();
        UserDefaults::remove(u"rariz.kivo.vavad.axExplained"_s);
    }

    // What the next capture finds selected. It goes in as UTF-8 bytes with the status ok, as a
    // successful read gives it.
    void select(const QString& text) { fake.selection->answer = SelectionReader::Read{text.toUtf8(), SelectionReader::ok}; }

    // Waits until the request and any job it started are over.
    bool settled() const
    {
        // A capture passes from the request through a possible wait for the plan to the running
        // job, so all three have to be over. It gives false after 10 s, which is why callers
        // assert it; a held route must be released first.
        return waitUntil([this] { return !shortcuts.requestRunning() && !model->working() && !model->startPending(); }, 10s);
    }

    // Declared first, so the fake desktop is in place before the model and the shortcut layer are
    // made and goes away after them. The order below matters too: the engine takes the port, and
    // the shortcuts refer to the model.
    FakeDesktop fake;
    const int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    std::unique_ptr<AppModel> model = A::make(true);
    Shortcuts shortcuts{*model};
    QStringList notices;
    int alerts = 0;
};

} // namespace

// Each case gets a Desk of its own, is arranged, acts, and is then compared by its last notice and
// by its whole set of log lines. Comparing the full list also catches a notice too many.
TEST(ShortcutsNotices, EveryRefusalAndFailureShowsItsNotice)
{
    const struct
    {
        const char* name;
        // Runs before the log is opened, so what it causes is not among the compared lines; `act`
        // runs after.
        std::function<void(Desk&)> arrange;
        std::function<void(Desk&)> act;
        QString key;
        QStringList logged;   // the source's lines and the notice's, in that order
    } cases[] = {
        {"capture while a rewrite runs", [](Desk& d) { d.model->setWorking(true); },
         [](Desk& d) {
             // The busy flag is set by hand, with no job that would end it, so it is taken back
             // here; settled() would otherwise wait for it until its limit. The refusal's own line
             // starts with "capture:", which this table does not collect, so the notice alone is
             // expected.
             d.shortcuts.capture(u"hotkey"_s, false);
             d.model->setWorking(false);
         },
         u"hud_busy"_s,
         {u"hud: \"«hud_busy»\""_s}},
        {"selection of only white space", [](Desk& d) { d.select(u" \n\u3000\t "_s); },
         [](Desk& d) { d.shortcuts.capture(u"hotkey"_s, false); }, u"hud_clipboard_empty"_s,
         {u"hotkey: nothing to take"_s, u"hud: \"«hud_clipboard_empty»\""_s}},
        {"too short by one", [](Desk& d) { d.select(draft(49)); },
         [](Desk& d) { d.shortcuts.capture(u"hotkey"_s, false); }, u"input_too_short"_s,
         {u"hotkey: 49 chars, too short"_s, u"hud: \"«input_too_short»\""_s}},
        {"engine error, shown by its notice variant",
         [](Desk& d) {
             // 60 characters lie between the two limits: 49 is too short, and from 500 on a plan
             // is asked first. The draft is therefore sent, and the failure comes from the result
             // route.
             d.select(draft(60));
             // The job fails with the key status_error_generic, yet the notice uses
             // status_error_generic_hud: where the catalogue has a variant for notices, that one
             // is shown.
             d.engine->answer(resultPath, 200,
                              QJsonObject{{u"state"_s, u"error"_s}, {u"error"_s, u"status_error_generic"_s}});
         },
         [](Desk& d) { d.shortcuts.capture(u"hotkey"_s, false); }, u"status_error_generic_hud"_s,
         {u"hotkey: 60 chars sent"_s, u"hud: \"Rewriting 60 characters\""_s, u"hud: \"«status_error_generic_hud»\""_s}},
        {"signed out of the cloud engine",
         [](Desk& d) {
             // The draft itself is acceptable, so the refusal can come from the status alone. No
             // "chars sent" line and no "Rewriting" notice is expected: it stops before the engine
             // is asked.
             d.select(draft(60));
             StatusSnapshot s = status(u"error"_s);
             s.engine = u"cloud"_s;
             s.signedIn = false;
             s.errorKey = u"status_error_signin"_s;
             A::setStatus(*d.model, s);
         },
         [](Desk& d) { d.shortcuts.capture(u"service"_s, false); }, u"status_error_signin"_s,
         {u"hud: \"«status_error_signin»\""_s}},
        {"paste before anything finished", [](Desk&) {},
         [](Desk& d) { d.shortcuts.pasteResult(u"menu"_s, false); }, u"hud_no_result"_s,
         {u"hud: \"«hud_no_result»\""_s}},
        {"paste while a rewrite runs", [](Desk& d) { d.model->setWorking(true); },
         [](Desk& d) {
             // As with the busy capture, the flag is lowered again so that settled() can come
             // true.
             d.shortcuts.pasteResult(u"hotkey"_s, false);
             d.model->setWorking(false);
         },
         u"hud_busy"_s,
         {u"hud: \"«hud_busy»\""_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        c.arrange(desk);
        LogTail log;
        c.act(desk);
        ASSERT_TRUE(desk.settled());
        EXPECT_EQ(desk.shortcuts.lastHudKey(), c.key);
        // value() gives an empty string when no notice came, so the comparison fails with a
        // message where an index would be out of range.
        EXPECT_EQ(desk.notices.value(desk.notices.size() - 1), shown(c.key.toLatin1().constData()))
            << desk.notices.join(u" | "_s).toStdString();
        // The lines are gathered by prefix, so the order is hotkey, service, menu, hud, and order
        // in time is kept only within one prefix. The expected lists are written the same way.
        QStringList got = log.starting(u"hotkey: "_s) + log.starting(u"service: "_s) + log.starting(u"menu: "_s)
            + log.starting(u"hud: "_s);
        EXPECT_EQ(got, c.logged) << log.lines().join(u'\n').toStdString();
    }
}

TEST(ShortcutsNotices, TheCaptureAndRefusalLinesNameTheSourceAndThePath)
{
    Desk desk;
    // Two spaces, 60 characters and a line break make 63. The capture line reports these 63, while
    // the length rules and the engine get the trimmed 60.
    desk.select(u"  "_s + draft(60) + u"\n"_s);
    LogTail log;
    desk.shortcuts.capture(u"hotkey"_s, false);
    ASSERT_TRUE(desk.settled());
    const QStringList capture = log.starting(u"capture: "_s);
    ASSERT_EQ(capture.size(), 2);
    // Only the beginning is compared; the rest of the line is left open.
    EXPECT_TRUE(capture[0].startsWith(u"capture: requested from hotkey | trusted=true canPostEvents=true"_s));
    EXPECT_EQ(capture[1], u"capture: path=axtext chars=63"_s);
    ASSERT_EQ(desk.engine->count(rewritePath), 1);
    // The quotes around the draft show that the JSON string holds it alone, with the spaces and
    // the line break gone.
    EXPECT_TRUE(desk.engine->requests(rewritePath)[0].body.contains("\"" + draft(60).toUtf8() + "\""));
    EXPECT_EQ(desk.notices.value(0), u"busy:Rewriting 60 characters"_s);
    EXPECT_EQ(desk.shortcuts.lastHudKey(), u"hud_done_auto"_s);
    // The notice names the paste key to press.
    EXPECT_EQ(desk.notices.value(desk.notices.size() - 1), u"«hud_done_auto» Alt+V"_s);
    EXPECT_EQ(desk.model->lastCompletedOutput(), u"the rewrite"_s);

    // From here on the model counts as busy, to see both refusals. capture() stops before it reads
    // a selection and logs under "capture:", while ingest(), which is handed its text, logs under
    // the name of its source.
    desk.model->setWorking(true);
    desk.shortcuts.capture(u"menu"_s, false);
    EXPECT_EQ(log.starting(u"capture: refused"_s), QStringList{u"capture: refused, a rewrite or a file job is under way"_s});
    desk.shortcuts.ingest(draft(60), u"service"_s, false);
    EXPECT_EQ(log.starting(u"service: "_s), QStringList{u"service: refused, a rewrite or a file job is under way"_s});
}

TEST(ShortcutsNotices, ALongCaptureAsksThePlanAndRefusesASecondCaptureMeanwhile)
{
    // Both answers of the plan go through the same steps up to its release; they part only in what
    // becomes of the waiting draft.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "plan asks to confirm" : "plan goes ahead");
        Desk desk;
        desk.engine->answer(planPath, 200, QJsonObject{{u"parts"_s, 3}, {u"eta_sec"_s, 150}, {u"confirm"_s, confirm}});
        // Held back, the answer leaves the start pending for as long as the test needs to try a
        // second capture and a paste.
        desk.engine->hold(planPath);
        LogTail log;
        // 500 is the first length that asks for a plan; 499, at the end of this test, goes
        // straight to the engine.
        desk.shortcuts.ingest(draft(500), u"hotkey"_s, false);
        ASSERT_TRUE(waitUntil([&] { return desk.engine->count(planPath) == 1; }));
        EXPECT_TRUE(desk.model->startPending());
        // A short draft that would need no plan itself, so it is the pending start that makes it
        // busy.
        desk.shortcuts.ingest(draft(60), u"menu"_s, false);
        EXPECT_EQ(desk.shortcuts.lastHudKey(), u"hud_busy"_s);
        // A paste is not held back by a start that only waits.
        desk.shortcuts.pasteResult(u"menu"_s, false);
        // hud_no_result, not hud_busy: the paste got past the busy check and stopped because
        // nothing had finished yet.
        EXPECT_EQ(desk.shortcuts.lastHudKey(), u"hud_no_result"_s);
        desk.engine->release(planPath);
        ASSERT_TRUE(desk.settled());
        if (confirm) {
            // When the plan asks to confirm, the draft waits in the window's input and no job is
            // started. Of the 150 s the log makes "about 2 min".
            EXPECT_EQ(desk.engine->count(rewritePath), 0);
            EXPECT_EQ(desk.model->input(), draft(500));
            EXPECT_EQ(desk.shortcuts.lastHudKey(), u"hud_split_confirm"_s);
            EXPECT_TRUE(log.starting(u"hotkey: 500 chars"_s)
                        == QStringList{u"hotkey: 500 chars, about 2 min in 3 parts; held in the window, not started"_s});
        } else {
            // Exactly one: the long draft went out, and the 60 characters refused meanwhile were
            // not queued behind it.
            EXPECT_EQ(desk.engine->count(rewritePath), 1);
            EXPECT_EQ(log.starting(u"hotkey: 500"_s), QStringList{u"hotkey: 500 chars sent"_s});
        }
    }
    // 499 characters start at once, without a plan.
    Desk desk;
    desk.shortcuts.ingest(draft(499), u"hotkey"_s, false);
    ASSERT_TRUE(desk.settled());
    EXPECT_EQ(desk.engine->count(planPath), 0);
    EXPECT_EQ(desk.engine->count(rewritePath), 1);
}

// While a correction is open, the input belongs to the person. Each road must leave the typed text
// and the editor as they were and start no rewrite, whether the editor was open from the beginning
// or was opened during the wait for the plan.
TEST(ShortcutsNotices, ACaptureUnderAnOpenHandCorrectionKeepsTheBoxAndShowsBusy)
{
    const QString typed = u"the draft the user typed"_s;
    const struct
    {
        const char* name;
        std::function<void(Desk&)> act;
    } roads[] = {
        {"hot key", [](Desk& d) { d.shortcuts.capture(u"hotkey"_s, false); }},
        {"services entry", [](Desk& d) { d.shortcuts.ingest(draft(60), u"service"_s, false); }},
        {"correction opened while the plan was asked",
         [](Desk& d) {
             // The loop opens the editor for each road. Here it has to be closed first, or the
             // long draft would be refused at once and no plan would be asked for.
             A::closeEditor(*d.model);
             d.engine->hold(planPath);
             d.shortcuts.ingest(draft(500), u"hotkey"_s, false);
             // Makes sure the plan is under way before the editor opens. A failed ASSERT leaves
             // just this lambda, so the checks after the road still run.
             ASSERT_TRUE(waitUntil([&] { return d.engine->count(planPath) == 1; }));
             // The start was allowed when it was asked for and no longer is when the plan answers,
             // so the state has to be looked at again at that point.
             A::openEditor(*d.model, u"corrected"_s);
             d.engine->release(planPath);
         }},
        // The model itself refuses before touching the box, whoever calls it.
        {"the model's own start", [](Desk& d) { EXPECT_FALSE(d.model->startHotkeyRewrite(draft(60))); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        Desk desk;
        desk.select(draft(60));
        // Set before the editor opens, so this is the text that a capture would overwrite.
        desk.model->setInput(typed);
        A::openEditor(*desk.model, u"corrected"_s);
        road.act(desk);
        ASSERT_TRUE(desk.settled());
        EXPECT_EQ(desk.model->input(), typed);
        EXPECT_TRUE(desk.model->isEditing());
        EXPECT_EQ(desk.engine->count(rewritePath), 0);
        // The model's own start does not pass through the shortcut layer, so no notice comes from
        // there; its refusal is the false it returns. The name is wrapped in a QByteArray to
        // compare the text and not the pointers.
        if (QByteArray(road.name) != "the model's own start") {
            EXPECT_EQ(desk.shortcuts.lastHudKey(), u"hud_busy"_s) << desk.notices.join(u" | "_s).toStdString();
        }
    }
}

// Where the result ends up depends on trust and on whether the clipboard changed since the
// capture. Trusted, it stays off the clipboard until the paste key is pressed; untrusted, it is
// put there at once, unless the person copied something in the meantime.
TEST(ShortcutsClipboard, TheFinishedResultReachesTheClipboardOnlyWhenItIsStillTheUsers)
{
    const struct
    {
        const char* name;
        bool trusted;
        bool userCopiesMeanwhile;
        QString key;
        QString clipboardAfter;
    } cases[] = {
        {"trusted: the paste key will put it in", true, false, u"hud_done_auto"_s, u"user's words"_s},
        {"untrusted, clipboard unchanged", false, false, u"hud_done_manual"_s, u"the rewrite"_s},
        {"untrusted, the user copied meanwhile", false, true, u"hud_done_not_copied"_s, u"copied meanwhile"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        // Set before the capture, since trust decides both how the text is taken and what happens
        // to the result.
        desk.fake.keys->usable = c.trusted;
        desk.select(u"user's words "_s + draft(60));
        Pasteboard& board = Clipboard::board();
        board.clear();
        // The clipboard gets the same text as the selection, so a capture finds it by either way:
        // the selection when trusted, the clipboard when not.
        board.setText(u"user's words "_s + draft(60));
        if (c.userCopiesMeanwhile)
            desk.engine->hold(resultPath);
        desk.shortcuts.capture(u"hotkey"_s, false);
        if (c.userCopiesMeanwhile) {
            // The job is known to be running once its result has been asked for. Copying now falls
            // after the capture and before the result, which is the moment this case is about.
            ASSERT_TRUE(waitUntil([&] { return desk.engine->count(resultPath) >= 1; }));
            board.setText(u"copied meanwhile"_s);
            desk.engine->release(resultPath);
        }
        ASSERT_TRUE(desk.settled());
        EXPECT_EQ(desk.shortcuts.lastHudKey(), c.key);
        // "user's words" in the table stands for the full text set above, with its 60 characters;
        // the other two entries are compared as they are.
        const QString expected = c.clipboardAfter == u"user's words"_s ? u"user's words "_s + draft(60) : c.clipboardAfter;
        EXPECT_EQ(board.text(), expected);
        // Without trust the explanation came once, and only the menu's forced one comes again.
        EXPECT_EQ(desk.alerts, c.trusted ? 0 : 1);
        // Unforced, it shows nothing in all three cases: with trust there is nothing to explain,
        // and without it the capture has already explained. Forced, it shows regardless, so the
        // count goes from 0 to 1 or from 1 to 2.
        EXPECT_FALSE(desk.shortcuts.explainAX(false));
        EXPECT_TRUE(desk.shortcuts.explainAX(true));
        EXPECT_EQ(desk.alerts, c.trusted ? 1 : 2);
    }
}

// The result goes on the clipboard in both cases; what differs is whether the key press that
// inserts it can be sent. If not, the notice says copied, not pasted, and the path line says
// clipboard.
TEST(ShortcutsClipboard, APastePutsTheResultOnTheClipboardThenOverTheSelection)
{
    const struct
    {
        const char* name;
        bool keysPost;
        QString key;
        QString pathLine;
    } cases[] = {
        {"Ctrl+V posted", true, u"hud_pasted"_s, u"paste: path=synthpaste chars=11 trusted=true"_s},
        {"Ctrl+V cannot be posted", false, u"hud_copied_result"_s, u"paste: path=clipboard chars=11 trusted=true"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        desk.select(draft(60));
        // A paste needs a finished result, so one job runs to its end first.
        desk.shortcuts.capture(u"hotkey"_s, false);
        ASSERT_TRUE(desk.settled());
        if (!c.keysPost)
            desk.fake.keys->unknownKeys << u"v"_s;
        // Forgets what the capture may have posted; "v down" below can then come from the paste
        // alone.
        desk.fake.keys->posted.clear();
        LogTail log;
        desk.shortcuts.pasteResult(u"hotkey"_s, false);
        ASSERT_TRUE(desk.settled());
        EXPECT_EQ(Clipboard::board().text(), u"the rewrite"_s);
        EXPECT_EQ(desk.shortcuts.lastHudKey(), c.key);
        QStringList paste = log.starting(u"paste: "_s);
        ASSERT_FALSE(paste.isEmpty());
        // The path line is the last one, written when it is known whether the key could be posted.
        EXPECT_EQ(paste.last(), c.pathLine);
        if (c.keysPost) {
            EXPECT_TRUE(paste.contains(u"paste: ⌘V posted via the session tap (proven=false)"_s));
            EXPECT_TRUE(desk.fake.keys->posted.contains(u"v down"_s));
        } else {
            EXPECT_TRUE(paste.contains(u"paste: ⌘V could not be posted at all"_s));
            // Nothing was pasted for the person: the result is the selection too, which a
            // terminal pastes with Shift+Insert.
            EXPECT_EQ(Clipboard::board().selectionText(), std::optional<QString>(u"the rewrite"_s));
        }
    }
}

TEST(ShortcutsClipboard, AJobThatEndsWithoutOutputOrKeyShowsNothingAndForgetsTheMark)
{
    Desk desk;
    // Without trust the draft comes from the clipboard and the result is to go back there, so the
    // capture keeps a mark of the clipboard's state to compare later.
    desk.fake.keys->usable = false;
    desk.engine->hold(resultPath);
    Clipboard::board().setText(draft(60));
    desk.shortcuts.capture(u"hotkey"_s, false);
    ASSERT_TRUE(waitUntil([&] { return desk.engine->count(resultPath) >= 1; }));
    // Drops the notice of the start, so the list is empty afterwards only if the ending shows
    // nothing.
    desk.notices.clear();
    // Called by hand while the real job is held at the engine: neither an output nor an error key,
    // as for a job that simply stopped.
    desk.shortcuts.jobFinished(std::nullopt, std::nullopt);
    EXPECT_TRUE(desk.notices.isEmpty());
    // The mark went with it: an output told later finds none, so the clipboard stays the user's.
    desk.shortcuts.jobFinished(u"late"_s, std::nullopt);
    EXPECT_EQ(desk.shortcuts.lastHudKey(), u"hud_done_not_copied"_s);
    EXPECT_EQ(Clipboard::board().text(), draft(60));
    // Lets the real job end as well, so that it does not run on while the desk is taken down.
    desk.engine->release(resultPath);
    ASSERT_TRUE(desk.settled());
}

namespace {

// The menu of a local engine, ready, trusted, with one style and Japanese, unless a case
// changes it.
struct MenuState
{
    // Needs no engine and no shortcut layer: the menu reads its rows from the model's status.
    // Model and menu each hold a catalogue, so both are given the marked one.
    MenuState()
    {
        A::setStrings(*model, copy());
        A::setWritingLangQuietly(*model, u"ja"_s);
        StatusSnapshot s = status(u"ready"_s);
        // One style, already chosen, gives no style submenu; a test that wants one appends a
        // second.
        s.profiles = {ProfileRef{u"s1"_s, std::nullopt}};
        s.profile = s.profiles.first();
        A::setStatus(*model, s);
        menu.strings = copy();
        menu.licensesAvailable = [] { return true; };
    }

    // First again, so the menu and the model meet the fake desktop from their making to their end.
    FakeDesktop fake;
    std::unique_ptr<AppModel> model = A::make(true);
    MenuBarController menu{*model};
};

// The expected rows in menu order: "---" stands for a separator, and anything else is a key, put
// in the form the catalogue gives it. The string_view compares the text, not the pointer.
QStringList titles(std::initializer_list<const char*> keys)
{
    QStringList out;
    for (const char* key : keys)
        out << (std::string_view(key) == "---" ? u"---"_s : shown(key));
    return out;
}

} // namespace

// The first case is the base, and the others show what their changes add or take away. The whole
// list is compared, so the places of the separators count too.
TEST(MenuBar, TheRowsFollowTheStateOfTheMomentTheMenuOpens)
{
    const struct
    {
        const char* name;
        std::function<void(MenuState&)> arrange;
        QStringList expected;
    } cases[] = {
        {"the example: local, ready, trusted, one style, Japanese", [](MenuState&) {},
         titles({"menu_capture", "menu_paste_result", "---", "menu_open_window", "---", "menu_onboarding",
                 "menu_ai_connect", "menu_login_item", "menu_check_updates", "menu_licenses", "---", "menu_unload",
                 "menu_quit"})},
        {"untrusted, two styles, English, no notices file",
         [](MenuState& m) {
             // Four changes at once, each with its own row: no trust brings menu_ax_grant, a
             // second style menu_profile, English writing_lang_label, and without the notices file
             // menu_licenses goes.
             m.fake.keys->usable = false;
             // A copy of the status the constructor set, changed and handed back whole, so the
             // fields not named here keep their values.
             StatusSnapshot s = *m.model->status();
             s.profiles.append(ProfileRef{u"s2"_s, u"2024-05-01"_s});
             A::setStatus(*m.model, s);
             A::setWritingLangQuietly(*m.model, u"en"_s);
             m.menu.licensesAvailable = [] { return false; };
         },
         titles({"menu_capture", "menu_paste_result", "---", "menu_open_window", "menu_ax_grant", "---",
                 "menu_onboarding", "menu_ai_connect", "menu_profile", "writing_lang_label", "menu_login_item",
                 "menu_check_updates", "---", "menu_unload", "menu_quit"})},
        {"cloud engine: account rows, no unload",
         [](MenuState& m) {
             // The language is still Japanese, yet the cloud engine brings the writing language
             // row. The licences move behind the account rows, and the unload entry goes.
             StatusSnapshot s = *m.model->status();
             s.engine = u"cloud"_s;
             s.signedIn = true;
             A::setStatus(*m.model, s);
         },
         titles({"menu_capture", "menu_paste_result", "---", "menu_open_window", "---", "menu_onboarding",
                 "menu_ai_connect", "writing_lang_label", "menu_login_item", "menu_check_updates", "---",
                 "account_menu_open_page", "account_menu_signout", "menu_licenses", "---", "menu_quit"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuState state;
        c.arrange(state);
        EXPECT_EQ(state.menu.titlesForSelftest(), c.expected);
    }
}

TEST(MenuBar, EnabledStatesCheckMarksAndKeyEquivalents)
{
    MenuState state;
    StatusSnapshot s = *state.model->status();
    // An idle engine under a running job, with two styles and English, so that the unload entry
    // and both submenus exist and can be seen greyed.
    s.state = u"idle"_s;
    s.profiles.append(ProfileRef{u"s2"_s, std::nullopt});
    A::setStatus(*state.model, s);
    A::setWritingLangQuietly(*state.model, u"en"_s);
    state.model->setWorking(true);
    QMenu menu;
    state.menu.menuNeedsUpdate(&menu);
    // Looks an entry up by its title each time it is needed, so no pointer is kept across
    // menuNeedsUpdate(). It gives null for a missing row, hence the ASSERT_NE before the first
    // use.
    const auto find = [&](const char* key) -> QAction* {
        for (QAction* action : menu.actions()) {
            if (action->text() == shown(key))
                return action;
        }
        return nullptr;
    };
    ASSERT_NE(find("menu_unload"), nullptr);
    EXPECT_FALSE(find("menu_unload")->isEnabled());
    EXPECT_FALSE(find("menu_check_updates")->isEnabled());   // no updater in a test
    for (const char* parent : {"menu_profile", "writing_lang_label"}) {
        ASSERT_NE(find(parent), nullptr) << parent;
        const QList<QAction*> choices = find(parent)->menu()->actions();
        // An empty submenu would pass the loop below without checking anything.
        ASSERT_FALSE(choices.isEmpty());
        for (const QAction* choice : choices)
            EXPECT_FALSE(choice->isEnabled()) << parent;
    }
    // The first style is the status's current one. Its check mark stays although the choice is
    // greyed.
    EXPECT_TRUE(find("menu_profile")->menu()->actions().first()->isChecked());
    EXPECT_EQ(find("menu_capture")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    // "cmd" becomes Qt's META and "ctrl" stays CTRL, so the menu shows the combination that is
    // really registered and not Qt's swapped reading of it.
    EXPECT_EQ(MenuBarController::keyEquivalent(*HotkeySpec::parse(u"ctrl+cmd+k"_s)),
              QKeySequence(Qt::CTRL | Qt::META | Qt::Key_K));

    // Rebuilt on the next opening: the job ended, and the rows are enabled again.
    state.model->setWorking(false);
    state.menu.menuNeedsUpdate(&menu);
    EXPECT_TRUE(find("menu_profile")->menu()->actions().first()->isEnabled());
}

TEST(MenuBar, EachEntryRunsItsOwnCommand)
{
    MenuState state;
    StatusSnapshot s = *state.model->status();
    // A second style, English and no trust bring in the style submenu, the language submenu and
    // the grant entry, which the base menu lacks.
    s.profiles.append(ProfileRef{u"s2"_s, std::nullopt});
    A::setStatus(*state.model, s);
    A::setWritingLangQuietly(*state.model, u"en"_s);
    state.fake.keys->usable = false;
    QStringList ran;
    MenuBarController& m = state.menu;
    // Makes a handler that records a name when it runs. The name is copied into the handler; the
    // list is shared, so it has to outlive the menu's use in this test.
    const auto note = [&ran](const char* name) { return [&ran, name] { ran << QString::fromLatin1(name); }; };
    m.onCapture = note("capture");
    m.onPaste = note("paste");
    m.onOpenWindow = note("window");
    m.onGrantAX = note("grant");
    m.onOpenOnboarding = note("onboarding");
    m.onOpenAIConnect = note("ai");
    m.onToggleLoginItem = note("login");
    m.onUnload = note("unload");
    m.onQuit = note("quit");
    m.onSelectProfile = [&ran](const QString& sid) { ran << u"style "_s + sid; };
    QMenu menu;
    m.menuNeedsUpdate(&menu);
    const struct
    {
        const char* title;
        const char* choice;   // the entry of its submenu, by its value
        QString ran;
    } cases[] = {
        {"menu_capture", nullptr, u"capture"_s},     {"menu_paste_result", nullptr, u"paste"_s},
        {"menu_open_window", nullptr, u"window"_s},  {"menu_ax_grant", nullptr, u"grant"_s},
        {"menu_onboarding", nullptr, u"onboarding"_s}, {"menu_ai_connect", nullptr, u"ai"_s},
        {"menu_login_item", nullptr, u"login"_s},    {"menu_unload", nullptr, u"unload"_s},
        {"menu_quit", nullptr, u"quit"_s},           {"menu_profile", "s2", u"style s2"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QAction* found = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->text() == shown(c.title))
                found = action;
        }
        ASSERT_NE(found, nullptr);
        if (c.choice) {
            ASSERT_NE(found->menu(), nullptr);
            // The choices are found by the value they carry, not by their title. The loop runs
            // over a list fetched beforehand, so giving `found` a new value inside it is harmless.
            for (QAction* action : found->menu()->actions()) {
                if (action->data().toString() == QString::fromLatin1(c.choice))
                    found = action;
            }
        }
        // Emptied for each case. Joined afterwards, the list must equal the one name, so an entry
        // that runs a second command as well fails.
        ran.clear();
        found->trigger();
        EXPECT_EQ(ran.join(u", "_s).toStdString(), c.ran.toStdString());
    }
    // A writing language chosen in its submenu becomes the model's.
    for (QAction* action : menu.actions()) {
        // No handler is set for this choice: the menu changes the model itself. The test began
        // with English, so "ja" at the end comes from the entry.
        if (action->text() == shown("writing_lang_label") && action->menu()) {
            for (QAction* language : action->menu()->actions()) {
                if (language->data().toString() == u"ja"_s)
                    language->trigger();
            }
        }
    }
    EXPECT_EQ(state.model->writingLang().toStdString(), "ja");
}

TEST(MenuBar, WritingLanguageEntriesStartAsMenuEntriesDo)
{
    MenuState state;
    A::setWritingLangQuietly(*state.model, u"en"_s);
    // The real Spanish catalogue from the source tree, because the marked one has no letters whose
    // case could be wrong.
    const QString spanish = QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.es.json");
    state.menu.strings = Strings(spanish, spanish, u"es"_s, Strings::required());
    QMenu menu;
    state.menu.menuNeedsUpdate(&menu);
    QStringList entries;
    for (const QAction* action : menu.actions()) {
        // Compared with the catalogue's own text, since shown() fits only the marked catalogue.
        if (action->text() == state.menu.strings.t(u"writing_lang_label"_s) && action->menu()) {
            for (const QAction* entry : action->menu()->actions())
                entries << entry->text();
        }
    }
    // The catalogue writes "japonés" and "inglés" for its sentences.
    EXPECT_EQ(entries, (QStringList{u"Japonés"_s, u"Inglés"_s}));
}

// Follows one menu through being open, closed, opened again and open with a submenu. While
// something is open, its entries may change in place but none may be added, remade or moved; what
// is new waits until that menu or submenu closes.
TEST(MenuBar, AnOpenMenuStaysOpenAndTakesTheModelsChangesWhereItsEntriesStand)
{
    // A full Desk, since it is the shortcut layer that carries the model's changes to the tray
    // menu.
    Desk d;
    QMenu* menu = d.shortcuts.menuBar()->menu();
    ASSERT_NE(menu, nullptr);
    // The entries carry their key as object name, which stays the same when the title or the place
    // changes.
    const auto entry = [&](const char* id) { return menu->findChild<QAction*>(QString::fromLatin1(id)); };
    // The order of the rows as one string, separators included, so that two moments can be
    // compared in one step.
    const auto ids = [&] {
        QStringList out;
        for (const QAction* action : menu->actions())
            out << action->objectName();
        return out.join(u' ').toStdString();
    };
    // Every entry of the menu and of its submenus, guarded: one made again reads as gone.
    const auto guarded = [&] {
        // The search goes down into the submenus. A QPointer turns null when its action is
        // deleted, which shows a rebuild even if the new entry looks the same.
        QList<QPointer<QAction>> out;
        for (QAction* action : menu->findChildren<QAction*>())
            out << action;
        return out;
    };
    const auto allKept = [](const QList<QPointer<QAction>>& kept) {
        return std::all_of(kept.begin(), kept.end(), [](const QPointer<QAction>& a) { return !a.isNull(); });
    };
    // The person opens the tray's menu, and the pointer rests on the unload entry.
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5s));
    const QPointer<QAction> unload = entry("menu_unload");
    ASSERT_NE(unload, nullptr);
    // Stands for the pointer resting there. If the entry were made again, the highlight would be
    // lost, and that is checked below.
    menu->setActiveAction(unload);
    ASSERT_TRUE(unload->isEnabled());
    const std::string before = ids();
    const QList<QPointer<QAction>> opened = guarded();
    const QRect place = menu->geometry();

    // While it is open the engine reloads with a second style and a rewrite starts.
    StatusSnapshot loading = status(u"loading"_s);
    loading.profiles = {ProfileRef{u"s1"_s, std::nullopt}, ProfileRef{u"s2"_s, std::nullopt}};
    loading.profile = loading.profiles.first();
    // The status goes first, because setting it quietly does not reach the menu; the busy flag
    // after it is the change that does. Both then arrive in one update.
    A::setStatus(*d.model, loading);
    d.model->setWorking(true);

    EXPECT_TRUE(menu->isVisible()) << "the open menu closed as the model changed";
    EXPECT_TRUE(allKept(opened)) << "an entry was made again";
    EXPECT_EQ(menu->activeAction(), unload.data());
    // The same action object went from usable to greyed: the change was made in place.
    EXPECT_FALSE(unload->isEnabled()) << "unloading is offered while the engine loads";
    // Nothing moves under the pointer: the style submenu waits for the next opening.
    EXPECT_EQ(ids(), before) << "an entry came into the open menu";
    EXPECT_EQ(menu->geometry(), place);

    // Opened again, the style submenu stands after the AI connection, both styles greyed.
    menu->hide();
    // Delivers what the closing queued, so the rows that waited are in place before the menu opens
    // again.
    QCoreApplication::sendPostedEvents();
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5s));
    EXPECT_TRUE(allKept(opened)) << "an entry was made again";
    // split() keeps empty parts, so a separator without a name survives the way there and back,
    // and the positions still fit.
    QStringList expected = QString::fromStdString(before).split(u' ');
    expected.insert(expected.indexOf(u"menu_ai_connect"_s) + 1, u"menu_profile"_s);
    EXPECT_EQ(ids(), expected.join(u' ').toStdString()) << "the style submenu does not come after the AI connection";
    QAction* styles = entry("menu_profile");
    ASSERT_TRUE(styles && styles->menu());
    QList<QPointer<QAction>> choices;
    for (QAction* choice : styles->menu()->actions())
        choices << choice;
    // Asserted before at(1) is used further down.
    ASSERT_EQ(choices.size(), 2);
    for (const QPointer<QAction>& choice : std::as_const(choices))
        EXPECT_FALSE(choice->isEnabled()) << "a style can be chosen under a running rewrite";
    EXPECT_EQ(choices.at(1)->data().toString(), u"s2"_s);

    // The rewrite ends: the same choices become usable, the menu still open.
    const QList<QPointer<QAction>> reopened = guarded();
    d.model->setWorking(false);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(allKept(reopened)) << "an entry or a style was made again";
    for (const QPointer<QAction>& choice : std::as_const(choices)) {
        ASSERT_FALSE(choice.isNull());
        EXPECT_TRUE(choice->isEnabled());
    }

    // The style submenu, open as a third style comes, keeps its rows; once it closes it takes
    // the style, the menu still open.
    QMenu* submenu = styles->menu();
    submenu->popup(menu->geometry().topRight());
    ASSERT_TRUE(waitUntil([&] { return submenu->isVisible(); }, 5s));
    // `loading` still holds the two styles from before, so the third comes behind them and the
    // first two rows can stay.
    loading.profiles.append(ProfileRef{u"s3"_s, std::nullopt});
    A::setStatus(*d.model, loading);
    // The status is set quietly; a change of the model brings the menu to it.
    d.model->setWorking(true);
    // Raised and lowered again: two changes for the menu to follow, ending with the choices usable
    // as before.
    d.model->setWorking(false);
    EXPECT_EQ(submenu->actions().size(), 2) << "a style came into the open submenu";
    submenu->hide();
    // As above, the submenu takes its new rows once its closing has been worked off.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(submenu->actions().size(), 3) << "the style that waited did not come";
    EXPECT_EQ(submenu->actions().at(2)->data().toString(), u"s3"_s);
    // The third row was added beside the first two, whose actions are still the same objects.
    EXPECT_TRUE(allKept(choices));
    menu->hide();
}

// The menu opened in the screen's lower right corner: a title that grows while it is open widens
// it, and it stays inside the screen.
TEST(MenuBar, AnOpenMenuThatGrowsStaysInsideTheScreen)
{
    Desk d;
    QMenu* menu = d.shortcuts.menuBar()->menu();
    ASSERT_NE(menu, nullptr);
    const QRect screen = menu->screen()->geometry();
    // Asked for at the very corner, the popup is pushed back inside by Qt, so it starts out
    // touching the edge with no room to grow.
    menu->popup(screen.bottomRight());
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5s));
    const QRect opened = menu->geometry();
    // Checked before the change, so that a failure later is down to the growing and not to the
    // first placing.
    ASSERT_TRUE(screen.contains(opened)) << opened.x() << "," << opened.y() << " " << opened.width() << "x" << opened.height() << " in " << screen.width() << "x" << screen.height();

    // Another catalogue comes while it is open, with a far longer title for one entry.
    QHash<QString, QString> raw = copy().values();
    // 25 wide letters behind one title, enough to make this row set the width of the menu.
    raw.insert(u"menu_open_window"_s, shown("menu_open_window") + u" "_s + QString(25, u'W'));
    A::setStrings(*d.model, Strings(raw, u"longer"_s, u"en"_s, Strings::required() + raw.keys(), std::nullopt));
    // A change of the model brings the menu to it.
    d.model->setWorking(true);
    d.model->setWorking(false);
    // Confirms the new title has arrived before the sizes are compared; without it the width could
    // not have changed.
    ASSERT_EQ(menu->findChild<QAction*>(u"menu_open_window"_s)->text(), raw.value(u"menu_open_window"_s));
    EXPECT_GT(menu->geometry().width(), opened.width()) << "the menu did not grow";
    EXPECT_TRUE(screen.contains(menu->geometry()))
        << "the grown menu runs off the screen: " << menu->geometry().x() << "," << menu->geometry().y() << " "
        << menu->geometry().width() << "x" << menu->geometry().height();
    // The menu may only shift sideways to make room. A change of height would put another row
    // under the pointer.
    EXPECT_EQ(menu->geometry().top(), opened.top()) << "the rows moved up or down";
    menu->hide();
}

TEST(MenuBar, WithoutATrayYetTheIconIsMadeAndShownForTheTrayToCome)
{
    // Offscreen there is no tray, as at a login where the panel comes up after the application.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    MenuState state;
    LogTail log;
    state.menu.install();
    ASSERT_NE(state.menu.item(), nullptr);
    // Visible even now: the icon is shown in advance and appears once a tray turns up, with
    // nothing further to call.
    EXPECT_TRUE(state.menu.item()->isVisible());
    ASSERT_NE(state.menu.menu(), nullptr);
    // The icon has to open the very menu that the controller keeps up to date, not a second one.
    EXPECT_EQ(state.menu.item()->contextMenu(), state.menu.menu());
    EXPECT_EQ(log.starting(u"menubar: no system tray yet"_s).size(), 1);
    EXPECT_EQ(log.starting(u"menubar: status item installed"_s).size(), 1);
    // The status redraw reaches the icon it made.
    state.menu.busy = true;
    state.menu.refreshButton();
    EXPECT_EQ(state.menu.item()->toolTip(), state.menu.strings.t(u"menubar_tooltip"_s));
}
