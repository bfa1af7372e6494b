#pragma once

#include <QFile>
#include <QString>

// The application's own folders and files: its logs name accounts, sessions and files, so no
// other user may read them, whatever the umask.
namespace PrivateFolder {

// Creates the folder and any missing parent as 0700, or narrows an existing folder to 0700.
// False when it is not a folder afterwards.
bool ensure(const QString& path);

// Opens the file for appending, creating it as 0600 or narrowing an existing one to 0600.
bool openAppend(QFile& file);

} // namespace PrivateFolder
