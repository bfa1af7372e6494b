#include "engine/ServerKey.h"

#include "platform/SecureRandom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// A usable key is at most 128 characters; anything much longer is not worth reading whole.
constexpr qsizetype readLimit = 4096;

enum class Read { Unreadable, Content };

struct ReadOutcome
{
    Read read = Read::Unreadable;
    std::optional<QString> key;   // set when the content is usable
};

bool retryable(ssize_t result)
{
    return result < 0 && errno == EINTR;
}

ReadOutcome readKeyFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray content;
    bool readable = true;
    bool tooLong = false;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (retryable(got))
            continue;
        if (got < 0) {
            readable = false;
            break;
        }
        if (got == 0)
            break;
        content.append(buffer, got);
        if (content.size() > readLimit) {
            tooLong = true;
            break;
        }
    }
    // A key that other users can read, or that is not ours, protects nothing: replace it.
    struct stat info {};
    const bool private_ = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
    ::close(fd);
    if (!readable)
        return {};

    ReadOutcome outcome{Read::Content, std::nullopt};
    if (tooLong || !private_)
        return outcome;
    const bool ascii = std::all_of(content.cbegin(), content.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return outcome;
    const QString text = QString::fromLatin1(content.trimmed());
    if (ServerKey::valid(text))
        outcome.key = text;
    return outcome;
}

enum class Made { Done, Failed };

// Writes a new key beside the key file and links it into place; a key file that appeared
// meanwhile belongs to another process and wins.
Made makeKeyFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());

    const std::optional<QByteArray> random = SecureRandom::bytes(ServerKey::keyBytes);
    if (!random)
        return Made::Failed;
    const QByteArray key = random->toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    const quint32 salt = SecureRandom::number().value_or(QRandomGenerator::global()->generate());
    const QByteArray tmp = QFile::encodeName(path + u'.' + QString::number(QCoreApplication::applicationPid())
                                             + u'.' + QString::number(salt) + u".tmp"_s);
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Made::Failed;

    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (written && done < key.size()) {
        const ssize_t put = ::write(fd, key.constData() + done, static_cast<size_t>(key.size() - done));
        if (retryable(put))
            continue;
        if (put <= 0)
            written = false;
        else
            done += put;
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(tmp.constData());
        return Made::Failed;
    }

    const QByteArray target = QFile::encodeName(path);
    if (::link(tmp.constData(), target.constData()) != 0 && errno != EEXIST) {
        ::unlink(tmp.constData());
        return Made::Failed;
    }
    ::unlink(tmp.constData());
    return Made::Done;
}

} // namespace

bool ServerKey::valid(QStringView key)
{
    if (key.size() < 32 || key.size() > 128)
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}

std::optional<QString> ServerKey::ensure(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const ReadOutcome outcome = readKeyFile(native);
        if (outcome.read == Read::Content) {
            if (outcome.key)
                return outcome.key;
            if (::unlink(native.constData()) != 0 && errno != ENOENT)
                return std::nullopt;
            continue;
        }
        if (makeKeyFile(path) == Made::Failed)
            return std::nullopt;
    }
    return std::nullopt;
}
