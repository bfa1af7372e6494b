/*
 * Checks how a hot key's text becomes a key code with modifiers, and how the result is registered.
 * The parser tests are plain tables of text and expected result. The registration tests hand a
 * recording fake to a HotkeyCenter, then compare the log lines, the stored outcome and the moment
 * an action runs. LogTail gathers the lines, and its place in a test decides which ones are seen.
 */
#include "DesktopFakes.h"
#include "desktop/HotkeyCenter.h"
#include "desktop/HotkeySpec.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The text is optional because a setting that is absent and one that is empty are separate inputs,
// though neither gives a hot key.
struct ParseCase
{
    const char* name;
    std::optional<const char*> text;
    std::optional<HotkeySpec> expected;
};

HotkeySpec spec(quint32 code, quint32 modifiers, const char* letter, const char* label)
{
    return HotkeySpec{code, modifiers, s(letter), s(label)};
}

// Modifier words are bits that are combined: the rows give cmd 256, shift 512, opt 2048 and ctrl
// 4096, so all four make 6912. A repeated opt stays 2048 instead of doubling. The label keeps the
// user's own choice of word, such as option or alt, but in small letters and without blanks or
// empty pieces. The last piece must be one Latin letter, and at least one modifier must come
// before it.
TEST(HotkeySpecParse, EveryRowOfTheGrammar)
{
    const ParseCase cases[] = {
        {"plain", "opt+c", spec(8, 2048, "c", "opt+c")},
        {"capitals and spaces", " OPT + C ", spec(8, 2048, "c", "opt+c")},
        {"option in capitals", "OPTION+c", spec(8, 2048, "c", "option+c")},
        {"alt", "alt+v", spec(9, 2048, "v", "alt+v")},
        {"cmd shift k", "cmd+shift+k", spec(40, 768, "k", "cmd+shift+k")},
        {"all four words", "ctrl+alt+cmd+shift+z", spec(6, 6912, "z", "ctrl+alt+cmd+shift+z")},
        {"control and meta", "control+meta+a", spec(0, 4352, "a", "control+meta+a")},
        {"repeated word", "opt+opt+c", spec(8, 2048, "c", "opt+opt+c")},
        {"tabs trimmed", "\topt\t+\tc", spec(8, 2048, "c", "opt+c")},
        {"empty pieces dropped", "opt++c+", spec(8, 2048, "c", "opt+c")},
        {"missing text", std::nullopt, std::nullopt},
        {"empty text", "", std::nullopt},
        {"single letter", "c", std::nullopt},
        {"single modifier", "opt", std::nullopt},
        {"modifier and plus", "opt+", std::nullopt},
        {"plus and letter", "+c", std::nullopt},
        {"blank piece", "opt+ +c", spec(8, 2048, "c", "opt+c")},
        {"two letters", "opt+cc", std::nullopt},
        {"digit", "opt+1", std::nullopt},
        {"unknown word", "hyper+c", std::nullopt},
        {"letter before last", "c+opt+v", std::nullopt},
        {"line end is not trimmed", "opt+c\n", std::nullopt},
        {"non-latin letter", "opt+é", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        // Keeps missing text missing; turning it into an empty string would test the wrong row.
        const std::optional<QString> text = c.text ? std::optional<QString>(s(*c.text)) : std::nullopt;
        EXPECT_EQ(HotkeySpec::parse(text), c.expected) << c.name;
    }
}

TEST(HotkeySpecParse, LetterTableAndModifiersAsGrabbed)
{
    EXPECT_EQ(HotkeySpec::keyCodeOf(u'a'), 0u);
    EXPECT_EQ(HotkeySpec::keyCodeOf(u'q'), 12u);
    EXPECT_EQ(HotkeySpec::keyCodeOf(u'1'), std::nullopt);
    // The codes do not follow the alphabet (a is 0, c is 8, q is 12), so each letter is sent
    // through both directions of the table.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        EXPECT_EQ(HotkeySpec::letterOf(*HotkeySpec::keyCodeOf(c)), QChar(c));
    // In the grab, cmd stands for the Super key and opt for Alt.
    EXPECT_EQ(HotkeySpec::parse(s("cmd+shift+k"))->keyModifiers(), KeyModifier::Super | KeyModifier::Shift);
    EXPECT_EQ(HotkeySpec::parse(s("ctrl+opt+k"))->keyModifiers(), KeyModifier::Control | KeyModifier::Alt);
}

// A refused key still appears in registered(), with the value false, so a caller can tell it from
// a name that was never tried.
TEST(HotkeyCenterRegister, IdsGrowPerRegistrationAndARefusedKeyIsLoggedNotStored)
{
    auto owned = std::make_unique<RecordingHotkeys>();
    // The centre takes ownership below, so this plain pointer is the way to reach the fake
    // afterwards and is valid only while the centre lives.
    RecordingHotkeys* keys = owned.get();
    // The fake knows a taken key by its letter followed by the modifier number; this one makes
    // opt+v fail.
    keys->taken.insert(QStringLiteral("v%1").arg(KeyModifiers(KeyModifier::Alt).toInt()));
    HotkeyCenter center(std::move(owned));
    // The tail starts after the centre is built and still sees the handler line, so the handler is
    // installed by the first registration and not by the constructor.
    LogTail log;
    int captures = 0;
    EXPECT_TRUE(center.registerKey(*HotkeySpec::parse(s("opt+c")), s("capture"), [&] { ++captures; }));
    EXPECT_FALSE(center.registerKey(*HotkeySpec::parse(s("opt+v")), s("paste"), [] { FAIL() << "not stored"; }));
    EXPECT_EQ(log.lines(), QStringList({s("hotkey: InstallEventHandler -> ok"),
                                        s("hotkey: RegisterEventHotKey capture=opt+c keyCode=8 modifiers=2048 -> ok (id=1)"),
                                        s("hotkey: RegisterEventHotKey paste=opt+v keyCode=9 modifiers=2048 -> FAILED status=10")}));
    EXPECT_EQ(center.registered().value(s("capture")), true);
    EXPECT_EQ(center.registered().value(s("paste")), false);

    // A press reaches the action from the event loop, not from inside the handler.
    keys->press(1);
    // No action is stored under id 2; if the refused key's action ran all the same, its FAIL would
    // end up in this test.
    keys->press(2);
    EXPECT_EQ(captures, 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return captures == 1; }));
}

// Two registrations give one handler line but two key lines. The status is -1 here, unlike the 10
// of a key that is already taken.
TEST(HotkeyCenterRegister, WithoutADisplayTheHandlerFailsOnceAndEveryKeyFails)
{
    auto owned = std::make_unique<RecordingHotkeys>();
    owned->usable = false;
    HotkeyCenter center(std::move(owned));
    LogTail log;
    center.registerKey(*HotkeySpec::parse(s("opt+c")), s("capture"), [] {});
    center.registerKey(*HotkeySpec::parse(s("opt+v")), s("paste"), [] {});
    EXPECT_EQ(log.lines(), QStringList({s("hotkey: InstallEventHandler -> FAILED no X display (test)"),
                                        s("hotkey: RegisterEventHotKey capture=opt+c keyCode=8 modifiers=2048 -> FAILED status=-1"),
                                        s("hotkey: RegisterEventHotKey paste=opt+v keyCode=9 modifiers=2048 -> FAILED status=-1")}));
}

} // namespace
