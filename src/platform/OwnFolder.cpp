#include "platform/OwnFolder.h"

#include "core/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr mode_t folderMode = 0700;
// Names tried for another user's folder that is set aside.
constexpr int asideNames = 3;

bool failed(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// The system's description of the last failure.
bool failed(QString* why)
{
    return failed(why, QString::fromLocal8Bit(std::strerror(errno)));
}

bool setAside(const QString& path)
{
    for (int number = 1; number <= asideNames; ++number) {
        QString aside = path + OwnFolder::foreignSuffix.toString();
        if (number > 1)
            aside += u'-' + QString::number(number);
        const QByteArray target = QFile::encodeName(aside);
        struct stat taken {};
        if (::lstat(target.constData(), &taken) == 0)
            continue;
        // Renaming an entry needs only the right to write the folder it is in, which is ours.
        return ::rename(QFile::encodeName(path).constData(), target.constData()) == 0;
    }
    errno = EEXIST;
    return false;
}

bool ownFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

namespace OwnFolder {

bool ensure(const QString& path, QString* why)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!PrivateFolder::ensure(parent))
        return failed(why, parent + QStringLiteral(" is no folder"));
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0) {
        if (ownFolder(info))
            return (info.st_mode & 07777) == folderMode || ::chmod(native.constData(), folderMode) == 0 || failed(why);
        const bool cleared = S_ISDIR(info.st_mode) ? setAside(path) : ::unlink(native.constData()) == 0;
        if (!cleared)
            return failed(why);
    } else if (errno != ENOENT) {
        return failed(why);
    }
    if (::mkdir(native.constData(), folderMode) != 0) {
        // A folder that another process of ours made meanwhile will do.
        if (errno != EEXIST || ::lstat(native.constData(), &info) != 0 || !ownFolder(info))
            return failed(why);
    }
    // The umask may have taken bits away from 0700, or another process made it wider.
    return ::chmod(native.constData(), folderMode) == 0 || failed(why);
}

} // namespace OwnFolder
