/*
 * These tests drive the Accessibility probe, the main window finder and the services entry, and
 * judge them mostly by the log lines they write. The probe runs against a FakeDesktop whose keys,
 * selection and clipboard each test sets by hand, so its verdict follows from known input. The
 * window tests use real Qt widgets, and the throttle test replaces the clock. Keystrokes and
 * MainWindow keep static state, so tests that touch it reset it before they finish.
 */
#include "DesktopFakes.h"
#include "desktop/AXProbe.h"
#include "desktop/Keystrokes.h"
#include "desktop/MainWindow.h"
#include "desktop/ServicesProvider.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(AXProbeRun, WithoutTrustItLogsFourLinesAndStops)
{
    FakeDesktop fake;
    // One switch of the fake accounts for both trusted=false and canPostEvents=false in the
    // expected line.
    fake.keys->usable = false;
    LogTail log;
    ASSERT_TRUE(TestSupport::runTask(AXProbe::run(false, 1ms)));
    EXPECT_EQ(log.lines(),
              QStringList({s("axprobe: begin — select text in another app now"),
                           s("axprobe: trusted=false canPostEvents=false front=- heldModifiers=none"),
                           s("axprobe: NOT TRUSTED for Accessibility. Grant it in System Settings > Privacy & Security > Accessibility and run this again."),
                           s("axprobe: done")}));
}

TEST(AXProbeRun, TheSelectionShowsOnlyItsLengthNeverItsText)
{
    FakeDesktop fake;
    // Whether posting is proven outlives a run, so it is forgotten first. Otherwise the
    // proven=false expected below would depend on an earlier test.
    Keystrokes::forget();
    // 59 characters long, the number both path lines must report in place of the text.
    const QString secret = s("my bank password is hunter2 and my pin is 4711, do not tell");
    fake.selection->answer = {secret.toUtf8(), SelectionReader::ok};
    fake.keys->front = s("Mousepad");
    LogTail log;
    ASSERT_TRUE(TestSupport::runTask(AXProbe::run(false, 1ms)));
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(s("axprobe: 10s — front=Mousepad held=none")));
    EXPECT_TRUE(lines.contains(s("axprobe: path=axtext WOULD WORK — 59 chars")));
    EXPECT_TRUE(lines.contains(s("axprobe: blind sends would use the session tap (proven=false)")));
    EXPECT_EQ(lines.last(), s("axprobe: done"));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(s("hunter2")) || line.contains(s("my bank"))) << line.toStdString();

    // The synthetic copy's text is kept out just the same.
    fake.selection->answer = {std::nullopt, SelectionReader::refused};
    // Plays the application in front: it puts the text on the clipboard when C goes down. The
    // release is ignored, so one copy writes once.
    fake.keys->onPost = [&](const QString& key, bool down) {
        if (key == s("c") && down)
            fake.board->setText(secret);
    };
    LogTail copy;
    ASSERT_TRUE(TestSupport::runTask(AXProbe::run(false, 1ms)));
    EXPECT_TRUE(copy.lines().contains(s("axprobe: path=synthcopy WOULD WORK — 59 chars")));
    // The copy changed the clipboard, which proves that posted keys arrive; the first run read the
    // selection directly and had no such proof.
    EXPECT_TRUE(copy.lines().contains(s("axprobe: blind sends would use the session tap (proven=true)")));
    for (const QString& line : copy.lines())
        EXPECT_FALSE(line.contains(s("hunter2"))) << line.toStdString();
    Keystrokes::forget();
}

TEST(MainWindowShow, WithoutAWindowItAsksForAReopenAtMostOncePerFiveSeconds)
{
    auto now = std::chrono::steady_clock::now();
    MainWindow::setClock([&] { return now; });
    MainWindow::resetReopenThrottle();
    LogTail log;
    EXPECT_FALSE(MainWindow::show());
    // At 4 s the second request is logged but throttled; at exactly 5 s the third goes through.
    // That makes three "asked" lines and two reopen lines.
    now += 4s;
    EXPECT_FALSE(MainWindow::show());
    now += 1s;
    EXPECT_FALSE(MainWindow::show());
    EXPECT_EQ(log.starting(s("window: asked")).size(), 3);
    EXPECT_EQ(log.starting(s("window: none; asking LaunchServices to reopen the app")).size(), 2);
    // The test clock refers to the local `now`, so it must be replaced before this function
    // returns.
    MainWindow::setClock([] { return std::chrono::steady_clock::now(); });
    MainWindow::resetReopenThrottle();
}

TEST(MainWindowShow, FindsTheMainWindowNotTheNoticeAndRestoresAMinimisedOne)
{
    // A tool window is a QMainWindow too, so the search cannot go by class alone.
    QMainWindow panel(nullptr, Qt::Tool);
    panel.show();
    EXPECT_EQ(MainWindow::window(), nullptr);
    QMainWindow main;
    main.showMinimized();
    EXPECT_EQ(MainWindow::window(), &main);
    EXPECT_TRUE(MainWindow::show());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

TEST(MainWindowShow, AQuestionOpenOverTheWindowGetsTheKeyboard)
{
    QMainWindow main;
    main.resize(600, 400);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QMessageBox question(QMessageBox::Question, QString(), s("Quit?"), QMessageBox::Ok | QMessageBox::Cancel, &main);
    question.setWindowModality(Qt::WindowModal);
    question.show();
    // The person works in another window meanwhile.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // The focus has to be elsewhere first; otherwise the question could pass the last check by
    // still having it from its own show().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_TRUE(MainWindow::show());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&question)) << "the blocked window took the keyboard";
    question.close();
}

TEST(ServicesProviderEntry, LogsTheLengthOfTheTextHandedOver)
{
    LogTail log;
    // The length counts code points: seven letters, a space and one emoji make 9, where
    // QString::size() would give 10 because the emoji takes two UTF-16 units.
    ServicesProvider::shared().rewriteSelection(s("ünïcode 😀"));
    // The text then takes the capture road, whose own lines follow.
    EXPECT_EQ(log.starting(s("service: rewriteSelection")), QStringList{s("service: rewriteSelection, 9 chars")});
}

} // namespace
