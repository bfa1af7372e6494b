#pragma once

#include <QString>

#include <optional>

// The desktop's start-at-login list: one XDG autostart entry in the user's autostart folder.
namespace XdgAutostart {

// "<config home>/autostart/<id>.desktop".
QString entryPath(const QString& id);

// The entry's text for a program and its display name; the program's path is quoted as the
// desktop entry rules ask, so spaces and quotes in it survive. `icon` is an icon theme name.
QString entryText(const QString& name, const QString& comment, const QString& program, const QString& icon);

// Where the user's own icon theme folder keeps an application icon of a size:
// "<data home>/icons/hicolor/<n>x<n>/apps/<name>.png".
QString iconPath(const QString& name, int size);

// Writes the entry under a temporary name and renames it into place; none on success, else why.
std::optional<QString> write(const QString& path, const QString& text);
// Removes the entry; none when it is gone (or was never there), else why.
std::optional<QString> remove(const QString& path);

// The entry is there and neither hidden nor switched off.
bool enabled(const QString& path);

} // namespace XdgAutostart
