#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The "files" block of the engine status: whether the engine rewrites documents, which
// extensions it reads, and how many documents one plan may hold.
struct FilesInfo
{
    static constexpr qint64 defaultMaxFiles = 50;

    bool enabled = false;
    QStringList exts = defaultExts(); // lower-case, each beginning with "."
    qint64 maxFiles = defaultMaxFiles; // at least 1

    static QStringList defaultExts();

    // None unless the value is an object; otherwise always a block, with defaults.
    static std::optional<FilesInfo> fromJson(const QJsonValue& json);

    bool operator==(const FilesInfo&) const = default;
};
