/*
 * Reads, creates, replaces and removes small files while controlling what a name may lead to.
 * Reading and narrowing open the name first and then judge the open descriptor, so the file
 * checked is the file used. Writing always goes to a newly created file, which replace then
 * renames over the old one. The path versions of read and remove pass AT_FDCWD to the folder
 * versions, so both follow the same rules.
 */
#include "platform/PrivateFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr mode_t privateMode = 0600;

bool interrupted(ssize_t result)
{
    return result < 0 && errno == EINTR;
}

} // namespace

namespace PrivateFile {

std::optional<Content> read(const QString& path, qsizetype limit)
{
    return readIn(AT_FDCWD, path, limit);
}

std::optional<Content> readIn(int folder, const QString& name, qsizetype limit)
{
    const QByteArray native = QFile::encodeName(name);
    // No following and no waiting: a link or a pipe at the name must neither redirect the read
    // nor hold the caller up. What it is gets checked before a single byte is read.
    const int fd = ::openat(folder, native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // ELOOP means a link is at the name: the caller gets an empty Content, as for a pipe or
    // folder, while other failures give none.
    if (fd < 0)
        return errno == ELOOP ? std::optional<Content>(Content{}) : std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    Content content;
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return content;
    }
    content.regular = true;
    const bool ours = info.st_uid == ::geteuid();
    // Mode 0644 is not private, because others may read it, but it is ownWritable, because only
    // the owner may write.
    content.private_ = ours && (info.st_mode & 077) == 0;
    content.ownWritable = ours && (info.st_mode & 022) == 0;
    bool readable = true;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (interrupted(got))
            continue;
        if (got < 0) {
            readable = false;
            break;
        }
        if (got == 0)
            break;
        content.bytes.append(buffer, got);
        // Checked after each chunk, so bytes can end up longer than the limit: with a limit of
        // 1000, a long file read in full chunks stops at 1024. A file of exactly the limit is not
        // over it.
        if (content.bytes.size() > limit) {
            content.overLimit = true;
            break;
        }
    }
    ::close(fd);
    // A failed read discards what came before it, so partial content is never returned as whole.
    if (!readable)
        return std::nullopt;
    return content;
}

bool narrow(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // The mode is changed through the descriptor, so it lands on the file just checked even if the
    // name has changed since.
    const bool narrowed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && ::fchmod(fd, privateMode) == 0;
    ::close(fd);
    return narrowed;
}

bool createExclusive(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL fails when anything is at the name, even a dangling link, so an existing file is
    // never written to.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The umask may have taken bits away, never added any; make the mode exact.
    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    // A write may take only part of the bytes; done marks where the next one resumes.
    while (written && done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (interrupted(put))
            continue;
        if (put <= 0)
            written = false;
        else
            done += put;
    }
    written = written && ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after an earlier failure.
    written = ::close(fd) == 0 && written;
    if (!written)
        ::unlink(native.constData());
    return written;
}

bool replace(const QString& path, const QByteArray& bytes)
{
    // The staged name is beside the target, so the rename stays in one folder and readers see
    // either the old file or the complete new one. A leftover from an interrupted save is removed
    // first, or the exclusive create would fail.
    const QString staged = path + stagedSuffix.toString();
    ::unlink(QFile::encodeName(staged).constData());
    if (!createExclusive(staged, bytes))
        return false;
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    ::unlink(QFile::encodeName(staged).constData());
    return false;
}

Linked link(const QString& from, const QString& to)
{
    // Unlike rename, link never replaces an existing entry, which is how Exists can be told apart.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return Linked::Done;
    return errno == EEXIST ? Linked::Exists : Linked::Failed;
}

bool remove(const QString& path)
{
    return removeIn(AT_FDCWD, path);
}

bool removeIn(int folder, const QString& name)
{
    const QByteArray native = QFile::encodeName(name);
    // A name already gone counts as removed. A link is removed itself, not what it leads to; a
    // folder fails with EISDIR on Linux and goes on to the next step.
    if (::unlinkat(folder, native.constData(), 0) == 0 || errno == ENOENT)
        return true;
    // Only an empty folder goes; one with content may hold something of the user's.
    return errno == EISDIR && (::unlinkat(folder, native.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

} // namespace PrivateFile
