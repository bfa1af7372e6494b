#pragma once

#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesRules.h"

#include <QString>

#include <optional>

// Job rows built in place for the rules tables: counts 0, not unchanged, no page count; the name
// is the path's last component.
inline FilesJob::File filesRow(const QString& path, const QString& state,
                               const std::optional<QString>& out = std::nullopt,
                               const std::optional<QString>& reason = std::nullopt)
{
    FilesJob::File row;
    row.path = path;
    row.name = FilesRules::lastComponent(path);
    row.state = state;
    row.outPath = out;
    row.error = reason;
    return row;
}
