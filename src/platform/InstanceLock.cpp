#include "platform/InstanceLock.h"

#include "core/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InstanceLock::Outcome InstanceLock::acquire(const QString& path)
{
    if (m_fd >= 0)
        return Outcome::Held;
    m_failure.clear();
    // The support folder: made private, or narrowed when an older build left it open.
    PrivateFolder::ensure(QFileInfo(path).absolutePath());
    // Not inherited by the engine child, which must not keep the lock after we end. A link at
    // the name is not followed; the file holds nothing, so a folder that others can write is
    // all a foreign file could cost us: a refused lock, never a write elsewhere.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0600);
    if (fd < 0) {
        m_failure = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Failed;
    }
    // A lock of the open file itself: a second open in this process conflicts as well, and
    // the lock ends when the last descriptor closes.
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        m_fd = fd;
        return Outcome::Held;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return Outcome::Taken;
    m_failure = QString::fromLocal8Bit(std::strerror(error));
    return Outcome::Failed;
}
