#include "engine/ServerKey.h"

#include "platform/OwnFolder.h"
#include "platform/PrivateFile.h"
#include "platform/SecureRandom.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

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

ReadOutcome readKeyFile(const QString& path)
{
    const std::optional<PrivateFile::Content> content = PrivateFile::read(path, readLimit);
    if (!content)
        return {};
    ReadOutcome outcome{Read::Content, std::nullopt};
    // A key that other users can read, that is not ours, or that is no regular file (a link
    // would lend us another file's content) protects nothing: replace it.
    if (content->overLimit || !content->private_)
        return outcome;
    const QByteArray& bytes = content->bytes;
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return outcome;
    const QString text = QString::fromLatin1(bytes.trimmed());
    if (ServerKey::valid(text))
        outcome.key = text;
    return outcome;
}

enum class Made { Done, Failed };

// Writes a new key beside the key file and links it into place; a key file that appeared
// meanwhile belongs to another process and wins.
Made makeKeyFile(const QString& path)
{
    OwnFolder::ensure(QFileInfo(path).absolutePath());

    const std::optional<QByteArray> random = SecureRandom::bytes(ServerKey::keyBytes);
    if (!random)
        return Made::Failed;
    const QByteArray key = random->toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    const quint32 salt = SecureRandom::number().value_or(QRandomGenerator::global()->generate());
    const QString tmp = path + u'.' + QString::number(QCoreApplication::applicationPid()) + u'.'
        + QString::number(salt) + u".tmp"_s;
    if (!PrivateFile::createExclusive(tmp, key))
        return Made::Failed;
    const PrivateFile::Linked linked = PrivateFile::link(tmp, path);
    PrivateFile::remove(tmp);
    return linked == PrivateFile::Linked::Failed ? Made::Failed : Made::Done;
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
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const ReadOutcome outcome = readKeyFile(path);
        if (outcome.read == Read::Content) {
            if (outcome.key)
                return outcome.key;
            if (!PrivateFile::remove(path))
                return std::nullopt;
            continue;
        }
        if (makeKeyFile(path) == Made::Failed)
            return std::nullopt;
    }
    return std::nullopt;
}
