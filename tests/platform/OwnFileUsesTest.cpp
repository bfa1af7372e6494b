// What may stay at a name the application opens in a folder that others could once write
// depends on how the name is used: a log written in place keeps only a private file, a lock
// nothing doubtful, and no name keeps a pipe or a folder (either holds its opener for good).
#include "platform/OwnFiles.h"

#include "core/PrivateFolder.h"
#include "platform/OwnFolder.h"
#include "support/FileMode.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

using namespace Qt::StringLiterals;
using OwnFiles::Action;
using OwnFiles::Use;
using TestSupport::modeOf;
using TestSupport::readFile;
using TestSupport::statusOf;
using TestSupport::writeFile;

namespace OwnFiles {

// Names the action in a failure.
void PrintTo(Action action, std::ostream* out)
{
    *out << (action == Action::Keep ? "Keep" : action == Action::Remove ? "Remove" : "SetAside");
}

} // namespace OwnFiles

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

// Statuses of real entries, with another owner, link count or mode put in, so that every row is
// tried without the right to make another user's files. `named` is what a link leads to; `guarded`
// whether the system lets a user link only files they may read and write.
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
    const struct stat ownLink = changed(link, true, 1, 0777);
    const struct stat privateFile = changed(file, true, 1, 0600);
    const std::optional<struct stat> nothing;
    constexpr Action keep = Action::Keep;
    constexpr Action aside = Action::SetAside;
    constexpr Action gone = Action::Remove;
    const struct
    {
        const char* name;
        struct stat info;
        std::optional<struct stat> named;
        bool guarded;
        Action rewritten, followed, appended, disposable;
    } cases[] = {
        {"the user's private file", privateFile, nothing, true, keep, keep, keep, keep},
        {"the user's file others may read", changed(file, true, 1, 0644), nothing, true, keep, keep, aside, gone},
        // The group alone is others too: a log it could read while it was open is read on.
        {"the user's file its group may read", changed(file, true, 1, 0640), nothing, true, keep, keep, aside, gone},
        {"the user's file others may write", changed(file, true, 1, 0602), nothing, true, keep, keep, aside, gone},
        // Nobody else could have given it a second name: a backup of the user's, made with `cp -al`.
        {"the user's private file with a second name", changed(file, true, 2, 0600), nothing, true, keep, keep, aside,
         gone},
        {"the user's file others may read with a second name", changed(file, true, 2, 0644), nothing, true, keep, keep,
         aside, gone},
        // Others could link it while they could write it.
        {"the user's file others may write with a second name", changed(file, true, 2, 0666), nothing, true, aside,
         aside, aside, gone},
        {"the user's file its group may write with a second name", changed(file, true, 2, 0660), nothing, true, aside,
         aside, aside, gone},
        {"the user's private file with a second name, the system not guarding them", changed(file, true, 2, 0600),
         nothing, false, aside, aside, aside, gone},
        {"another user's private file", changed(file, false, 1, 0600), nothing, true, aside, aside, aside, gone},
        {"the user's folder", changed(folder, true, 2, 0700), nothing, true, aside, aside, aside, aside},
        {"another user's folder", changed(folder, false, 2, 0777), nothing, true, aside, aside, aside, aside},
        {"the user's pipe", changed(pipe, true, 1, 0600), nothing, true, gone, gone, gone, gone},
        {"another user's pipe", changed(pipe, false, 1, 0666), nothing, true, gone, gone, gone, gone},
        // A link of the user's own, as dotfile managers make: followed where the writer follows it.
        {"the user's link to their private file", ownLink, privateFile, true, gone, keep, gone, gone},
        {"the user's link to their private file with a second name", ownLink, changed(file, true, 2, 0600), true, gone,
         keep, gone, gone},
        {"the user's link to their file others may write with a second name", ownLink, changed(file, true, 2, 0666),
         true, gone, aside, gone, gone},
        {"the user's link to their file its group may write with a second name", ownLink,
         changed(file, true, 2, 0660), true, gone, aside, gone, gone},
        {"the user's link to another user's file", ownLink, changed(file, false, 1, 0600), true, gone, aside, gone,
         gone},
        {"the user's link to their folder", ownLink, changed(folder, true, 2, 0700), true, gone, aside, gone, gone},
        {"the user's link to their pipe", ownLink, changed(pipe, true, 1, 0600), true, gone, aside, gone, gone},
        {"the user's link that leads nowhere", ownLink, nothing, true, gone, aside, gone, gone},
        {"another user's link to the user's private file", changed(link, false, 1, 0777), privateFile, true, gone, gone,
         gone, gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnFiles::judge(c.info, c.named, user, Use::Rewritten, c.guarded), c.rewritten);
        EXPECT_EQ(OwnFiles::judge(c.info, c.named, user, Use::Followed, c.guarded), c.followed);
        EXPECT_EQ(OwnFiles::judge(c.info, c.named, user, Use::Appended, c.guarded), c.appended);
        EXPECT_EQ(OwnFiles::judge(c.info, c.named, user, Use::Disposable, c.guarded), c.disposable);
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

// The rule on real links: the user's own link at a followed name stays as it is, and one of
// theirs that leads nowhere is set aside (still their link) rather than removed.
TEST(OwnFileUses, TheUsersOwnLinkAtAFollowedNameStaysAndOneLeadingNowhereIsSetAside)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(u"support"_s) && dir.mkdir(u"dotfiles"_s));
    const QDir support(dir.filePath(u"support"_s));
    ASSERT_TRUE(writeFile(dir.filePath(u"dotfiles/defaults.ini"_s), u"[General]\nmine=yes\n"_s));
    ASSERT_EQ(::symlink("../dotfiles/defaults.ini", native(support.filePath(u"defaults.ini"_s)).constData()), 0);
    ASSERT_EQ(::symlink("../dotfiles/gone.ini", native(support.filePath(u"gone.ini"_s)).constData()), 0);

    LogTail log;
    OwnFiles::sweep(support.path(), {{u"defaults.ini"_s, Use::Followed}, {u"gone.ini"_s, Use::Followed}});

    EXPECT_TRUE(S_ISLNK(statusOf(support.filePath(u"defaults.ini"_s)).st_mode));
    EXPECT_EQ(readFile(support.filePath(u"defaults.ini"_s)), QByteArray("[General]\nmine=yes\n"));
    const QString gone = support.filePath(u"gone.ini"_s);
    EXPECT_FALSE(QFileInfo(gone).isSymLink());
    const QString aside = gone + OwnFolder::foreignSuffix.toString();
    EXPECT_EQ(QFileInfo(aside).symLinkTarget(), dir.filePath(u"dotfiles/gone.ini"_s));
    EXPECT_EQ(log.starting(u"own files: "_s).join(u'\n').toStdString(),
              (u"own files: "_s + gone + u" was a link of ours that leads nowhere; set aside as "_s + aside).toStdString());
}
