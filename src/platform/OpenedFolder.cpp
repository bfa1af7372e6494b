/*
 * Holds a directory descriptor and does all listing, reading and removing relative to it, so
 * renaming or replacing the folder's path later does not change which folder is used. An object
 * owns its descriptor, and -1 marks one that has been moved from.
 */
#include "platform/OpenedFolder.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

std::optional<OpenedFolder> OpenedFolder::open(const QString& path)
{
    const QFileInfo folder(path);
    const int above = ::open(QFile::encodeName(folder.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above < 0)
        return std::nullopt;
    // Opening the last name from its parent lets O_NOFOLLOW refuse a link there. A path ending in
    // a slash has an empty last name, so this fails and no folder is returned.
    const int fd = ::openat(above, QFile::encodeName(folder.fileName()).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(above);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // Checked on the open descriptor, so the answer holds for the very folder that will be used.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return std::nullopt;
    }
    return OpenedFolder(fd);
}

// Leaving -1 behind keeps the two objects from closing the same descriptor.
OpenedFolder::OpenedFolder(OpenedFolder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

OpenedFolder& OpenedFolder::operator=(OpenedFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

OpenedFolder::~OpenedFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList OpenedFolder::names() const
{
    QStringList found;
    // A descriptor of its own: closing the listing closes it.
    const int listed = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (listed < 0)
        return found;
    // The duplicate shares its read position with m_fd; without the rewind below, a second call
    // would start where the first ended and find nothing.
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return found;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            found.append(name);
    }
    ::closedir(dir);
    return found;
}

std::optional<PrivateFile::Content> OpenedFolder::read(const QString& name, qsizetype limit) const
{
    return PrivateFile::readIn(m_fd, name, limit);
}

bool OpenedFolder::remove(const QString& name) const
{
    return PrivateFile::removeIn(m_fd, name);
}
