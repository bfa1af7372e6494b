// A document rewritten through the window right after launch, with no text rewritten before:
// on a private X server with a window manager, the application on the reference engine, Ctrl+O,
// the document's name typed into the open panel (which opens in the home folder, wherever the
// application was started from), the confirmation sheet confirmed with Return,
// and the result beside its source. A picture of the sheet goes to <build>/test-output/desktop/.
#include "AppOnDesktop.h"

namespace {

using namespace Desktop;

constexpr auto roadLimit = 60s;

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FilesOnADesktop : public AppOnDesktop
{
protected:
    // What was on the screen, for a failure's message.
    std::string windowsSeen(const QByteArray& main) const
    {
        QString seen = u"\nmain "_s + QString::fromLatin1(main) + u", active "_s + QString::fromLatin1(activeWindow());
        for (const ScreenWindow& w : appWindows(0))
            seen += u"\n"_s + QString::fromLatin1(w.id) + u" "_s + w.title + u" "_s + QString::number(w.frame.width());
        return seen.toStdString();
    }

};

TEST_F(FilesOnADesktop, ADocumentPickedRightAfterLaunchIsAskedAboutAndWrittenBesideIt)
{
    // The document is in the home folder, where the open panel opens the first time.
    const QDir docs = QDir::home();
    const QString source = docs.filePath(u"memo.txt"_s);
    const QByteArray written = u"最初の段落です!\n\n次の段落です?\n"_s.toUtf8();
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    const std::optional<int> port = startEngine();
    ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
    LogTail log;
    startApp(*port, log, {u"--writing-lang"_s, u"ja"_s});
    if (HasFatalFailure())
        return;

    // Nothing is rewritten: what the application does by itself gets the engine ready.
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"state=ready "_s).isEmpty(); }, 30s))
        << "the engine never became ready after launch:\n" << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !appWindows(600).isEmpty(); }, 30s)) << "no main window";
    const QByteArray main = appWindows(600).value(0).id;
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == main; }, 10s));

    X11Keyboard keys(server.display());
    ASSERT_TRUE(keys.available());
    press(keys, u"Control_L"_s, u"o"_s);
    const QStringList pickTitles = catalogueTexts(u"files_pick_title"_s);
    std::optional<ScreenWindow> panel;
    ASSERT_TRUE(waitUntil([&] {
        panel = otherWindow(main);
        // The window manager's title carries the application's name after the panel's own.
        return panel && std::ranges::any_of(pickTitles, [&](const QString& t) { return panel->title.startsWith(t); })
            && activeWindow() == panel->id;
    }, 10s)) << "Ctrl+O opened no panel:\n" << log.lines().join(u'\n').toStdString() << windowsSeen(main);

    for (const QString& key : {u"m"_s, u"e"_s, u"m"_s, u"o"_s, u"period"_s, u"t"_s, u"x"_s, u"t"_s, u"Return"_s})
        tap(keys, key);
    std::optional<ScreenWindow> sheet;
    ASSERT_TRUE(waitUntil([&] {
        sheet = otherWindow(main, panel->id);
        return sheet && !otherWindow(main, sheet->id) && activeWindow() == sheet->id;
    }, roadLimit)) << "no confirmation sheet:\n" << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.starting(u"files: plan for "_s), QStringList{u"files: plan for 1 file(s)"_s});
    picture(u"files-confirm-sheet-after-launch"_s);

    // Return presses the sheet's default button: the document is rewritten beside its source,
    // as a draft of its text is, with the lead of the reference engine's default style.
    tap(keys, u"Return"_s);
    const QByteArray rewritten = u"端的に言えば、最初の段落です!\n\n次の段落です?\n"_s.toUtf8();
    QString result;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList found = QDir(docs.path()).entryList({u"memo?*.txt"_s}, QDir::Files);
        result = found.isEmpty() ? QString() : docs.filePath(found[0]);
        return !result.isEmpty() && bytes(result) == rewritten;
    }, roadLimit)) << result.toStdString() << "\n" << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.starting(u"files: start "_s).size(), 1);
    EXPECT_EQ(bytes(source), written) << "the source stays as it was";
    EXPECT_TRUE(log.starting(u"rewrite: "_s).isEmpty()) << "no text was rewritten";
}

} // namespace
