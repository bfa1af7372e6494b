// A new user's first hour on a plain X desktop (a window manager without a compositor, a tray,
// no icon theme of the desktop's): the application's mark in the tray and on its windows, the
// window coming back from the tray where it was left, a question titled with the application's
// name that keeps the keyboard when the window is brought back, the notice drawn without black
// corners, and a result a terminal can paste. Pictures of the screen go to
// <build>/test-output/desktop/.
#include "AppOnDesktop.h"
#include "platform/X11SelectionReader.h"

namespace {

using namespace Desktop;

constexpr auto roadLimit = 60s;
const QString appName = u"KIVO Vavad"_s;

// How much of a patch of the screen is the mark's blue.
double blueShare(const QImage& shot, const QRect& patch)
{
    int blue = 0;
    const QRect inside = patch.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() > 120 && c.blue() > c.red() + 60)
                ++blue;
        }
    }
    return inside.isEmpty() ? 0 : double(blue) / (inside.width() * inside.height());
}

class FirstHour : public AppOnDesktop
{
protected:
    void TearDown() override
    {
        for (QProcess* process : {&other, &tray})
            stop(*process);
        AppOnDesktop::TearDown();
    }

    // The tray, the engine and the application, in the order of a login.
    void startDesktop(LogTail& log)
    {
        const QString trayer = QStandardPaths::findExecutable(u"trayer"_s);
        ASSERT_FALSE(trayer.isEmpty()) << "no tray program (trayer) on this machine; scripts/setup installs it";
        startClient(tray, trayer, {});
        const std::optional<int> port = startEngine();
        ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
        startApp(*port, log);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, 30s)) << "the icon never went into the tray";
        ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty(); }, 30s)) << "no main window";
    }

    ScreenWindow mainWindow() const { return appWindows(600).value(0); }

    // The application's mapped window that is not the main window, once there is one.
    std::optional<ScreenWindow> question() const { return otherWindow(mainWindow().id); }

    void clickTrayIcon()
    {
        const std::optional<ScreenWindow> icon = trayIcon();
        ASSERT_TRUE(icon.has_value());
        click(icon->frame.center());
    }

    QProcess tray;
    QProcess other;
};

TEST_F(FirstHour, TheTrayShowsTheMarkAndTheWindowComesBackWhereItWasLeft)
{
    LogTail log;
    startDesktop(log);
    if (HasFatalFailure())
        return;

    // The tray holds the application's own mark, not an empty square.
    const ScreenWindow icon = *trayIcon();
    const QImage shot = picture(u"tray-with-icon"_s);
    EXPECT_GT(blueShare(shot, icon.frame), 0.3) << "the tray icon at " << icon.frame.x() << "," << icon.frame.y()
                                                << " shows no mark";
    // And so does every title bar and task list: the main window carries it at the tray's sizes.
    const ScreenWindow before = mainWindow();
    EXPECT_EQ(before.title, appName);
    for (const QString& size : {u"16x16"_s, u"22x22"_s, u"32x32"_s, u"48x48"_s})
        EXPECT_TRUE(before.icons.split(u',').contains(size)) << before.icons.toStdString();

    // The person drags the window by its title bar, closes it, and opens it again from the tray.
    const QPoint grip = before.frame.topLeft() + QPoint(before.frame.width() / 3, -8);
    drag(grip, grip + QPoint(30, 40));
    ASSERT_TRUE(waitUntil([&] { return mainWindow().frame.topLeft() != before.frame.topLeft(); }, 10s))
        << "the window manager did not move the window";
    const QPoint placed = mainWindow().frame.topLeft();
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    press(keys, u"Alt_L"_s, u"F4"_s);
    ASSERT_TRUE(waitUntil([&] { return appWindows(600).isEmpty(); }, 10s)) << "the window did not go";
    EXPECT_EQ(log.starting(u"window: close button -> hidden"_s).size(), 1);
    clickTrayIcon();
    ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty(); }, 10s)) << "the tray did not bring the window back";
    // The window manager has settled it by the time it is active.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, 10s));
    EXPECT_EQ(mainWindow().frame.topLeft(), placed) << "the window came back elsewhere";
    picture(u"window-back-from-the-tray"_s);
}

TEST_F(FirstHour, AQuestionIsTitledAndKeepsTheKeysWhenTheWindowComesBackFromTheTray)
{
    LogTail log;
    startDesktop(log);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, 10s));
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());

    // Ctrl+Q asks first; the question carries the application's name, not the program's.
    press(keys, u"Control_L"_s, u"q"_s);
    ASSERT_TRUE(waitUntil([&] { return question().has_value(); }, 10s)) << "no question";
    const ScreenWindow asked = *question();
    EXPECT_EQ(asked.title, appName);
    picture(u"question-titled"_s);

    // The person goes to another program, then back to the window through the tray.
    startClient(other, QStringLiteral(KIVO_TEST_TEXTWINDOW), {u"--cursor"_s, u"Somewhere else"_s});
    ASSERT_EQ(readLine(other), "ready");
    ASSERT_NE(activeWindow(), asked.id);
    clickTrayIcon();
    // The keyboard goes to the question in front, not to the window it blocks.
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == asked.id; }, 10s))
        << "active " << activeWindow().toStdString() << ", question " << asked.id.toStdString();
    picture(u"question-in-front-after-the-tray"_s);

    // Escape answers it: the application stays.
    tap(keys, u"Escape"_s);
    ASSERT_TRUE(waitUntil([&] { return !question().has_value(); }, 10s)) << "Escape did not reach the question";
    EXPECT_EQ(log.starting(u"quit: cancelled at the confirmation"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);

    // Asked again, Return quits.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, 10s));
    press(keys, u"Control_L"_s, u"q"_s);
    ASSERT_TRUE(waitUntil([&] { return question().has_value(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == question()->id; }, 10s));
    tap(keys, u"Return"_s);
    EXPECT_TRUE(app.waitForFinished(processLimitMs * 2)) << "Return did not quit";
    EXPECT_EQ(log.starting(u"quit: confirmed"_s).size(), 1);
}

TEST_F(FirstHour, TheNoticeIsDrawnWholeWithoutACompositor)
{
    LogTail log;
    startDesktop(log);
    if (HasFatalFailure())
        return;
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    // Alt+V with nothing rewritten yet: the notice says so, over the main window.
    press(keys, "v");
    ASSERT_TRUE(noticeComes(log, u"hud_no_result"_s, {}, roadLimit)) << log.lines().join(u'\n').toStdString();
    std::optional<ScreenWindow> notice;
    ASSERT_TRUE(waitUntil([&] {
        for (const ScreenWindow& w : windows()) {
            if (w.mapped && w.instance == u"kivo-vavad"_s && w.frame.width() < 400 && w.frame.height() < 200
                && w.frame.bottom() > 500)
                notice = w;
        }
        return notice.has_value();
    }, 10s)) << "no notice on the screen";
    const QImage shot = picture(u"notice"_s);
    const QRect box = notice->frame;
    // Outside the rounded corner lies the main window beneath, not black; inside, the notice.
    const QRect beneath = mainWindow().frame;
    int looked = 0;
    for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        if (!beneath.contains(corner))
            continue;
        ++looked;
        EXPECT_GT(shot.pixelColor(corner).lightness(), 80) << "a black corner at " << corner.x() << "," << corner.y();
    }
    EXPECT_GT(looked, 0) << "no corner of the notice lies over the main window";
    EXPECT_GT(shot.pixelColor(box.center().x(), box.top() + 3).lightness(), 80);
}

TEST_F(FirstHour, InATerminalThePastedResultIsTheSelectionTooAndTheNoticeSaysHowToPaste)
{
    LogTail log;
    startDesktop(log);
    if (HasFatalFailure())
        return;
    // A program that calls itself xterm: it has no paste key the application could send.
    QTemporaryDir bin;
    const QString terminal = QDir(bin.path()).filePath(u"xterm"_s);
    ASSERT_TRUE(QFile::link(QStringLiteral(KIVO_TEST_TEXTWINDOW), terminal));
    const QString sentence = u"The quarterly report is attached below and I would be grateful if you could read it "
                             "before our meeting on Thursday so that we can agree on the next steps together."_s;
    startClient(other, terminal, {sentence});
    ASSERT_EQ(readLine(other), "ready");

    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    press(keys, "c");
    // The notice names the key that puts the result in.
    ASSERT_TRUE(noticeComes(log, u"hud_done_auto"_s, {{u"key"_s, u"Alt+V"_s}}, roadLimit))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(catalogueTexts(u"hud_done_auto"_s).value(0).contains(u"{key}"_s));

    press(keys, "v");
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"paste: path="_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.starting(u"keystroke: xterm is a terminal without a copy or paste key"_s).size(), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.starting(u"paste: path="_s).value(0).startsWith(u"paste: path=clipboard "_s));
    EXPECT_TRUE(noticeComes(log, u"hud_copied_result"_s, {}, 5s));
    EXPECT_TRUE(catalogueTexts(u"hud_copied_result"_s).value(0).contains(u"Shift+Insert"_s))
        << "the notice does not say how a terminal pastes";

    // What Shift+Insert pastes in a terminal is the selection: it holds the result, as the
    // clipboard does, and no longer the sentence.
    X11SelectionReader reader(server.display());
    const auto read = [&](SelectionReader::Selection which) {
        const auto got = TestSupport::runTask(reader.read(which, "UTF8_STRING", 5s));
        return got && got->data ? *got->data : QByteArray();
    };
    const QByteArray result = read(SelectionReader::Selection::Clipboard);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_NE(result, sentence.toUtf8());
    EXPECT_EQ(read(SelectionReader::Selection::Primary), result);
    picture(u"terminal-paste-notice"_s);
}

} // namespace
