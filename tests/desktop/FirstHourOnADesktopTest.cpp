// A new user's first hour on a plain X desktop (a window manager without a compositor, a tray,
// no icon theme of the desktop's): the application's mark in the tray and on its windows, the
// window coming back from the tray where it was left, a question titled with the application's
// name that keeps the keyboard when the window is brought back, the notice drawn without black
// corners and clear of the tray, and a result a terminal can paste. Read as a screen reader reads
// the window: the upload chooser opening at home and refusing a name that names nothing, the
// buttons staying put while a draft is typed, the redo list's previews ending in a whole word,
// the style picked in the switch still the one in use after a quit and a start, and the writing
// language's entries in the window's menu starting with a capital in Spanish, and the window in
// front again once the person signed in with their own browser. A menu of the window or of the
// tray opened while the engine loads stays open and takes the news when it is ready, and the
// entry under the pointer stays the highlighted one, the one a click runs, while entries come;
// the window's menu opened at once after a sign-in holds the entry for another use, greyed until
// the account is read. While the engine starts, the window keeps the room of what the engine will
// offer, so the draft box stays put when it answers, and says nothing of a history it has not
// heard of. On a laptop's screen the whole window opens above the panel, on the upload page
// a click lands on what stood under the pointer, and the Rewrite button stays put as the
// writing language is changed; on a large screen the window has its usual size. On either screen
// the sign-in sheet comes back where it first stood after sign-ins and sign-outs. Pictures of the
// screen go to <build>/test-output/desktop/.
#include "AppOnDesktop.h"
#include "ScreenReader.h"
#include "StandInBrowser.h"
#include "desktop/HUD.h"
#include "core/AppPaths.h"
#include "platform/X11SelectionReader.h"
#include "support/InEnvironment.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

using namespace Desktop;

// The bound of every wait of a walk for a window, a line of the log or what the screen reader
// finds: on a loaded machine any of them can take tens of seconds, so only a hang reaches it.
constexpr auto roadLimit = 120s;
// How long a window just shown may take to show the keyboard's focus before a person clicks it.
constexpr auto keyboardLimit = 15s;
const QString appName = u"KIVO Vavad"_s;
// The screen the tests' X server has.
const QRect screenArea(0, 0, 1024, 768);
// From a window's top edge up into the title bar the window manager draws above it.
constexpr int titleBarReach = 10;

// A report of `paragraphs` paragraphs, each a sentence `repeats` times: the engine writes one of
// a few hundred words in parts.
QString report(int paragraphs, int repeats)
{
    QStringList out;
    for (int p = 1; p <= paragraphs; ++p) {
        out << u"Part %1 of the report. The new system handles every order the same day, and the team "
               "reviews what went wrong each Friday so that nothing waits for more than a week. "_s.arg(p)
                   .repeated(repeats)
                   .trimmed();
    }
    return out.join(u"\n\n"_s);
}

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

// The UI language that programs started meanwhile take, as a desktop session gives it.
class InLanguage : public InEnvironment
{
public:
    explicit InLanguage(const QByteArray& code)
        : InEnvironment("LANGUAGE", code)
    {
    }
};

class FirstHour : public AppOnDesktop
{
protected:
    using AppOnDesktop::AppOnDesktop;

    void TearDown() override
    {
        for (QProcess* process : {&other, &tray})
            stop(*process);
        AppOnDesktop::TearDown();
    }

    // The tray, the engine and the application (with `more` switches), in the order of a login.
    void startDesktop(LogTail& log, const QStringList& more = {})
    {
        const QString trayer = QStandardPaths::findExecutable(u"trayer"_s);
        ASSERT_FALSE(trayer.isEmpty()) << "no tray program (trayer) on this machine; scripts/setup installs it";
        startClient(tray, trayer, {u"--edge"_s, u"bottom"_s, u"--SetPartialStrut"_s, u"true"_s});
        // The panel reserves its strip of the screen before the application opens its window.
        ASSERT_TRUE(waitUntil([&] { return trayPanel().has_value(); }, roadLimit)) << "the tray's panel never showed";
        const std::optional<int> port = startEngine();
        ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
        startApp(*port, log, more);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, roadLimit)) << "the icon never went into the tray";
        ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty(); }, roadLimit)) << "no main window";
    }

    ScreenWindow mainWindow() const { return appWindows(600).value(0); }

    // The application's mapped window that is not the main window, once there is one.
    std::optional<ScreenWindow> question() const { return otherWindow(mainWindow().id); }

    // The notice in the lower part of the screen, once it shows.
    std::optional<ScreenWindow> noticeWindow() const
    {
        std::optional<ScreenWindow> notice;
        waitUntil([&] {
            for (const ScreenWindow& w : windows()) {
                if (w.mapped && w.instance == u"kivo-vavad"_s && w.frame.width() < 400 && w.frame.height() < 200
                    && w.frame.bottom() > 500)
                    notice = w;
            }
            return notice.has_value();
        }, roadLimit);
        return notice;
    }

    // The tray's panel (trayer's own window).
    std::optional<ScreenWindow> trayPanel() const
    {
        for (const ScreenWindow& w : windows()) {
            if (w.mapped && w.instance == u"panel"_s)
                return w;
        }
        return std::nullopt;
    }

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
    ASSERT_TRUE(waitUntil([&] { return mainWindow().frame.topLeft() != before.frame.topLeft(); }, roadLimit))
        << "the window manager did not move the window";
    const QPoint placed = mainWindow().frame.topLeft();
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    press(keys, u"Alt_L"_s, u"F4"_s);
    ASSERT_TRUE(waitUntil([&] { return appWindows(600).isEmpty(); }, roadLimit)) << "the window did not go";
    EXPECT_EQ(log.starting(u"window: close button -> hidden"_s).size(), 1);
    clickTrayIcon();
    ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty(); }, roadLimit)) << "the tray did not bring the window back";
    // The window manager has settled it by the time it is active.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, roadLimit));
    EXPECT_EQ(mainWindow().frame.topLeft(), placed) << "the window came back elsewhere";
    picture(u"window-back-from-the-tray"_s);
}

TEST_F(FirstHour, AQuestionIsTitledAndKeepsTheKeysWhenTheWindowComesBackFromTheTray)
{
    LogTail log;
    startDesktop(log);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, roadLimit));
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());

    // Ctrl+Q asks first; the question carries the application's name, not the program's.
    press(keys, u"Control_L"_s, u"q"_s);
    ASSERT_TRUE(waitUntil([&] { return question().has_value(); }, roadLimit)) << "no question";
    const ScreenWindow asked = *question();
    EXPECT_EQ(asked.title, appName);
    picture(u"question-titled"_s);

    // The person goes to another program, then back to the window through the tray.
    startClient(other, QStringLiteral(KIVO_TEST_TEXTWINDOW), {u"--cursor"_s, u"Somewhere else"_s});
    ASSERT_EQ(readLine(other), "ready");
    ASSERT_NE(activeWindow(), asked.id);
    clickTrayIcon();
    // The keyboard goes to the question in front, not to the window it blocks.
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == asked.id; }, roadLimit))
        << "active " << activeWindow().toStdString() << ", question " << asked.id.toStdString();
    picture(u"question-in-front-after-the-tray"_s);

    // Escape answers it: the application stays.
    tap(keys, u"Escape"_s);
    ASSERT_TRUE(waitUntil([&] { return !question().has_value(); }, roadLimit)) << "Escape did not reach the question";
    EXPECT_EQ(log.starting(u"quit: cancelled at the confirmation"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);

    // Asked again, Return quits.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, roadLimit));
    press(keys, u"Control_L"_s, u"q"_s);
    ASSERT_TRUE(waitUntil([&] { return question().has_value(); }, roadLimit));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == question()->id; }, roadLimit));
    tap(keys, u"Return"_s);
    EXPECT_TRUE(app.waitForFinished(processLimitMs * 2)) << "Return did not quit";
    EXPECT_EQ(log.starting(u"quit: confirmed"_s).size(), 1);
}

TEST_F(FirstHour, TheNoticeIsDrawnWholeWithoutACompositorClearOfTheTray)
{
    LogTail log;
    startDesktop(log);
    if (HasFatalFailure())
        return;
    // The tray along the bottom reserves no strip of the screen: the work area runs under it.
    const std::optional<ScreenWindow> tray = trayPanel();
    ASSERT_TRUE(tray.has_value());
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    // Alt+V with nothing rewritten yet: the notice says so, over the main window.
    press(keys, "v");
    ASSERT_TRUE(noticeComes(log, u"hud_no_result"_s, {}, roadLimit)) << log.lines().join(u'\n').toStdString();
    const std::optional<ScreenWindow> notice = noticeWindow();
    ASSERT_TRUE(notice.has_value()) << "no notice on the screen";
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
    // Clear of the tray, at the notice's margins from the corner of what the tray leaves.
    EXPECT_FALSE(box.intersects(tray->frame))
        << "the notice (" << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
        << ") covers the tray (" << tray->frame.y() << " down)";
    EXPECT_EQ(box.bottom() + 1, tray->frame.top() - HUD::screenMargin);
    EXPECT_EQ(box.right() + 1, tray->frame.right() + 1 - HUD::screenMargin);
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
    EXPECT_TRUE(noticeComes(log, u"hud_copied_result"_s, {}, roadLimit));
    EXPECT_TRUE(catalogueTexts(u"hud_copied_result"_s).value(0).contains(u"Shift+Insert"_s))
        << "the notice does not say how a terminal pastes";

    // What Shift+Insert pastes in a terminal is the selection: it holds the result, as the
    // clipboard does, and no longer the sentence.
    X11SelectionReader reader(server.display());
    const auto read = [&](SelectionReader::Selection which) {
        const auto got = TestSupport::runTask(reader.read(which, "UTF8_STRING", roadLimit));
        return got && got->data ? *got->data : QByteArray();
    };
    const QByteArray result = read(SelectionReader::Selection::Clipboard);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_NE(result, sentence.toUtf8());
    EXPECT_EQ(read(SelectionReader::Selection::Primary), result);
    picture(u"terminal-paste-notice"_s);
}

// The window as a screen reader reads it, on the test's own session bus with accessibility
// switched on: what a person clicks is found by its name, and where things stand is read from
// outside the application, as an assistive program reads it.
class FirstHourRead : public FirstHour
{
protected:
    using FirstHour::FirstHour;

    using Element = ScreenReader::Element;

    void SetUp() override
    {
        FirstHour::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!reader.problem().isEmpty())
            GTEST_SKIP() << qPrintable(reader.problem());
        ASSERT_TRUE(reader.registryProblem().isEmpty()) << qPrintable(reader.registryProblem());
        sessionBus = reader.sessionAddress();
    }

    // The first showing element named one of `names` (of the role, when one is given), once
    // there is one.
    std::optional<Element> waitFor(const QStringList& names, const QString& role = {},
                                   std::chrono::milliseconds limit = roadLimit) const
    {
        std::optional<Element> found;
        waitUntil([&] {
            const QList<Element> all = reader.named(names, role);
            if (!all.isEmpty())
                found = all.constFirst();
            return found.has_value();
        }, limit);
        return found;
    }

    // What the screen reader finds, for a failure's message.
    std::string seen() const
    {
        QStringList lines;
        for (const Element& e : reader.elements())
            lines << e.role + u" \""_s + e.name + u"\" "_s + QString::number(e.frame.x()) + u','
                         + QString::number(e.frame.y()) + (e.focused ? u" focused"_s : QString());
        return lines.join(u'\n').toStdString();
    }

    // A window with the window manager's frame around it (its title bar and borders).
    QRect decorated(const ScreenWindow& w) const
    {
        const QList<QByteArray> trail = w.parentTrail.split(' ');
        for (const ScreenWindow& frame : windows()) {
            if (trail.size() >= 2 && frame.id == trail[1])
                return frame.frame;
        }
        return w.frame;
    }

    // The window `id` has the keyboard, as a person sees before typing: the window manager made it
    // the active window and one of its controls shows the focus. Keys typed before go to the window
    // that had the keyboard, which a question or sheet now blocks, and are lost. When the window
    // does not take the keyboard, the person clicks its title bar.
    bool keysGoTo(const QByteArray& id) const
    {
        const auto window = [&]() -> std::optional<ScreenWindow> {
            for (const ScreenWindow& w : windows()) {
                if (w.id == id)
                    return w;
            }
            return std::nullopt;
        };
        const auto focused = [&] {
            const std::optional<ScreenWindow> w = window();
            if (!w || activeWindow() != id)
                return false;
            const QList<Element> all = reader.elements();
            return std::any_of(all.begin(), all.end(),
                               [&](const Element& e) { return e.focused && w->frame.contains(e.frame.center()); });
        };
        if (waitUntil(focused, keyboardLimit))
            return true;
        if (const std::optional<ScreenWindow> w = window()) {
            const QRect withTitle = decorated(*w);
            if (withTitle.top() < w->frame.top())
                click(QPoint(withTitle.center().x(), (withTitle.top() + w->frame.top()) / 2));
        }
        return waitUntil(focused, roadLimit);
    }

    // A person points at the element and clicks.
    void press(const Element& e) const { click(e.frame.center()); }
    using FirstHour::press;

    // Typed key by key, as a person types it.
    void type(const QString& text)
    {
        static const QHash<QChar, QString> named{
            {u'.', u"period"_s}, {u' ', u"space"_s}, {u'/', u"slash"_s}, {u'-', u"minus"_s}};
        for (const QChar c : text)
            tap(*keys, named.value(c, QString(c)));
    }

    // The desktop with the application writing English, and the keyboard the person types on.
    void startWritingEnglish(LogTail& log)
    {
        startDesktop(log, {u"--writing-lang"_s, u"en"_s});
        if (HasFatalFailure())
            return;
        keys.emplace(server.display());
        ASSERT_TRUE(keys->available());
    }

    // A real engine, which knows no account yet: its sign-in is confirmed on its own page, which
    // `browser`, the person's own, opens on this desktop. With more settings of its environment.
    void signInThrough(const StandInBrowser& browser, const QHash<QString, QString>& more = {})
    {
        engineMock = false;
        const QProcessEnvironment desktop = xEnvironment();
        engineEnvironment = more;
        engineEnvironment.insert(u"BROWSER"_s, browser.program());
        for (const QString& name : {u"DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"DBUS_SESSION_BUS_ADDRESS"_s})
            engineEnvironment.insert(name, desktop.value(name));
    }

    // Quit, as a person does: Ctrl+Q and Return to the question; the engine is asked to quit too.
    // Then the engine and the application start again over the same state, writing English.
    void quitAndStartAgain(LogTail& again)
    {
        ASSERT_TRUE(keysGoTo(mainWindow().id)) << "the window does not have the keyboard";
        press(*keys, u"Control_L"_s, u"q"_s);
        ASSERT_TRUE(waitUntil([&] { return otherWindow(mainWindow().id).has_value(); }, roadLimit)) << "no question";
        ASSERT_TRUE(keysGoTo(otherWindow(mainWindow().id)->id)) << "the question does not have the keyboard";
        tap(*keys, u"Return"_s);
        ASSERT_TRUE(app.waitForFinished(processLimitMs * 2)) << "Return did not quit";
        stop(engine);
        const std::optional<int> port = startEngine();
        ASSERT_TRUE(port.has_value()) << "the reference engine did not start again";
        startApp(*port, again, {u"--writing-lang"_s, u"en"_s});
    }

    // Another program copies the text; the person pastes it over the draft and rewrites it.
    void pasteAndRewrite(const Element& editor, const QString& text)
    {
        stop(other);
        startClient(other, QStringLiteral(KIVO_TEST_COPIER),
                    {u"text/plain;charset=utf-8"_s, QString::fromLatin1(text.toUtf8().toHex())});
        ASSERT_EQ(readLine(other), "owned");
        press(editor);
        press(*keys, u"Control_L"_s, u"a"_s);
        press(*keys, u"Control_L"_s, u"v"_s);
        press(*keys, u"Control_L"_s, u"Return"_s);
    }

    // The engine's next loads of its model take this long, as a real one's take their time; the
    // engine reads its test settings at each load.
    void slowTheEngineLoad(int seconds) const
    {
        const QDir engineState(QDir(state.path()).filePath(u"state"_s));
        ASSERT_TRUE(QDir().mkpath(engineState.path()));
        const QJsonObject settings{{u"scenario"_s, u"slow_load="_s + QString::number(seconds)}};
        ASSERT_TRUE(TestSupport::writeFile(engineState.filePath(u"refengine-test.json"_s),
                                           QString::fromUtf8(QJsonDocument(settings).toJson())));
    }

    // The texts of a catalogue key, in either language the application may show.
    static QStringList copy(const char* key, const QString& catalogue = u"app_strings"_s)
    {
        return catalogueTexts(QString::fromLatin1(key), catalogue);
    }

    static std::string where(const QRect& r)
    {
        return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString();
    }

    // A screen of `size` less the tray's panel at its bottom: where windows are to stand.
    QRect roomOn(QSize size) const
    {
        const std::optional<ScreenWindow> panel = trayPanel();
        return QRect(QPoint(0, 0), QPoint(size.width() - 1, panel ? panel->frame.top() - 1 : size.height() - 1));
    }

    // The person signs out with the window's menu and says yes to the question.
    void signOutWithTheMenu(const LogTail& log)
    {
        const qsizetype before = log.starting(u"account: POST /api/account/logout"_s).size();
        const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
        ASSERT_TRUE(appMenu) << seen();
        press(*appMenu);
        // Usable once the status after the sign-in says so; the open menu takes the news.
        std::optional<Element> signOut;
        ASSERT_TRUE(waitUntil([&] {
            return (signOut = waitFor(copy("account_menu_signout"), u"menu item"_s)) && signOut->enabled;
        }, roadLimit)) << "no usable Sign Out in the menu:\n" << seen();
        press(*signOut);
        std::optional<ScreenWindow> question;
        ASSERT_TRUE(waitUntil([&] { return (question = otherWindow(mainWindow().id)).has_value(); }, roadLimit))
            << "no question";
        ASSERT_TRUE(keysGoTo(question->id)) << "the question does not have the keyboard";
        tap(*keys, u"Return"_s);
        ASSERT_TRUE(waitUntil([&] { return log.starting(u"account: POST /api/account/logout"_s).size() > before; },
                              roadLimit))
            << log.lines().join(u'\n').toStdString();
    }

    // A person signed out of a real engine signs in with `browser` and out again, twice over, on
    // a screen of `size`: each time the sign-in sheet comes back it stands where it first stood,
    // frame and all, whole in the room above the panel.
    void signInAndOutTwice(const StandInBrowser& browser, QSize size)
    {
        signInThrough(browser);
        LogTail log;
        startWritingEnglish(log);
        if (HasFatalFailure())
            return;
        const QByteArray main = mainWindow().id;
        std::optional<Element> signIn = waitFor(copy("signin_browser_button"), u"push button"_s);
        ASSERT_TRUE(signIn) << seen() << log.lines().join(u'\n').toStdString();
        std::optional<ScreenWindow> sheet = otherWindow(main);
        ASSERT_TRUE(sheet);
        const QRect first = decorated(*sheet);
        picture(u"sign-in-sheet-before-a-sign-in"_s);
        EXPECT_TRUE(roomOn(size).contains(first)) << "the sheet at " << where(first) << ", the room " << where(roomOn(size));
        for (const qsizetype time : {1, 2}) {
            SCOPED_TRACE(time);
            press(*signIn);
            ASSERT_TRUE(waitUntil([&] { return browser.address().has_value(); }, roadLimit))
                << log.lines().join(u'\n').toStdString();
            ASSERT_TRUE(browser.signIn(u"new.user@example.com"_s).startsWith(u"You are signed in."_s));
            ASSERT_TRUE(waitUntil([&] { return log.lines().count(u"signin: browser accepted"_s) == time; }, roadLimit))
                << log.lines().join(u'\n').toStdString();
            ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit)) << "the sheet stayed";
            ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, roadLimit)) << "the window is not in front";

            signOutWithTheMenu(log);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(waitUntil([&] { return (sheet = otherWindow(main)).has_value(); }, roadLimit))
                << "no sign-in sheet after the sign-out\n" << log.lines().join(u'\n').toStdString();
            // Once the window manager has framed it.
            waitUntil([&] { return (sheet = otherWindow(main)) && decorated(*sheet) == first; }, 5s);
            picture(u"sign-in-sheet-after-sign-out-"_s + QString::number(time));
            ASSERT_TRUE(sheet);
            const QRect now = decorated(*sheet);
            EXPECT_EQ(where(now), where(first)) << "the sheet moved after a sign-in and a sign-out";
            EXPECT_TRUE(roomOn(size).contains(now)) << "the sheet at " << where(now) << ", the room " << where(roomOn(size));
            signIn = waitFor(copy("signin_browser_button"), u"push button"_s);
            ASSERT_TRUE(signIn) << seen();
        }
    }

    ScreenReader reader;
    std::optional<X11Keyboard> keys;
};

TEST_F(FirstHourRead, TheUploadChooserOpensAtHomeAndRefusesANameThatNamesNothing)
{
    // What the person has at home; the application is started from elsewhere.
    QString letters;
    for (int n = 1; n <= 120; ++n)
        letters += u"Dear Sam, thank you for the photos from the trip; I will send mine on Sunday (%1).\n"_s.arg(n);
    ASSERT_TRUE(TestSupport::writeFile(QDir::home().filePath(u"letters.txt"_s), letters));
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;

    // Style training, a use, the upload route, and its chooser, each clicked where it shows.
    const std::optional<Element> tab = waitFor(copy("tab_onboarding"));
    ASSERT_TRUE(tab.has_value()) << seen();
    press(*tab);
    const std::optional<Element> use = waitFor(copy("use_label_blog", u"onboarding_page"_s) + QStringList{u"Blog"_s});
    ASSERT_TRUE(use.has_value()) << seen();
    press(*use);
    const std::optional<Element> route = waitFor(copy("route_upload_title", u"onboarding_page"_s));
    ASSERT_TRUE(route.has_value()) << seen();
    press(*route);
    const std::optional<Element> choose = waitFor(copy("upload_choose_button", u"onboarding_page"_s), u"push button"_s);
    ASSERT_TRUE(choose.has_value()) << seen();
    picture(u"upload-screen"_s);
    press(*choose);
    std::optional<ScreenWindow> chooser;
    ASSERT_TRUE(waitUntil([&] {
        chooser = otherWindow(main);
        return chooser && activeWindow() == chooser->id;
    }, roadLimit)) << "no chooser";
    picture(u"upload-chooser-at-home"_s);

    // A name that names nothing, typed and confirmed with Return: the chooser says so and stays.
    type(u"nosuchfile.mbox"_s);
    tap(*keys, u"Return"_s);
    std::optional<ScreenWindow> refusal;
    ASSERT_TRUE(waitUntil([&] {
        refusal = otherWindow(main, chooser->id);
        return refusal && activeWindow() == refusal->id;
    }, roadLimit)) << "nothing refused the name:\n" << log.lines().join(u'\n').toStdString();
    picture(u"upload-chooser-refuses-a-missing-name"_s);
    EXPECT_TRUE(log.starting(u"onb: import add"_s).isEmpty()) << "a name that names nothing was taken";
    tap(*keys, u"Return"_s);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == chooser->id; }, roadLimit)) << "the chooser went with the note";

    // The name of the letters at home, typed in its place, is taken: the chooser was at home.
    press(*keys, u"Control_L"_s, u"a"_s);
    type(u"letters.txt"_s);
    tap(*keys, u"Return"_s);
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"onb: import add 1 file(s)"_s).isEmpty(); }, roadLimit))
        << "the letters at home were not found by their name:\n" << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit));
    picture(u"upload-letters-from-home"_s);
}

TEST_F(FirstHourRead, TypingIntoAnEmptyDraftPastTheShortestTextMovesNoButton)
{
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const std::optional<Element> editor = waitFor(copy("input_placeholder"));
    const std::optional<Element> rewrite = waitFor(copy("rewrite_button"), u"push button"_s);
    const std::optional<Element> files = waitFor(copy("files_button"), u"push button"_s);
    // The style row, by its label (a combo box is named by the style it shows).
    const std::optional<Element> style = waitFor(copy("vavad_switch_label"), u"label"_s);
    ASSERT_TRUE(editor && rewrite && files && style) << seen();
    // The count stands on the buttons' row, before them.
    std::optional<Element> count;
    for (const Element& e : reader.elements()) {
        if (e.role == u"label"_s && e.frame.right() < files->frame.left()
            && std::abs(e.frame.center().y() - rewrite->frame.center().y()) < rewrite->frame.height())
            count = e;
    }
    ASSERT_TRUE(count.has_value()) << seen();
    const QList<Element> standing{*style, *files, *rewrite};
    const auto places = [&] {
        QStringList out;
        for (const Element& e : standing) {
            const QRect r = reader.again(e).value_or(Element()).frame;
            out << e.name + u' ' + QString::number(r.x()) + u',' + QString::number(r.y()) + u' '
                    + QString::number(r.width()) + u'x' + QString::number(r.height());
        }
        return out.join(u" | "_s).toStdString();
    };
    press(*editor);
    const std::string before = places();
    picture(u"draft-empty"_s);
    bool shortShown = false;
    QString counted = reader.again(*count)->name;
    for (int word = 1; word <= 26; ++word) {
        tap(*keys, u"w"_s);
        ASSERT_TRUE(waitUntil([&] { return reader.again(*count).value_or(Element()).name != counted; }, roadLimit))
            << "the count did not follow word " << word;
        counted = reader.again(*count)->name;
        tap(*keys, u"space"_s);
        if (word == 3) {
            shortShown = !reader.named(copy("input_too_short"), u"label"_s).isEmpty();
            picture(u"draft-too-short"_s);
        }
        ASSERT_EQ(places(), before) << "after word " << word;
    }
    EXPECT_TRUE(shortShown) << "the too-short note did not show";
    EXPECT_TRUE(waitUntil([&] { return reader.named(copy("input_too_short"), u"label"_s).isEmpty(); }, roadLimit))
        << "the too-short note stayed past the shortest text";
    EXPECT_EQ(places(), before);
    picture(u"draft-past-the-shortest"_s);
}

TEST_F(FirstHourRead, TheRedoSheetsPreviewsEndInAWholeWord)
{
    // A long letter in ten paragraphs: the engine writes it in parts.
    const QString letter = report(10, 5);
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    // Another program copies the letter; the person pastes it into the draft and rewrites it.
    startClient(other, QStringLiteral(KIVO_TEST_COPIER),
                {u"text/plain;charset=utf-8"_s, QString::fromLatin1(letter.toUtf8().toHex())});
    ASSERT_EQ(readLine(other), "owned");
    const std::optional<Element> editor = waitFor(copy("input_placeholder"));
    ASSERT_TRUE(editor.has_value()) << seen();
    press(*editor);
    press(*keys, u"Control_L"_s, u"v"_s);
    ASSERT_TRUE(waitUntil([&] { return reader.named(copy("input_placeholder"), u"label"_s).isEmpty(); }, roadLimit))
        << "nothing was pasted";
    press(*keys, u"Control_L"_s, u"Return"_s);
    // A text of this many parts asks first; Return starts it.
    std::optional<ScreenWindow> question;
    ASSERT_TRUE(waitUntil([&] { return (question = otherWindow(main)).has_value() && activeWindow() == question->id; },
                          roadLimit))
        << "no question before a long rewrite:\n" << log.lines().join(u'\n').toStdString();
    tap(*keys, u"Return"_s);
    const std::optional<Element> redo = waitFor(copy("redo_button"), u"push button"_s, roadLimit);
    ASSERT_TRUE(redo.has_value()) << log.lines().join(u'\n').toStdString() << seen();
    press(*redo);
    std::optional<ScreenWindow> sheet;
    ASSERT_TRUE(waitUntil([&] { return (sheet = otherWindow(main)).has_value(); }, roadLimit)) << "no redo sheet";
    // The rows' previews: "1. The opening words…".
    QList<Element> previews;
    ASSERT_TRUE(waitUntil([&] {
        previews.clear();
        for (const Element& e : reader.elements()) {
            if (e.role == u"label"_s && e.name.endsWith(u"…"_s) && e.name.contains(u". "_s))
                previews << e;
        }
        return previews.size() >= 4;
    }, roadLimit)) << seen();
    picture(u"redo-sheet-previews"_s);
    for (const Element& preview : std::as_const(previews)) {
        SCOPED_TRACE(preview.name.toStdString());
        const QString head = preview.name.section(u". "_s, 1).chopped(1).trimmed();
        // Its last words stand in the letter followed by a space or a line's end: a whole word.
        const QString tail = head.section(u' ', -3);
        EXPECT_TRUE(letter.contains(tail + u' ') || letter.contains(tail + u'\n') || letter.endsWith(tail))
            << "cut inside a word: \"" << tail.toStdString() << "\"";
        // And it takes the row's width: the preview is no narrower than the sheet's half.
        EXPECT_GT(preview.frame.width(), sheet->frame.width() / 2);
    }
}

TEST_F(FirstHourRead, TheStylePickedIsStillTheOneInUseAfterAQuitAndAStart)
{
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    // The switch: a combo box, named by the style it shows.
    const auto theSwitch = [&]() -> std::optional<Element> {
        for (const Element& e : reader.elements()) {
            if (e.role == u"combo box"_s)
                return e;
        }
        return std::nullopt;
    };
    // The status line the application shows once it is ready, as its log gives it.
    const auto readyStatus = [](const LogTail& tail) -> std::optional<QString> {
        const QStringList ready = tail.starting(u"state=ready "_s);
        if (ready.isEmpty())
            return std::nullopt;
        return ready.constFirst().section(u"statusLine=\""_s, 1).section(u'"', 0, 0);
    };
    std::optional<Element> menu;
    ASSERT_TRUE(waitUntil([&] { return (menu = theSwitch()).has_value() && readyStatus(log); }, roadLimit))
        << seen() << log.lines().join(u'\n').toStdString();
    const QString firstStatus = *readyStatus(log);

    // The person opens the switch and picks the other style the engine offers.
    press(*menu);
    std::optional<Element> other;
    ASSERT_TRUE(waitUntil([&] {
        for (const Element& e : reader.elements()) {
            if (e.name.startsWith(u"sample-b"_s) && e.role != u"combo box"_s)
                other = e;
        }
        return other.has_value();
    }, roadLimit)) << "the switch showed no list:\n" << seen();
    picture(u"style-switch-open"_s);
    press(*other);
    std::optional<Element> switched;
    ASSERT_TRUE(waitUntil([&] { return (switched = theSwitch()) && switched->name != menu->name; }, roadLimit))
        << "the switch still shows " << menu->name.toStdString() << "\n" << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.starting(u"profile: POST /api/profile sid=sample-b"_s).size(), 1);
    picture(u"style-picked"_s);

    // Quit and started again over the same state, nothing picked: the switch shows the style
    // picked, and the status no longer reads as it did before the pick.
    LogTail again;
    quitAndStartAgain(again);
    if (HasFatalFailure())
        return;
    std::optional<Element> shown;
    EXPECT_TRUE(waitUntil([&] { return (shown = theSwitch()) && shown->name == switched->name && readyStatus(again); },
                          roadLimit))
        << "after the start the switch shows " << shown.value_or(Element()).name.toStdString() << ", not "
        << switched->name.toStdString() << "\n" << again.lines().join(u'\n').toStdString();
    EXPECT_NE(readyStatus(again).value_or(firstStatus).toStdString(), firstStatus.toStdString())
        << "the status reads as it did before the pick";
    EXPECT_TRUE(again.starting(u"profile: POST /api/profile"_s).isEmpty()) << "the style was picked again";
    picture(u"style-kept-after-a-start"_s);
}
// The desktop session ends (SIGTERM) while a rewrite waits for the engine to load its model: the
// application ends as a quit does, the wait ended with it. A wait left behind would be reported
// by a sanitizer-built application as a leak at its exit, which then ends with another status.
TEST_F(FirstHourRead, ASigtermWhileARewriteWaitsForTheEngineToLoadEndsTheApplicationAsAQuit)
{
    const QString note = u"Thank you for sending the figures so quickly. I read them on the train this morning, "
                         "and they match what we planned for the spring, so we can go ahead on Monday."_s;
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    // The model the window's warm-up loaded is let go, and the next load outlasts the walk.
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"state=ready "_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    slowTheEngineLoad(600);
    // The states the application logs from here on: the earlier ones came with the warm-up.
    const qsizetype idleBefore = log.starting(u"state=idle "_s).size();
    const qsizetype loadingBefore = log.starting(u"state=loading "_s).size();
    const std::optional<int> port = Backend::readPortFile(QDir(state.path()).filePath(u"engine.port"_s));
    ASSERT_TRUE(port.has_value());
    Backend client(AppConfig{}, false, ServerLayout{});
    client.adopt(*port);
    ASSERT_TRUE(TestSupport::runTask(client.unload()));
    ASSERT_TRUE(waitUntil([&] { return log.starting(u"state=idle "_s).size() > idleBefore; }, roadLimit))
        << log.lines().join(u'\n').toStdString();

    const std::optional<Element> editor = waitFor(copy("input_placeholder"));
    ASSERT_TRUE(editor.has_value()) << seen();
    pasteAndRewrite(*editor, note);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"rewrite: engine idle -> POST /api/load"_s).isEmpty(); },
                          roadLimit))
        << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return log.starting(u"state=loading "_s).size() > loadingBefore; }, roadLimit))
        << log.lines().join(u'\n').toStdString();

    // The fixture's watch on the application's end fails the walk on any other end than a quit's.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(processLimitMs * 2)) << "SIGTERM did not end the application";
    EXPECT_EQ(log.starting(u"quit: shutdown complete, terminating"_s).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

// A row of the history written before a quit, put back after the next start and redone with
// "Meaning Changed", whole or by a part chosen in the sheet, as the engine kept it.
TEST_F(FirstHourRead, RowsRewrittenBeforeAQuitAreRedoneWholeAndByAPartAfterTheNextStart)
{
    // A short note, written in one part, and a report the engine writes in parts.
    const QString note = u"Thank you for sending the figures so quickly. I read them on the train this morning, "
                         "and they match what we planned for the spring, so we can go ahead on Monday."_s;
    const QString letter = report(3, 4);
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    // The history's rows, newest first (each a button over its whole width, named by nothing:
    // its labels are drawn in it), once there are `count` of them a person can click.
    const auto rows = [&](qsizetype count) {
        QList<Element> found;
        waitUntil([&] {
            found.clear();
            const std::optional<Element> title = reader.named(copy("history_title"), u"label"_s).value(0);
            for (const Element& e : reader.elements()) {
                if (title && e.role == u"push button"_s && e.frame.top() > title->frame.bottom() && e.name.isEmpty()
                    && e.enabled)
                    found << e;
            }
            return found.size() == count;
        }, roadLimit);
        std::ranges::sort(found, {}, [](const Element& e) { return e.frame.top(); });
        return found;
    };
    const auto redoButton = [&] {
        const std::optional<Element> redo = waitFor(copy("redo_button"), u"push button"_s);
        return redo && waitUntil([&] { return reader.again(*redo).value_or(Element()).enabled; }, roadLimit)
            ? redo : std::nullopt;
    };
    const std::optional<Element> editor = waitFor(copy("input_placeholder"));
    ASSERT_TRUE(editor.has_value()) << seen();
    // Each text pasted over the draft and rewritten.
    for (const QString& text : {note, letter}) {
        const qsizetype listed = rows(text == note ? 0 : 1).size();
        pasteAndRewrite(*editor, text);
        if (HasFatalFailure())
            return;
        // Its row shows in the history once it is written.
        ASSERT_EQ(rows(listed + 1).size(), listed + 1) << log.lines().join(u'\n').toStdString() << seen();
        ASSERT_TRUE(redoButton().has_value()) << log.lines().join(u'\n').toStdString() << seen();
    }

    LogTail again;
    quitAndStartAgain(again);
    if (HasFatalFailure())
        return;

    // The note put back and redone whole: one redo fewer, and no failure.
    ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty() && activeWindow() == mainWindow().id; }, roadLimit))
        << "the window is not in front after the start";
    // The window opens taller than this laptop-sized screen, the history below its edge: the
    // person maximises it with a double click on its title bar.
    const QRect opened = mainWindow().frame;
    const QPoint title(opened.center().x(), std::max(opened.top() - titleBarReach, 1));
    click(title);
    click(title);
    ASSERT_TRUE(waitUntil([&] { return screenArea.contains(mainWindow().frame); }, roadLimit))
        << "the window is not on the screen: " << mainWindow().frame.height() << " high";
    const QList<Element> listed = rows(2);
    ASSERT_EQ(listed.size(), 2) << "the rows are not listed after the start:\n" << seen();
    press(listed[1]);
    std::optional<Element> redo = redoButton();
    ASSERT_TRUE(redo.has_value()) << again.lines().join(u'\n').toStdString() << seen();
    ASSERT_TRUE(waitFor({u"3 redos left."_s}, u"label"_s, roadLimit).has_value()) << seen();
    press(*redo);
    EXPECT_TRUE(waitFor({u"2 redos left."_s}, u"label"_s).has_value())
        << again.lines().join(u'\n').toStdString() << seen();
    picture(u"history-note-redone-after-a-start"_s);

    // The report put back, its second part chosen in the sheet: that part has one redo fewer.
    // A redo makes its row the newest, first in the history: the report's is now the second.
    press(rows(2).value(1));
    redo = redoButton();
    ASSERT_TRUE(redo.has_value()) << seen();
    const auto sheetRow = [&](int i, const QString& left) {
        std::optional<Element> head, count;
        waitUntil([&] {
            head = count = std::nullopt;
            for (const Element& e : reader.elements()) {
                if (e.role == u"label"_s && e.name.startsWith(QString::number(i) + u". "_s))
                    head = e;
            }
            for (const Element& e : reader.elements()) {
                if (head && e.role == u"label"_s && e.name == left
                    && std::abs(e.frame.center().y() - head->frame.center().y()) < head->frame.height())
                    count = e;
            }
            return count.has_value();
        }, roadLimit);
        return count ? head : std::nullopt;
    };
    press(*redo);
    const std::optional<Element> second = sheetRow(2, u"2 left"_s);
    ASSERT_TRUE(second.has_value()) << "no sheet with the report's parts:\n" << seen();
    press(*second);
    ASSERT_TRUE(waitUntil([&] { return !again.starting(u"redo: POST /api/redo id="_s).isEmpty(); }, roadLimit))
        << again.lines().join(u'\n').toStdString();
    redo = redoButton();
    ASSERT_TRUE(redo.has_value()) << again.lines().join(u'\n').toStdString() << seen();
    press(*redo);
    EXPECT_TRUE(sheetRow(2, u"1 left"_s).has_value()) << again.lines().join(u'\n').toStdString() << seen();
    picture(u"history-report-part-redone-after-a-start"_s);
}

TEST_F(FirstHourRead, InSpanishTheWritingLanguagesOfTheMenuStartWithACapital)
{
    LogTail log;
    {
        const InLanguage spanish("es");
        startDesktop(log);
    }
    if (HasFatalFailure())
        return;
    const auto spanish = [](const char* key) {
        return catalogueTexts(QString::fromLatin1(key), u"app_strings"_s, {u"es"_s});
    };
    // The person opens the application's menu in the window's menu bar, then its writing language.
    const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
    ASSERT_TRUE(appMenu.has_value()) << seen();
    // The menus are built again as the engine becomes ready, which closes one left open.
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"state=ready "_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    press(*appMenu);
    const std::optional<Element> writing = waitFor(spanish("writing_lang_label"), {}, roadLimit);
    ASSERT_TRUE(writing.has_value()) << "no writing language entry:\n" << seen();
    // Its submenu opens as the pointer rests on it.
    hover(writing->frame.center());
    // Each language, as the running text writes it ("japonés"), stands in the menu as an entry
    // does: its first letter a capital, the rest as it is.
    for (const char* key : {"writing_lang_name_ja", "writing_lang_name_en"}) {
        const QString inText = spanish(key).value(0);
        SCOPED_TRACE(inText.toStdString());
        ASSERT_FALSE(inText.isEmpty());
        std::optional<Element> entry;
        EXPECT_TRUE(waitUntil([&] {
            for (const Element& e : reader.elements()) {
                if (e.role.contains(u"menu item"_s) && e.name.compare(inText, Qt::CaseInsensitive) == 0)
                    entry = e;
            }
            return entry.has_value();
        }, roadLimit)) << seen();
        if (!entry)
            continue;
        EXPECT_TRUE(entry->name.front().isUpper() && entry->name.mid(1) == inText.mid(1))
            << "the entry reads \"" << entry->name.toStdString() << "\"";
    }
    picture(u"spanish-writing-language-menu"_s);
}

// A new user signs in with their own browser, a program the engine's opener does not know that
// stays in the foreground: the sheet waits while the browser's window is in front, the person
// works in it and signs in there, and the window is in front again, as the sheet promised.
TEST_F(FirstHourRead, AfterSigningInWithTheBrowserTheWindowIsInFrontAgain)
{
    StandInBrowser browser;
    ASSERT_TRUE(browser.ready());
    signInThrough(browser);
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const std::optional<Element> signIn = waitFor(copy("signin_browser_button"), u"push button"_s);
    ASSERT_TRUE(signIn.has_value()) << seen() << log.lines().join(u'\n').toStdString();
    press(*signIn);

    const auto browserWindow = [&]() -> std::optional<ScreenWindow> {
        for (const ScreenWindow& w : windows()) {
            if (w.mapped && w.instance == u"kivo_test_textwindow"_s)
                return w;
        }
        return std::nullopt;
    };
    std::optional<ScreenWindow> front;
    ASSERT_TRUE(waitUntil([&] { return (front = browserWindow()) && activeWindow() == front->id; }, roadLimit))
        << "the browser's window is not in front\n" << log.lines().join(u'\n').toStdString();
    // The engine answered while the browser stays: the sheet waits for it.
    EXPECT_TRUE(waitFor(copy("signin_browser_waiting")).has_value()) << seen() << log.lines().join(u'\n').toStdString();
    picture(u"sign-in-browser-in-front"_s);

    // The person works in the browser's page and signs in there.
    click(front->frame.center());
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == front->id; }, 10s));
    EXPECT_TRUE(browser.signIn(u"new.user@example.com"_s).startsWith(u"You are signed in."_s));
    ASSERT_TRUE(waitUntil([&] { return log.lines().contains(u"signin: browser accepted"_s); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, roadLimit))
        << "active " << activeWindow().toStdString() << ", the window " << mainWindow().id.toStdString()
        << ", the browser " << front->id.toStdString();
    picture(u"sign-in-window-in-front-again"_s);
}

// A person whose browser ends at once with a failure, as Chromium does for root, clicks "Sign In
// with Browser", then again: each time the sheet says that no browser could be opened.
TEST_F(FirstHourRead, ABrowserThatEndsAtOnceWithAFailureIsSaidSoOnTheSheet)
{
    // The desktop's only browser, found by the engine itself: a "chromium" that exits with 1.
    QTemporaryDir desk;
    ASSERT_TRUE(TestSupport::writeFile(QDir(desk.path()).filePath(u"chromium"_s), u"#!/bin/sh\nexit 1\n"_s));
    QFile::setPermissions(QDir(desk.path()).filePath(u"chromium"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    engineMock = false;
    engineEnvironment = {{u"PATH"_s, desk.path()}, {u"BROWSER"_s, QString()}, {u"DISPLAY"_s, xEnvironment().value(u"DISPLAY"_s)}};
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const QString ended = u"signin: browser ended -> signin_browser_error_unavailable"_s;
    for (const qsizetype click : {1, 2}) {
        SCOPED_TRACE(click);
        const std::optional<Element> signIn = waitFor(copy("signin_browser_button"), u"push button"_s);
        ASSERT_TRUE(signIn.has_value()) << seen() << log.lines().join(u'\n').toStdString();
        press(*signIn);
        ASSERT_TRUE(waitUntil([&] { return log.lines().count(ended) == click; }, roadLimit))
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(waitFor(copy("signin_browser_error_unavailable"), {}, roadLimit).has_value()) << seen();
        EXPECT_TRUE(reader.named(copy("signin_browser_waiting")).isEmpty()) << "the sheet still waits for the browser";
        picture(u"sign-in-no-browser-"_s + QString::number(click));
    }
}

// The upload chooser walked with the mouse and the keyboard, as the screen reader finds it.
class FirstHourChooser : public FirstHourRead
{
protected:
    using FirstHourRead::FirstHourRead;

    // Style training, a use, the upload route, and its chooser, each clicked where it shows; the
    // chooser once it has the keyboard.
    std::optional<ScreenWindow> openUploadChooser(const QByteArray& main)
    {
        if (!onUploadPage) {
            const std::optional<Element> tab = waitFor(copy("tab_onboarding"));
            if (!tab)
                return std::nullopt;
            press(*tab);
            const std::optional<Element> use =
                waitFor(copy("use_label_blog", u"onboarding_page"_s) + QStringList{u"Blog"_s});
            if (!use)
                return std::nullopt;
            press(*use);
            const std::optional<Element> route = waitFor(copy("route_upload_title", u"onboarding_page"_s));
            if (!route)
                return std::nullopt;
            press(*route);
            onUploadPage = true;
        }
        // Found again each time: the list of what was taken pushes the button down the page.
        const std::optional<Element> choose =
            waitFor(copy("upload_choose_button", u"onboarding_page"_s), u"push button"_s);
        if (!choose)
            return std::nullopt;
        press(*choose);
        std::optional<ScreenWindow> chooser;
        const bool active = waitUntil([&] {
            chooser = otherWindow(main);
            return chooser && activeWindow() == chooser->id;
        }, roadLimit);
        return active ? chooser : std::nullopt;
    }

    // The desktop writing English and the upload chooser opened on it, once it has the keyboard;
    // none when either failed.
    std::optional<ScreenWindow> startAtTheUploadChooser(LogTail& log)
    {
        startWritingEnglish(log);
        if (HasFatalFailure())
            return std::nullopt;
        main = mainWindow().id;
        return openUploadChooser(main);
    }

    // The entry of the chooser's list named `name`, once it shows inside the chooser.
    std::optional<Element> entry(const ScreenWindow& chooser, const QString& name, const QString& role = {}) const
    {
        std::optional<Element> found;
        waitUntil([&] {
            for (const Element& e : reader.named({name}, role)) {
                if (chooser.frame.contains(e.frame.center()))
                    found = e;
            }
            return found.has_value();
        }, roadLimit);
        return found;
    }

    // A click with Ctrl held, as a person adds to a selection.
    void ctrlClick(const Element& e)
    {
        keys->post(u"Control_L"_s, true);
        press(e);
        keys->post(u"Control_L"_s, false);
    }

    // The entries named clicked in the chooser's list, the first alone and the others with Ctrl;
    // its Open button, to be clicked next. None when one of them is not found.
    std::optional<Element> select(const ScreenWindow& chooser, const QStringList& names)
    {
        QList<Element> found;
        for (const QString& name : names) {
            const std::optional<Element> e = entry(chooser, name);
            if (!e)
                return std::nullopt;
            found.append(*e);
        }
        const std::optional<Element> open = entry(chooser, u"Open"_s, u"push button"_s);
        if (!open)
            return std::nullopt;
        press(found.constFirst());
        for (qsizetype i = 1; i < found.size(); ++i)
            ctrlClick(found[i]);
        return open;
    }

    // Typed key by key as a person types a path: Shift held for a capital, "_" and "~" (the key
    // of the plain letter or sign is the one pressed).
    void typePath(const QString& text)
    {
        static const QHash<QChar, QString> named{{u'.', u"period"_s}, {u' ', u"space"_s}, {u'/', u"slash"_s},
                                                 {u'-', u"minus"_s}, {u'_', u"minus"_s}, {u'~', u"grave"_s}};
        for (const QChar c : text) {
            const bool shifted = c.isUpper() || c == u'_' || c == u'~';
            if (shifted)
                keys->post(u"Shift_L"_s, true);
            tap(*keys, named.value(c, QString(c.toLower())));
            if (shifted)
                keys->post(u"Shift_L"_s, false);
        }
    }

    bool onUploadPage = false;
    // The main window's id, once started.
    QByteArray main;
};

TEST_F(FirstHourChooser, TheUploadChooserTakesFilesAndFoldersByClicksOnOpenAndOpensATypedFolder)
{
    // Writing in a folder of the person's documents, with an older folder inside it.
    const QDir home = QDir::home();
    ASSERT_TRUE(home.mkpath(u"Documents/writing/older"_s));
    const QDir writing(home.filePath(u"Documents/writing"_s));
    // Each file a letter of its own, so that the engine counts each one (one text each).
    const auto letter = [](const QString& name) {
        QString text;
        for (int n = 1; n <= 60; ++n)
            text += u"Dear Sam, thank you for the photos from the trip; I will send mine on Sunday (%1, %2).\n"_s.arg(n).arg(name);
        return text;
    };
    for (const QString& name : {u"first.txt"_s, u"second.txt"_s, u"third.txt"_s, u"older/fourth.txt"_s})
        ASSERT_TRUE(TestSupport::writeFile(writing.filePath(name), letter(name)));
    LogTail log;
    std::optional<ScreenWindow> chooser = startAtTheUploadChooser(log);
    ASSERT_TRUE(chooser) << "no chooser\n" << seen();

    // The writing folder's path typed with its slash and Return: the chooser goes into it.
    typePath(writing.path() + u'/');
    tap(*keys, u"Return"_s);
    const std::optional<Element> first = entry(*chooser, u"first.txt"_s);
    picture(u"upload-chooser-typed-folder"_s);
    ASSERT_TRUE(first) << "the typed folder was not opened:\n" << seen();
    EXPECT_TRUE(otherWindow(main).has_value()) << "the chooser went";
    EXPECT_TRUE(log.starting(u"onb: import add"_s).isEmpty()) << "the typed folder was taken";

    // Return again on the empty field, and a click on Open with nothing selected: nothing is
    // taken (not the folder shown) and the chooser stays for the choice still to come. Open is
    // greyed meanwhile: it would take nothing.
    const std::optional<Element> open = entry(*chooser, u"Open"_s, u"push button"_s);
    ASSERT_TRUE(open) << seen();
    EXPECT_FALSE(open->enabled) << "Open is on with nothing chosen";
    tap(*keys, u"Return"_s);
    press(*open);
    picture(u"upload-chooser-nothing-chosen"_s);

    // One file clicked, then Open clicked: the first import, and the only one, takes that file.
    press(*first);
    picture(u"upload-chooser-one-file"_s);
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Element> now = entry(*chooser, u"Open"_s, u"push button"_s);
        return now && now->enabled;
    }, roadLimit)) << "Open is greyed with a file chosen";
    press(*open);
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"onb: import add"_s).isEmpty(); }, roadLimit))
        << "a click on Open took nothing:\n" << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.starting(u"onb: import add"_s).constFirst().startsWith(u"onb: import add 1 file(s) -> units=1 "_s))
        << "what was taken before the file:\n" << log.starting(u"onb: import add"_s).join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit));

    // The next chooser opens where that file was: two files and a folder clicked, then Open.
    chooser = openUploadChooser(main);
    ASSERT_TRUE(chooser) << "no second chooser\n" << seen();
    const std::optional<Element> second = entry(*chooser, u"second.txt"_s);
    picture(u"upload-chooser-again"_s);
    ASSERT_TRUE(second) << "the chooser did not open at the folder of the file taken:\n" << seen();
    const std::optional<Element> openAgain = select(*chooser, {u"second.txt"_s, u"third.txt"_s, u"older"_s});
    ASSERT_TRUE(openAgain) << seen();
    picture(u"upload-chooser-two-files-and-a-folder"_s);
    press(*openAgain);
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"onb: import add 3 file(s)"_s).isEmpty(); }, roadLimit))
        << "a click on Open did not take two files and a folder:\n" << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit));
    picture(u"upload-two-files-and-a-folder-taken"_s);

    // The folder already in the list chosen again, beside the one file not taken yet: only the
    // file is added.
    ASSERT_TRUE(TestSupport::writeFile(writing.filePath(u"fifth.txt"_s), letter(u"fifth.txt"_s)));
    chooser = openUploadChooser(main);
    ASSERT_TRUE(chooser) << "no third chooser\n" << seen();
    const std::optional<Element> openThird = select(*chooser, {u"older"_s, u"fifth.txt"_s});
    ASSERT_TRUE(openThird) << seen();
    press(*openThird);
    ASSERT_TRUE(waitUntil([&] { return log.starting(u"onb: import add"_s).size() == 3; }, roadLimit))
        << "nothing was taken:\n" << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.starting(u"onb: import add"_s).constLast().startsWith(u"onb: import add 1 file(s) -> units=5 "_s))
        << log.starting(u"onb: import add"_s).join(u'\n').toStdString();
    EXPECT_EQ(log.starting(u"onb: add: 1 already in the list"_s).size(), 1) << "the listed folder was sent again";
    picture(u"upload-listed-folder-not-taken-again"_s);
}

// The first hour on a laptop's screen (1366 × 768, the tray's panel at its bottom reserving its
// strip): the whole window is on screen at the first start, the history bar included, as are
// the sign-in sheet of a fresh home and the style-training tab; the sheet keeps its size when the
// browser is opened again, it comes back where it first stood after sign-ins and sign-outs, and
// Ctrl+Q on it asks to quit, as it does in the licences window, which
// closes by its button or Escape; a click on Cancel as a long rewrite ends presses no result
// button; on the upload page the button that was clicked stays where it was once the first files
// are taken, and Remove clicked where a row stood removes that row, also at the page's end.
class FirstHourOnALaptop : public FirstHourChooser
{
protected:
    static constexpr QSize laptopScreen{1366, 768};
    // More notches of the wheel than the upload page is long.
    static constexpr int pageEndNotches = 40;

    FirstHourOnALaptop()
        : FirstHourChooser(laptopScreen)
    {
    }

    // The screen less the tray's panel at its bottom: where windows are to stand.
    QRect room() const { return roomOn(laptopScreen); }

    // Ctrl+Q pressed in the window `in` brings a question that takes the keyboard. Each key is
    // pressed once the application shows the keyboard's focus in the window it is meant for.
    ::testing::AssertionResult ctrlQAsks(const QByteArray& main, const ScreenWindow& in)
    {
        if (!keysGoTo(in.id))
            return ::testing::AssertionFailure() << "the window " << in.id.toStdString() << " at " << where(in.frame)
                                                 << " never showed the keyboard's focus (active: "
                                                 << activeWindow().toStdString() << "):\n" << seen();
        press(*keys, u"Control_L"_s, u"q"_s);
        std::optional<ScreenWindow> asked;
        if (!waitUntil([&] { return (asked = otherWindow(main, in.id)).has_value(); }, roadLimit))
            return ::testing::AssertionFailure() << "no question came:\n" << seen();
        if (!keysGoTo(asked->id))
            return ::testing::AssertionFailure() << "the question " << asked->id.toStdString()
                                                 << " never showed the keyboard's focus (active: "
                                                 << activeWindow().toStdString() << "):\n" << seen();
        return ::testing::AssertionSuccess();
    }

    // A fresh home, where the engine knows no account yet: the desktop with the application
    // writing English, and its sign-in sheet up.
    void startOnAFreshHome(LogTail& log)
    {
        const InEnvironment signedOut("KIVO_REFENGINE_SCENARIO", "signed_out");
        startWritingEnglish(log);
    }

    // The element, when it is whole inside the room; for a failure's message otherwise.
    ::testing::AssertionResult inRoom(const std::optional<Element>& e, const char* what) const
    {
        if (!e)
            return ::testing::AssertionFailure() << what << " not found:\n" << seen();
        if (!room().contains(e->frame))
            return ::testing::AssertionFailure() << what << " at " << where(e->frame) << ", outside " << where(room());
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FirstHourOnALaptop, TheWholeWindowAndItsHistoryBarAreOnScreenAtTheFirstStartAndInTheTrainingTab)
{
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const std::optional<Element> history = waitFor(copy("history_title"));
    // Under the title: its Clear button, or the line saying there is no history yet.
    const std::optional<Element> under = waitFor(copy("history_clear") + copy("history_empty"));
    picture(u"laptop-first-start"_s);
    ASSERT_TRUE(trayPanel().has_value()) << "no panel at the bottom";
    EXPECT_LT(room().height(), laptopScreen.height()) << "the panel reserves no room";
    const QRect window = decorated(mainWindow());
    EXPECT_TRUE(room().contains(window)) << "the window at " << where(window) << " with its frame, the room "
                                         << where(room()) << "\n" << log.starting(u"window: "_s).join(u'\n').toStdString();
    EXPECT_TRUE(inRoom(history, "the history bar's title"));
    EXPECT_TRUE(inRoom(under, "the history bar's line under its title"));

    // The style-training tab fits the same window: its first choices show whole.
    const std::optional<Element> tab = waitFor(copy("tab_onboarding"));
    ASSERT_TRUE(tab.has_value()) << seen();
    press(*tab);
    const std::optional<Element> use = waitFor(copy("use_label_blog", u"onboarding_page"_s) + QStringList{u"Blog"_s});
    picture(u"laptop-training-tab"_s);
    EXPECT_TRUE(inRoom(use, "the first use of the training tab"));
    EXPECT_TRUE(room().contains(decorated(mainWindow()))) << where(decorated(mainWindow()));
}

TEST_F(FirstHourOnALaptop, OnAFreshHomeTheSignInSheetAndTheWindowUnderItAreOnScreen)
{
    // The engine knows no account yet, as on a fresh home.
    LogTail log;
    startOnAFreshHome(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    std::optional<ScreenWindow> sheet;
    ASSERT_TRUE(waitUntil([&] { return (sheet = otherWindow(main)).has_value(); }, roadLimit))
        << "no sign-in sheet:\n" << log.lines().join(u'\n').toStdString();
    const std::optional<Element> title = waitFor(copy("signin_title"));
    picture(u"laptop-sign-in-sheet"_s);
    EXPECT_TRUE(room().contains(decorated(*sheet))) << "the sheet at " << where(decorated(*sheet));
    EXPECT_TRUE(room().contains(decorated(mainWindow()))) << "the window at " << where(decorated(mainWindow()));
    EXPECT_TRUE(inRoom(title, "the sheet's title"));
}

// The person opens the browser again from the waiting sheet, then clicks Cancel where it stood:
// the sheet kept its size and Cancel its place, so the click puts the sign-in away.
TEST_F(FirstHourOnALaptop, OpeningTheBrowserAgainLeavesCancelWhereItWas)
{
    // A fresh home, and a sign-in that waits for the browser as long as the walk takes.
    engineEnvironment = {{u"KIVO_REFENGINE_SIGNIN_POLLS"_s, u"100000"_s}};
    LogTail log;
    startOnAFreshHome(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    const std::optional<Element> signIn = waitFor(copy("signin_browser_button"), u"push button"_s);
    ASSERT_TRUE(signIn) << seen() << log.lines().join(u'\n').toStdString();
    press(*signIn);
    const auto reopenReady = [&] {
        std::optional<Element> reopen;
        waitUntil([&] { return (reopen = waitFor(copy("signin_browser_reopen_button"), u"push button"_s)) && reopen->enabled; },
                  roadLimit);
        return reopen;
    };
    const std::optional<Element> reopen = reopenReady();
    ASSERT_TRUE(reopen && reopen->enabled) << seen();
    // Qt's own Cancel, in English here.
    const std::optional<Element> cancel = waitFor({u"Cancel"_s}, u"push button"_s);
    ASSERT_TRUE(cancel) << seen();
    const std::optional<ScreenWindow> before = otherWindow(main);
    ASSERT_TRUE(before);
    picture(u"sign-in-waiting"_s);

    press(*reopen);
    ASSERT_TRUE(waitUntil([&] { return log.starting(u"signin: browser requested"_s).size() == 2; }, roadLimit))
        << "the click did not open the browser again\n" << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(reopenReady()) << seen();
    picture(u"sign-in-waiting-again"_s);
    const std::optional<ScreenWindow> after = otherWindow(main);
    ASSERT_TRUE(after);
    EXPECT_EQ(where(after->frame), where(before->frame)) << "the sheet changed its size";
    const std::optional<Element> cancelNow = reader.again(*cancel);
    ASSERT_TRUE(cancelNow) << seen();
    EXPECT_EQ(where(cancelNow->frame), where(cancel->frame)) << "Cancel moved";

    // Clicked where Cancel stood before: the sign-in is put away and the sheet goes.
    press(*cancel);
    EXPECT_TRUE(waitUntil([&] { return !log.starting(u"signin: browser wait put away"_s).isEmpty(); }, roadLimit))
        << "the click missed Cancel\n" << seen();
    EXPECT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit)) << "the sheet stayed";
}

// The person puts the sign-in sheet away with Escape, then clicks "Please sign in." on the status
// line, twice over: the sheet comes back where it stood the first time, frame and all.
TEST_F(FirstHourOnALaptop, TheSignInSheetReopenedFromTheStatusLineStandsWhereItFirstStood)
{
    LogTail log;
    startOnAFreshHome(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    ASSERT_TRUE(waitFor(copy("signin_browser_button"), u"push button"_s)) << seen() << log.lines().join(u'\n').toStdString();
    std::optional<ScreenWindow> sheet = otherWindow(main);
    ASSERT_TRUE(sheet);
    const std::string first = where(decorated(*sheet));
    picture(u"sign-in-sheet-first"_s);
    for (const int time : {1, 2}) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == sheet->id; }, roadLimit)) << "the sheet has no keyboard";
        tap(*keys, u"Escape"_s);
        ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit)) << "Escape left the sheet";
        const std::optional<Element> line = waitFor(copy("status_error_signin"));
        ASSERT_TRUE(line) << seen();
        press(*line);
        ASSERT_TRUE(waitUntil([&] { return (sheet = otherWindow(main)).has_value(); }, roadLimit))
            << "the click on the status line did not reopen the sheet\n" << log.lines().join(u'\n').toStdString();
        // Once the window manager has framed it.
        waitUntil([&] { return (sheet = otherWindow(main)) && where(decorated(*sheet)) == first; }, 5s);
        picture(u"sign-in-sheet-reopened-"_s + QString::number(time));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(where(decorated(*sheet)), first) << "the reopened sheet moved";
    }
}

TEST_F(FirstHourOnALaptop, AfterASignInWithTheBrowserAndASignOutTheSignInSheetStandsWhereItFirstStood)
{
    StandInBrowser browser;
    ASSERT_TRUE(browser.ready());
    signInAndOutTwice(browser, laptopScreen);
}

// Signed out, the style-training tab says that it needs a sign-in and offers it, with no bar that
// moves as if something went on: after the first sign-in sheet was put away, and after a
// sign-out. Its button brings the sign-in back, and once signed in the tab shows its first choices.
TEST_F(FirstHourOnALaptop, SignedOutTheTrainingTabNamesTheSignInAndOffersItAfterACancelAndAfterASignOut)
{
    StandInBrowser browser;
    ASSERT_TRUE(browser.ready());
    signInThrough(browser);
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    const QStringList firstUse = copy("use_label_blog", u"onboarding_page"_s) + QStringList{u"Blog"_s};
    // The sheet put away with Escape, the tab asks for the sign-in; its button brings the sheet,
    // whose browser sign-in leads to the tab's first screen.
    const auto signInFromTheTab = [&](const char* when) {
        SCOPED_TRACE(when);
        std::optional<ScreenWindow> sheet;
        ASSERT_TRUE(waitUntil([&] { return (sheet = otherWindow(main)).has_value(); }, roadLimit))
            << "no sign-in sheet\n" << log.lines().join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == sheet->id; }, roadLimit)) << "the sheet has no keyboard";
        tap(*keys, u"Escape"_s);
        ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit)) << "Escape left the sheet";
        const std::optional<Element> tab = waitFor(copy("tab_onboarding"));
        ASSERT_TRUE(tab) << seen();
        press(*tab);
        const QStringList neededLine = copy("onb_signin_needed", u"onboarding_page"_s);
        const std::optional<Element> needed = waitFor(neededLine);
        ASSERT_TRUE(needed) << "the tab does not say that it needs a sign-in:\n" << seen();
        const std::optional<Element> offered = waitFor(copy("onb_signin_button", u"onboarding_page"_s), u"push button"_s);
        ASSERT_TRUE(offered) << seen();
        // Still so a while later, and nothing on the screen moves as a progress bar does.
        QTest::qWait(2000);
        ASSERT_FALSE(reader.named(neededLine).isEmpty()) << seen();
        for (const Element& e : reader.elements())
            EXPECT_NE(e.role.toStdString(), "progress bar") << "a bar at " << where(e.frame) << "\n" << seen();
        picture(u"training-tab-signed-out-"_s + QString::fromLatin1(when));
        EXPECT_TRUE(room().contains(offered->frame)) << where(offered->frame);

        press(*offered);
        ASSERT_TRUE(waitUntil([&] { return otherWindow(main).has_value(); }, roadLimit))
            << "the button did not bring the sign-in\n" << log.lines().join(u'\n').toStdString();
        const std::optional<Element> signIn = waitFor(copy("signin_browser_button"), u"push button"_s);
        ASSERT_TRUE(signIn) << seen();
        press(*signIn);
        ASSERT_TRUE(waitUntil([&] { return browser.address().has_value(); }, roadLimit))
            << log.lines().join(u'\n').toStdString();
        ASSERT_TRUE(browser.signIn(u"new.user@example.com"_s).startsWith(u"You are signed in."_s));
        ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit)) << "the sheet stayed";
        const std::optional<Element> use = waitFor(firstUse);
        ASSERT_TRUE(use) << "the tab's first screen never came:\n" << seen() << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(reader.named(neededLine).isEmpty()) << "the sign-in is still asked for";
    };
    signInFromTheTab("after-a-cancel");
    if (HasFatalFailure())
        return;
    // Signed out with the menu while the tab shows; the sheet comes back over it.
    signOutWithTheMenu(log);
    if (HasFatalFailure())
        return;
    signInFromTheTab("after-a-sign-out");
}

// Ctrl+Q while the sign-in sheet holds the keyboard: the application asks, as from its window,
// and the Return that answers quits instead of opening the browser.
TEST_F(FirstHourOnALaptop, CtrlQOnTheSignInSheetAsksToQuitAndReturnQuits)
{
    LogTail log;
    startOnAFreshHome(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    std::optional<ScreenWindow> sheet;
    ASSERT_TRUE(waitUntil([&] { return (sheet = otherWindow(main)) && activeWindow() == sheet->id; }, roadLimit))
        << "no sign-in sheet with the keyboard:\n" << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitFor(copy("signin_browser_button"), u"push button"_s)) << seen();

    ASSERT_TRUE(ctrlQAsks(main, *sheet)) << "Ctrl+Q asked nothing:\n" << log.lines().join(u'\n').toStdString();
    picture(u"sign-in-sheet-quit-question"_s);
    tap(*keys, u"Return"_s);
    EXPECT_TRUE(app.waitForFinished(processLimitMs * 2)) << "Return did not quit";
    EXPECT_TRUE(log.starting(u"signin: browser requested"_s).isEmpty()) << "Return opened the browser";
}

// The licences window, opened from the window's menu, closes by its Close button and by Escape,
// and Ctrl+Q in it asks to quit, as from the window.
TEST_F(FirstHourOnALaptop, TheLicencesWindowClosesByItsButtonOrEscapeAndCtrlQInItQuits)
{
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    // The menus are built again as the engine becomes ready, which closes one left open.
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"state=ready "_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    const auto openLicences = [&]() -> std::optional<ScreenWindow> {
        const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
        if (!appMenu)
            return std::nullopt;
        press(*appMenu);
        const std::optional<Element> entry = waitFor(copy("menu_licenses"), u"menu item"_s);
        if (!entry)
            return std::nullopt;
        press(*entry);
        std::optional<ScreenWindow> licences;
        waitUntil([&] {
            return (licences = otherWindow(main)) && licences->title.startsWith(copy("menu_licenses").value(0))
                && activeWindow() == licences->id;
        }, roadLimit);
        return licences && activeWindow() == licences->id ? licences : std::nullopt;
    };
    const auto gone = [&] { return waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit); };

    ASSERT_TRUE(openLicences()) << "no licences window with the keyboard:\n" << seen();
    const std::optional<Element> close = waitFor(copy("files_close"), u"push button"_s);
    picture(u"licences-window"_s);
    ASSERT_TRUE(close) << "no Close button:\n" << seen();
    press(*close);
    EXPECT_TRUE(gone()) << "Close left the window";

    ASSERT_TRUE(openLicences()) << "no licences window the second time:\n" << seen();
    tap(*keys, u"Escape"_s);
    EXPECT_TRUE(gone()) << "Escape left the window";

    const std::optional<ScreenWindow> licences = openLicences();
    ASSERT_TRUE(licences) << "no licences window the third time:\n" << seen();
    ASSERT_TRUE(ctrlQAsks(main, *licences)) << "Ctrl+Q asked nothing:\n" << log.lines().join(u'\n').toStdString();
    tap(*keys, u"Return"_s);
    EXPECT_TRUE(app.waitForFinished(processLimitMs * 2)) << "Return did not quit";
}

// A long rewrite ends as the person clicks Cancel: the result's buttons have come where Cancel
// stood, and the click presses none of them. Once the person has seen the result, a click there
// presses the button that stands there.
TEST_F(FirstHourOnALaptop, AClickOnCancelAsALongRewriteEndsPressesNoResultButton)
{
    // The person's desktop takes two clicks up to 1.5 s apart as a double click (a KDE session's
    // setting, which the toolkit reads), so the walk's own pace between seeing the end and
    // clicking stays well inside that moment on a loaded machine.
    constexpr auto doubleClickTime = 1500ms;
    ASSERT_TRUE(TestSupport::writeFile(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                           .filePath(u"kdeglobals"_s),
                                       u"[KDE]\nDoubleClickInterval=%1\n"_s.arg(doubleClickTime.count())));
    const InEnvironment kde("XDG_CURRENT_DESKTOP", "KDE");
    const InEnvironment kdeSession("KDE_SESSION_VERSION", "5");
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    const QByteArray main = mainWindow().id;
    const std::optional<Element> editor = waitFor(copy("input_placeholder"));
    ASSERT_TRUE(editor) << seen();
    pasteAndRewrite(*editor, report(10, 5));
    // A text of this many parts asks first; Return starts it.
    std::optional<ScreenWindow> asked;
    ASSERT_TRUE(waitUntil([&] { return (asked = otherWindow(main)) && activeWindow() == asked->id; }, roadLimit))
        << "no question before a long rewrite:\n" << log.lines().join(u'\n').toStdString();
    tap(*keys, u"Return"_s);
    const std::optional<Element> cancel = waitFor(copy("cancel_button"), u"push button"_s);
    ASSERT_TRUE(cancel) << seen();
    picture(u"long-rewrite-cancel"_s);

    // The person follows Cancel (it moves aside for the spinner once text comes) and clicks it as
    // the last part comes: the click lands once the result shows.
    QRect aimed = cancel->frame;
    ASSERT_TRUE(waitUntil([&] {
        if (const std::optional<Element> now = reader.again(*cancel); now && !now->frame.isEmpty())
            aimed = now->frame;
        return !reader.named(copy("again_button"), u"push button"_s).isEmpty();
    }, roadLimit)) << seen();
    click(aimed.center());
    picture(u"long-rewrite-late-cancel-click"_s);
    std::optional<Element> there;
    for (const Element& e : reader.elements()) {
        if (e.role == u"push button"_s && e.showing && e.frame.contains(aimed.center()))
            there = e;
    }
    // "Rewrite Again" asks before a second long rewrite; the redo opens the list of parts.
    ASSERT_TRUE(there && (copy("again_button") + copy("redo_button")).contains(there->name))
        << "no result button that opens a window where Cancel stood:\n" << seen();

    // The person reads the result a moment, then clicks the button there: it opens its window,
    // which the click meant for Cancel had not.
    QTest::qWait(int((doubleClickTime * 2).count()));
    const QList<Element> now = reader.named({there->name}, u"push button"_s);
    ASSERT_TRUE(!otherWindow(main).has_value() && !now.isEmpty() && now.constFirst().enabled)
        << "the click meant for Cancel pressed \"" << there->name.toStdString() << "\"";
    press(*there);
    EXPECT_TRUE(waitUntil([&] { return otherWindow(main).has_value(); }, roadLimit))
        << "a click on \"" << there->name.toStdString() << "\" opened nothing:\n" << seen();
}

TEST_F(FirstHourOnALaptop, TheRewriteButtonStaysWhereItWasClickedWhenTheWritingLanguageIsChanged)
{
    // The engine checks a draft's language, as the real one does.
    const InEnvironment checked("KIVO_REFENGINE_SCENARIO", "lang_check");
    LogTail log;
    // English on screen, writing Japanese: the first start of an English user.
    startDesktop(log);
    if (HasFatalFailure())
        return;
    keys.emplace(server.display());
    ASSERT_TRUE(keys->available());
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"state=ready "_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    const std::optional<Element> editor = waitFor(copy("input_placeholder"));
    const std::optional<Element> rewrite = waitFor(copy("rewrite_button"), u"push button"_s);
    ASSERT_TRUE(editor && rewrite) << seen();
    const auto filled = [](const char* key, const char* lang) {
        return copy(key).value(0).replace(u"{lang}"_s, copy(lang).value(0));
    };
    const QString langNote = filled("input_writing_lang_note", "writing_lang_name_ja");
    const QString refusal = filled("input_not_writing_lang", "writing_lang_name_ja");
    ASSERT_FALSE(reader.named({langNote}, u"label"_s).isEmpty()) << seen();

    // An English draft, typed and rewritten: the engine says it is not Japanese.
    press(*editor);
    type(u"dear team the meeting moves to friday at ten and we meet in the small room on the second floor "
         "so please bring the notes and the figures for the spring plan."_s);
    ASSERT_TRUE(waitUntil([&] {
        const QList<Element> buttons = reader.named(copy("rewrite_button"), u"push button"_s);
        return !buttons.isEmpty() && buttons.constFirst().enabled;
    }, 10s)) << seen();
    press(*rewrite);
    ASSERT_TRUE(waitFor({refusal}, u"label"_s).has_value()) << log.lines().join(u'\n').toStdString() << seen();
    const QRect clicked = reader.again(*rewrite).value_or(Element()).frame;
    picture(u"laptop-writing-language-refused"_s);

    // The person picks English in the window's menu; the refusal and the language note go.
    const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
    ASSERT_TRUE(appMenu.has_value()) << seen();
    press(*appMenu);
    const std::optional<Element> writing = waitFor(copy("writing_lang_label"), {}, 10s);
    ASSERT_TRUE(writing.has_value()) << "no writing language entry:\n" << seen();
    hover(writing->frame.center());
    const std::optional<Element> english = waitFor(copy("writing_lang_name_en"), u"menu item"_s, 10s);
    ASSERT_TRUE(english.has_value()) << seen();
    press(*english);
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"writing language: ja -> en"_s).isEmpty(); }, 10s))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return reader.named({refusal, langNote}, u"label"_s).isEmpty();
    }, 10s)) << seen();
    picture(u"laptop-writing-language-changed"_s);
    EXPECT_EQ(where(reader.again(*rewrite).value_or(Element()).frame), where(clicked))
        << "the button moved from where it was clicked";

    // A click where the button stood rewrites the draft, now in English.
    click(clicked.center());
    EXPECT_TRUE(waitFor(copy("copy_button"), u"push button"_s).has_value())
        << "the click rewrote nothing:\n" << log.lines().join(u'\n').toStdString() << seen();
    picture(u"laptop-rewritten-in-the-language-picked"_s);
}

TEST_F(FirstHourOnALaptop, RemoveClickedWhereARowStoodRemovesThatRowAtThePagesEnd)
{
    // Two mail stores, a folder of letters and a text file, as a person keeps their writing.
    const QDir home = QDir::home();
    const auto letter = [](const QString& name, int n) {
        return u"Dear Sam, thank you for the photos from the trip; I will send mine on Sunday (%1, %2).\n"_s.arg(n).arg(name);
    };
    const auto mbox = [&](const QString& name, const QString& sender) {
        QString text;
        for (int n = 1; n <= 20; ++n)
            text += u"From %1 Mon Jan  1 00:00:00 2024\nFrom: %1\nTo: sam@example.com\nSubject: Trip %2\n\n%3\n"_s
                        .arg(sender).arg(n).arg(letter(name, n));
        return text;
    };
    ASSERT_TRUE(TestSupport::writeFile(home.filePath(u"inbox.mbox"_s), mbox(u"inbox"_s, u"ann@example.com"_s)));
    ASSERT_TRUE(TestSupport::writeFile(home.filePath(u"sent.mbox"_s), mbox(u"sent"_s, u"me@example.com"_s)));
    ASSERT_TRUE(home.mkpath(u"letters"_s));
    for (const QString& name : {u"letters/first.txt"_s, u"letters/second.txt"_s, u"notes.txt"_s}) {
        QString text;
        for (int n = 1; n <= 40; ++n)
            text += letter(name, n);
        ASSERT_TRUE(TestSupport::writeFile(home.filePath(name), text));
    }
    // The two mail stores taken with the chooser.
    LogTail log;
    std::optional<ScreenWindow> chooser = startAtTheUploadChooser(log);
    ASSERT_TRUE(chooser) << "no chooser\n" << seen();
    const std::optional<Element> choose = waitFor(copy("upload_choose_button", u"onboarding_page"_s), u"push button"_s);
    ASSERT_TRUE(choose.has_value());
    const std::optional<Element> open = select(*chooser, {u"inbox.mbox"_s, u"sent.mbox"_s});
    ASSERT_TRUE(open) << seen();
    press(*open);
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"onb: import add 2 file(s)"_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit));
    picture(u"laptop-upload-two-mail-stores"_s);

    // The choose button stays where it was clicked: clicked there again, the chooser opens.
    const std::optional<Element> chooseAfter =
        waitFor(copy("upload_choose_button", u"onboarding_page"_s), u"push button"_s);
    ASSERT_TRUE(chooseAfter.has_value());
    EXPECT_EQ(where(chooseAfter->frame), where(choose->frame)) << "the choose button moved once files were taken";
    click(choose->frame.center());
    ASSERT_TRUE(waitUntil([&] {
        chooser = otherWindow(main);
        return chooser && activeWindow() == chooser->id;
    }, roadLimit)) << "a click where the choose button was opened no chooser";
    const std::optional<Element> openAgain = select(*chooser, {u"letters"_s, u"notes.txt"_s});
    ASSERT_TRUE(openAgain) << seen();
    press(*openAgain);
    ASSERT_TRUE(waitUntil([&] { return log.starting(u"onb: import add"_s).size() == 2; }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !otherWindow(main).has_value(); }, roadLimit));

    // The page scrolled to its end with the wheel, over the page.
    const QRect window = mainWindow().frame;
    wheel(window.center(), pageEndNotches);
    const auto removeLinks = [&] {
        QList<Element> links = reader.named(copy("upload_remove_button", u"onboarding_page"_s), u"push button"_s);
        std::sort(links.begin(), links.end(), [](const Element& a, const Element& b) { return a.frame.y() < b.frame.y(); });
        return links;
    };
    // Read once the page has come to rest: two reads alike.
    QList<Element> rows;
    ASSERT_TRUE(waitUntil([&] {
        const QList<Element> again = removeLinks();
        const bool resting = again.size() == 4 && rows.size() == 4 && where(again[3].frame) == where(rows[3].frame);
        rows = again;
        return resting;
    }, roadLimit)) << seen();
    picture(u"laptop-upload-four-rows-at-the-end"_s);
    const auto rowNames = [&] {
        QStringList names;
        for (const QString& name : {u"inbox.mbox"_s, u"sent.mbox"_s, u"letters"_s, u"notes.txt"_s}) {
            if (!reader.named({name}, u"label"_s).isEmpty())
                names << name;
        }
        return names.join(u", "_s).toStdString();
    };

    // Remove on the last row, then where the row above it stood: those two rows go.
    const QList<Element> before = rows;
    click(before[3].frame.center());
    ASSERT_TRUE(waitUntil([&] { return (rows = removeLinks()).size() == 3; }, roadLimit)) << seen();
    picture(u"laptop-upload-last-row-removed"_s);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(where(rows[i].frame), where(before[i].frame)) << "row " << i + 1 << " moved as the last went";
    click(before[2].frame.center());
    ASSERT_TRUE(waitUntil([&] { return removeLinks().size() == 2; }, roadLimit)) << seen();
    picture(u"laptop-upload-row-above-removed"_s);
    EXPECT_EQ(rowNames(), "inbox.mbox, sent.mbox") << "the rows left after Remove where the last two stood";
}

// On a large screen the window opens at its usual size, and the sign-in sheet comes back where it
// first stood after sign-ins and sign-outs.
class FirstHourOnALargeScreen : public FirstHourRead
{
protected:
    static constexpr QSize largeScreen{1920, 1080};

    FirstHourOnALargeScreen()
        : FirstHourRead(largeScreen)
    {
    }
};

TEST_F(FirstHourOnALargeScreen, TheWindowOpensAtItsUsualSize)
{
    LogTail log;
    startWritingEnglish(log);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor(copy("history_title")).has_value()) << seen();
    picture(u"large-screen-first-start"_s);
    const QSize size = mainWindow().frame.size();
    EXPECT_EQ(QString::asprintf("%dx%d", size.width(), size.height()).toStdString(), "980x860");
}

TEST_F(FirstHourOnALargeScreen, AfterASignInWithTheBrowserAndASignOutTheSignInSheetStandsWhereItFirstStood)
{
    StandInBrowser browser;
    ASSERT_TRUE(browser.ready());
    signInAndOutTwice(browser, largeScreen);
}

// The window's File menu, opened while the engine is still loading, stays open as the engine
// becomes ready: its entry for rewriting files turns usable where it stands, and a click on it
// then opens the chooser. Pictures: menu-open-while-loading, menu-open-when-ready.
// One row of an open menu as drawn: where it is, and whether its text is drawn as usable (dark)
// or greyed.
struct MenuRow
{
    QRect frame;
    bool usable = false;
};

// The rows of a menu on the screen, top to bottom, read from a picture of it: the bands that
// hold text. A separator's thin line is no row.
QList<MenuRow> menuRows(const QImage& shot, const QRect& menu)
{
    const QRect inside = menu.adjusted(4, 2, -4, -2).intersected(shot.rect());
    const int background = qGray(shot.pixel(inside.left(), inside.top()));
    QList<MenuRow> rows;
    int top = -1;
    int darkest = 255;
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        int ink = 255;
        for (int x = inside.left(); y <= inside.bottom() && x <= inside.right(); ++x) {
            const int gray = qGray(shot.pixel(x, y));
            if (std::abs(gray - background) > 25)
                ink = std::min(ink, gray);
        }
        if (ink < 255) {
            if (top < 0)
                top = y;
            darkest = std::min(darkest, ink);
            continue;
        }
        if (top >= 0 && y - top > 3)
            rows.append({QRect(inside.left(), top, inside.width(), y - top), darkest < 100});
        top = -1;
        darkest = 255;
    }
    return rows;
}

// A menu opened while the engine loads: the application's own, or the tray's.
class FirstHourMenus : public FirstHourRead
{
protected:
    // The engine takes its time to load, as a real one does, so a menu is open before it is ready.
    void startWithASlowEngine(LogTail& log)
    {
        slowTheEngineLoad(25);
        if (HasFatalFailure())
            return;
        startDesktop(log);
    }

    bool engineReady(const LogTail& log) const { return !log.starting(u"state=ready "_s).isEmpty(); }

    // The application's window besides the main one: the menu, while it is open.
    std::optional<ScreenWindow> openMenu() const { return otherWindow(mainWindow().id); }

    // The person opens the tray icon's menu with the right button, as a tray's menu is opened;
    // the menu, once it shows.
    std::optional<ScreenWindow> openTheTraysMenu() const
    {
        const std::optional<ScreenWindow> icon = trayIcon();
        if (!icon)
            return std::nullopt;
        rightClick(icon->frame.center());
        std::optional<ScreenWindow> menu;
        waitUntil([&] { return (menu = openMenu()).has_value(); }, roadLimit);
        return menu;
    }

    // After a click on a menu's entry, the chooser it opens: a window besides the main one and
    // the menu.
    bool chooserOpens(const QByteArray& menu) const
    {
        return waitUntil([&] { return otherWindow(mainWindow().id, menu).has_value(); }, roadLimit);
    }

    // Who signs in: the engine keeps a style this account trained before.
    static constexpr const char* address = "new.user@example.com";

    // Signed out, on a real engine with more `settings`, which keeps a style the person trained
    // before; the sheet's button for the browser sign-in, once it shows.
    std::optional<Element> startSignedOutWithAStyle(const StandInBrowser& browser, const QHash<QString, QString>& settings,
                                                    LogTail& log)
    {
        std::optional<Element> button;
        [&] {
            ASSERT_TRUE(EngineFixture::keepAMockStyle(QDir(state.path()).filePath(u"state"_s), address));
            signInThrough(browser, settings);
            startWritingEnglish(log);
            if (HasFatalFailure())
                return;
            button = waitFor(copy("signin_browser_button"), u"push button"_s, roadLimit);
            ASSERT_TRUE(button.has_value()) << seen();
        }();
        return button;
    }

    // The person clicks the sheet's button and signs in as `address` on the page the browser
    // opens; the application has taken the sign-in in once this returns.
    void signInWith(const StandInBrowser& browser, const Element& button, const LogTail& log)
    {
        press(button);
        ASSERT_TRUE(waitUntil([&] { return browser.address().has_value(); }, roadLimit)) << log.lines().join(u'\n').toStdString();
        ASSERT_TRUE(browser.signIn(QString::fromLatin1(address)).startsWith(u"You are signed in."_s));
        ASSERT_TRUE(waitUntil([&] { return log.lines().contains(u"signin: browser accepted"_s); }, roadLimit));
    }

    // The person trained a style before: the engine keeps it for the mock account, so once the
    // application has read the account's guide it offers training a style for another use.
    void keepATrainedStyle() { ASSERT_TRUE(EngineFixture::keepAMockStyle(QDir(state.path()).filePath(u"state"_s))); }
};

// Where the open menu draws its highlight: the band across it filled with another colour than
// the menu's own, as the row under the pointer shows. None when no row is highlighted.
std::optional<QRect> highlightedRow(const QImage& shot, const QRect& menu)
{
    const QRect inside = menu.adjusted(4, 2, -4, -2).intersected(shot.rect());
    // The menu's own colour: the grey most of it is drawn in.
    QHash<int, int> grays;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++grays[qGray(shot.pixel(x, y))];
    }
    int background = 0;
    for (auto it = grays.cbegin(); it != grays.cend(); ++it) {
        if (it.value() > grays.value(background))
            background = it.key();
    }
    // A highlighted line is filled across; a separator's line is thin, a row of text is not filled.
    constexpr double filled = 0.6;
    constexpr int rowHeight = 8;
    int top = -1;
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        int other = 0;
        for (int x = inside.left(); y <= inside.bottom() && x <= inside.right(); ++x) {
            if (std::abs(qGray(shot.pixel(x, y)) - background) > 25)
                ++other;
        }
        if (y <= inside.bottom() && other > filled * inside.width()) {
            if (top < 0)
                top = y;
            continue;
        }
        if (top >= 0 && y - top >= rowHeight)
            return QRect(inside.left(), top, inside.width(), y - top);
        top = -1;
    }
    return std::nullopt;
}

// A person who trained a style before signs in with their browser, to a real engine that loads
// its model for longer than the walk takes, as a real one does after a sign-in: once the engine
// has the account, the window's menu offers training a style for another use, and the tray's
// menu, opened next, offers it too.
TEST_F(FirstHourMenus, AfterASignInBothMenusOfferAnotherUseWhileTheEngineStillLoads)
{
    StandInBrowser browser;
    ASSERT_TRUE(browser.ready());
    LogTail log;
    const std::optional<Element> signIn =
        startSignedOutWithAStyle(browser, {{u"KIVO_REFENGINE_ACCOUNT_LOADING_SEC"_s, u"1"_s}, {u"KIVO_REFENGINE_LOAD_SEC"_s, u"600"_s}}, log);
    if (HasFatalFailure())
        return;
    // The tray's menu of the person signed out, for its rows, beside the sign-in sheet.
    const std::optional<ScreenWindow> sheet = openMenu();
    ASSERT_TRUE(sheet.has_value());
    const std::optional<ScreenWindow> icon = trayIcon();
    ASSERT_TRUE(icon.has_value()) << "no tray icon";
    rightClick(icon->frame.center());
    std::optional<ScreenWindow> menu;
    ASSERT_TRUE(waitUntil([&] { return (menu = otherWindow(mainWindow().id, sheet->id)).has_value(); }, roadLimit))
        << "the tray's menu did not open";
    QList<MenuRow> rows;
    ASSERT_TRUE(waitUntil([&] { return (rows = menuRows(picture(u"tray-menu-signed-out"_s), menu->frame)).size() > 5; },
                          roadLimit));
    const qsizetype signedOutRows = rows.size();
    tap(*keys, u"Escape"_s);
    ASSERT_TRUE(waitUntil([&] { return !otherWindow(mainWindow().id, sheet->id).has_value(); }, roadLimit));

    signInWith(browser, *signIn, log);
    if (HasFatalFailure())
        return;

    // The person opens the window's application menu, and again, until the entry is there.
    const auto windowMenuOffers = [&] {
        const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
        if (!appMenu)
            return false;
        press(*appMenu);
        const bool open = waitFor(copy("menu_ai_connect"), u"menu item"_s, roadLimit).has_value();
        const QList<Element> entry = reader.named(copy("menu_another_use"), u"menu item"_s);
        // Greyed while the engine reads the account; offered once it is usable.
        const bool offers = open && !entry.isEmpty() && entry.constFirst().enabled;
        if (offers)
            picture(u"window-menu-after-sign-in"_s);
        tap(*keys, u"Escape"_s);
        waitUntil([&] { return !openMenu().has_value(); }, roadLimit);
        return offers;
    };
    EXPECT_TRUE(waitUntil(windowMenuOffers, roadLimit))
        << "the window's menu does not offer training another use:\n" << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.starting(u"state=ready "_s).isEmpty()) << "the engine was ready: the offer came with it";

    menu = openTheTraysMenu();
    ASSERT_TRUE(menu.has_value()) << "the tray's menu did not open";
    // Two rows more than signed out: the entry for another use and the account's styles.
    EXPECT_TRUE(waitUntil([&] {
        return menuRows(picture(u"tray-menu-after-sign-in"_s), menu->frame).size() == signedOutRows + 2;
    }, roadLimit)) << "the tray's menu holds " << menuRows(picture(u"tray-menu-after-sign-in"_s), menu->frame).size()
                   << " rows, signed out " << signedOutRows;
    tap(*keys, u"Escape"_s);
}

// A person who trained a style before signs in with their browser; the engine takes some seconds
// to read the account, as a real one does. At once after the sign-in they open the window's menu:
// its first opening holds the entry for training a style for another use, greyed while the engine
// reads the account, and in the menu left open it turns usable where it stands, nothing in the menu
// moving, whether the engine's model is loaded by then or still loads.
class FirstHourFirstMenu : public FirstHourMenus
{
protected:
    // How long the engine reads the account that signed in.
    static constexpr int accountReadingSeconds = 6;

    // The entries of the open menus as the screen reader finds them, each with its place.
    QStringList menuEntries() const
    {
        QStringList out;
        for (const Element& e : reader.elements()) {
            if (e.role == u"menu item"_s)
                out << e.name + u" "_s + QString::fromStdString(where(e.frame));
        }
        return out;
    }

    void openTheWindowsMenuJustAfterASignIn(bool modelLoads)
    {
        StandInBrowser browser;
        ASSERT_TRUE(browser.ready());
        QHash<QString, QString> settings{{u"KIVO_REFENGINE_ACCOUNT_LOADING_SEC"_s, QString::number(accountReadingSeconds)}};
        if (modelLoads)
            settings.insert(u"KIVO_REFENGINE_LOAD_SEC"_s, u"600"_s);
        LogTail log;
        const std::optional<Element> signIn = startSignedOutWithAStyle(browser, settings, log);
        if (HasFatalFailure())
            return;
        signInWith(browser, *signIn, log);
        if (HasFatalFailure())
            return;
        QElapsedTimer accepted;
        accepted.start();
        if (!modelLoads) {
            ASSERT_TRUE(waitUntil([&] { return engineReady(log); }, roadLimit)) << log.lines().join(u'\n').toStdString();
        }
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == mainWindow().id; }, roadLimit)) << "the window is not in front";
        const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
        ASSERT_TRUE(appMenu.has_value()) << seen();

        press(*appMenu);
        ASSERT_TRUE(waitFor(copy("menu_ai_connect"), u"menu item"_s, roadLimit).has_value())
            << "the menu did not open\n" << seen();
        const qint64 opened = accepted.elapsed();
        const auto anotherUse = [&] {
            const QList<Element> found = reader.named(copy("menu_another_use"), u"menu item"_s);
            return found.isEmpty() ? std::nullopt : std::optional<Element>(found.constFirst());
        };
        const std::optional<Element> entry = anotherUse();
        const QStringList before = menuEntries();
        picture(modelLoads ? u"window-menu-just-after-sign-in-while-loading"_s : u"window-menu-just-after-sign-in"_s);
        ASSERT_TRUE(entry.has_value())
            << "the first opening, " << opened << " ms after the sign-in, offers no training for another use:\n"
            << log.lines().join(u'\n').toStdString();
        // Well before the engine has read the account, the entry cannot be usable yet.
        if (opened < (accountReadingSeconds - 2) * 1000) {
            EXPECT_FALSE(entry->enabled) << "usable " << opened << " ms after the sign-in, before the account was read";
        }

        // The menu stays open while the engine reads the account: the entry turns usable in its place.
        EXPECT_TRUE(waitUntil([&] {
            const std::optional<Element> now = anotherUse();
            return now && now->enabled;
        }, roadLimit)) << "the open menu's entry never turned usable:\n" << seen() << log.lines().join(u'\n').toStdString();
        picture(modelLoads ? u"window-menu-account-read-while-loading"_s : u"window-menu-account-read"_s);
        EXPECT_EQ(menuEntries().join(u'\n').toStdString(), before.join(u'\n').toStdString())
            << "entries of the open menu moved";
        EXPECT_EQ(engineReady(log), !modelLoads);
        tap(*keys, u"Escape"_s);
    }
};

TEST_F(FirstHourFirstMenu, WithTheModelLoadedTheWindowsMenuOffersAnotherUseAtItsFirstOpeningAfterASignIn)
{
    openTheWindowsMenuJustAfterASignIn(false);
}

TEST_F(FirstHourFirstMenu, WhileTheModelLoadsTheWindowsMenuOffersAnotherUseAtItsFirstOpeningAfterASignIn)
{
    openTheWindowsMenuJustAfterASignIn(true);
}

TEST_F(FirstHourMenus, AMenuOpenedWhileTheEngineLoadsStaysOpenAndCurrentWhenItIsReady)
{
    LogTail log;
    startWithASlowEngine(log);
    if (HasFatalFailure())
        return;
    const std::optional<Element> fileMenu = waitFor(copy("menu_file"), u"menu item"_s);
    ASSERT_TRUE(fileMenu.has_value()) << seen();
    press(*fileMenu);
    const auto filesEntry = [&] {
        const QList<Element> found = reader.named(copy("files_button"), u"menu item"_s);
        return found.isEmpty() ? std::nullopt : std::optional<Element>(found.constFirst());
    };
    ASSERT_TRUE(waitUntil([&] { return filesEntry().has_value(); }, roadLimit)) << "the menu did not open:\n" << seen();
    const std::optional<ScreenWindow> menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    picture(u"menu-open-while-loading"_s);
    ASSERT_FALSE(engineReady(log)) << "the engine was ready before the menu opened";
    EXPECT_FALSE(filesEntry()->enabled) << "no files can be rewritten while the engine loads";

    ASSERT_TRUE(waitUntil([&] { return engineReady(log); }, roadLimit)) << log.lines().join(u'\n').toStdString();
    // The open menu takes the news: its entry becomes usable, and the menu is still there.
    const bool current = waitUntil([&] {
        const std::optional<Element> entry = filesEntry();
        return entry && entry->enabled;
    }, roadLimit);
    picture(u"menu-open-when-ready"_s);
    ASSERT_TRUE(filesEntry().has_value()) << "the open menu closed as the engine became ready:\n" << seen();
    ASSERT_TRUE(current) << "the open menu still offers no file rewriting";

    press(*filesEntry());
    EXPECT_TRUE(chooserOpens(menu->id)) << "the click on the entry was lost";
    picture(u"menu-entry-chosen-when-ready"_s);
}

TEST_F(FirstHourMenus, TheTraysMenuOpenedWhileTheEngineLoadsStaysOpenAndCurrentWhenItIsReady)
{
    LogTail log;
    startWithASlowEngine(log);
    if (HasFatalFailure())
        return;
    std::optional<ScreenWindow> menu = openTheTraysMenu();
    ASSERT_TRUE(menu.has_value()) << "the tray's menu did not open";
    // Its fourth row, after the capture, the paste and the window, offers rewriting files. A
    // screen reader does not reach a tray's menu from the application, so the rows are read
    // from the screen as a sighted person reads them.
    std::optional<MenuRow> files;
    const auto filesRow = [&](const QString& name) {
        const QList<MenuRow> rows = menuRows(picture(name), menu->frame);
        files = rows.size() > 3 ? std::optional<MenuRow>(rows.at(3)) : std::nullopt;
        return files.has_value();
    };
    ASSERT_TRUE(waitUntil([&] { return filesRow(u"tray-menu-open-while-loading"_s); }, roadLimit))
        << "the tray's menu shows no rows";
    ASSERT_FALSE(engineReady(log)) << "the engine was ready before the menu opened";
    EXPECT_FALSE(files->usable) << "no files can be rewritten while the engine loads";

    ASSERT_TRUE(waitUntil([&] { return engineReady(log); }, roadLimit)) << log.lines().join(u'\n').toStdString();
    const bool current = waitUntil([&] {
        const std::optional<ScreenWindow> now = openMenu();
        return now && now->id == menu->id && filesRow(u"tray-menu-open-when-ready"_s) && files->usable;
    }, roadLimit);
    const std::optional<ScreenWindow> now = openMenu();
    ASSERT_TRUE(now && now->id == menu->id) << "the tray's open menu closed as the engine became ready";
    ASSERT_TRUE(current) << "the tray's open menu still offers no file rewriting";

    click(files->frame.center());
    EXPECT_TRUE(chooserOpens(menu->id)) << "the click on the entry was lost";
    picture(u"tray-menu-entry-chosen-when-ready"_s);
}

// The highlight and the pointer on the same row of the menu, in a picture of the screen.
bool pointerRowHighlighted(const QImage& shot, const QRect& menu, QPoint pointer)
{
    const std::optional<QRect> lit = highlightedRow(shot, menu);
    return lit && pointer.y() >= lit->top() && pointer.y() <= lit->bottom();
}

// A menu, open with the pointer resting on its entry for connecting an AI app, as the engine
// becomes ready and the entry for another use comes: nothing moves under the pointer.
class FirstHourMenuUnderThePointer : public FirstHourMenus
{
protected:
    // The pointer rests at `pointer` in the open `menu` (pictures "<name>-while-loading" and
    // "<name>-when-ready"); then the engine becomes ready and the application offers training
    // for another use. The menu, read again, once it has had the news.
    std::optional<ScreenWindow> readyUnderThePointer(const LogTail& log, const ScreenWindow& menu, QPoint pointer,
                                                     const QString& name)
    {
        hover(pointer);
        const bool lit = waitUntil(
            [&] { return pointerRowHighlighted(picture(name + u"-while-loading"_s), menu.frame, pointer); }, roadLimit);
        EXPECT_TRUE(lit) << "the row under the pointer is not highlighted";
        EXPECT_FALSE(engineReady(log)) << "the engine was ready before the pointer rested on the entry";
        // The style trained before is found once the engine is ready.
        keepATrainedStyle();
        const bool offered = waitUntil([&] { return !log.starting(u"menus: training for another use on"_s).isEmpty(); },
                                       roadLimit);
        EXPECT_TRUE(engineReady(log));
        EXPECT_TRUE(offered) << "training for another use was never offered:\n" << log.lines().join(u'\n').toStdString();
        const std::optional<ScreenWindow> now = openMenu();
        const QImage shot = picture(name + u"-when-ready"_s);
        if (!now || now->id != menu.id)
            return std::nullopt;
        EXPECT_TRUE(screenArea.contains(now->frame))
            << "the open menu runs off the screen: " << now->frame.x() << "," << now->frame.y() << " "
            << now->frame.width() << "x" << now->frame.height();
        EXPECT_TRUE(pointerRowHighlighted(shot, now->frame, pointer)) << "the highlight left the row under the pointer";
        return now;
    }

    // The sheet of the AI connection, once it shows: the entry that ran was the highlighted one.
    bool aiSheetOpens(const QStringList& title) const { return waitFor(title, {}, roadLimit).has_value(); }
};

TEST_F(FirstHourMenuUnderThePointer, InTheTraysMenuTheHighlightedEntryIsTheOneAClickRunsWhenTheEngineIsReady)
{
    LogTail log;
    startWithASlowEngine(log);
    if (HasFatalFailure())
        return;
    const std::optional<ScreenWindow> menu = openTheTraysMenu();
    ASSERT_TRUE(menu.has_value()) << "the tray's menu did not open";
    // Its sixth row, after the capture, the paste, the window, the files and style training,
    // connects an AI app.
    QList<MenuRow> rows;
    ASSERT_TRUE(waitUntil([&] { return (rows = menuRows(picture(u"tray-menu-open"_s), menu->frame)).size() > 5; }, roadLimit))
        << "the tray's menu shows " << rows.size() << " rows";
    const qsizetype rowsWhileLoading = rows.size();
    const QPoint pointer = rows.at(5).frame.center();
    const std::optional<ScreenWindow> ready = readyUnderThePointer(log, *menu, pointer, u"tray-menu-pointer-on-an-entry"_s);
    ASSERT_TRUE(ready.has_value()) << "the tray's open menu closed as the engine became ready";

    click(pointer);
    const bool connecting = aiSheetOpens(copy("ai_connect_title"));
    picture(u"tray-menu-entry-under-the-pointer-chosen"_s);
    ASSERT_TRUE(connecting) << "the click did not connect an AI app:\n" << log.lines().join(u'\n').toStdString();

    // Opened again once the sheet is closed, the menu holds the entry that came, inside the screen.
    const std::optional<Element> ok = waitFor({u"OK"_s}, u"push button"_s, roadLimit);
    ASSERT_TRUE(ok.has_value()) << seen();
    press(*ok);
    ASSERT_TRUE(waitUntil([&] { return !openMenu().has_value(); }, roadLimit)) << "the sheet stayed";
    const std::optional<ScreenWindow> again = openTheTraysMenu();
    ASSERT_TRUE(again.has_value()) << "the tray's menu did not open again";
    EXPECT_TRUE(waitUntil([&] {
        return menuRows(picture(u"tray-menu-opened-again"_s), again->frame).size() == rowsWhileLoading + 1;
    }, roadLimit)) << "the menu opened again does not hold one row more";
    EXPECT_TRUE(screenArea.contains(again->frame));
}

// The window's application menu in the UI language `language`.
class FirstHourWindowMenuUnderThePointer : public FirstHourMenuUnderThePointer
{
protected:
    void walk(const QString& language)
    {
        LogTail log;
        {
            const InLanguage speaking(language.toUtf8());
            startWithASlowEngine(log);
        }
        if (HasFatalFailure())
            return;
        const auto texts = [&](const char* key) {
            return catalogueTexts(QString::fromLatin1(key), u"app_strings"_s, {language});
        };
        const std::optional<Element> appMenu = waitFor({appName}, u"menu item"_s);
        ASSERT_TRUE(appMenu.has_value()) << seen();
        press(*appMenu);
        const std::optional<Element> ai = waitFor(texts("menu_ai_connect"), u"menu item"_s, roadLimit);
        ASSERT_TRUE(ai.has_value()) << "the menu did not open:\n" << seen();
        const std::optional<ScreenWindow> menu = openMenu();
        ASSERT_TRUE(menu.has_value());
        const QPoint pointer = ai->frame.center();
        const QString name = u"window-menu-pointer-on-an-entry-"_s + language;
        const std::optional<ScreenWindow> ready = readyUnderThePointer(log, *menu, pointer, name);
        ASSERT_TRUE(ready.has_value()) << "the open menu closed as the engine became ready";
        // What a screen reader finds under the pointer is still the AI connection.
        std::optional<Element> under;
        for (const Element& e : reader.elements()) {
            if (e.role == u"menu item"_s && e.frame.contains(pointer))
                under = e;
        }
        ASSERT_TRUE(under.has_value()) << seen();
        EXPECT_EQ(under->name.toStdString(), ai->name.toStdString());

        click(pointer);
        const bool connecting = aiSheetOpens(texts("ai_connect_title"));
        picture(name + u"-chosen"_s);
        EXPECT_TRUE(connecting) << "the click did not connect an AI app:\n" << log.lines().join(u'\n').toStdString();
    }
};

TEST_F(FirstHourWindowMenuUnderThePointer, InEnglishTheHighlightedEntryIsTheOneAClickRunsWhenTheEngineIsReady)
{
    walk(u"en"_s);
}

TEST_F(FirstHourWindowMenuUnderThePointer, InGermanTheHighlightedEntryIsTheOneAClickRunsWhenTheEngineIsReady)
{
    walk(u"de"_s);
}

// The window while its engine starts and once it is ready: five rewrites are on disk, and the
// engine the application starts answers only once the walk has looked at the window, as a real
// one loading its model takes its time.
class FirstHourStart : public FirstHourRead
{
protected:
    // The walk opens the gate once it has measured; the bound only keeps a wrapper whose walk
    // ended early from waiting on.
    static constexpr int gateLimitSeconds = 120;
    static constexpr double gateLookSeconds = 0.05;

    void TearDown() override
    {
        openTheEngineGate();
        FirstHourRead::TearDown();
    }

    QString gate() const { return QDir(state.path()).filePath(u"engine-gate"_s); }

    // The engine's interpreter goes on to start the engine.
    void openTheEngineGate() const { TestSupport::writeFile(gate(), u"open\n"_s); }

    // Five rows in the history of the engine's mock account, in the layout of an earlier version,
    // which the engine takes in when it first reads them.
    void keepFiveRewrites()
    {
        ASSERT_TRUE(EngineFixture::keepMockRewrites(QDir(AppPaths::supportDir()).filePath(u"state"_s), 5));
    }

    // A copy of the embedded-engine bundle whose interpreter waits for the walk's gate before it
    // starts the engine; its executable.
    QString slowBundle()
    {
        const QString from = QStringLiteral(KIVO_EMBEDDED_BUNDLE_DIR);
        const QString to = QDir(state.path()).filePath(u"bundle/KIVO Vavad"_s);
        if (!QDir().mkpath(QFileInfo(to).path()))
            return {};
        // Linked, not copied: the executable is large, and nothing in the bundle is written. A
        // link cannot reach another file system (a /tmp of its own beside the build on disk), or
        // another user's file under fs.protected_hardlinks: copied then.
        const auto copied = [&](const QStringList& how) {
            QProcess copy;
            copy.start(u"cp"_s, how + QStringList{from, QFileInfo(to).path()});
            return copy.waitForFinished(processLimitMs) && copy.exitStatus() == QProcess::NormalExit
                   && copy.exitCode() == 0;
        };
        if (!copied({u"-a"_s, u"--link"_s}) && !(QDir(to).removeRecursively() && copied({u"-a"_s})))
            return {};
        const QString python = QDir(to).filePath(u"resources/python/bin/python3.14"_s);
        QFile::remove(python);
        const QString wrapper = u"#!/bin/sh\nlooks=0\n"
                                u"while [ ! -e '%1' ] && [ $looks -lt %2 ]; do sleep %3; looks=$((looks + 1)); done\n"
                                u"exec '%4' \"$@\"\n"_s.arg(gate())
                                    .arg(int(gateLimitSeconds / gateLookSeconds))
                                    .arg(gateLookSeconds)
                                    .arg(EngineFixture::realPython());
        if (!TestSupport::writeFile(python, wrapper))
            return {};
        QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QDir(to).filePath(u"bin/kivo-vavad"_s);
    }

    // The tray and the application from the slow bundle, writing English.
    void startWithASlowStartingEngine(LogTail& log)
    {
        const QString bundled = slowBundle();
        ASSERT_FALSE(bundled.isEmpty()) << "the bundle could not be copied";
        const QString trayer = QStandardPaths::findExecutable(u"trayer"_s);
        ASSERT_FALSE(trayer.isEmpty()) << "no tray program (trayer) on this machine; scripts/setup installs it";
        startClient(tray, trayer, {});
        startClient(app, bundled, {u"--mock"_s, u"--writing-lang"_s, u"en"_s});
        ASSERT_TRUE(waitUntil([&] { return log.starting(u"hotkey: RegisterEventHotKey paste="_s).size() == 1; }, roadLimit))
            << log.lines().join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty(); }, roadLimit)) << "no main window";
    }

    // The draft box where the screen reader finds it, by the placeholder it is named after.
    std::optional<QRect> draftBox() const
    {
        const std::optional<Element> box = waitFor(copy("input_placeholder"), {}, roadLimit);
        return box ? std::optional<QRect>(box->frame) : std::nullopt;
    }
};

TEST_F(FirstHourStart, TheDraftBoxStaysPutWhenTheEngineAnswersAndTheHistorySaysNothingUntilItIsKnown)
{
    keepFiveRewrites();
    if (HasFatalFailure())
        return;
    LogTail log;
    startWithASlowStartingEngine(log);
    if (HasFatalFailure())
        return;
    const std::optional<QRect> before = draftBox();
    ASSERT_TRUE(before.has_value()) << "no draft box:\n" << seen();
    picture(u"window-before-the-engine-answers"_s);
    ASSERT_TRUE(log.starting(u"state="_s).isEmpty()) << "the engine answered already";
    EXPECT_TRUE(reader.named(copy("history_empty")).isEmpty()) << "the window says there is no history";
    openTheEngineGate();

    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"state=ready "_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    // The window has taken the ready engine in once the form switch and the files button show.
    const bool taken = waitUntil([&] {
        return !reader.named(copy("input_form_choice_draft")).isEmpty() && !reader.named(copy("files_button")).isEmpty();
    }, roadLimit);
    picture(u"window-when-ready"_s);
    ASSERT_TRUE(taken) << "the window did not take the ready engine in:\n" << seen();
    const std::optional<QRect> ready = draftBox();
    ASSERT_TRUE(ready.has_value());
    const auto where = [](const QRect& r) {
        return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString();
    };
    EXPECT_EQ(where(*ready), where(*before)) << "the draft box moved as the engine answered";
}

} // namespace
