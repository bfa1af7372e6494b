// The whole road on a private X server with a window manager: the application with the
// reference engine, another X client's selected sentence taken by Alt+C, and the rewrite typed
// over it by Alt+V, each key held as people hold it; a selection left in a window the user has
// moved away from, which the capture does not take; and a tray that comes after the application.
#include "AppOnDesktop.h"
#include "platform/X11SelectionReader.h"

#include <QBuffer>

namespace {

using namespace Desktop;

constexpr auto roadLimit = 60s;

const QByteArray sentence = "The quarterly report is attached below and I would be grateful if you could read it "
                            "before our meeting on Thursday so that we can agree on the next steps together.";

class CaptureEndToEnd : public AppOnDesktop
{
protected:
    void TearDown() override
    {
        for (QProcess* process : {&window, &copier})
            stop(*process);
        AppOnDesktop::TearDown();
    }

    // Every type of the X clipboard the test put there, as it reads now.
    QList<QByteArray> clipboard(const QList<QByteArray>& types)
    {
        X11SelectionReader reader(server.display());
        QList<QByteArray> out;
        for (const QByteArray& type : types) {
            const auto read = TestSupport::runTask(reader.read(SelectionReader::Selection::Clipboard, type, 5s));
            out << (read && read->data ? *read->data : QByteArray("<none>"));
        }
        return out;
    }

    // Another program's field holding the sentence, all of it selected, with the focus.
    void startSelectedSentence()
    {
        startClient(window, QStringLiteral(KIVO_TEST_TEXTWINDOW), {QString::fromUtf8(sentence)});
        ASSERT_EQ(readLine(window), "ready");
    }

    QProcess copier;
    QProcess window;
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
    startClient(copier, QStringLiteral(KIVO_TEST_COPIER),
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
    // The notice names the paste key the person is to press.
    ASSERT_TRUE(noticeComes(log, u"hud_done_auto"_s, {{u"key"_s, u"Alt+V"_s}}, roadLimit))
        << log.lines().join(u'\n').toStdString();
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
    startClient(other, QStringLiteral(KIVO_TEST_TEXTWINDOW), {u"--cursor"_s, u"A short note"_s});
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
    const std::optional<int> port = startEngine();
    ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
    // As at a login where the panel comes up after the application.
    LogTail log;
    startApp(*port, log);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(log.starting(u"menubar: no system tray yet"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(trayIcon().has_value());

    QProcess tray;
    startClient(tray, trayer, {});
    const bool docked = waitUntil([&] { return trayIcon().has_value(); }, 30s);
    stop(tray);
    EXPECT_TRUE(docked) << "the icon never went into the tray";
}

} // namespace
