// What may stay at a name the application opens in a folder that others could once write
// depends on how the name is used: a log written in place keeps only a private file, a lock
// nothing doubtful, and no name keeps a pipe or a folder (either holds its opener for good).
#include "platform/OwnFiles.h"

#include "core/PrivateFolder.h"
#include "platform/OwnFolder.h"
#include "support/FileMode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using OwnFiles::Action;
using OwnFiles::Use;
using TestSupport::modeOf;
using TestSupport::readFile;
using TestSupport::statusOf;
using TestSupport::writeFile;

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

// Statuses of real entries, with another owner, link count or mode put in, so that every row is
// tried without the right to make another user's files.
TEST(OwnFileUses, WhatStaysAtANameDependsOnHowItIsUsed)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(writeFile(dir.filePath(u"file"_s), u"a file\n"_s));
    ASSERT_EQ(::chmod(native(dir.filePath(u"file"_s)).constData(), 0600), 0);
    ASSERT_TRUE(dir.mkdir(u"folder"_s));
    ASSERT_EQ(::mkfifo(native(dir.filePath(u"pipe"_s)).constData(), 0600), 0);
    ASSERT_EQ(::symlink("file", native(dir.filePath(u"link"_s)).constData()), 0);
    const uid_t user = ::geteuid();
    const auto changed = [user](struct stat info, bool ours, nlink_t links, mode_t mode) {
        info.st_uid = ours ? user : user + 1;
        info.st_nlink = links;
        info.st_mode = (info.st_mode & S_IFMT) | mode;
        return info;
    };
    const struct stat file = statusOf(dir.filePath(u"file"_s));
    const struct stat folder = statusOf(dir.filePath(u"folder"_s));
    const struct stat pipe = statusOf(dir.filePath(u"pipe"_s));
    const struct stat link = statusOf(dir.filePath(u"link"_s));
    const struct
    {
        const char* name;
        struct stat info;
        Action rewritten, appended, disposable;
    } cases[] = {
        {"the user's private file", changed(file, true, 1, 0600), Action::Keep, Action::Keep, Action::Keep},
        {"the user's file others may read", changed(file, true, 1, 0644), Action::Keep, Action::SetAside, Action::Remove},
        {"the user's file others may write", changed(file, true, 1, 0602), Action::Keep, Action::SetAside, Action::Remove},
        {"the user's private file with a second name", changed(file, true, 2, 0600), Action::SetAside, Action::SetAside,
         Action::Remove},
        {"another user's private file", changed(file, false, 1, 0600), Action::SetAside, Action::SetAside, Action::Remove},
        {"the user's folder", changed(folder, true, 2, 0700), Action::SetAside, Action::SetAside, Action::SetAside},
        {"another user's folder", changed(folder, false, 2, 0777), Action::SetAside, Action::SetAside, Action::SetAside},
        {"the user's pipe", changed(pipe, true, 1, 0600), Action::Remove, Action::Remove, Action::Remove},
        {"another user's pipe", changed(pipe, false, 1, 0666), Action::Remove, Action::Remove, Action::Remove},
        {"a link", link, Action::Remove, Action::Remove, Action::Remove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnFiles::judge(c.info, user, Use::Rewritten), c.rewritten);
        EXPECT_EQ(OwnFiles::judge(c.info, user, Use::Appended), c.appended);
        EXPECT_EQ(OwnFiles::judge(c.info, user, Use::Disposable), c.disposable);
    }
}

TEST(OwnFileUses, TheSweepClearsTheNamedEntriesSoNeitherALockNorAReaderHoldsOn)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString folder = dir.filePath(u"support"_s);
    ASSERT_TRUE(dir.mkdir(u"support"_s));
    ASSERT_EQ(::chmod(native(folder).constData(), 0777), 0);
    const QDir support(folder);
    const QString aside = OwnFolder::foreignSuffix.toString();
    // A pipe at the toolkit's lock would hold its stale-lock check in open() for good; a
    // folder there, one that no check removes, keeps the lock from being taken for good.
    const QString lock = support.filePath(u"defaults.ini.lock"_s);
    const QString staleLock = support.filePath(u"defaults.ini.lock.rmlock"_s);
    ASSERT_TRUE(support.mkdir(u"defaults.ini.lock"_s));
    ASSERT_TRUE(writeFile(lock + u"/theirs"_s, u"kept\n"_s));
    ASSERT_EQ(::mkfifo(native(staleLock).constData(), 0666), 0);
    // The user's own log, left open to others, read to its end by a descriptor opened then.
    const QString log = support.filePath(u"native.log"_s);
    ASSERT_TRUE(writeFile(log, u"an older run's line\n"_s));
    ASSERT_EQ(::chmod(native(log).constData(), 0666), 0);
    const int reader = ::open(native(log).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char buffer[256];
    ASSERT_GT(::read(reader, buffer, sizeof buffer), 0);
    // A pipe at a name the application does not use is not its to clear.
    const QString unnamed = support.filePath(u"someone's.pipe"_s);
    ASSERT_EQ(::mkfifo(native(unnamed).constData(), 0666), 0);

    OwnFiles::sweep(folder, {{u"native.log"_s, Use::Appended}, {u"defaults.ini.lock"_s, Use::Disposable},
                             {u"defaults.ini.lock.rmlock"_s, Use::Disposable}});

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(readFile(lock + aside + u"/theirs"_s), QByteArray("kept\n"));
    EXPECT_FALSE(QFile::exists(staleLock));
    QLockFile toolkitLock(lock);
    EXPECT_TRUE(toolkitLock.tryLock(0));
    toolkitLock.unlock();

    EXPECT_EQ(readFile(log + aside), QByteArray("an older run's line\n"));
    EXPECT_EQ(modeOf(log + aside), 0600u);
    QFile file(log);
    ASSERT_TRUE(PrivateFolder::openAppend(file));
    file.write("a later line\n");
    file.close();
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
    EXPECT_EQ(modeOf(log), 0600u);

    EXPECT_TRUE(S_ISFIFO(statusOf(unnamed).st_mode));
}
