#include "platform/OwnFolder.h"

#include "core/NativeLog.h"
#include "core/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr mode_t folderMode = 0700;
// Names tried for another user's entry that is set aside.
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

bool ownFolder(const struct stat& info, uid_t user)
{
    return S_ISDIR(info.st_mode) && info.st_uid == user;
}

// Clears the name for a folder of our own, and says in the log what went.
bool clear(const QString& path, OwnFolder::Found found, QString* why)
{
    if (found == OwnFolder::Found::Foreign) {
        const std::optional<QString> aside = OwnFolder::setAside(path);
        if (!aside)
            return failed(why);
        NativeLog::write(u"own folder: "_s + path + u" was another user's folder; set aside as "_s + *aside);
        return true;
    }
    const QFileInfo there(path);
    const QString what = there.isSymLink() ? u"a link to "_s + there.symLinkTarget() : u"no folder of ours"_s;
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return failed(why);
    NativeLog::write(u"own folder: "_s + path + u" was "_s + what + u"; removed for a folder of our own"_s);
    return true;
}

} // namespace

namespace OwnFolder {

std::optional<struct stat> followed(const QByteArray& native, const struct stat& atName)
{
    struct stat named {};
    if (!S_ISLNK(atName.st_mode) || ::stat(native.constData(), &named) != 0)
        return std::nullopt;
    return named;
}

Found classify(const struct stat& atName, const std::optional<struct stat>& named, uid_t user)
{
    if (ownFolder(atName, user))
        return Found::Own;
    if (S_ISDIR(atName.st_mode))
        return Found::Foreign;
    if (S_ISLNK(atName.st_mode) && atName.st_uid == user && named && ownFolder(*named, user))
        return Found::Own;
    return Found::Other;
}

std::optional<QString> setAside(const QString& path)
{
    for (int number = 1; number <= asideNames; ++number) {
        QString aside = path + foreignSuffix.toString();
        if (number > 1)
            aside += u'-' + QString::number(number);
        const QByteArray target = QFile::encodeName(aside);
        struct stat taken {};
        if (::lstat(target.constData(), &taken) == 0)
            continue;
        // Renaming an entry needs only the right to write the folder it is in, which is ours.
        if (::rename(QFile::encodeName(path).constData(), target.constData()) != 0)
            return std::nullopt;
        return aside;
    }
    errno = EEXIST;
    return std::nullopt;
}

bool ensure(const QString& path, QString* why)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!PrivateFolder::ensure(parent))
        return failed(why, parent + u" is no folder"_s);
    const QByteArray native = QFile::encodeName(path);
    const uid_t user = ::geteuid();
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0) {
        const std::optional<struct stat> named = followed(native, info);
        const Found found = classify(info, named, user);
        // Through a link of the user's own, the folder it names is narrowed.
        const mode_t mode = (named ? named->st_mode : info.st_mode) & 07777;
        if (found == Found::Own)
            return mode == folderMode || ::chmod(native.constData(), folderMode) == 0 || failed(why);
        if (!clear(path, found, why))
            return false;
    } else if (errno != ENOENT) {
        return failed(why);
    }
    if (::mkdir(native.constData(), folderMode) != 0) {
        // A folder that another process of ours made meanwhile will do.
        if (errno != EEXIST || ::lstat(native.constData(), &info) != 0 || !ownFolder(info, user))
            return failed(why);
    }
    // The umask may have taken bits away from 0700, or another process made it wider.
    return ::chmod(native.constData(), folderMode) == 0 || failed(why);
}

} // namespace OwnFolder
