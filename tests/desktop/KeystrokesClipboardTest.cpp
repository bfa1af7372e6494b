/*
 * Checks the ways text is taken from and put into the application in front: synthetic keystrokes,
 * a copy through the clipboard, and the accessibility service with the PRIMARY selection behind
 * it. The fixture's FakeDesktop stands in for keyboard, clipboard, selection and accessibility, so
 * each test sets the fakes, runs one task to its end, and compares posted keys, clipboard content
 * and log lines. Keystrokes keeps state between calls, such as the route proven to work, so it is
 * cleared around each test. The exact order of keys and log lines is part of what is checked.
 */
#include "DesktopFakes.h"
#include "desktop/AXAccess.h"
#include "desktop/AXText.h"
#include "desktop/Clipboard.h"
#include "desktop/Keystrokes.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Several types at once, so a restore that kept only the plain text would be noticed. The
// picture's length of 16 is given because the bytes contain zeros, at which a plain C string would
// end.
const Pasteboard::Snapshot userClipboard = {
    {s("text/plain"), QByteArray("the user's own words")},
    {s("text/html"), QByteArray("<b>the user's</b> own words \xc3\xbc")},
    {s("image/png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
};

// A task that ran to its end and gave no text.
const std::optional<std::optional<QString>> finishedWithNothing{std::in_place, std::nullopt};

class Desktop : public ::testing::Test
{
protected:
    // Cleared before as well as after, so a test does not depend on what ran earlier in the same
    // process.
    void SetUp() override { Keystrokes::forget(); }
    void TearDown() override { Keystrokes::forget(); }

    // The focused application copies `text` (none: a picture) when Ctrl+C comes.
    void copiesOnCtrlC(std::optional<QString> text)
    {
        // The flag ctrl lives inside the lambda and keeps its value from one posted key to the
        // next, which is why the lambda is mutable.
        fake.keys->onPost = [this, text, ctrl = false](const QString& key, bool down) mutable {
            if (key == s("Control_L"))
                ctrl = down;
            // Reacts to the press of c and not to its release, and only while Control is down, so
            // one Ctrl+C changes the clipboard once.
            if (key == s("c") && down && ctrl) {
                if (text)
                    fake.board->restore({{s("text/plain"), text->toUtf8()}});
                else
                    fake.board->restore({{s("image/png"), QByteArray("png")}});
            }
        };
    }

    // Built anew for each test, so posted keys, answers and counters start fresh.
    FakeDesktop fake;
};

// Names come out in alphabetical order whatever order the flags were given in: Shift, Alt and
// Control give "ctrl+opt+shift".
TEST_F(Desktop, HeldModifierNamesAreSortedAndJoined)
{
    const struct
    {
        KeyModifiers held;
        const char* names;
    } cases[] = {
        {{}, "none"},
        {KeyModifier::Super | KeyModifier::Shift, "cmd+shift"},
        {KeyModifier::Shift | KeyModifier::Alt | KeyModifier::Control, "ctrl+opt+shift"},
    };
    for (const auto& c : cases) {
        fake.keys->held = c.held;
        EXPECT_EQ(Keystrokes::heldModifierNames(), s(c.names));
    }
    fake.keys->front = s("Gedit");
    fake.keys->held = KeyModifier::Alt;
    EXPECT_EQ(AXAccess::diagnostics(), s("trusted=true canPostEvents=true front=Gedit heldModifiers=opt"));
    // Both trusted and canPostEvents turn false with the keyboard, and a front application without
    // a name is shown as a dash.
    fake.keys->usable = false;
    fake.keys->front.clear();
    fake.keys->held = {};
    EXPECT_EQ(AXAccess::diagnostics(), s("trusted=false canPostEvents=false front=- heldModifiers=none"));
}

// While the user still holds the hot key's Alt, the application would see Ctrl+Alt+C. Both Alt
// keys are released first, because the held state does not tell left from right, and they are not
// pressed again afterwards.
TEST_F(Desktop, TheAltOfTheHotKeyIsLetGoBeforeCtrlC)
{
    fake.keys->held = KeyModifier::Alt;
    LogTail log;
    EXPECT_EQ(TestSupport::runTask(Keystrokes::send(8)), true);
    EXPECT_EQ(fake.keys->posted, QStringList({s("Alt_L up"), s("Alt_R up"), s("Control_L down"), s("c down"),
                                              s("c up"), s("Control_L up")}));
    EXPECT_EQ(log.lines(), QStringList{s("keystroke: released held modifiers opt,ropt")});
}

// In a terminal a bare Ctrl+C interrupts the running program instead of copying. Known terminals
// therefore get Ctrl+Shift+C, and for XTerm and URxvt nothing is posted and the send answers
// false. An unknown or empty name gets the plain keys.
TEST_F(Desktop, ATerminalGetsCtrlShiftOrNothingButNeverABareCtrlC)
{
    const QStringList plain{s("Control_L down"), s("c down"), s("c up"), s("Control_L up")};
    const QStringList shifted{s("Control_L down"), s("Shift_L down"), s("c down"),
                              s("c up"), s("Shift_L up"), s("Control_L up")};
    // Given in mixed case here and in small letters in the table, so class names have to match
    // regardless of case.
    Keystrokes::setTerminalClasses({s("Cool-Retro-Term")});
    const struct
    {
        const char* front;
        bool sent;
        QStringList posted;
    } cases[] = {
        {"Gedit", true, plain},
        {"", true, plain},
        {"Gnome-terminal", true, shifted},
        {"konsole", true, shifted},
        {"cool-retro-term", true, shifted},   // added by the settings
        {"XTerm", false, {}},
        {"URxvt", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.front);
        // The fake keeps adding to this list, so the keys of the row before have to go.
        fake.keys->posted.clear();
        fake.keys->front = s(c.front);
        EXPECT_EQ(TestSupport::runTask(Keystrokes::send(8)), c.sent);
        EXPECT_EQ(fake.keys->posted, c.posted);
    }
    // An empty list takes the added class away again, and the same name falls back to the plain
    // route.
    Keystrokes::setTerminalClasses({});
    EXPECT_EQ(Keystrokes::routeFor(s("Cool-Retro-Term")), Keystrokes::Route::Plain);
}

TEST_F(Desktop, KeysWaitUntilTheHotKeyIsLetGo)
{
    // The hot key's letter is still down for a few looks, as when a person holds Alt+V.
    fake.keys->heldLooks = 3;
    LogTail log;
    // Three looks find a key down before the v is posted; posting earlier would mix the user's
    // held letter with the synthetic one.
    EXPECT_EQ(TestSupport::runTask(Keystrokes::send(9)), true);
    EXPECT_EQ(fake.keys->looks, 3);
    EXPECT_EQ(fake.keys->posted, QStringList({s("Control_L down"), s("v down"), s("v up"), s("Control_L up")}));
    ASSERT_EQ(log.starting(s("keystroke: waited ")).size(), 1);

    // A key that stays down: nothing is posted and the send says so.
    fake.keys->posted.clear();
    // Minus one means the key is never let go, so the send has to give up by itself.
    fake.keys->heldLooks = -1;
    LogTail stuck;
    EXPECT_EQ(TestSupport::runTask(Keystrokes::send(9)), false);
    EXPECT_TRUE(fake.keys->posted.isEmpty());
    ASSERT_EQ(stuck.lines().size(), 1);
    // The waited time in the middle of the line varies, so only its start and end are compared.
    EXPECT_TRUE(stuck.lines()[0].startsWith(s("keystroke: a key is still held after ")));
    EXPECT_TRUE(stuck.lines()[0].endsWith(s(" ms; nothing posted")));
}

// The v fails after Control is already down, and Control must still be released or the user's next
// key would become a shortcut. With no usable keyboard the send also answers false, with its own
// log line.
TEST_F(Desktop, KeysThatCannotBePostedSayWhyAndLeaveNothingHeld)
{
    LogTail log;
    fake.keys->unknownKeys = {s("v")};
    EXPECT_EQ(TestSupport::runTask(Keystrokes::send(9)), false);
    EXPECT_EQ(fake.keys->posted, QStringList({s("Control_L down"), s("Control_L up")}));
    fake.keys->usable = false;
    EXPECT_EQ(TestSupport::runTask(Keystrokes::send(9)), false);
    EXPECT_EQ(log.lines(), QStringList({s("keystroke: could not build the key events"), s("keystroke: no CGEventSource")}));
}

// The copy has to overwrite the user's clipboard for a moment, so its whole content is saved first
// and put back once the text is read. The success also marks the session route as proven, which is
// logged the first time only.
TEST_F(Desktop, ASyntheticCopyGivesTheTextAndPutsBackEveryTypeOfTheClipboard)
{
    fake.board->restore(userClipboard);
    copiesOnCtrlC(s("selected words"));
    LogTail log;
    EXPECT_EQ(TestSupport::runTask(Clipboard::copySelectionFromFrontApp()), std::optional<QString>(s("selected words")));
    // Compares types and bytes together, including the picture with its zeros.
    EXPECT_EQ(fake.board->snapshot(), userClipboard);
    EXPECT_EQ(Keystrokes::provenTap(), s("session"));
    EXPECT_EQ(log.lines(), QStringList({s("capture: ⌘C via the session tap worked (14 chars)"),
                                        s("keystroke: the session tap works on this Mac; blind sends will use it")}));

    // A second success through the same route adds no line about it.
    LogTail again;
    // runTask wraps the result once more: value() says that the task ended, has_value() that it
    // found text.
    EXPECT_TRUE(TestSupport::runTask(Clipboard::copySelectionFromFrontApp()).value().has_value());
    EXPECT_EQ(again.starting(s("keystroke:")), QStringList());
}

// Having had nothing to save must not leave the copied "x" behind; the clipboard goes back to
// empty.
TEST_F(Desktop, AnEmptyClipboardStaysEmptyAfterTheCopy)
{
    copiesOnCtrlC(s("x"));
    EXPECT_TRUE(TestSupport::runTask(Clipboard::copySelectionFromFrontApp()).value().has_value());
    EXPECT_TRUE(fake.board->snapshot().isEmpty());
}

// The clipboard does change here, but holds no text. The task ends with nothing, the user's
// content returns, and the route is not marked as proven.
TEST_F(Desktop, ACopyOfAPictureFailsAtOnceAndTheUsersClipboardComesBack)
{
    fake.board->restore(userClipboard);
    copiesOnCtrlC(std::nullopt);
    LogTail log;
    EXPECT_EQ(TestSupport::runTask(Clipboard::copySelectionFromFrontApp()), finishedWithNothing);
    EXPECT_EQ(fake.board->snapshot(), userClipboard);
    EXPECT_EQ(Keystrokes::provenTap(), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList{s("capture: ⌘C via the session tap changed nothing")});
}

// No reaction to Ctrl+C is set, so the clipboard never changes. The count must stay the same too,
// because putting the old content back would itself be a change that other programs can notice.
TEST_F(Desktop, ACopyThatChangesNothingLeavesTheClipboardAlone)
{
    fake.board->restore(userClipboard);
    const int count = fake.board->changeCount();
    EXPECT_EQ(TestSupport::runTask(Clipboard::copySelectionFromFrontApp()), finishedWithNothing);
    EXPECT_EQ(fake.board->changeCount(), count);
    EXPECT_EQ(fake.board->snapshot(), userClipboard);
}

TEST_F(Desktop, WithoutTheAccessibilityServiceTheSelectionIsReadFromPrimaryAndNeverSet)
{
    const QString noService = s("ax: the accessibility bus is not there or not switched on; trying the PRIMARY selection");
    // Six bytes of UTF-8 that decode to five characters, the number the log line reports.
    fake.selection->answer = {QByteArray("h\xc3\xa9llo"), SelectionReader::ok};
    LogTail log;
    EXPECT_EQ(TestSupport::runTask(AXText::selectedText()), std::optional<std::optional<QString>>(s("héllo")));
    EXPECT_EQ(fake.selection->targets, QByteArrayList{"UTF8_STRING"});

    // A refusal is a normal end of the task with no text, not a task that failed to finish.
    fake.selection->answer = {std::nullopt, SelectionReader::refused};
    EXPECT_EQ(TestSupport::runTask(AXText::selectedText()), finishedWithNothing);
    // A selection left behind in another window is not read at all.
    fake.selection->answer = {QByteArray("an old selection"), SelectionReader::ok};
    fake.selection->inFront = false;
    EXPECT_EQ(TestSupport::runTask(AXText::selectedText()), finishedWithNothing);
    // Still two requests after three calls: the window check comes before the read, so the third
    // never asked for the selection.
    EXPECT_EQ(fake.selection->targets, QByteArrayList({"UTF8_STRING", "UTF8_STRING"}));
    // PRIMARY can only be read, so without the accessibility service a replacement answers false
    // and the caller needs another way to insert the text.
    EXPECT_EQ(TestSupport::runTask(AXText::replaceSelection(s("new"))), std::optional<bool>(false));
    fake.selection->usable = false;
    EXPECT_EQ(TestSupport::runTask(AXText::selectedText()), finishedWithNothing);
    EXPECT_EQ(log.lines(), QStringList({noService, s("ax: AXSelectedText gave 5 chars"),
                                        noService, s("ax: AXSelectedText=-3, nothing selected"),
                                        noService,
                                        s("ax: the selection belongs to a window that is not in front, nothing selected"),
                                        s("ax: AXSelectedText is not settable here (AXError 0, settable=false): "
                                          "the accessibility bus is not there or not switched on"),
                                        noService, s("ax: no focused element (AXError -1)")}));
    EXPECT_EQ(AXText::describePasteTarget(), s("path=axset unavailable — no focused element (AXError -1)"));
}

// The second value of read and write is a note that ends up in the log, whether the call gave text
// or not.
TEST_F(Desktop, TheAccessibilityServiceComesFirstAndPrimaryOnlyWhenItGivesNothing)
{
    fake.accessible->read = {s("bravo"), s("read through the accessibility bus")};
    fake.selection->answer = {QByteArray("primary"), SelectionReader::ok};
    LogTail log;
    EXPECT_EQ(TestSupport::runTask(AXText::selectedText()), std::optional<std::optional<QString>>(s("bravo")));
    // An answer from the service ends the search, so PRIMARY is not even asked.
    EXPECT_TRUE(fake.selection->targets.isEmpty());

    // A focused element without a selection: PRIMARY of the window in front still counts.
    fake.accessible->read = {std::nullopt, s("the focused element has no selected text")};
    EXPECT_EQ(TestSupport::runTask(AXText::selectedText()), std::optional<std::optional<QString>>(s("primary")));

    // A write is taken only when the selection moved.
    fake.accessible->write = {true, s("written through the accessibility bus")};
    EXPECT_EQ(TestSupport::runTask(AXText::replaceSelection(s("ZULU"))), std::optional<bool>(true));
    fake.accessible->write = {false, s("the text was taken but the selection did not move")};
    EXPECT_EQ(TestSupport::runTask(AXText::replaceSelection(s("ZULU"))), std::optional<bool>(false));
    // Both texts reached the service, though the second call answered false: false means the write
    // was not confirmed, not that nothing was sent.
    EXPECT_EQ(fake.accessible->written, QStringList({s("ZULU"), s("ZULU")}));
    EXPECT_EQ(log.lines(),
              QStringList({s("ax: AXSelectedText gave 5 chars (read through the accessibility bus)"),
                           s("ax: the focused element has no selected text; trying the PRIMARY selection"),
                           s("ax: AXSelectedText gave 7 chars"),
                           s("ax: AXSelectedText set (written through the accessibility bus)"),
                           s("ax: AXSelectedText is not settable here (AXError 0, settable=false): "
                             "the text was taken but the selection did not move")}));
}

} // namespace
