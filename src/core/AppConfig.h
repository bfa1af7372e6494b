#pragma once

#include "core/ConfigError.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

struct AppConfig;
using ConfigResult = std::variant<AppConfig, ConfigError>;

// The few technical settings, read from one small JSON object. Values are taken as read: a port
// of 0 or a negative limit passes through, so users of `portStart` must range-check it before
// any arithmetic on it.
struct AppConfig
{
    static constexpr int defaultPortStart = 8899;
    static constexpr int defaultGpuLimitGB = 44;

    QString researchRoot;
    int portStart = defaultPortStart;
    int gpuLimitGB = defaultGpuLimitGB;
    std::optional<QString> hotkeyCapture;
    std::optional<QString> hotkeyPaste;
    // Window classes of terminals beyond the known ones: synthetic copy and paste use
    // Ctrl+Shift+C and Ctrl+Shift+V there.
    QStringList terminalClasses;
    std::optional<QString> updateFeed;  // where a newer version is announced; none: no checks
    std::optional<QString> sourcePath;  // the file that was read
    bool isBundled = false;             // that file was the bundle's default

    // Reads and parses the file. A missing or wrongly typed key takes its default; an unreadable
    // file, invalid JSON or a top level that is not an object is an error naming the file.
    static ConfigResult load(const QString& path, bool bundled);

    // The fields of a settings object (source and bundled left unset).
    static AppConfig fromObject(const QJsonObject& o);

    friend bool operator==(const AppConfig&, const AppConfig&) = default;
};
