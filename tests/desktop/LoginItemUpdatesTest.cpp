// The autostart entry switched on and off, checked by the desktop's own validator, and what the
// check-only updater makes of a feed.
#include "desktop/FeedUpdater.h"
#include "desktop/LoginItem.h"
#include "platform/XdgAutostart.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// desktop-file-validate's verdict on a file: empty when it has nothing to say.
std::optional<QString> validate(const QString& path)
{
    // A missing program gives no value at all, which differs from the empty text of a file without
    // complaints, so a comparison with an empty string cannot pass by accident.
    const QString program = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (program.isEmpty())
        return std::nullopt;
    QProcess validator;
    // Puts errors and normal output into one text, so a complaint is seen on whichever channel it
    // comes.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(program, {path});
    validator.waitForFinished(30000);
    QString out = QString::fromUtf8(validator.readAll()).trimmed();
    // Failing without a word must not look like a good result, so the exit code becomes the text,
    // such as "exit 1".
    if (validator.exitCode() != 0 && out.isEmpty())
        out = u"exit "_s + QString::number(validator.exitCode());
    return out;
}

} // namespace

// Goes through the whole round: absent, on, on again, off, off again. Each of the four calls
// answers true and leaves one log line.
TEST(LoginItem, TheAutostartEntryTogglesAndValidates)
{
    if (QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    const QString path = LoginItem::entryPath();
    // Stops the test before the file is removed if the path lies outside the configuration folder
    // set in the environment.
    ASSERT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/"_s)) << path.toStdString();
    QFile::remove(path);
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);

    LogTail log;
    EXPECT_TRUE(LoginItem::set(true));
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::Enabled);
    EXPECT_EQ(validate(path), QString());
    // The entry names the application's own icon, and the user's icon theme folder has it at
    // every size a session asks for: the mark, not an empty square.
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // Compares whole lines, so a longer icon name that only starts the same way would not pass.
    EXPECT_TRUE(QString::fromUtf8(entry.readAll()).split(u'\n').contains(u"Icon=rariz.kivo.vavad"_s));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString icon = qEnvironmentVariable("XDG_DATA_HOME") + u"/icons/hicolor/%1x%1/apps/rariz.kivo.vavad.png"_s.arg(size);
        const QImage image(icon);
        ASSERT_EQ(image.size(), QSize(size, size)) << icon.toStdString();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is left clear";
        // A point on the upper half of the middle line, for size 16 the pixel (8, 4). It has to be
        // opaque and clearly more blue than red, which an empty or grey square is not.
        const QColor middle = image.pixelColor(size / 2, size / 4);
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_GT(middle.blue(), middle.red() + 60) << "not the blue of the mark";
    }
    // Registering again replaces the entry in place.
    EXPECT_TRUE(LoginItem::set(true));
    EXPECT_TRUE(LoginItem::set(false));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
    // Taking away what is not there is no failure.
    EXPECT_TRUE(LoginItem::set(false));
    EXPECT_EQ(log.starting(u"loginitem: "_s),
              QStringList({u"loginitem: register ok, status=enabled"_s, u"loginitem: register ok, status=enabled"_s,
                           u"loginitem: unregister ok, status=notRegistered"_s,
                           u"loginitem: unregister ok, status=notRegistered"_s}));
    // Hidden files are listed too, so a temporary file left over from writing the entry would be
    // found.
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The program path holds the characters that have a meaning inside a quoted Exec value. All of it
// has to stay one argument, and the validator has to accept the entry.
TEST(LoginItem, AProgramPathWithSpacesQuotesAndDollarsStaysOneValidArgument)
{
    if (QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    const QString path = TestSupport::tempRoot() + u"/odd.desktop"_s;
    const QString program = u"/opt/KIVO Vavad/bin/kivo \"vavad\" $HOME `x` 100%\\"_s;
    // The line break in the comment text must not reach the file as it is, since it would start a
    // new line of the entry.
    const QString text = XdgAutostart::entryText(u"KIVO Vavad"_s, u"line one\nline two"_s, program, u"rariz.kivo.vavad"_s);
    ASSERT_EQ(XdgAutostart::write(path, text), std::nullopt);
    EXPECT_EQ(validate(path), QString());
    // Escaping happens twice: quoting puts a backslash before a quote, dollar, backtick or
    // backslash, then the entry's string rules double each backslash. So a quote becomes two
    // backslashes and a quote, and the final backslash becomes four. A percent sign is doubled
    // because a single one starts a field code. The line break at the end shows that nothing
    // follows the closing quote.
    EXPECT_TRUE(text.contains(uR"(Exec="/opt/KIVO Vavad/bin/kivo \\"vavad\\" \\$HOME \\`x\\` 100%%\\\\")"_s + u'\n'))
        << text.toStdString();
    EXPECT_TRUE(XdgAutostart::enabled(path));
    QFile hidden(path);
    ASSERT_TRUE(hidden.open(QIODevice::Append));
    // An entry with this key counts as switched off although its file is still there, so the
    // file's existence alone does not decide.
    hidden.write("Hidden=true\n");
    hidden.close();
    EXPECT_FALSE(XdgAutostart::enabled(path));
}

TEST(LoginItem, AFailedRegistrationSaysWhyAndAnswersFalse)
{
    // The autostart folder's place is taken by a file.
    const QString folder = QFileInfo(LoginItem::entryPath()).absolutePath();
    QDir(folder).removeRecursively();
    // The parent has to exist, or the file that blocks the folder's name could not be created.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogTail log;
    EXPECT_FALSE(LoginItem::set(true));
    const QStringList lines = log.starting(u"loginitem: register FAILED "_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u" status=notRegistered"_s)) << lines[0].toStdString();
    // Frees the name again, so a later registration can create the folder.
    QFile::remove(folder);
}

// The running version is 0.1.0. The version is compared before the page matters: the older row has
// no page and still reads as up to date. A newer version opens its page only if the address is a
// web address, so the file address gives no page. A feed without a version gives none either.
TEST(Updates, AFeedOpensOnlyTheWebPageOfANewerVersion)
{
    const struct
    {
        const char* name;
        QJsonObject feed;
        std::optional<QUrl> page;
        QString line;
    } cases[] = {
        {"newer", {{u"version"_s, u"0.2.0"_s}, {u"page"_s, u"https://example.org/get"_s}}, QUrl(u"https://example.org/get"_s),
         u"updates: version 0.2.0 is out; opening https://example.org/get"_s},
        {"the same", {{u"version"_s, u"0.1.0"_s}, {u"page"_s, u"https://example.org/get"_s}}, std::nullopt,
         u"updates: up to date (0.1.0, feed has 0.1.0)"_s},
        {"older", {{u"version"_s, u"0.0.9"_s}}, std::nullopt, u"updates: up to date (0.1.0, feed has 0.0.9)"_s},
        {"newer, but the page is a program", {{u"version"_s, u"1.0"_s}, {u"page"_s, u"file:///tmp/setup.sh"_s}},
         std::nullopt, u"updates: version 1.0 is out, but the feed gives no web page for it"_s},
        {"no version", {{u"page"_s, u"https://example.org/get"_s}}, std::nullopt, u"updates: the feed names no version"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogTail log;
        EXPECT_EQ(FeedUpdater::pageToOpen(c.feed, u"0.1.0"_s), c.page);
        // Each feed leaves exactly one line, so the log always tells why a page was opened or not.
        EXPECT_EQ(log.starting(u"updates: "_s), QStringList{c.line});
    }
    FeedUpdater updater(u"0.1.0"_s);
    // Without a feed address there is nothing to ask; setting one is enough to allow the check.
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.setFeed(QUrl(u"https://example.org/feed.json"_s));
    EXPECT_TRUE(updater.canCheckForUpdates());
}
