// The start's sweep knows every name that the application and the toolkit open in the support
// folder: what another user left at them, while an older build kept the folder open, neither
// takes the instance lock nor holds the preferences' save, nor keeps the held inbox text out.
#include "app/LaunchSweep.h"

#include "app/SingleInstance.h"
#include "core/AppPaths.h"
#include "core/UserDefaults.h"
#include "model/HeldInbox.h"
#include "platform/InstanceLock.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(LaunchSweep, NothingLeftAtTheApplicationsNamesHoldsItsLocksOrItsHeldText)
{
    const QString support = AppPaths::supportDir();
    ASSERT_TRUE(QDir().mkpath(support));
    ASSERT_EQ(::chmod(QFile::encodeName(support).constData(), 0777), 0);
    // A pipe at the instance lock, locked by someone else.
    const QString instance = SingleInstance::lockPath(support);
    ASSERT_EQ(::mkfifo(QFile::encodeName(instance).constData(), 0666), 0);
    const int holder = ::open(QFile::encodeName(instance).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // Folders at the toolkit's locks of the preferences: no stale-lock check removes one.
    const QStringList locks = UserDefaults::lockPaths();
    for (const QString& lock : locks)
        ASSERT_TRUE(QDir().mkdir(lock)) << lock.toStdString();
    // Folders at the held inbox text and at the copy staged beside it, which no save replaces.
    const QStringList held{HeldInbox::path(), HeldInbox::path() + PrivateFile::stagedSuffix.toString()};
    for (const QString& path : held)
        ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();

    LaunchSweep::run();

    InstanceLock lock;
    EXPECT_EQ(lock.acquire(instance), InstanceLock::Outcome::Held);
    for (const QString& path : locks) {
        QLockFile toolkitLock(path);
        EXPECT_TRUE(toolkitLock.tryLock(0)) << path.toStdString();
    }
    EXPECT_TRUE(HeldInbox::keep(InboxItem{u"a text from the AI app"_s, u"draft"_s}));
    HeldInbox::drop();
    ::close(holder);
}
