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

} // namespace

namespace OwnFiles {

bool notOwn(const struct stat& info, uid_t user)
{
    return S_ISREG(info.st_mode) && (info.st_uid != user || info.st_nlink != 1);
}

bool setAsideIfNotOwn(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !notOwn(info, ::geteuid()))
        return true;
    const std::optional<QString> aside = OwnFolder::setAside(path);
    const QString whose = info.st_uid == ::geteuid() ? u"a file of ours with another name elsewhere (a hard link)"_s
                                                     : u"another user's file"_s;
    if (!aside) {
        NativeLog::write(u"own files: "_s + path + u" is "_s + whose + u"; it could not be set aside"_s);
        return false;
    }
    NativeLog::write(u"own files: "_s + path + u" was "_s + whose + u"; set aside as "_s + *aside);
    return true;
}

void sweep(const QString& folder)
{
    if (!PrivateFolder::ensure(folder))
        return;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!setAsideEarlier(name))
            setAsideIfNotOwn(QDir(folder).filePath(name));
    }
}

} // namespace OwnFiles
