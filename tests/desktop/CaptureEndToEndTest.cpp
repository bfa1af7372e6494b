// The whole road on a private X server with a window manager: the application with the
// reference engine, another X client's selected sentence taken by Alt+C, and the rewrite typed
// over it by Alt+V, each key held as people hold it; a selection left in a window the user has
// moved away from, which the capture does not take; and a tray that comes after the application.
#include "WindowManager.h"
#include "Xvfb.h"
#include "engine/Backend.h"
#include "platform/X11Keyboard.h"
#include "platform/X11SelectionReader.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;
using TestSupport::waitUntil;

constexpr int processLimitMs = 15000;
constexpr auto roadLimit = 60s;
// About how long a person holds the keys of a hot key down.
constexpr auto keyHeld = 100ms;

const QByteArray sentence = "The quarterly report is attached below and I would be grateful if you could read it "
                            "before our meeting on Thursday so that we can agree on the next steps together.";

// The texts a catalogue gives for a key, in every language the bundle has.
QStringList catalogueTexts(const QString& key)
{
    QStringList out;
    for (const char* code : {"en", "ja"}) {
        QFile file(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.") + QString::fromLatin1(code) + u".json"_s);
        if (file.open(QIODevice::ReadOnly))
            out << QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
    }
    return out;
}

void stop(QProcess& process)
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

// The window tree of the display shows a window of the application inside the tray's panel.
bool iconInTray(const QProcessEnvironment& env)
{
    QProcess info;
    info.setProcessEnvironment(env);
    info.start(QStandardPaths::findExecutable(u"xwininfo"_s), {u"-root"_s, u"-tree"_s});
    if (!info.waitForFinished(processLimitMs))
        return false;
    // Children are listed under their parent, indented further.
    qsizetype panelIndent = -1;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        if (panelIndent >= 0 && indent <= panelIndent)
            panelIndent = -1;
        if (panelIndent >= 0 && line.contains(R"(("kivo-vavad" "kivo-vavad"))"))
            return true;
        if (line.contains(R"(("panel" "trayer"))"))
            panelIndent = indent;
    }
    return false;
}

QByteArray readLine(QProcess& process)
{
    while (!process.canReadLine() && process.waitForReadyRead(processLimitMs)) {
    }
    return process.readLine().trimmed();
}

class CaptureEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (server.missing())
            GTEST_SKIP() << qPrintable(server.problem());
        ASSERT_FALSE(server.display().isEmpty()) << qPrintable(server.problem());
        ASSERT_TRUE(manager.problem().isEmpty()) << qPrintable(manager.problem());
    }

    void TearDown() override
    {
        for (QProcess* process : {&app, &window, &copier, &engine})
            stop(*process);
    }

    QProcessEnvironment xEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, QString::fromLatin1(server.display()));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // No bus: this run must not meet another copy of the application.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + TestSupport::tempRoot() + u"/no-bus"_s);
        return env;
    }

    // The reference engine in mock mode on a port of its own; the port it took.
    std::optional<int> startEngine()
    {
        const int port = EngineFixture::freePort();
        const QString portFile = QDir(state.path()).filePath(u"engine.port"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"KIVO_VAVAD_AUTH_FILE"_s);
        env.insert(u"KIVO_VAVAD_STATE_DIR"_s, QDir(state.path()).filePath(u"state"_s));
        env.insert(u"KIVO_REFENGINE_PART_SEC"_s, u"0.3"_s);
        env.insert(u"KIVO_REFENGINE_LOAD_SEC"_s, u"0.1"_s);
        env.insert(u"KIVO_REFENGINE_ACCOUNT_LOADING_SEC"_s, u"0"_s);
        engine.setProcessEnvironment(env);
        engine.setWorkingDirectory(state.path());
        engine.setProcessChannelMode(QProcess::ForwardedChannels);
        engine.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        engine.start(EngineFixture::realPython(),
                     {EngineFixture::referenceServer(), u"--mock"_s, u"--port"_s, QString::number(port), u"--port-file"_s,
                      portFile, u"--parent-pid"_s, QString::number(QCoreApplication::applicationPid())});
        if (!engine.waitForStarted(processLimitMs))
            return std::nullopt;
        std::optional<int> bound;
        waitUntil([&] {
            bound = Backend::readPortFile(portFile);
            return bound.has_value() || engine.state() != QProcess::Running;
        });
        return bound;
    }

    void startClient(QProcess& process, const char* program, const QStringList& args)
    {
        process.setProcessEnvironment(xEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start(QString::fromLocal8Bit(program), args);
        ASSERT_TRUE(process.waitForStarted(processLimitMs));
    }

    // Every type of the X clipboard the test put there, as it reads now.
    QList<QByteArray> clipboard(const QList<QByteArray>& types)
    {
        X11SelectionReader reader(server.display());
        QList<QByteArray> out;
        for (const QByteArray& type : types) {
            const auto read = runTask(reader.read(SelectionReader::Selection::Clipboard, type, 5s));
            out << (read && read->data ? *read->data : QByteArray("<none>"));
        }
        return out;
    }

    // Alt and the letter go down, stay down a moment (the hot key fires meanwhile), and let go.
    void press(X11Keyboard& keys, const char* letter)
    {
        keys.post(u"Alt_L"_s, true);
        keys.post(QString::fromLatin1(letter), true);
        QEventLoop held;
        QTimer::singleShot(keyHeld, &held, &QEventLoop::quit);
        held.exec();
        keys.post(QString::fromLatin1(letter), false);
        keys.post(u"Alt_L"_s, false);
    }

    // Another program's field holding the sentence, all of it selected, with the focus.
    void startSelectedSentence()
    {
        startClient(window, KIVO_TEST_TEXTWINDOW, {QString::fromUtf8(sentence)});
        ASSERT_EQ(readLine(window), "ready");
    }

    // The application on the engine's port, once both hot keys are registered and it is attached.
    void startApp(int port, LogTail& log)
    {
        startClient(app, KIVO_BUNDLE_DIR "/bin/kivo-vavad", {u"--mock"_s, u"--port"_s, QString::number(port)});
        ASSERT_TRUE(waitUntil([&] { return log.starting(u"hotkey: RegisterEventHotKey paste="_s).size() == 1; }, 30s))
            << log.lines().join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return !log.starting(u"attached to port "_s + QString::number(port)).isEmpty(); }, 30s))
            << log.lines().join(u'\n').toStdString();
    }

    Xvfb server;
    WindowManager manager{server.display()};
    QTemporaryDir state;
    QProcess engine;
    QProcess copier;
    QProcess window;
    QProcess app;
};

TEST_F(CaptureEndToEnd, AltCTakesTheSelectionAndAltVPutsTheRewriteInItsPlace)
{
    const std::optional<int> port = startEngine();
    ASSERT_TRUE(port.has_value()) << "the reference engine did not start";

    // The user's clipboard: a text and a picture, owned by another program.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray earlierText = "what the user copied before";
    startClient(copier, KIVO_TEST_COPIER,
                {u"text/plain"_s, QString::fromLatin1(earlierText.toHex()), u"image/png"_s, QString::fromLatin1(png.toHex())});
    ASSERT_EQ(readLine(copier), "owned");
    const QList<QByteArray> types{"UTF8_STRING", "image/png"};
    const QList<QByteArray> earlier = clipboard(types);
    ASSERT_EQ(earlier, QList<QByteArray>({earlierText, png}));

    LogTail log;
    startApp(*port, log);
    if (HasFatalFailure())
        return;

    // The other program's field, its sentence selected and the keyboard focus on it.
    startSelectedSentence();
    if (HasFatalFailure())
        return;
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    press(keys, "c");
    const QStringList doneTexts = catalogueTexts(u"hud_done_auto"_s);
    const auto doneShown = [&] {
        for (const QString& text : doneTexts) {
            if (log.lines().contains(u"hud: \""_s + text + u'"'))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(doneShown, roadLimit)) << log.lines().join(u'\n').toStdString();
    // Reading the selection left the user's clipboard alone.
    EXPECT_EQ(clipboard(types), earlier);

    press(keys, "v");
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"paste: path="_s).isEmpty(); }, roadLimit))
        << log.lines().join(u'\n').toStdString();
    // The result went onto the clipboard and from there over the selection, once the hot key
    // was let go: the field holds the rewrite and nothing else.
    const QByteArray result = clipboard({"UTF8_STRING"}).value(0);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_NE(result, sentence);
    QByteArray field;
    ASSERT_TRUE(waitUntil([&] {
        window.write("text\n");
        field = readLine(window);
        return field == "text:" + result;
    }, 10s)) << field.toStdString() << " / result " << result.toStdString();

    const QString chars = QString::number(QString::fromUtf8(sentence).toUcs4().size());
    const QString resultChars = QString::number(QString::fromUtf8(result).toUcs4().size());
    const QStringList capture = log.starting(u"capture: "_s);
    ASSERT_EQ(capture.size(), 2) << capture.join(u'\n').toStdString();
    EXPECT_TRUE(capture[0].startsWith(u"capture: requested from hotkey | trusted=true canPostEvents=true"_s));
    EXPECT_EQ(capture[1], u"capture: path=axtext chars="_s + chars);
    const QStringList sent = log.starting(u"hotkey: "_s).filter(u" sent"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith(u" sent"_s));
    const QStringList paste = log.starting(u"paste: "_s);
    ASSERT_FALSE(paste.isEmpty());
    EXPECT_TRUE(paste[0].startsWith(u"paste: requested from hotkey | trusted=true"_s));
    EXPECT_TRUE(paste.contains(u"paste: ⌘V posted via the session tap (proven=false)"_s)) << paste.join(u'\n').toStdString();
    EXPECT_EQ(paste.last(), u"paste: path=synthpaste chars="_s + resultChars + u" trusted=true"_s);
}

TEST_F(CaptureEndToEnd, ASelectionLeftInAnotherWindowIsNotTaken)
{
    const std::optional<int> port = startEngine();
    ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
    LogTail log;
    startApp(*port, log);
    if (HasFatalFailure())
        return;

    // The sentence selected in one window (it owns PRIMARY), then the user moves to another
    // window where only the cursor stands.
    startSelectedSentence();
    if (HasFatalFailure())
        return;
    QProcess other;
    startClient(other, KIVO_TEST_TEXTWINDOW, {u"--cursor"_s, u"A short note"_s});
    ASSERT_EQ(readLine(other), "ready");

    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    press(keys, "c");
    const auto ended = [&] { return !log.starting(u"hotkey: "_s).filter(u"nothing to take"_s).isEmpty(); };
    const bool done = waitUntil(ended, roadLimit);
    stop(other);
    ASSERT_TRUE(done) << log.lines().join(u'\n').toStdString();

    EXPECT_TRUE(log.lines().contains(u"ax: the selection belongs to a window that is not in front, nothing selected"_s))
        << log.lines().join(u'\n').toStdString();
    // The copy in the front window found nothing selected, and nothing went to the engine.
    EXPECT_TRUE(log.lines().contains(u"capture: ⌘C via the session tap changed nothing"_s));
    EXPECT_EQ(log.starting(u"capture: path="_s), QStringList{u"capture: path=clipboard chars=0"_s});
    EXPECT_TRUE(log.starting(u"hotkey: "_s).filter(u" sent"_s).isEmpty());
}

TEST_F(CaptureEndToEnd, TheTrayIconComesWhenTheTrayAppearsAfterTheApplication)
{
    const QString trayer = QStandardPaths::findExecutable(u"trayer"_s);
    ASSERT_FALSE(trayer.isEmpty()) << "no tray program (trayer) on this machine; scripts/setup installs it";
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xwininfo"_s).isEmpty()) << "no xwininfo; scripts/setup installs it";
    const std::optional<int> port = startEngine();
    ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
    // As at a login where the panel comes up after the application.
    LogTail log;
    startApp(*port, log);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(log.starting(u"menubar: no system tray yet"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(iconInTray(xEnvironment()));

    QProcess tray;
    startClient(tray, trayer.toLocal8Bit().constData(), {});
    const bool docked = waitUntil([&] { return iconInTray(xEnvironment()); }, 30s);
    stop(tray);
    EXPECT_TRUE(docked) << "the icon never went into the tray";
}

} // namespace
