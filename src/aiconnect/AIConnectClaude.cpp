/*
 * Connects the desktop application in one pass: the application is found through its desktop
 * entry, a Python tool is handed a JSON order and writes the extension bundle, and the application
 * is then launched with that bundle. Each step needs the one before it, and the first failure ends
 * the pass with an outcome and a log line. The path helpers keep the bundle, icon and state under
 * the support folder. Hooks, where set, replace the search for the application and the launch.
 */
#include "aiconnect/AIConnect.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "platform/DesktopEntry.h"
#include "platform/OwnFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

void claudeLog(const QString& line)
{
    NativeLog::write(u"ai connect: claude: "_s + line);
}

// "bytes" as a whole number; 0 when missing or not one.
qint64 byteCount(const QJsonObject& answer)
{
    const QJsonValue value = answer.value(u"bytes"_s);
    if (!value.isDouble())
        return 0;
    // A JSON number is a double, so the round trip through qint64 finds fractions: 2048.0 comes
    // back equal and gives 2048, while 12.5 becomes 12 and gives 0.
    const double number = value.toDouble();
    return number == double(qint64(number)) ? qint64(number) : 0;
}

// The fallback covers a missing answer, a missing key and a value that is not a string, so a log
// line can be built from whatever the tool returned.
QString textOr(const std::optional<QJsonObject>& answer, const QString& key, const QString& fallback)
{
    const QJsonValue value = answer ? answer->value(key) : QJsonValue();
    return value.isString() ? value.toString() : fallback;
}

} // namespace

QString AIConnect::claudeFolder()
{
    return QDir(AppPaths::supportDir()).filePath(claudeFolderName.toString());
}

QString AIConnect::bundlePath()
{
    return QDir(claudeFolder()).filePath(bundleFileName.toString());
}

QString AIConnect::stateDir()
{
    return QDir(AppPaths::supportDir()).filePath(u"state"_s);
}

// An entry that cannot be read counts as one that cannot open extensions. Only the end of each
// type is compared, in lower case, so a prefix or capitals make no difference.
bool AIConnect::opensExtensions(const QString& app)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(app);
    if (!entry)
        return false;
    const QStringList types = entry->mimeTypes();
    for (const QString& type : types) {
        if (type.toLower().endsWith(u"mcpb"_s))
            return true;
    }
    return false;
}

// The result is the path of the desktop entry, not of a program; open() reads that entry again to
// launch it. The hook's answer is taken as it is, without the test for extensions.
std::optional<QString> AIConnect::claudeApp()
{
    if (overrideClaudeApp)
        return overrideClaudeApp();
    const std::optional<DesktopEntry> entry = DesktopEntry::find(claudeDesktopId.toString());
    // An older application that cannot open extensions counts as not installed.
    if (!entry || !opensExtensions(entry->path()))
        return std::nullopt;
    return entry->path();
}

QCoro::Task<bool> AIConnect::open(QString bundle, QString app)
{
    if (overrideOpener) {
        // The hook may be replaced while it runs; the call keeps its own copy.
        const auto opener = overrideOpener;
        co_return co_await opener(bundle, app);
    }
    const std::optional<DesktopEntry> entry = DesktopEntry::read(app);
    // The optional holds the failure text, so an empty one means success; an unreadable entry is
    // turned into such a text too.
    const std::optional<QString> failure =
        entry ? entry->launch(bundle) : std::optional<QString>(u"cannot read "_s + app);
    if (failure) {
        claudeLog(u"open failed: "_s + *failure);
        co_return false;
    }
    co_return true;
}

QCoro::Task<AIConnect::ClaudeOutcome> AIConnect::connectClaude(QString description, QString code)
{
    const std::optional<Entry> found = entry();
    // Both are tested because an overridden unavailable() can report nothing while entry() is
    // empty, and found is dereferenced below.
    if (unavailable() || !found) {
        claudeLog(u"no lines in this build, nothing to install"_s);
        co_return ClaudeOutcome::Failed;
    }
    // Looked up before anything is written, so a missing application leaves no folder or bundle
    // behind.
    const std::optional<QString> app = claudeApp();
    if (!app) {
        claudeLog(u"not installed, or too old to open ."_s + u"mcpb"_s);
        co_return ClaudeOutcome::Missing;
    }
    // In the support folder, which an older build may have left open to others: never a link or
    // a folder of theirs, and the user's alone.
    const QString folder = claudeFolder();
    QString why;
    if (!OwnFolder::ensure(folder, &why)) {
        claudeLog(u"cannot make "_s + folder + u": "_s + why);
        co_return ClaudeOutcome::Failed;
    }
    const QString iconPath = QDir(folder).filePath(iconFileName.toString());
    // A failed icon does not stop the pass; the order then has no "icon" key.
    const bool iconWritten = writeIcon(iconPath);
    const QString out = QDir(folder).filePath(bundleFileName.toString());
    pointToStateWhenUnnamed();
    const QByteArray orderJson =
        QJsonDocument(order(*found, out, iconWritten ? std::optional<QString>(iconPath) : std::nullopt, description, code))
            .toJson(QJsonDocument::Compact);
    const QString tool = QFileInfo(found->script).dir().filePath(toolScriptName.toString());

    // Named locals, not temporaries built inside the awaiting statement (GCC 12).
    const QStringList noArgs;
    const std::optional<QByteArray> input = orderJson;
    const std::optional<QJsonObject> answer = co_await runTool(found->python, tool, noArgs, input, toolSeconds);
    // Only a JSON true passes: no answer at all, "ok": 1 and "ok": "true" all count as not
    // written.
    const bool written = answer && answer->value(u"ok"_s).isBool() && answer->value(u"ok"_s).toBool();
    if (!written) {
        claudeLog(u"the extension was not written: why="_s + textOr(answer, u"why"_s, u"no answer"_s) + u" detail="_s
            + textOr(answer, u"detail"_s, u"-"_s));
        co_return ClaudeOutcome::Failed;
    }
    claudeLog(u"wrote "_s + bundleFileName.toString() + u" ("_s + QString::number(byteCount(*answer)) + u" bytes, icon="_s
        + (iconWritten ? u"true"_s : u"false"_s) + u"), asking "_s + QFileInfo(*app).fileName() + u" to open it"_s);
    const bool opened = co_await open(out, *app);
    claudeLog(u"opened="_s + (opened ? u"true"_s : u"false"_s));
    co_return opened ? ClaudeOutcome::Opened : ClaudeOutcome::Failed;
}
