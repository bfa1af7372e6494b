#pragma once

#include <QFile>
#include <QString>

// The application's own folders and files: its logs name accounts, sessions and files, so no
// other user may read them, whatever the umask.
namespace PrivateFolder {

// Creates the folder and any missing parent as 0700, or narrows an existing folder to 0700.
// False when it is not a folder afterwards.
bool ensure(const QString& path);

// Opens the file for appending, creating it as 0600 or narrowing an existing one to 0600. The
// name is never followed and the open never waits: a symbolic link, a pipe, a socket or a device
// there is replaced by a new file, and a folder is refused. Call it after `ensure` has narrowed
// the folder.
bool openAppend(QFile& file);

// A log is kept as a bounded pair: the file and the one before it, its name + ".1".
inline constexpr qint64 logBound = 4 * 1024 * 1024;
inline constexpr QStringView olderLogSuffix = u".1";

// `openAppend` for a log: a file that `adding` more bytes would take past `logBound` is first
// moved to its name + ".1" (the one there before goes) and begun anew.
bool openLog(QFile& file, qint64 adding);

// The same for a file written by others' code (which keeps the mode it finds): made empty as
// 0600 when missing, else narrowed, a link at the name replaced. Writes nothing.
bool ensureFile(const QString& path);

// `ensureFile` for a file whose writer follows a link at the name to the file it leads to (the
// toolkit's save of the preferences): a link there that leads to a regular file stays, and that
// file is narrowed. The start's sweep, which alone tells whose a link is, leaves only the user's
// own link to a file of theirs, and nobody else can put one in the folder it narrowed.
bool ensureFollowedFile(const QString& path);

} // namespace PrivateFolder
