#pragma once

#include <QString>

#include <sys/stat.h>

// The files of this user's own in the folders the application keeps them in. While an older
// build left such a folder open, another user could put a file of theirs at one of its names (we
// would write our log where they read it, and take settings from them), or give a file of ours a
// second name in a folder of theirs (through which they read what we write). Either is set aside
// before we read or write the name, and a fresh file is made there.
namespace OwnFiles {

// Whether a regular file, as lstat saw it, is not the user's own to use: another user's, or one
// with a second name. Anything that is no regular file is left to the opener, which replaces it.
bool notOwn(const struct stat& info, uid_t user);

// Sets the file at `path` aside (as `OwnFolder::setAside` does) when it is `notOwn`, and
// says so in the log. False only when such a file stays at the name.
bool setAsideIfNotOwn(const QString& path);

// Narrows `folder` as `PrivateFolder::ensure` does, then does `setAsideIfNotOwn` for every file
// in it (a name set aside earlier is left as it is). Call it before anything in the folder is
// opened: once narrowed, nobody else can put a file there.
void sweep(const QString& folder);

} // namespace OwnFiles
