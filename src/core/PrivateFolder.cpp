#include "core/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QFile::Permissions folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions fileMode = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions othersMode = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Missing folders are made one at a time, each 0700 from the start: a parent made wider for a
// moment would let another user in before it is narrowed.
bool create(const QString& path)
{
    if (QFileInfo::exists(path))
        return QFileInfo(path).isDir();
    const QString parent = QFileInfo(path).absolutePath();
    if (parent == path || !create(parent))
        return false;
    // The umask can only take bits from 0700; a folder another process made meanwhile is fine.
    return QDir().mkdir(path, folderMode) || QFileInfo(path).isDir();
}

} // namespace

namespace PrivateFolder {

bool ensure(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!create(absolute))
        return false;
    if (QFileInfo(absolute).permissions() & othersMode)
        QFile::setPermissions(absolute, folderMode);
    return true;
}

bool openAppend(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, fileMode))
        return false;
    if (file.permissions() & othersMode)
        file.setPermissions(fileMode);
    return true;
}

} // namespace PrivateFolder
