#pragma once

#include "platform/PrivateFile.h"

#include <QString>
#include <QStringList>

#include <optional>

// A folder of this user's own, opened once: what is read or removed in it is found through the
// open folder, never by a path that a link put at the folder's name would send elsewhere.
class OpenedFolder
{
public:
    // Opens the folder at `path`. Its own name is never followed (the folders above it are the
    // user's, taken as the system resolves them); none unless a folder of this user's is there.
    static std::optional<OpenedFolder> open(const QString& path);

    OpenedFolder(OpenedFolder&& other) noexcept;
    OpenedFolder& operator=(OpenedFolder&& other) noexcept;
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;
    ~OpenedFolder();

    // The names of its entries, without "." and "..".
    QStringList names() const;
    // `PrivateFile::read` and `PrivateFile::remove` of the entry `name` in it.
    std::optional<PrivateFile::Content> read(const QString& name, qsizetype limit) const;
    bool remove(const QString& name) const;

private:
    explicit OpenedFolder(int fd) : m_fd(fd) {}

    int m_fd = -1;
};
