/*
 * Reads a settings file into an AppConfig, or into an error that names the file. load() returns at
 * the first failure that concerns the file as a whole: opening, reading, parsing, or a top level
 * that is no object. fromObject() then takes each key on its own, so a bad value costs only that
 * setting. The source path and the bundled mark are set last, on success only.
 */
#include "core/AppConfig.h"

#include "core/JsonRead.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

ConfigError failure(const QString& path, const QString& what)
{
    const QString name = QFileInfo(path).fileName();
    // The error carries the full path, while its message shows only the last part: "/a/b.json"
    // appears as "b.json".
    return {path, u"The file \u201C"_s + name + u"\u201D couldn\u2019t be read: "_s + what};
}

} // namespace

AppConfig AppConfig::fromObject(const QJsonObject& o)
{
    using JsonRead::Bools;
    AppConfig c;
    c.researchRoot = JsonRead::text(o, "research_root"_L1).value_or(QString());
    // Whole numbers that fit an int; true/false, fractions, strings and huge numbers default.
    c.portStart = JsonRead::whole<int>(o, "port_start"_L1, Bools::Refuse).value_or(defaultPortStart);
    c.gpuLimitGB = JsonRead::whole<int>(o, "gpu_limit_gb"_L1, Bools::Refuse).value_or(defaultGpuLimitGB);
    c.hotkeyCapture = JsonRead::text(o, "hotkey_capture"_L1);
    c.updateFeed = JsonRead::text(o, "update_feed"_L1);
    c.hotkeyPaste = JsonRead::text(o, "hotkey_paste"_L1);
    // Only the texts of the list count; anything else in it is passed over.
    for (const QJsonValue& name : JsonRead::list(o, "terminal_classes"_L1).value_or(QJsonArray())) {
        // Empty texts are dropped too: ["xterm", 5, ""] leaves only "xterm".
        if (const std::optional<QString> text = JsonRead::text(name); text && !text->isEmpty())
            c.terminalClasses.append(*text);
    }
    return c;
}

ConfigResult AppConfig::load(const QString& path, bool bundled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(path, file.errorString() + u"."_s);
    const QByteArray data = file.readAll();
    // readAll() has no failure result of its own; without this check a read that broke off would
    // be reported as invalid JSON.
    if (file.error() != QFileDevice::NoError)
        return failure(path, file.errorString() + u"."_s);

    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parse);
    if (parse.error != QJsonParseError::NoError)
        return failure(path, u"invalid JSON ("_s + parse.errorString() + u" at offset "_s
                                 + QString::number(parse.offset) + u")."_s);
    if (!doc.isObject())
        return failure(path, u"it isn\u2019t in the correct format (not a JSON object)."_s);

    AppConfig c = fromObject(doc.object());
    c.sourcePath = path;
    c.isBundled = bundled;
    return c;
}
