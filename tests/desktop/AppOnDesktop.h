#pragma once

// The real application on a private X server with a window manager, as a person has it on a
// desktop: the reference engine in mock mode behind it, other X programs beside it, keys held
// as people hold them, and the screen's windows and pictures read through a small X client.
#include "AppEnd.h"
#include "AppStuck.h"
#include "WindowManager.h"
#include "Xvfb.h"
#include "engine/Backend.h"
#include "platform/X11Keyboard.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <sys/prctl.h>

namespace Desktop {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::waitUntil;

constexpr int processLimitMs = 15000;
// About how long a person holds the keys of a hot key down.
constexpr auto keyHeld = 100ms;

// The texts a catalogue ("app_strings" or "onboarding_page") gives for a key, in the two
// languages the tests usually run in, or in the languages given.
inline QStringList catalogueTexts(const QString& key, const QString& catalogue = u"app_strings"_s,
                                  const QStringList& codes = {u"en"_s, u"ja"_s})
{
    QStringList out;
    for (const QString& code : codes) {
        QFile file(QStringLiteral(KIVO_SOURCE_DIR "/copy/") + catalogue + u'.' + code + u".json"_s);
        if (file.open(QIODevice::ReadOnly))
            out << QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
    }
    return out;
}

inline void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    process.terminate();
    if (!process.waitForFinished(processLimitMs)) {
        process.kill();
        process.waitForFinished(processLimitMs);
    }
}

inline QByteArray readLine(QProcess& process)
{
    while (!process.canReadLine() && process.waitForReadyRead(processLimitMs)) {
    }
    return process.readLine().trimmed();
}

// One window of the screen's tree, as the X server has it.
struct ScreenWindow
{
    QByteArray id;
    int depth = 0;
    bool mapped = false;
    QRect frame;       // on the screen
    QString instance;  // WM_CLASS instance
    QString title;
    QString icons;     // the sizes of _NET_WM_ICON, "-" for none
    QByteArray parentTrail; // the ids of its ancestors, outermost first, space-separated
};

class AppOnDesktop : public ::testing::Test
{
protected:
    // The desktop on a screen of this size.
    explicit AppOnDesktop(QSize screen = Xvfb::usualScreen)
        : server(screen)
    {
        // However a walk ends the application (its quit, SIGTERM at the end), it ends as a quit
        // does, and a sanitizer-built one that found a fault on its way says so on its standard
        // error.
        appSaid = watchTheEnd(app);
    }

    void SetUp() override
    {
        if (server.missing())
            GTEST_SKIP() << qPrintable(server.problem());
        ASSERT_FALSE(server.display().isEmpty()) << qPrintable(server.problem());
        ASSERT_TRUE(manager.problem().isEmpty()) << qPrintable(manager.problem());
    }

    void TearDown() override
    {
        for (QProcess* process : {&app, &engine})
            stop(*process);
    }

    QProcessEnvironment xEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, QString::fromLatin1(server.display()));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // No bus but the test's own: this run must not meet another copy of the application.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                   sessionBus.isEmpty() ? u"unix:path="_s + TestSupport::tempRoot() + u"/no-bus"_s : sessionBus);
        return env;
    }

    // The reference engine on a port of its own, in mock mode unless `engineMock` was cleared,
    // with `engineEnvironment` added to its environment; the port it took.
    std::optional<int> startEngine()
    {
        return EngineFixture::startReferenceEngine(
            engine, QDir(state.path()).filePath(u"state"_s), engineMock,
            {{u"PART_SEC"_s, u"0.3"_s}, {u"LOAD_SEC"_s, u"0.1"_s}, {u"ACCOUNT_LOADING_SEC"_s, u"0"_s}},
            engineEnvironment);
    }

    void startClient(QProcess& process, const QString& program, const QStringList& args)
    {
        process.setProcessEnvironment(xEnvironment());
        if (&process != &app)
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // the app's is read
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start(program, args);
        ASSERT_TRUE(process.waitForStarted(processLimitMs));
    }

    // The application on the engine's port, with `more` switches, once both hot keys are
    // registered and it is attached.
    void startApp(int port, LogTail& log, const QStringList& more = {})
    {
        startClient(app, appProgram, QStringList{u"--mock"_s, u"--port"_s, QString::number(port)} + more);
        ASSERT_TRUE(appWrites(log, u"no line"_s, [&] { return !log.lines().isEmpty(); }, appLineLimit));
        ASSERT_TRUE(appWrites(log, u"no line \"hotkey: RegisterEventHotKey paste=…\""_s,
                              [&] { return log.starting(u"hotkey: RegisterEventHotKey paste="_s).size() == 1; }, appLineLimit));
        const QString attached = u"attached to port "_s + QString::number(port);
        ASSERT_TRUE(appWrites(log, u"no line \""_s + attached + u"…\""_s,
                              [&] { return !log.starting(attached).isEmpty(); }, appLineLimit));
    }

    // The log shows what `written` looks for within `limit`; else a failure that shows what the
    // application wrote so far and where its threads stand.
    ::testing::AssertionResult appWrites(const LogTail& log, const QString& what, const std::function<bool()>& written,
                                         std::chrono::milliseconds limit) const
    {
        return Desktop::appWrites(app, *appSaid, log, what, written, limit);
    }

    // A modifier and a key go down, stay down a moment (a hot key fires meanwhile), and let go.
    void press(X11Keyboard& keys, const QString& modifier, const QString& key)
    {
        keys.post(modifier, true);
        keys.post(key, true);
        QEventLoop held;
        QTimer::singleShot(keyHeld, &held, &QEventLoop::quit);
        held.exec();
        keys.post(key, false);
        keys.post(modifier, false);
    }

    // Alt and a letter, as the hot keys are pressed.
    void press(X11Keyboard& keys, const char* letter) { press(keys, u"Alt_L"_s, QString::fromLatin1(letter)); }

    // One key alone, tapped.
    void tap(X11Keyboard& keys, const QString& key)
    {
        keys.post(key, true);
        keys.post(key, false);
    }

    // The screen's window tree.
    QList<ScreenWindow> windows() const
    {
        QList<ScreenWindow> out;
        QList<QByteArray> trail;
        for (const QByteArray& line : screen({u"windows"_s}).split('\n')) {
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() < 10)
                continue;
            ScreenWindow w;
            w.id = cells[0];
            w.depth = cells[1].toInt();
            w.mapped = cells[2] == "1";
            w.frame = QRect(cells[3].toInt(), cells[4].toInt(), cells[5].toInt(), cells[6].toInt());
            w.instance = QString::fromUtf8(cells[7]);
            w.title = QString::fromUtf8(cells[8]);
            w.icons = QString::fromUtf8(cells[9]);
            trail.resize(w.depth);
            w.parentTrail = trail.join(' ');
            trail.append(w.id);
            out << w;
        }
        return out;
    }

    // The application's mapped windows wider than `minWidth` (its main window and its dialogs,
    // not its small helper windows), largest first.
    QList<ScreenWindow> appWindows(int minWidth = 200) const
    {
        QList<ScreenWindow> out;
        for (const ScreenWindow& w : windows()) {
            if (w.mapped && w.instance == u"kivo-vavad"_s && w.frame.width() >= minWidth)
                out << w;
        }
        std::sort(out.begin(), out.end(), [](const ScreenWindow& a, const ScreenWindow& b) {
            return a.frame.width() * a.frame.height() > b.frame.width() * b.frame.height();
        });
        return out;
    }

    // The application's mapped window other than `main` and `besides`, once there is one. A short
    // question is narrower than the main window's smallest pane; the tray icon is narrower still.
    std::optional<ScreenWindow> otherWindow(const QByteArray& main, const QByteArray& besides = {}) const
    {
        for (const ScreenWindow& w : appWindows(100)) {
            if (w.id != main && w.id != besides)
                return w;
        }
        return std::nullopt;
    }

    // The application's icon inside the tray's panel; none while it is not docked there.
    std::optional<ScreenWindow> trayIcon() const
    {
        const QList<ScreenWindow> all = windows();
        for (const ScreenWindow& panel : all) {
            if (panel.instance != u"panel"_s)
                continue;
            for (const ScreenWindow& w : all) {
                if (w.mapped && w.instance == u"kivo-vavad"_s && w.parentTrail.contains(panel.id))
                    return w;
            }
        }
        return std::nullopt;
    }

    QByteArray activeWindow() const { return screen({u"active"_s}).trimmed(); }

    void hover(QPoint at) const { screen({u"move"_s, QString::number(at.x()), QString::number(at.y())}); }
    void click(QPoint at) const { screen({u"click"_s, QString::number(at.x()), QString::number(at.y())}); }
    void rightClick(QPoint at) const { screen({u"rightclick"_s, QString::number(at.x()), QString::number(at.y())}); }

    // The wheel turned `notches` notches down over `at` (up when negative).
    void wheel(QPoint at, int notches) const
    {
        screen({u"wheel"_s, QString::number(at.x()), QString::number(at.y()), QString::number(notches)});
    }

    void drag(QPoint from, QPoint to) const
    {
        screen({u"drag"_s, QString::number(from.x()), QString::number(from.y()), QString::number(to.x()),
                QString::number(to.y())});
    }

    // A picture of the whole screen, kept in <build>/test-output/desktop/<name>.png.
    QImage picture(const QString& name) const
    {
        const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/desktop");
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name + u".png"_s);
        screen({u"grab"_s, path});
        return QImage(path);
    }

    // The application's log shows this text as the notice.
    static bool noticeShown(const LogTail& log, const QString& text)
    {
        return log.lines().contains(u"hud: \""_s + text + u'"');
    }

    // The notice of a catalogue key, its placeholders filled, shows in one of the languages
    // within the time.
    static bool noticeComes(const LogTail& log, const QString& key, const QHash<QString, QString>& vars,
                            std::chrono::milliseconds limit)
    {
        QStringList texts = catalogueTexts(key);
        for (QString& text : texts) {
            for (auto it = vars.begin(); it != vars.end(); ++it)
                text.replace(u"{"_s + it.key() + u"}"_s, it.value());
        }
        return waitUntil([&] {
            return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return noticeShown(log, text); });
        }, limit);
    }

    // A private session bus the programs started are to use; none when empty.
    QString sessionBus;
    // How `startEngine` starts the engine: a real one (whose account signs in on its own page)
    // when false, and what it finds in its environment besides the test's own.
    bool engineMock = true;
    QHash<QString, QString> engineEnvironment;
    Xvfb server;
    WindowManager manager{server.display()};
    QTemporaryDir state;
    QProcess engine;
    QProcess app;
    // The program `startApp` starts, and how long it waits for each of the lines of its start.
    QString appProgram = QStringLiteral(KIVO_BUNDLE_DIR "/bin/kivo-vavad");
    std::chrono::milliseconds appLineLimit = 30s;
    // What the application has written on its standard error since it started.
    std::shared_ptr<const QByteArray> appSaid;

private:
    QByteArray screen(const QStringList& args) const
    {
        QProcess tool;
        tool.setProcessEnvironment(xEnvironment());
        tool.start(QStringLiteral(KIVO_TEST_XSCREEN), args);
        if (!tool.waitForFinished(processLimitMs))
            return {};
        return tool.readAllStandardOutput();
    }
};

} // namespace Desktop
