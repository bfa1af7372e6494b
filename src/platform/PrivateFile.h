#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small files of this user's own: secrets such as the engine's shared key, and the file in
// which the engine names its port.
namespace PrivateFile {

struct Content
{
    QByteArray bytes;        // at most the limit asked for, plus one read's worth
    bool overLimit = false;  // the file holds more than the limit
    // A regular file. Anything else at the name (a link, folder, pipe, device) is never read:
    // its bytes stay empty and every flag below is false.
    bool regular = false;
    // A regular file of this user that no other user may read or write.
    bool private_ = false;
    // A regular file of this user that no other user may write (others may read it).
    bool ownWritable = false;
};

// Reads up to `limit` bytes of a regular file; none when nothing can be opened at the name.
// The name itself is never followed (a symbolic link is reported as not regular) and opening
// never waits (a pipe with no writer is reported, not read).
std::optional<Content> read(const QString& path, qsizetype limit);
// `read` of the entry `name` in the folder open at the descriptor `folder`.
std::optional<Content> readIn(int folder, const QString& name, qsizetype limit);

// Narrows the regular file of this user's at `path` to 0600 (the name is never followed); false
// when no such file is there or its mode could not be changed.
bool narrow(const QString& path);

// Creates `path` anew (never an existing file) with mode 0600 whatever the umask, writes the
// bytes and syncs them to disk. On failure nothing is left behind.
bool createExclusive(const QString& path, const QByteArray& bytes);

// Puts `bytes` at `path` in one step (a file beside it, mode 0600, renamed over the name), so a
// reader sees the old content or the new, never a part. On failure the old file stays.
bool replace(const QString& path, const QByteArray& bytes);
// The name of the file beside it: the path + this.
inline constexpr QStringView stagedSuffix = u".new";

enum class Linked { Done, Exists, Failed };
// Gives the file at `from` a second name `to`; an existing `to` is left as it is.
Linked link(const QString& from, const QString& to);

// Removes the name (a file, a link or an empty folder); true when it is gone (or was never
// there). A folder with anything in it stays.
bool remove(const QString& path);
// `remove` of the entry `name` in the folder open at the descriptor `folder`.
bool removeIn(int folder, const QString& name);

} // namespace PrivateFile
