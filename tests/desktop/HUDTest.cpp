/*
 * Checks the on-screen notice in two ways. The first tests feed number and text tables to
 * functions that need no visible panel: hide delay, wrap width, Hangul joining and placement
 * beside docks. The Notice tests then drive the one shared HUD through show, hide and a click, and
 * look at the real panel widget it makes. Because that HUD outlives each test, the fixture has to
 * reset it afterwards. Two of the panel's states are also saved as pictures in the build folder.
 */
#include "desktop/HUD.h"
#include "desktop/HUDView.h"
#include "desktop/HangulWordLabel.h"
#include "desktop/WrapWidth.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Decodes as UTF-8, so the Hangul and the ellipsis in the literals below arrive as single
// characters.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// KIVO_BINARY_DIR has to be a string literal set by the build, since it is pasted to the path at
// compile time. The folder is made on each call because saving a picture does not create missing
// folders.
QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/hud");
    QDir().mkpath(folder);
    return folder;
}

// Each extra line is worth 1200 ms on top of the given seconds. For three lines the height is 74,
// so (74 - 40) / 17 = 2 extra lines and 2500 + 2 * 1200 = 4900 ms. Seven extra lines count as
// four, which gives 7300 ms. The count is rounded: 8.5 / 17 = 0.5 becomes one line, while 8 / 17
// stays at none.
TEST(HUDDurations, ExtraLinesAddTimeUpToFour)
{
    // One line of text is 40 high and each further line adds 17.
    const HUD::LineMetrics m{40, 17};
    const struct
    {
        const char* name;
        double seconds;
        qreal height;
        std::optional<std::chrono::milliseconds> delay;
    } cases[] = {
        {"one line", 2.5, 40, 2500ms},
        {"three lines", 2.5, 40 + 2 * 17, 4900ms},
        {"eight lines stop at four extra", 2.5, 40 + 7 * 17, 7300ms},
        {"half a line rounds away from zero", 2.5, 40 + 8.5, 3700ms},
        {"a bit less than a line adds nothing", 2.5, 40 + 8, 2500ms},
        {"shorter than one line", 2.5, 30, 2500ms},
        {"zero means no automatic hide", 0, 40, std::nullopt},
        {"negative too", -1, 80, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HUD::hideDelay(c.seconds, c.height, m), c.delay) << c.name;
}

// A fractional ideal width is rounded up, 40.2 to 41, so the last letter still fits. Without a
// proposed width only the ideal and the maximum of 260 compete.
TEST(HUDWrapWidth, OffersTheSmallestOfMaxProposedAndIdeal)
{
    const struct
    {
        qreal ideal;
        std::optional<int> proposed;
        int offered;
    } cases[] = {
        {40.2, std::nullopt, 41}, {500, std::nullopt, 260}, {500, 120, 120}, {90, 120, 90}, {260, 300, 260},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapWidth::offered(c.ideal, c.proposed, 260), c.offered) << c.ideal;

    QLabel shortText(s("Copied"));
    shortText.setWordWrap(true);
    // A text that fits on one line shrinks to its own width instead of taking the full 260.
    const QSize small = WrapWidth::fit(shortText, 260);
    EXPECT_LT(small.width(), 260);
    QLabel longText(s("A long notice that cannot fit on one line of two hundred and sixty points at all"));
    longText.setWordWrap(true);
    const QSize big = WrapWidth::fit(longText, 260);
    EXPECT_EQ(big.width(), 260);
    EXPECT_GT(big.height(), small.height());
}

// U+2060 has no width and forbids a line break where it stands. It goes between two neighbouring
// characters when at least one is Hangul and neither is white space, so "API를" gets one before 를
// but none inside API. Text without Hangul comes back unchanged.
TEST(HUDHangul, WordJoinersKeepHangulWordsWhole)
{
    const QString wj(QChar(0x2060));
    const struct
    {
        const char* text;
        QString joined;
    } cases[] = {
        {"한국어 문장", s("한") + wj + s("국") + wj + s("어 문") + wj + s("장")},
        {"API를 썼다.", s("API") + wj + s("를 썼") + wj + s("다") + wj + s(".")},
        {"plain words", s("plain words")},
        {"한\n국", s("한\n국")},
        {"", s("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HangulWordLabel::joined(s(c.text)), c.joined) << c.text;

    // Laid out narrow, lines end only at spaces.
    const QString text = s("가나다라마바사 아자차카타파하 가나다라마바사 아자차카타파하");
    // Line positions below are compared with layout.text(), which includes the joiners, and not
    // with the shorter source text.
    QTextLayout layout(HangulWordLabel::joined(text));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width is far too small for the whole text, so the loop has to produce several lines;
        // the count at the end proves that wrapping took place.
        line.setLineWidth(60);
        ++lines;
        const int end = line.textStart() + line.textLength();
        // The last line ends with the text itself, so it has no space to check.
        if (end < layout.text().size()) {
            EXPECT_TRUE(layout.text()[end - 1].isSpace()) << "line " << lines << " ends inside a word";
        }
    }
    layout.endLayout();
    EXPECT_GE(lines, 2);
}

// A dock cuts a full strip off the edge it lies along. The corner tray touches two edges, and the
// expected cut is the shallower one: 28 off the bottom rather than 124 off the right. Docks
// outside the frame change nothing, and two docks on opposite edges both count, leaving 742 - 24 =
// 718 of height.
TEST(HUDPlacement, TheNoticeKeepsClearOfThePanelsAndTraysAlongTheScreensEdges)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect second(1024, 0, 1280, 1024);
    struct Row {
        const char* name;
        QRect frame;
        QList<QRect> docks;
        QRect clear;
    };
    const QList<Row> rows{
        {"no dock", screen, {}, screen},
        {"a tray along the bottom that reserves nothing", screen, {QRect(0, 742, 1024, 26)}, QRect(0, 0, 1024, 742)},
        {"a short tray in the bottom right corner", screen, {QRect(900, 740, 124, 28)}, QRect(0, 0, 1024, 740)},
        {"a panel along the top", screen, {QRect(0, 0, 1024, 30)}, QRect(0, 30, 1024, 738)},
        {"a dock along the right side", screen, {QRect(976, 100, 48, 500)}, QRect(0, 0, 976, 768)},
        {"a dock along the left side", screen, {QRect(0, 0, 60, 768)}, QRect(60, 0, 964, 768)},
        {"a top panel and a bottom tray", screen, {QRect(0, 0, 1024, 24), QRect(0, 742, 1024, 26)},
         QRect(0, 24, 1024, 718)},
        {"a panel already kept out of the work area", QRect(0, 0, 1024, 742), {QRect(0, 742, 1024, 26)},
         QRect(0, 0, 1024, 742)},
        {"a tray on the other screen", second, {QRect(0, 742, 1024, 26)}, second},
        {"a tray along the bottom of the second screen", second, {QRect(1024, 994, 1280, 30)},
         QRect(1024, 0, 1280, 994)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HUD::clearOfDocks(row.frame, row.docks), row.clear);
    }
    // Inside the clear part, the notice keeps its margin from the tray's top edge.
    const QRect clear = HUD::clearOfDocks(screen, {QRect(0, 742, 1024, 26)});
    // With a margin of 20 on both sides this is the point (804, 662).
    EXPECT_EQ(HUD::origin(clear, QSize(200, 60)), QPoint(1024 - 200 - 20, 742 - 60 - 20));
}

// Leaves the shared HUD hidden and without a click action after each test.
class Notice : public ::testing::Test
{
protected:
    void TearDown() override
    {
        HUD::shared().hide();
        // The click test stores a lambda that refers to a local counter, which would dangle once
        // that test has returned.
        HUD::shared().onClick = nullptr;
    }
};

TEST_F(Notice, ShowsNearTheLowerRightCornerWithoutFocusAndSavesAPicture)
{
    HUD& hud = HUD::shared();
    // The text is short enough for one line, so the delay checked below is exactly the 2.5 seconds
    // asked for.
    hud.show(s("Rewriting 120 words…"), true, 2.5);
    QWidget* panel = hud.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Together with the flag below, this keeps the keyboard focus in the application the user is
    // working in.
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_EQ(hud.pendingHide(), std::optional<std::chrono::milliseconds>(2500ms));
    EXPECT_NE(panel->findChild<QWidget*>(s("hudBusy")), nullptr);
    EXPECT_LT(panel->width(), HUDView::maxTextWidth + 2 * HUDView::horizontalPadding);
    EXPECT_TRUE(panel->grab().save(outputFolder() + s("/busy.png")));

    // A second show replaces the content; only its own time counts.
    hud.show(s("A longer notice that wraps onto more than one line\nand a second paragraph\nand a third"), false, 2.5);
    // The same widget is reused, so the pointer taken after the first show stays valid here.
    EXPECT_EQ(panel, hud.panel());
    // The search runs straight after show, so the old busy mark must already be out of the panel's
    // tree by then.
    EXPECT_EQ(panel->findChild<QWidget*>(s("hudBusy")), nullptr);
    EXPECT_EQ(panel->findChildren<QLabel*>().size(), 1);
    // The exact number of wrapped lines depends on the font, so only the range is checked: more
    // than one line, and no more than the four extra lines that count.
    EXPECT_GT(*hud.pendingHide(), 2500ms);
    EXPECT_LE(*hud.pendingHide(), 7300ms);
    EXPECT_LE(panel->width(), HUDView::maxTextWidth + 2 * HUDView::horizontalPadding);
    EXPECT_TRUE(panel->grab().save(outputFolder() + s("/lines.png")));

    const QRect frame = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->pos(), HUD::origin(frame, panel->size()));
    // A screen that does not start at zero keeps its offset: the point is (2980, 920).
    EXPECT_EQ(HUD::origin(QRect(1920, 0, 1280, 1000), QSize(200, 60)), QPoint(1920 + 1280 - 200 - 20, 1000 - 60 - 20));

    // Zero seconds also has to cancel the hide still pending from the notice before.
    hud.show(s("stays"), false, 0);
    EXPECT_EQ(hud.pendingHide(), std::nullopt);
}

TEST_F(Notice, AClickHidesAtOnceAndRunsTheClickAction)
{
    HUD& hud = HUD::shared();
    int clicks = 0;
    hud.onClick = [&] { ++clicks; };
    hud.show(s("Pasted"), false, 2.5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the results can be checked without
    // running the event loop.
    QApplication::sendEvent(hud.panel(), &press);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(hud.panel()->isVisible());
    EXPECT_EQ(hud.pendingHide(), std::nullopt);
}

} // namespace
