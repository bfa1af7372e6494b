// The X11 pieces against a private X server: global grabs, XTest keys, and a synthetic copy from
// another X client with the clipboard's every type kept.
#include "DesktopFakes.h"
#include "Xvfb.h"
#include "desktop/HotkeyCenter.h"
#include "platform/X11GlobalHotkeys.h"
#include "platform/X11Keyboard.h"
#include "platform/X11SelectionReader.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Decodes as UTF-8, for literals and for the paths that the build passes in as macros.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Bounds a single wait, not a whole test: `readLine` starts it afresh for each chunk of output,
// and `stop` can spend it twice, once before and once after the kill.
constexpr int helperLimitMs = 15000;

// GoogleTest builds a new fixture for each test, so each one starts on an X server of its own,
// with no grabs or selections left by another. The server is a member, so it outlives the clients
// and connections a test body holds.
class X11Desktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without the server skips the test; a server that is there but gave no display
        // fails it. Either way the test body does not run.
        if (server.missing())
            GTEST_SKIP() << qPrintable(server.problem());
        ASSERT_FALSE(server.display().isEmpty()) << qPrintable(server.problem());
    }

    // A helper X client on the private display; its first line of output is returned.
    std::unique_ptr<QProcess> startClient(const char* program, const QStringList& args, QByteArray* firstLine)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("DISPLAY"), QString::fromLatin1(server.display()));
        // Puts a Qt helper on the private display even when the test's own environment names
        // another platform.
        env.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        process->setProcessEnvironment(env);
        // Only the error channel is passed through; standard output stays readable here, as it
        // carries the helper's answers.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QString::fromLocal8Bit(program), args);
        // A failed start does not end the test here: the first line comes back empty, and the
        // caller's check of that line stops it.
        EXPECT_TRUE(process->waitForStarted(helperLimitMs));
        *firstLine = readLine(*process);
        return process;
    }

    static QByteArray readLine(QProcess& process)
    {
        // Buffered output is looked at first, because `waitForReadyRead` reports only new data and
        // would wait past a line that had already arrived. When the wait fails, by the limit or
        // the helper's end, whatever is there is returned, perhaps nothing.
        while (!process.canReadLine() && process.waitForReadyRead(helperLimitMs)) {
        }
        return process.readLine().trimmed();
    }

    static void stop(QProcess& process)
    {
        // The end of its standard input is the helper's request to quit; the kill is for one that
        // does not act on it in time.
        process.closeWriteChannel();
        if (!process.waitForFinished(helperLimitMs)) {
            process.kill();
            process.waitForFinished(helperLimitMs);
        }
    }

    Xvfb server;
};

TEST_F(X11Desktop, ASecondGrabOfAltCFromAnotherConnectionFailsWithTheLogLine)
{
    // Each center has its own connection to the same display, and X refuses a grab of a key
    // combination that another client already holds.
    HotkeyCenter first(std::make_unique<X11GlobalHotkeys>(server.display()));
    HotkeyCenter second(std::make_unique<X11GlobalHotkeys>(server.display()));
    LogTail log;
    int captures = 0;
    EXPECT_TRUE(first.registerKey(*HotkeySpec::parse(s("alt+c")), s("capture"), [&] { ++captures; }));
    EXPECT_FALSE(second.registerKey(*HotkeySpec::parse(s("alt+c")), s("capture"), [] {}));
    EXPECT_TRUE(log.lines().contains(s("hotkey: RegisterEventHotKey capture=alt+c keyCode=8 modifiers=2048 -> ok (id=1)")));
    EXPECT_TRUE(log.lines().contains(s("hotkey: RegisterEventHotKey capture=alt+c keyCode=8 modifiers=2048 -> FAILED status=10")))
        << log.lines().join(u'\n').toStdString();
    // The refused grab gave back every lock variant, so another key still works there.
    EXPECT_TRUE(second.registerKey(*HotkeySpec::parse(s("alt+v")), s("paste"), [] {}));

    // Alt+C typed through XTest reaches the first action once, with Caps Lock on as well.
    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    for (const char* key : {"Alt_L", "c"})
        keys.post(s(key), true);
    // Checked between press and release: `c` is down too but is no modifier, so Alt alone is
    // expected.
    EXPECT_EQ(keys.heldModifiers(), KeyModifiers(KeyModifier::Alt));
    for (const char* key : {"c", "Alt_L"})
        keys.post(s(key), false);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return captures == 1; }));
    // X matches a grab against the exact modifier state, so with Caps Lock on this is a different
    // combination from the one above; `captures` goes from 1 to 2.
    for (const char* key : {"Caps_Lock", "Alt_L", "c"})
        keys.post(s(key), true);
    for (const char* key : {"c", "Alt_L", "Caps_Lock"})
        keys.post(s(key), false);
    // Caps Lock is a toggle: the press and release above left it on, and this second tap turns it
    // off.
    keys.post(s("Caps_Lock"), true);
    keys.post(s("Caps_Lock"), false);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return captures == 2; }));
    EXPECT_EQ(keys.heldModifiers(), KeyModifiers());
}

TEST_F(X11Desktop, ASyntheticCopyReadsAnotherClientsSelectionAndKeepsEveryClipboardType)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The two bytes beyond ASCII show that the markup comes back byte for byte.
    const QByteArray html = QByteArray("<p><b>the user's</b> own words \xc3\xbc</p>");
    const QByteArray text = QByteArray("the user's own words");

    QByteArray line;
    // Arguments go in pairs, a type and its data in hex, since a process argument cannot carry the
    // zero bytes of a PNG.
    auto copier = startClient(KIVO_TEST_COPIER,
                              {s("text/plain"), QString::fromLatin1(text.toHex()), s("text/html"),
                               QString::fromLatin1(html.toHex()), s("image/png"), QString::fromLatin1(png.toHex())},
                              &line);
    ASSERT_EQ(line, "owned");
    auto window = startClient(KIVO_TEST_TEXTWINDOW, {s("words selected in another program")}, &line);
    ASSERT_EQ(line, "ready");

    const auto readAll = [&] {
        X11SelectionReader reader(server.display());
        QList<QByteArray> out;
        for (const char* type : {"UTF8_STRING", "text/html", "image/png"}) {
            const auto read = TestSupport::runTask(
                reader.read(SelectionReader::Selection::Clipboard, QByteArray(type), 5s));
            // A failed read becomes text holding its code, so a mismatch shows the cause; 99 marks
            // a task that gave no result at all.
            out << (read && read->data ? *read->data : QByteArray("<nothing: ") + QByteArray::number(read ? read->code : 99) + '>');
        }
        return out;
    };
    const QList<QByteArray> before = readAll();
    // Must hold before going on: two equally failed readings would otherwise pass as a kept
    // clipboard.
    ASSERT_EQ(before, QList<QByteArray>({text, html, png}));

    // The copier stays running throughout, as an X selection's data is served by its owner on
    // request. Its answer is awaited before the clipboard is read again.
    copier->write("copy\n");
    EXPECT_EQ(readLine(*copier), "copied:words selected in another program");
    EXPECT_EQ(readAll(), before);

    X11Keyboard keys(server.display());
    EXPECT_FALSE(keys.frontApplication().isEmpty());
    stop(*window);
    stop(*copier);
}

TEST_F(X11Desktop, TheApplicationRegistersItsTwoHotKeysOnTheDisplay)
{
    LogTail log;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("DISPLAY"), QString::fromLatin1(server.display()));
    env.insert(s("QT_QPA_PLATFORM"), s("xcb"));
    // No bus: this run must not meet another copy of the application.
    env.insert(s("DBUS_SESSION_BUS_ADDRESS"), s("unix:path=") + TestSupport::tempRoot() + s("/no-bus"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(s(KIVO_BUNDLE_DIR "/bin/kivo-vavad"), {});
    ASSERT_TRUE(app.waitForStarted(helperLimitMs));
    // Compared as a whole list, so order counts and an extra "hotkey:" line fails too. `opt+c`
    // gives the same key code and modifiers as `alt+c` in the grab test.
    const QStringList expected{s("hotkey: InstallEventHandler -> ok"),
                               s("hotkey: RegisterEventHotKey capture=opt+c keyCode=8 modifiers=2048 -> ok (id=1)"),
                               s("hotkey: RegisterEventHotKey paste=opt+v keyCode=9 modifiers=2048 -> ok (id=2)")};
    EXPECT_TRUE(TestSupport::waitUntil([&] { return log.starting(s("hotkey:")) == expected; }, 30s))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.starting(s("launch: ax trusted=true canPostEvents=true")).size() == 1);
    // Sends SIGTERM, which the application must turn into an ordinary exit for the code to be 0.
    app.terminate();
    if (!app.waitForFinished(helperLimitMs)) {
        app.kill();
        app.waitForFinished(helperLimitMs);
    }
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(X11Desktop, ThePrimarySelectionIsReadWithoutWaitingOnAnAbsentOwner)
{
    // Nothing has selected text on this new server, so the read must give a result with no data
    // and the code `refused`.
    X11SelectionReader reader(server.display());
    const auto read = TestSupport::runTask(reader.read(SelectionReader::Selection::Primary, "UTF8_STRING", 2s));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->data, std::nullopt);
    EXPECT_EQ(read->code, SelectionReader::refused);

    QByteArray line;
    auto window = startClient(KIVO_TEST_TEXTWINDOW, {s("primary words")}, &line);
    ASSERT_EQ(line, "ready");
    // Polled, so the test does not depend on the window owning the selection by the time it says
    // "ready". A read without data compares unequal and is tried again.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const auto now = TestSupport::runTask(reader.read(SelectionReader::Selection::Primary, "UTF8_STRING", 2s));
        return now && now->data == QByteArray("primary words");
    }, 10s));
    stop(*window);
}

} // namespace
