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

// What the entry is, for the log.
QString described(const struct stat& info, uid_t user)
{
    const bool ours = info.st_uid == user;
    if (S_ISDIR(info.st_mode))
        return ours ? u"a folder of ours"_s : u"another user's folder"_s;
    if (S_ISLNK(info.st_mode))
        return u"a link"_s;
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

Action judge(const struct stat& info, uid_t user, Use use)
{
    if (S_ISDIR(info.st_mode))
        return Action::SetAside;
    if (!S_ISREG(info.st_mode))
        return Action::Remove;
    const bool open = (info.st_mode & othersBits) != 0;
    if (use == Use::Disposable)
        return notOwn(info, user) || open ? Action::Remove : Action::Keep;
    if (notOwn(info, user) || (open && use == Use::Appended))
        return Action::SetAside;
    return Action::Keep;
}

bool setAsideIfNotOwn(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !notOwn(info, ::geteuid()))
        return true;
    return setAside(path, info, described(info, ::geteuid()));
}

bool clear(const QString& path, Use use)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return true;
    const uid_t user = ::geteuid();
    const Action action = judge(info, user, use);
    if (action == Action::Keep)
        return true;
    const QString what = described(info, user);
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
