#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <optional>

// A folder of this user's own inside a folder that an older build, or a umask of 000, may have
// left open to other users. Whatever they put at its name is never used: through a link
// everything would be written where it leads, and a folder of theirs they could read.
namespace OwnFolder {

// The name given to another user's entry that is set aside: the entry's name + this.
inline constexpr QStringView foreignSuffix = u".foreign";

// What `ensure` does with what it finds at the name.
enum class Found {
    Own,      // a folder of the user's, or a link of theirs naming one: used (and narrowed)
    Foreign,  // another user's folder: renamed to the name + `foreignSuffix`
    Other,    // anything else (a file, a pipe, another's link, a link to another's folder): removed
};

// What the link whose own status is `atName` leads to (`native` is its path), followed to its end;
// none when the entry is no link or nothing can be reached through it.
std::optional<struct stat> followed(const QByteArray& native, const struct stat& atName);

// The rule behind `ensure`. `atName` is the name's own status (not followed); `named` the status
// of what a link there names, none when nothing can be reached through it. Only the user can
// make a link that is theirs, so one naming a folder of theirs is where they keep the folder.
Found classify(const struct stat& atName, const std::optional<struct stat>& named, uid_t user);

// Makes `path` a folder of this user, mode 0700, or narrows the one there (through a link that
// `classify` takes as the user's own, the folder it names); the folder it is in is made or
// narrowed as `PrivateFolder::ensure` does. Whatever `classify` will not use is removed or set
// aside first, and the log names it. False when no such folder could be had, with the reason in
// `why` when given.
bool ensure(const QString& path, QString* why = nullptr);

// Renames the entry at `path` to the first free name of the path + `foreignSuffix` (then "-2",
// "-3"). The new name, or none with errno set.
std::optional<QString> setAside(const QString& path);

} // namespace OwnFolder
