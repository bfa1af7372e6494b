#pragma once

#include <QList>
#include <QString>

#include <sys/stat.h>

#include <optional>

// The files of this user's own in the folders the application keeps them in. While an older
// build left such a folder open, another user could put a file of theirs at one of its names (we
// would write our log where they read it, and take settings from them), or give a file of ours a
// second name in a folder of theirs (through which they read what we write). Either is set aside
// before we read or write the name, and a fresh file is made there; a second name or a link that
// only the user could have made is kept where the name's use allows it (`Use`).
namespace OwnFiles {

// Whether a regular file, as lstat saw it, is not the user's own to use: another user's, or one
// with a second name. Anything that is no regular file is left to the opener, which replaces it.
bool notOwn(const struct stat& info, uid_t user);

// How the application uses one of its names, which decides what may stay at it.
enum class Use {
    // Written anew at every save (a new file renamed over the name, as the held inbox text): a
    // descriptor opened earlier never sees a later save, so a file of the user's is kept (and
    // narrowed by its opener), one with more names only when no other user could have made them.
    Rewritten,
    // Rewritten by a writer that follows a link at the name and writes the file it leads to (the
    // toolkit's save of the preferences). A link of the user's own is their choice (dotfile
    // managers make them): kept when it leads to a file `Rewritten` would keep, else set aside.
    Followed,
    // Written where it is (a log): a descriptor that another user opened while the file was
    // open to them would read every later line, so only a private file of the user's is kept.
    Appended,
    // Holds nothing of the user's (a lock): whatever is not a private file of theirs goes. A
    // pipe there would hold its opener for good, and a lock another user took on the file
    // would be held against every start.
    Disposable,
};

// What becomes of the entry at a name of the application's.
enum class Action { Keep, Remove, SetAside };

// Whether the system lets a user give a second name only to a file they may read and write
// (fs.protected_hardlinks): then the other names of a file of ours that no other user may write
// are our own (a backup made with `cp -al`, say).
bool secondNamesGuarded();

// The rule for the entry at a name: `atName` is its own status (lstat), `named` the status of
// what a link there leads to (none when nothing can be reached through it), `guarded` what
// `secondNamesGuarded` answers. A folder is set aside (it may hold something); a link is removed
// unless `use` is `Followed` and it is the user's own; anything else that is no regular file (a
// pipe, socket or device) is removed, and a file is dealt with as `use` says.
Action judge(const struct stat& atName, const std::optional<struct stat>& named, uid_t user, Use use,
             bool guarded);

// A name in a folder of the application's, and how it is used.
struct Name
{
    QString name;
    Use use;
};

// Sets the file at `path` aside (as `OwnFolder::setAside` does) when it is `notOwn`, and
// says so in the log. False only when such a file stays at the name.
bool setAsideIfNotOwn(const QString& path);

// Does what `judge` says with the entry at `path`, and says so in the log. False only when
// something that is not kept stays at the name.
bool clear(const QString& path, Use use);

// Narrows `folder` as `PrivateFolder::ensure` does, then does `clear` for each of `names` (in
// their order) and `setAsideIfNotOwn` for every other file in it (a name set aside earlier is
// left as it is). Call it before anything in the folder is opened: once narrowed, nobody else
// can put anything there.
void sweep(const QString& folder, const QList<Name>& names = {});

} // namespace OwnFiles
