/*
 * Pins the exact text of the launch log lines and the choice of a preferred localization. The
 * functions take plain values and return strings, so no application or window is needed. Each
 * expectation compares the whole line, which means that a changed space, key or order of keys
 * fails here.
 */
#include "app/LaunchLines.h"

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(LaunchLines, SwitchLineWithoutSwitches)
{
    // The flags print in argument order. In the second call only the third one is false, and it
    // shows up as v2Selftest=false.
    EXPECT_EQ(LaunchLines::switches(false, false, false, false, s("/opt/KIVO Vavad")),
              s("launch: mock=false hotkeySelftest=false v2Selftest=false v3Selftest=false bundle=/opt/KIVO Vavad"));
    EXPECT_EQ(LaunchLines::switches(true, true, false, true, s("/b")),
              s("launch: mock=true hotkeySelftest=true v2Selftest=false v3Selftest=true bundle=/b"));
}

TEST(LaunchLines, FolderLines)
{
    EXPECT_EQ(LaunchLines::appDir(s("/a b")), s("launch: appDir=/a b"));
    EXPECT_EQ(LaunchLines::supportDir(s("/s"), true, false), s("launch: supportDir=/s bundledCopy=true bundledConfig=false"));
    EXPECT_EQ(LaunchLines::supportDir(s("/s"), false, true), s("launch: supportDir=/s bundledCopy=false bundledConfig=true"));
}

TEST(LaunchLines, LanguageLineSortsAndDeduplicatesTheLocalizationsOnly)
{
    // The bundle's list ja, en, ja, de becomes "de en ja", sorted and without the second ja, while
    // the copy's list keeps the order it was given: [ja en].
    EXPECT_EQ(LaunchLines::language({s("ja"), s("en"), s("ja"), s("de")}, s("en"), {s("ja"), s("en")}),
              s("language: bundleLocalizations=de en ja preferredLocalization=en copyBundled=[ja en]"));
    // A missing preferred localization prints as "-", and empty lists leave nothing after the
    // equals sign or between the brackets.
    EXPECT_EQ(LaunchLines::language({}, std::nullopt, {}),
              s("language: bundleLocalizations= preferredLocalization=- copyBundled=[]"));
}

TEST(LaunchLines, PreferredLocalizationIsTheBestMatchOrTheDefault)
{
    const QStringList both = {s("en"), s("ja")};
    EXPECT_EQ(LaunchLines::preferredLocalization(both, {s("ja-JP")}), s("ja"));
    // Nothing matches fi, so the next wish is tried: en-GB finds en by its language. With fi
    // alone, the line below gets en as the default.
    EXPECT_EQ(LaunchLines::preferredLocalization(both, {s("fi"), s("en-GB")}), s("en"));
    EXPECT_EQ(LaunchLines::preferredLocalization(both, {s("fi")}), s("en"));
    // No match and no English: the first localisation, not a language the bundle lacks.
    EXPECT_EQ(LaunchLines::preferredLocalization({s("de"), s("fr")}, {s("fi")}), s("de"));
    EXPECT_EQ(LaunchLines::preferredLocalization({}, {s("ja")}), std::nullopt);
}

TEST(LaunchLines, WindowLines)
{
    EXPECT_EQ(LaunchLines::windows(0), s("launch: windows=0"));
    EXPECT_EQ(LaunchLines::stillWaiting(), s("window: none after 4 s; still waiting (up to 60 s)"));
    EXPECT_EQ(LaunchLines::windowFound(s("QMainWindow"), true, QRect(10, -20, 980, 860)),
              s("window: QMainWindow visible=true frame=QRect(10,-20 980x860)"));
    EXPECT_EQ(LaunchLines::noWindow({{s("QWidget"), false}, {s("QMainWindow"), true}}),
              s("window: none after waiting; close button not intercepted [QWidget(vc=false) QMainWindow(vc=true)]"));
    EXPECT_EQ(LaunchLines::noWindow({}), s("window: none after waiting; close button not intercepted []"));
    // Namespaces are cut off, so kivo::ui::Panel is logged as Panel; a name without "::" stays
    // whole.
    EXPECT_EQ(LaunchLines::bareClassName("kivo::ui::Panel"), s("Panel"));
    EXPECT_EQ(LaunchLines::bareClassName("QMainWindow"), s("QMainWindow"));
}

} // namespace
