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
// name is never followed: a symbolic link there is replaced by a new file, and anything else
// that is no regular file is refused. Call it after `ensure` has narrowed the folder.
bool openAppend(QFile& file);

// The same for a file written by others' code (which keeps the mode it finds): made empty as
// 0600 when missing, else narrowed, a link at the name replaced. Writes nothing.
bool ensureFile(const QString& path);

} // namespace PrivateFolder
