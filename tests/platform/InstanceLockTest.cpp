/*
 * Checks that a lock path has one holder at a time, that the hold ends with its object, and that a
 * path that cannot be used is told apart from a lock someone else has. Two InstanceLock objects in
 * one process play the part of two running programs.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(InstanceLock, OneHolderAtATimeUntilItGoes)
{
    QTemporaryDir dir;
    // The support folder does not exist yet, so acquire() has to make it.
    const QString path = dir.filePath(u"support/instance.lock"_s);
    auto first = std::make_unique<InstanceLock>();
    ASSERT_EQ(first->acquire(path), InstanceLock::Outcome::Held);
    EXPECT_EQ(first->acquire(path), InstanceLock::Outcome::Held);   // asking again changes nothing
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    InstanceLock second;
    EXPECT_EQ(second.acquire(path), InstanceLock::Outcome::Taken);
    // A taken lock is an ordinary answer, so it leaves no failure text.
    EXPECT_TRUE(second.failure().isEmpty());

    // A child started while the lock is held (the engine) does not keep it.
    QProcess child;
    // The child outlives the check below. Had it inherited the lock, the second acquire() would
    // still answer Taken after the first holder is gone.
    child.start(u"/bin/sleep"_s, {u"30"_s});
    ASSERT_TRUE(child.waitForStarted());
    first.reset();
    EXPECT_EQ(second.acquire(path), InstanceLock::Outcome::Held);
    child.kill();
    child.waitForFinished();
}

TEST(InstanceLock, AFileThatCannotBeOpenedIsAFailureNotATakenLock)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    InstanceLock lock;
    // A plain file stands where the path needs a folder, so the open fails for whoever runs the
    // test.
    EXPECT_EQ(lock.acquire(dir.filePath(u"plain/instance.lock"_s)), InstanceLock::Outcome::Failed);
    EXPECT_FALSE(lock.failure().isEmpty());

    // A link at the name is not followed.
    const QString linked = dir.filePath(u"linked.lock"_s);
    ASSERT_TRUE(QFile::link(dir.filePath(u"target"_s), linked));
    EXPECT_EQ(lock.acquire(linked), InstanceLock::Outcome::Failed);
    // The link's target was never made; opening through the link with creation would have left it
    // here.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"target"_s)));
}
