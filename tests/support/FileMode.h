#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace TestSupport {

// The permission bits of the file at `path`, the name followed; 07777 when there is none.
inline mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 07777;
    return info.st_mode & 07777;
}

} // namespace TestSupport
