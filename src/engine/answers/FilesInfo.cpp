/*
 * Reads the engine's file settings, starting from a block of defaults and replacing only what the
 * answer gives in usable form.
 */
#include "engine/answers/FilesInfo.h"

#include "core/JsonRead.h"
#include "engine/answers/FilesRules.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

QStringList FilesInfo::defaultExts()
{
    return {u".docx"_s, u".txt"_s, u".md"_s, u".pdf"_s};
}

std::optional<FilesInfo> FilesInfo::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    FilesInfo info;
    info.enabled = JsonRead::flag(*o, "enabled"_L1).value_or(false);

    QStringList exts;
    for (const QJsonValue& element : JsonRead::list(*o, "exts"_L1).value_or(QJsonArray())) {
        const auto text = JsonRead::text(element);
        if (!text)
            continue;
        // ".PDF" is kept as ".pdf"; "pdf" and a lone "." are dropped.
        const QString ext = text->toLower();
        if (ext.startsWith(u'.') && ext.size() >= 2)
            exts.append(ext);
    }
    // A list with no usable entry leaves the defaults, so exts does not end up empty.
    if (!exts.isEmpty())
        info.exts = exts;

    // A missing limit keeps 50, while 0 or a negative one becomes 1.
    if (const auto maxFiles = FilesRules::count(o->value("max_files"_L1)))
        info.maxFiles = std::max<qint64>(*maxFiles, 1);
    return info;
}
