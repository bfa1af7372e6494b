/*
 * Reads a written extension back through the tool script and compares its manifest with what this
 * build expects. checkWrittenBundle() gathers the expected values and the answer, and
 * checkAnswer() does the comparing without touching files or processes. Differences are collected
 * as text rather than stopping at the first, except when the answer itself is unusable. The
 * helpers above them turn JSON into strict string types for comparing and into readable text for
 * the messages.
 */
#include "aiconnect/AIConnect.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

const QString missing = u"-"_s;

// Declared ahead because the two functions call each other for nested values.
QString plainText(const QJsonValue& value);

// Strings get quotes only as items or members, so a text "1" in a list can be told from the number
// 1.
QString quotedOrPlain(const QJsonValue& value)
{
    return value.isString() ? u"\""_s + value.toString() + u"\""_s : plainText(value);
}

// Lists as ["a", "b"]; objects as ["key": "value"], the empty one as [:]; a string bare.
QString plainText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // The shortest form that reads back as the same number: 3.0 is written as 3.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isArray()) {
        QStringList items;
        const QJsonArray array = value.toArray();
        for (const QJsonValue& item : array)
            items << quotedOrPlain(item);
        return u"["_s + items.join(u", "_s) + u"]"_s;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty())
            return u"[:]"_s;
        QStringList pairs;
        for (auto it = object.begin(); it != object.end(); ++it)
            pairs << u"\""_s + it.key() + u"\": "_s + quotedOrPlain(it.value());
        return u"["_s + pairs.join(u", "_s) + u"]"_s;
    }
    // Null and undefined both end here; memberText() tests for an absent member first, so that one
    // shows as "-" instead.
    return u"null"_s;
}

QString listText(const QStringList& list)
{
    return plainText(QJsonArray::fromStringList(list));
}

// Goes through a JSON object so that maps and manifest members are written in the same form.
QString mapText(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return plainText(object);
}

QString memberText(const QJsonObject& object, const QString& key)
{
    return object.contains(key) ? plainText(object.value(key)) : missing;
}

// A list whose items are all strings; none otherwise.
std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& item : array) {
        // One wrong item rejects the whole list; skipping it could make a faulty list equal the
        // expected one.
        if (!item.isString())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

// An empty object gives an empty map, not none, so callers can tell it from a missing member.
std::optional<QMap<QString, QString>> stringMap(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

bool isText(const QJsonObject& object, const QString& key, const QString& expected)
{
    const QJsonValue value = object.value(key);
    // The type is tested as well, because toString() gives an empty string for other types and
    // would match an empty expected text.
    return value.isString() && value.toString() == expected;
}

} // namespace

AIConnect::BundleCheck AIConnect::checkAnswer(const std::optional<QJsonObject>& answer, const Expected& expected)
{
    // "ok" has to be a JSON true; a 1 or the text "true" does not count.
    const bool readable = answer && !answer->isEmpty() && answer->value(u"ok"_s).isBool()
        && answer->value(u"ok"_s).toBool() && answer->value(u"manifest"_s).isObject();
    if (!readable)
        return {{u"the extension could not be read back"_s}, std::nullopt};

    const QJsonObject manifest = answer->value(u"manifest"_s).toObject();
    // A missing or malformed list becomes an empty one, which the checks below report as "[]" and
    // as having no icon.
    const QStringList files = stringList(answer->value(u"files"_s)).value_or(QStringList());
    const std::optional<QJsonObject> server = manifest.value(u"server"_s).isObject()
        ? std::optional<QJsonObject>(manifest.value(u"server"_s).toObject())
        : std::nullopt;
    // A missing server or configuration gives an empty object, so the command and the arguments
    // read as empty and are reported as differences.
    const QJsonObject config = server ? server->value(u"mcp_config"_s).toObject() : QJsonObject();
    const QJsonValue commandValue = config.value(u"command"_s);
    const QString command = commandValue.isString() ? commandValue.toString() : QString();
    const QStringList args = stringList(config.value(u"args"_s)).value_or(QStringList());
    const std::optional<QMap<QString, QString>> env = stringMap(config.value(u"env"_s));

    QStringList problems;
    const QString icon = iconFileName.toString();
    const QString manifestName = u"manifest.json"_s;
    // Order counts here: the icon comes before the manifest. A manifest alone passes this check,
    // so a missing icon is reported once, by the next one.
    if (files != QStringList{icon, manifestName} && files != QStringList{manifestName})
        problems << u"the extension holds "_s + listText(files);
    if (!files.contains(icon))
        problems << u"the extension has no icon"_s;
    if (!isText(manifest, u"name"_s, u"kivo-style"_s))
        problems << u"name is "_s + memberText(manifest, u"name"_s);
    if (!server || !isText(*server, u"type"_s, u"binary"_s))
        problems << u"server.type is "_s + (server ? memberText(*server, u"type"_s) : missing);
    if (command != expected.entry.python)
        problems << u"command is "_s + command + u", not this build's interpreter"_s;
    // Compared as a sequence, so the same arguments in another order are a difference.
    if (args != launchArgs(expected.entry))
        problems << u"args are "_s + listText(args);
    if (!isText(manifest, u"description"_s, expected.description))
        problems << u"the description is not the copy key's"_s;
    if (!isText(manifest, u"version"_s, expected.version))
        problems << u"version is "_s + memberText(manifest, u"version"_s);
    const QJsonValue compatibility = manifest.value(u"compatibility"_s);
    // A missing or malformed platform list is none, which never equals a list, so it is reported
    // too. Further platforms beside the expected one also count as a difference.
    if (!compatibility.isObject()
        || stringList(compatibility.toObject().value(u"platforms"_s)) != QStringList{platform.toString()})
        problems << u"compatibility is "_s + memberText(manifest, u"compatibility"_s);
    if (manifest.contains(u"user_config"_s))
        problems << u"the extension asks for settings (user_config)"_s;
    // A separate support folder requires the state folder by name, and other variables beside it
    // are accepted. Otherwise the member must be absent: even an empty "env" object is reported,
    // as "[:]".
    if (expected.supportIsSeparate) {
        const QString key = u"KIVO_VAVAD_STATE_DIR"_s;
        if (!env || !env->contains(key) || env->value(key) != expected.stateDir)
            problems << u"a run with its own support folder did not name its state folder (env "_s
                    + mapText(env.value_or(QMap<QString, QString>())) + u")"_s;
    } else if (env) {
        problems << u"the real run's extension carries an environment "_s + mapText(*env);
    }
    // The launch is returned even when there are problems, with empty values where the manifest
    // had none.
    return {problems, Launch{command, args, env.value_or(QMap<QString, QString>())}};
}

QCoro::Task<AIConnect::BundleCheck> AIConnect::checkWrittenBundle(Entry entry, QString description)
{
    // The tool script is looked for in the folder of the MCP script.
    const QString tool = QFileInfo(entry.script).dir().filePath(toolScriptName.toString());
    // Named locals, not temporaries built inside the awaiting statement (GCC 12).
    const QStringList args{u"--read"_s, bundlePath()};
    const std::optional<QByteArray> noInput;
    const std::optional<QJsonObject> answer = co_await runTool(entry.python, tool, args, noInput, toolSeconds);
    const Expected expected{entry, description, appVersion(), AppPaths::supportIsSeparate(),
                            QDir(AppPaths::supportDir()).filePath(u"state"_s)};
    // An absent answer is passed on as it is; checkAnswer() turns it into its single "could not be
    // read back" problem.
    co_return checkAnswer(answer, expected);
}
