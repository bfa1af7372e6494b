// The files of the user's own in a folder others could once write: another user's file, or a
// second name of ours in a folder of theirs, is set aside before anything reads or writes it.
#include "platform/OwnFiles.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "platform/OwnFolder.h"
#include "support/FileMode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using TestSupport::modeOf;
using TestSupport::readFile;
using TestSupport::statusOf;
using TestSupport::writeFile;

namespace {

// Another user's, as an older build's open folder let them make it.
constexpr uid_t otherUser = 65534;

} // namespace

// The rule on statuses of real entries with another owner or link count put in, so that it is
// tried without the right to make another user's files.
TEST(OwnFiles, OnlyAFileOfTheUsersWithOneNameIsTheirs)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(writeFile(dir.filePath(u"file"_s), u"a file\n"_s));
    ASSERT_TRUE(dir.mkdir(u"folder"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe"_s)).constData(), 0600), 0);
    const uid_t user = ::geteuid();
    const auto changed = [](struct stat info, uid_t owner, nlink_t links) {
        info.st_uid = owner;
        info.st_nlink = links;
        return info;
    };
    const struct stat file = statusOf(dir.filePath(u"file"_s));
    const struct stat folder = statusOf(dir.filePath(u"folder"_s));
    const struct stat pipe = statusOf(dir.filePath(u"pipe"_s));
    const struct
    {
        const char* name;
        struct stat info;
        bool notOwn;
    } cases[] = {
        {"the user's file", file, false},
        {"another user's file", changed(file, user + 1, 1), true},
        {"the user's file with a second name", changed(file, user, 2), true},
        // Left to the opener, which never writes into what is no regular file.
        {"another user's folder", changed(folder, user + 1, 2), false},
        {"another user's pipe", changed(pipe, user + 1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnFiles::notOwn(c.info, user), c.notOwn);
    }
}

TEST(OwnFiles, TheSweepSetsAsideWhatIsNotTheUsersAndTheNextWriteGoesToAFreshFile)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString folder = dir.filePath(u"support"_s);
    ASSERT_TRUE(dir.mkdir(u"support"_s));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QDir support(folder);
    // A second name, in a folder of another's, for the log of the user's own.
    const QString log = support.filePath(u"native.log"_s);
    const QString elsewhere = dir.filePath(u"kept-by-another"_s);
    ASSERT_TRUE(writeFile(log, u"an older run's line\n"_s));
    ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(elsewhere).constData()), 0);
    // The user's own, and what an earlier start set aside: both stay as they are.
    ASSERT_TRUE(writeFile(support.filePath(u"inbox-held.json"_s), u"{}"_s));
    const QString earlier = support.filePath(u"server.out"_s) + OwnFolder::foreignSuffix.toString() + u"-2"_s;
    ASSERT_TRUE(writeFile(earlier, u"set aside before\n"_s));
    ASSERT_EQ(::link(QFile::encodeName(earlier).constData(), QFile::encodeName(dir.filePath(u"other"_s)).constData()), 0);

    OwnFiles::sweep(folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    const QString logAside = log + OwnFolder::foreignSuffix.toString();
    EXPECT_EQ(readFile(logAside), QByteArray("an older run's line\n"));
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(readFile(support.filePath(u"inbox-held.json"_s)), QByteArray("{}"));
    EXPECT_EQ(readFile(earlier), QByteArray("set aside before\n"));

    // What is written at the name now reaches no other name.
    QFile file(log);
    ASSERT_TRUE(PrivateFolder::openAppend(file));
    file.write("a new line\n");
    file.close();
    EXPECT_EQ(readFile(elsewhere), QByteArray("an older run's line\n"));
    EXPECT_EQ(statusOf(log).st_nlink, nlink_t(1));

    NativeLog::flush();
    const std::string said = readFile(QDir(AppPaths::supportDir()).filePath(u"native.log"_s)).toStdString();
    EXPECT_THAT(said, testing::HasSubstr((u"own files: "_s + log + u" was a file of ours with another name"_s).toStdString()));
}

TEST(OwnFiles, TheSweepSetsAsideAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user can only be made as root";
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(u"support"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QString defaults = QDir(folder).filePath(u"defaults.ini"_s);
    ASSERT_TRUE(writeFile(defaults, u"[General]\nplanted=yes\n"_s));
    ASSERT_EQ(::chown(QFile::encodeName(defaults).constData(), otherUser, otherUser), 0);

    OwnFiles::sweep(folder);
    EXPECT_FALSE(QFile::exists(defaults));
    EXPECT_EQ(readFile(defaults + OwnFolder::foreignSuffix.toString()), QByteArray("[General]\nplanted=yes\n"));
    NativeLog::flush();
    EXPECT_THAT(readFile(QDir(AppPaths::supportDir()).filePath(u"native.log"_s)).toStdString(),
                testing::HasSubstr((u"own files: "_s + defaults + u" was another user's file"_s).toStdString()));
}

// Without root no file of another user's can be made; the first process's own files are one
// (its command line, in a folder where nothing is ever renamed). The caller learns that it
// stays, and the log says whose it is.
TEST(OwnFiles, AnotherUsersFileThatCannotBeSetAsideIsSaidToStay)
{
    const QString theirs = u"/proc/1/cmdline"_s;
    struct stat info {};
    if (::lstat(QFile::encodeName(theirs).constData(), &info) != 0 || info.st_uid == ::geteuid())
        GTEST_SKIP() << "the first process is this user's, or hidden from them";
    EXPECT_FALSE(OwnFiles::setAsideIfNotOwn(theirs));
    NativeLog::flush();
    EXPECT_THAT(readFile(QDir(AppPaths::supportDir()).filePath(u"native.log"_s)).toStdString(),
                testing::HasSubstr((u"own files: "_s + theirs + u" is another user's file; it could not be set aside"_s)
                                       .toStdString()));
}
