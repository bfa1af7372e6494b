#pragma once

#include <QString>

#include <functional>

// Shows a saved document in the desktop's file manager, selected: the freedesktop
// "org.freedesktop.FileManager1" ShowItems call on the session bus, else the document's folder
// opened with the desktop's default handler. The document itself is never opened or run, so a
// path the engine named cannot start anything.
class FileReveal
{
public:
    FileReveal() = delete;

    enum class Way { ShowItems, OpenFolder, Nothing };

    // Returns at once; the bus answer decides later whether the folder opens instead. `done`,
    // when given, hears which way was taken.
    static void reveal(const QString& path, std::function<void(Way)> done = {});
    // The same over the bus connection of that name (one the caller made).
    static void revealOn(const QString& connectionName, const QString& path, std::function<void(Way)> done);
    // The folder opened in place of a file manager that would not select: the path's own folder,
    // none for a path that is not absolute or whose folder does not exist.
    static QString folderOf(const QString& path);
};
