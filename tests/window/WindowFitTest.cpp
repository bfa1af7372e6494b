// A window fitted into the room its screen gives windows: as large as it asks where that fits, no
// larger than the room, never below its least size, and moved in where it would stand out.
#include "window/WindowFit.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

std::string text(const QRect& r)
{
    return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString();
}

} // namespace

TEST(WindowFit, AFrameIsFittedIntoTheRoomDownToItsLeastSize)
{
    struct Case
    {
        const char* why;
        QRect frame;
        QSize least;
        QRect room;
        QRect fitted;
    };
    const QSize least(760, 560);
    // A laptop's screen with a panel 26 high at its bottom; a large screen; one with a top panel.
    const QRect laptop(0, 0, 1366, 742);
    const QRect large(0, 0, 1920, 1080);
    const QRect underATopPanel(0, 30, 1366, 738);
    const QList<Case> cases{
        {"the default size on a large screen stays as it is", {0, 0, 982, 885}, least, large, {0, 0, 982, 885}},
        {"the default size on a laptop gets the room's height", {0, 0, 982, 885}, least, laptop, {0, 0, 982, 742}},
        {"a window lower than the room moves up into it", {200, 300, 982, 600}, least, laptop, {200, 142, 982, 600}},
        {"a size kept from a larger screen shrinks both ways", {900, 400, 1800, 1000}, least, laptop, {0, 0, 1366, 742}},
        {"a window off the right edge moves in", {1000, 10, 982, 600}, least, laptop, {384, 10, 982, 600}},
        {"under a top panel its title bar stays below the panel", {0, 0, 982, 885}, least, underATopPanel,
         {0, 30, 982, 738}},
        {"a room lower than the least size: the least size, its top on the screen", {0, 0, 982, 885}, least,
         {0, 0, 800, 500}, {0, 0, 800, 560}},
        {"a window left of the screen moves in", {-300, 50, 982, 600}, least, laptop, {0, 50, 982, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(WindowFit::fitted(c.frame, c.least, c.room)), text(c.fitted)) << c.why;
}

TEST(WindowFit, AWindowOpensAndComesBackWithinItsScreen)
{
    QWidget window;
    window.setMinimumSize(300, 200);
    QScreen* screen = window.screen();
    ASSERT_TRUE(screen);
    const QRect room = screen->availableGeometry();
    window.resize(room.width() + 180, room.height() + 260);
    WindowFit::keep(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(room.contains(window.frameGeometry())) << text(window.frameGeometry()) << " in " << text(room);

    // A size kept while hidden that the screen no longer has room for is fitted as it comes back.
    window.hide();
    window.resize(room.width() + 400, room.height() + 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(room.contains(window.frameGeometry())) << text(window.frameGeometry()) << " in " << text(room);

    // A window that fits is left at its size.
    window.hide();
    window.resize(room.width() / 2, room.height() / 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(room.width() / 2, room.height() / 2));
}
