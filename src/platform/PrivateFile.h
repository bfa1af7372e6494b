#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small files that only this user may read: secrets such as the engine's shared key.
namespace PrivateFile {

struct Content
{
    QByteArray bytes;        // at most the limit asked for, plus one read's worth
    bool overLimit = false;  // the file holds more than the limit
    // A regular file of this user that no other user may read or write.
    bool private_ = false;
};

// Reads up to `limit` bytes; none when the file cannot be opened or read.
std::optional<Content> read(const QString& path, qsizetype limit);

// Creates `path` anew (never an existing file) with mode 0600 whatever the umask, writes the
// bytes and syncs them to disk. On failure nothing is left behind.
bool createExclusive(const QString& path, const QByteArray& bytes);

enum class Linked { Done, Exists, Failed };
// Gives the file at `from` a second name `to`; an existing `to` is left as it is.
Linked link(const QString& from, const QString& to);

// Removes the name; true when it is gone (or was never there).
bool remove(const QString& path);

} // namespace PrivateFile
