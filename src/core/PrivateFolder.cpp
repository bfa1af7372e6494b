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
    // A link at the name (planted while an older build left the folder open to others) would
    // send our lines into whatever file it names, and the narrowing below would change that
    // file's mode; a pipe would hold the writer (and a reader of the file) for good. Either goes,
    // as would a socket or a device, and a file of our own takes its place; a folder is refused.
    // The caller has narrowed the folder, so nobody else can put something at the name between
    // this look and the open.
    const QString path = file.fileName();
    const QFileInfo existing(path);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile() && !existing.isDir())) {
        if (!QFile::remove(path))
            return false;
    } else if (existing.isDir()) {
        return false;
    }
    // A new file is made exclusively, which never follows a link either.
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly, fileMode)
        || file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
    if (!opened)
        return false;
    if (file.permissions() & othersMode)
        file.setPermissions(fileMode);
    return true;
}

bool openLog(QFile& file, qint64 adding)
{
    if (!openAppend(file))
        return false;
    if (file.size() + adding <= logBound)
        return true;
    file.close();
    const QString path = file.fileName();
    const QString older = path + olderLogSuffix.toString();
    QFile::remove(older);
    QFile::rename(path, older);
    return openAppend(file);
}

bool ensureFile(const QString& path)
{
    QFile file(path);
    return openAppend(file);
}

bool ensureFollowedFile(const QString& path)
{
    // The information of a link is that of what it leads to, and a change of mode reaches it too.
    const QFileInfo linked(path);
    if (!linked.isSymLink() || !linked.isFile())
        return ensureFile(path);
    return !(linked.permissions() & othersMode) || QFile::setPermissions(path, fileMode);
}

} // namespace PrivateFolder
