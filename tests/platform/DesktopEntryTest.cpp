// Installed applications as desktop entries: reading them, their file types, and the command
// that opens a file with one.
#include "platform/DesktopEntry.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Supplies the group header, type and name, so a case gives just the lines it is about; the name
// is also what %c expands to.
std::optional<DesktopEntry> entryWith(const QByteArray& lines)
{
    return DesktopEntry::parse(u"/apps/x.desktop"_s, "[Desktop Entry]\nType=Application\nName=Claude\n" + lines);
}

} // namespace

TEST(DesktopEntry, CommandForAFileKeepsItOneArgumentWithoutAShell)
{
    // The space in the name would split the path in two if the command were joined and cut up
    // again.
    const QString file = u"/s/claude/KIVO Vavad.mcpb"_s;
    const struct
    {
        QByteArray exec;
        // No value means that no command can be made: an unclosed quote, an empty Exec or none at
        // all. Elsewhere %u gives a file URL with the space as %20, %f and %F give the plain path,
        // and a line with no file code gets the path added at the end. In the escape case the
        // entry holds "a\\$b": the first unescaping leaves \$, the quoting rule turns that into $,
        // and a$b results. Single quotes do not group, so 'rm stays a word of its own.
        std::optional<QStringList> command;
    } cases[] = {
        {"Exec=/opt/claude/claude %u", QStringList{u"/opt/claude/claude"_s, u"file:///s/claude/KIVO%20Vavad.mcpb"_s}},
        {"Exec=claude %F --x", QStringList{u"claude"_s, file, u"--x"_s}},
        {"Exec=claude", QStringList{u"claude"_s, file}},
        {"Exec=\"/opt/my app/claude\" --open %f", QStringList{u"/opt/my app/claude"_s, u"--open"_s, file}},
        {"Exec=claude \"a\\\\$b\" 100%% %i %c", QStringList{u"claude"_s, u"a$b"_s, u"100%"_s, u"--icon"_s, u"claude-icon"_s, u"Claude"_s, file}},
        {"Exec=sh -c 'rm -rf ~' %f", QStringList{u"sh"_s, u"-c"_s, u"'rm"_s, u"-rf"_s, u"~'"_s, file}},
        {"Exec=\"claude", std::nullopt},
        {"Exec=", std::nullopt},
        {"Name=x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec.toStdString());
        const std::optional<DesktopEntry> entry = entryWith(c.exec + "\nIcon=claude-icon\n");
        // The entry must parse even where Exec is unusable; it is commandFor() that then gives
        // nothing.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->commandFor(file), c.command);
    }
}

TEST(DesktopEntry, ReadsTheMainGroupOnly)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(
        u"/a.desktop"_s, "# c\n[Desktop Entry]\nType=Application\nMimeType=text/plain;application/x-MCPB;\n"
                         "MimeType=other/ignored;\n[Desktop Action new]\nMimeType=x/y;\nExec=evil\n");
    ASSERT_TRUE(entry);
    // The first MimeType line wins over the second, the action group's is left out, capitals are
    // kept and the closing semicolon adds no empty type.
    EXPECT_EQ(entry->mimeTypes(), (QStringList{u"text/plain"_s, u"application/x-MCPB"_s}));
    EXPECT_FALSE(DesktopEntry::parse(u"/l.desktop"_s, "[Desktop Entry]\nType=Link\nURL=x\n"));
    EXPECT_FALSE(DesktopEntry::parse(u"/n.desktop"_s, "Type=Application\n"));
}

TEST(DesktopEntry, FoundInTheUsersApplicationsFolderAndStartedWithTheFile)
{
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s;
    ASSERT_TRUE(QDir().mkpath(apps));
    QTemporaryDir work;
    const QString seen = work.filePath(u"seen.txt"_s);
    const QString script = work.filePath(u"open.py"_s);
    {
        // The inner scope closes the file, so its content is on disk before the script is run.
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // The script writes beside the target and then renames, because the wait below looks only
        // for the file's existence and must not catch it half written.
        s.write("import sys\nopen(sys.argv[1] + '.part', 'w').write(sys.argv[2])\n"
                "import os\nos.replace(sys.argv[1] + '.part', sys.argv[1])\n");
    }
    const QString path = apps + u"/kivo-test-opener.desktop"_s;
    {
        QFile entry(path);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Opener\nExec=/usr/bin/python3 \"" + script.toUtf8()
                     + "\" \"" + seen.toUtf8() + "\" %f\n")
                        .constData());
    }
    const std::optional<DesktopEntry> found = DesktopEntry::find(u"kivo-test-opener.desktop"_s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), path);
    EXPECT_FALSE(DesktopEntry::find(u"kivo-test-missing.desktop"_s));
    // Followed as a path this would reach the entry just written, so an empty answer shows that
    // the name is refused, not that the file is missing.
    EXPECT_FALSE(DesktopEntry::find(u"../applications/kivo-test-opener.desktop"_s));

    // Spaces, quotes and a dollar sign must all reach the script as one unchanged argument.
    const QString file = work.filePath(u"a \"b\" $c.mcpb"_s);
    EXPECT_EQ(found->launch(file), std::nullopt);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(seen); }));
    QFile result(seen);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), file);

    // Appended text still falls in the main group, the only one in the file. The entry found a
    // moment ago must now be passed over though its file is there.
    QFile hidden(path);
    ASSERT_TRUE(hidden.open(QIODevice::Append));
    hidden.write("Hidden=true\n");
    hidden.close();
    EXPECT_FALSE(DesktopEntry::find(u"kivo-test-opener.desktop"_s));
    // The applications folder is not part of the temporary folder, so the entry has to be removed
    // by hand.
    QFile::remove(path);
}
