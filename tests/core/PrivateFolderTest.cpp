/*
 * Checks that folders and files meant for the user alone get modes 0700 and 0600, whatever the
 * umask and whatever mode they had before. It also covers what may already stand at a file's name,
 * such as a link, a pipe or a folder, and how a log that has grown past its bound is moved aside.
 * Most tests work in a temporary folder of their own; the one on the log itself uses the
 * application's support folder and must flush before it looks at modes.
 */
#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using TestSupport::modeOf;

// Sets the umask for one test and puts the old one back.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_old); }
    // A copy would put the old mask back a second time, possibly over one set in between.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

TEST(PrivateFolder, FoldersAre0700AndFiles0600WhateverTheUmask)
{
    // With mask 0 nothing is taken from a requested mode, with 022 a plain 0777 becomes 0755, and
    // with 077 it becomes 0700. Only the last would hide a folder made without an explicit mode.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        // Lives for one round of the loop, so the old mask is back before the next is set.
        const Umask umask(mask);
        QTemporaryDir root;
        const QString nested = QDir(root.path()).filePath(QStringLiteral("a/b/c"));
        ASSERT_TRUE(PrivateFolder::ensure(nested));
        // The folders made on the way are checked too, not just the innermost one.
        for (const char* level : {"a", "a/b", "a/b/c"})
            EXPECT_EQ(modeOf(QDir(root.path()).filePath(QString::fromLatin1(level))), 0700u) << level;

        QFile file(QDir(nested).filePath(QStringLiteral("out.log")));
        ASSERT_TRUE(PrivateFolder::openAppend(file));
        file.write("one\n");
        file.close();
        // The second opening must add to the file, not empty it, and must accept a file that is
        // already there.
        ASSERT_TRUE(PrivateFolder::openAppend(file));
        file.write("two\n");
        file.close();
        EXPECT_EQ(modeOf(file.fileName()), 0600u);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("one\ntwo\n"));
    }
}

TEST(PrivateFolder, AnOpenFolderAndFileAreNarrowed)
{
    // With no mask, the files and folders made here start out as open as their creation asks, and
    // the chmod calls open them fully.
    const Umask umask(0);
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("support"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    QFile file(QDir(folder).filePath(QStringLiteral("server.out")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier run\n");
    file.close();
    ::chmod(QFile::encodeName(file.fileName()).constData(), 0666);

    ASSERT_TRUE(PrivateFolder::ensure(folder));
    ASSERT_TRUE(PrivateFolder::openAppend(file));
    file.close();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(file.fileName()), 0600u);
}

// What stands at a private file's name when an older build left the folder open to others.
TEST(PrivateFolder, NothingIsWrittenThroughALinkOrIntoWhatIsNoFile)
{
    enum class Planted { LinkToUserFile, LinkToNowhere, Pipe, Folder };
    // The names go into the trace, so a failure tells which case it belongs to.
    const struct
    {
        const char* name;
        Planted planted;
        bool opens;   // a link or a pipe is replaced by a file of our own; a folder is refused
    } cases[] = {
        {"a link to a file of the user's", Planted::LinkToUserFile, true},
        {"a link to a name that does not exist", Planted::LinkToNowhere, true},
        // Opened as it is, a pipe would hold the writer until something reads it.
        {"a pipe", Planted::Pipe, true},
        {"a folder", Planted::Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QDir dir(root.path());
        // The target lies outside the support folder, where a write through the link would show.
        const QString target = dir.filePath(QStringLiteral("notes.txt"));
        const QString name = dir.filePath(QStringLiteral("support/native.log"));
        ASSERT_TRUE(PrivateFolder::ensure(dir.filePath(QStringLiteral("support"))));
        switch (c.planted) {
        case Planted::LinkToUserFile: {
            QFile notes(target);
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            notes.write("the user's own words\n");
            notes.close();
            ::chmod(QFile::encodeName(target).constData(), 0644);
            // QFile::link makes the link at its second argument, pointing to this file.
            ASSERT_TRUE(QFile::link(target, name));
            break;
        }
        case Planted::LinkToNowhere:
            ASSERT_TRUE(QFile::link(target, name));
            break;
        case Planted::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
            break;
        case Planted::Folder:
            ASSERT_TRUE(QDir().mkdir(name));
            break;
        }

        QFile file(name);
        ASSERT_EQ(PrivateFolder::openAppend(file), c.opens);
        if (c.opens) {
            file.write("line\n");
            file.close();
            // The name must now be a plain file. Reading the line back alone would not show this,
            // as it would also succeed through the link.
            EXPECT_FALSE(QFileInfo(name).isSymLink());
            EXPECT_EQ(modeOf(name), 0600u);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("line\n"));
        }
        if (c.planted == Planted::LinkToUserFile) {
            QFile notes(target);
            ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
            EXPECT_EQ(notes.readAll(), QByteArray("the user's own words\n"));
            // The mode is compared as well, since chmod follows links and could have narrowed the
            // user's file from 0644 to 0600.
            EXPECT_EQ(modeOf(target), 0644u);
        } else {
            // In the other cases nothing was made at the target. Opening a dangling link for
            // writing would have created notes.txt there.
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

TEST(PrivateFolder, AFileAtTheNameIsNoFolder)
{
    QTemporaryDir root;
    const QString path = QDir(root.path()).filePath(QStringLiteral("taken"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The path exists, but as a file, so ensure has to report failure for it and for a folder
    // beneath it.
    EXPECT_FALSE(PrivateFolder::ensure(path));
    EXPECT_FALSE(PrivateFolder::ensure(QDir(path).filePath(QStringLiteral("below"))));
}

TEST(PrivateFolder, TheLogNarrowsTheSupportFolderAndItself)
{
    const Umask umask(0);
    const QString folder = AppPaths::supportDir();
    const QString log = QDir(folder).filePath(QStringLiteral("native.log"));
    // Makes sure that both the folder and the log exist before their modes are widened.
    NativeLog::write(QStringLiteral("test: first"));
    NativeLog::flush();
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    ::chmod(QFile::encodeName(log).constData(), 0666);
    // The modes are put right by the next line written, without a restart of the program.
    NativeLog::write(QStringLiteral("test: second"));
    NativeLog::flush();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(log), 0600u);

    // A log made anew in the running program gets 0600 as well, even with the mask at 0.
    ASSERT_TRUE(QFile::remove(log));
    NativeLog::write(QStringLiteral("test: third"));
    NativeLog::flush();
    EXPECT_EQ(modeOf(log), 0600u);
}

} // namespace

TEST(PrivateFolder, ALogPastItsBoundIsMovedAsideAndBegunAnew)
{
    QTemporaryDir root;
    const QString path = QDir(root.path()).filePath(QStringLiteral("native.log"));
    QFile file(path);
    // The second argument is the number of bytes about to be written; openLog moves the file aside
    // when its size plus this number would pass logBound.
    ASSERT_TRUE(PrivateFolder::openLog(file, 0));
    const QByteArray line(1024, 'x');
    // Stops when one more block would pass the bound, so the file ends at most 1023 bytes short of
    // it.
    while (file.size() + line.size() <= PrivateFolder::logBound)
        file.write(line);
    file.close();
    const qint64 full = QFileInfo(path).size();

    // Room for the line: appended where it is.
    ASSERT_TRUE(PrivateFolder::openLog(file, PrivateFolder::logBound - full));
    file.close();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".1")));
    // One byte more: the file becomes the older one and a new one is begun, 0600.
    ASSERT_TRUE(PrivateFolder::openLog(file, PrivateFolder::logBound - full + 1));
    file.write("the newest line\n");
    file.close();
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".1")).size(), full);
    // sizeof counts the closing zero byte, so one is taken off: 16 bytes for the 15 letters and
    // spaces and the line break.
    EXPECT_EQ(QFileInfo(path).size(), qint64(sizeof("the newest line\n") - 1));
    EXPECT_EQ(modeOf(path), 0600u);
    // The next time round the older one is replaced: two files at most.
    ASSERT_TRUE(PrivateFolder::openLog(file, PrivateFolder::logBound));
    file.close();
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".1")).size(), qint64(sizeof("the newest line\n") - 1));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files).size(), 2);
}
