#pragma once

#include <QString>

// A folder of this user's own inside a folder that an older build, or a umask of 000, may have
// left open to other users. Whatever they put at its name is never used: through a link
// everything would be written where it leads, and a folder of theirs they could read.
namespace OwnFolder {

// The name given to another user's folder that is set aside: the folder's name + this.
inline constexpr QStringView foreignSuffix = u".foreign";

// Makes `path` a folder of this user, mode 0700, or narrows the one there; the folder it is in
// is made or narrowed as `PrivateFolder::ensure` does. A link or anything else that is no folder
// at the name is removed first, and another user's folder is renamed to the name +
// `foreignSuffix` (and a number when that is taken). False when no such folder could be had,
// with the reason in `why` when given.
bool ensure(const QString& path, QString* why = nullptr);

} // namespace OwnFolder
