#include "platform/OwnFiles.h"

#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "platform/OwnFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What an earlier start set aside: the foreign suffix, and a number when the first was taken.
bool setAsideEarlier(const QString& name)
{
    const QRegularExpression aside(
        QRegularExpression::escape(OwnFolder::foreignSuffix.toString()) + u"(-[0-9]+)?$"_s);
    return aside.match(name).hasMatch();
}

constexpr mode_t othersBits = S_IRWXG | S_IRWXO;
constexpr mode_t privateMode = 0600;

constexpr mode_t othersWrite = S_IWGRP | S_IWOTH;
// Says whether the system guards second names (fs.protected_hardlinks): "1" when it does.
constexpr QStringView guardSetting = u"/proc/sys/fs/protected_hardlinks";
constexpr qint64 guardSettingBytes = 16;

// A regular file of ours whose other names, if it has any, no other user could have made.
bool ourFile(const struct stat& info, uid_t user, bool guarded)
{
    return S_ISREG(info.st_mode) && info.st_uid == user
        && (info.st_nlink == 1 || (guarded && (info.st_mode & othersWrite) == 0));
}

// What the entry is, for the log.
QString described(const struct stat& info, const std::optional<struct stat>& named, uid_t user)
{
    const bool ours = info.st_uid == user;
    if (S_ISDIR(info.st_mode))
        return ours ? u"a folder of ours"_s : u"another user's folder"_s;
    if (S_ISLNK(info.st_mode)) {
        if (!ours)
            return u"another user's link"_s;
        if (!named)
            return u"a link of ours that leads nowhere"_s;
        return u"a link of ours to "_s + described(*named, std::nullopt, user);
    }
    if (S_ISFIFO(info.st_mode))
        return u"a pipe"_s;
    if (!S_ISREG(info.st_mode))
        return u"no file (a socket or a device)"_s;
    if (!ours)
        return u"another user's file"_s;
    if (info.st_nlink != 1)
        return u"a file of ours with another name elsewhere (a hard link)"_s;
    return u"a file of ours that other users could open"_s;
}

// Sets the entry aside and says so; a file of ours set aside is narrowed, so that nobody opens
// it anew (a descriptor opened earlier reads only what it held).
bool setAside(const QString& path, const struct stat& info, const QString& what)
{
    const std::optional<QString> aside = OwnFolder::setAside(path);
    if (!aside) {
        NativeLog::write(u"own files: "_s + path + u" is "_s + what + u"; it could not be set aside"_s);
        return false;
    }
    if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        ::chmod(QFile::encodeName(*aside).constData(), privateMode);
    NativeLog::write(u"own files: "_s + path + u" was "_s + what + u"; set aside as "_s + *aside);
    return true;
}

} // namespace

namespace OwnFiles {

bool notOwn(const struct stat& info, uid_t user)
{
    return S_ISREG(info.st_mode) && (info.st_uid != user || info.st_nlink != 1);
}

bool secondNamesGuarded()
{
    QFile setting(guardSetting.toString());
    return setting.open(QIODevice::ReadOnly) && setting.read(guardSettingBytes).trimmed() == "1";
}

Action judge(const struct stat& atName, const std::optional<struct stat>& named, uid_t user, Use use,
             bool guarded)
{
    if (S_ISDIR(atName.st_mode))
        return Action::SetAside;
    // Only the user can make a link that is theirs; one that leads to no file of theirs is still
    // theirs, so it is set aside rather than removed.
    if (S_ISLNK(atName.st_mode) && use == Use::Followed && atName.st_uid == user)
        return named && ourFile(*named, user, guarded) ? Action::Keep : Action::SetAside;
    if (!S_ISREG(atName.st_mode))
        return Action::Remove;
    const bool open = (atName.st_mode & othersBits) != 0;
    switch (use) {
    case Use::Disposable:
        return notOwn(atName, user) || open ? Action::Remove : Action::Keep;
    case Use::Appended:
        // Every later line reaches each name and every descriptor opened earlier.
        return notOwn(atName, user) || open ? Action::SetAside : Action::Keep;
    case Use::Rewritten:
    case Use::Followed:
        break;
    }
    return ourFile(atName, user, guarded) ? Action::Keep : Action::SetAside;
}

bool setAsideIfNotOwn(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !notOwn(info, ::geteuid()))
        return true;
    return setAside(path, info, described(info, std::nullopt, ::geteuid()));
}

bool clear(const QString& path, Use use)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return true;
    const uid_t user = ::geteuid();
    const std::optional<struct stat> named = OwnFolder::followed(native, info);
    const Action action = judge(info, named, user, use, secondNamesGuarded());
    if (action == Action::Keep)
        return true;
    const QString what = described(info, named, user);
    if (action == Action::SetAside)
        return setAside(path, info, what);
    if (::unlink(native.constData()) != 0) {
        NativeLog::write(u"own files: "_s + path + u" is "_s + what + u"; it could not be removed"_s);
        return false;
    }
    NativeLog::write(u"own files: "_s + path + u" was "_s + what + u"; removed"_s);
    return true;
}

void sweep(const QString& folder, const QList<Name>& names)
{
    if (!PrivateFolder::ensure(folder))
        return;
    const QDir dir(folder);
    QStringList named;
    for (const Name& name : names) {
        clear(dir.filePath(name.name), name.use);
        named.append(name.name);
    }
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : files) {
        if (!named.contains(file) && !setAsideEarlier(file))
            setAsideIfNotOwn(dir.filePath(file));
    }
}

} // namespace OwnFiles
