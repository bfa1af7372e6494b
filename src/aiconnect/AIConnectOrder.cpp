#include "aiconnect/AIConnect.h"

#include "account/AccountPage.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView stateDirVariable = u"KIVO_VAVAD_STATE_DIR";

} // namespace

QStringList AIConnect::launchArgs(const Entry& entry)
{
    return {u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s, entry.script};
}

QJsonObject AIConnect::order(const Entry& entry, const QString& out, const std::optional<QString>& icon,
                             const QString& description, const QString& code)
{
    QJsonObject made{
        {u"out"_s, out},
        {u"command"_s, entry.python},
        {u"args"_s, QJsonArray::fromStringList(launchArgs(entry))},
        {u"version"_s, appVersion()},
        {u"description"_s, description},
        {u"homepage"_s, homepage(code)},
        {u"privacy_policy"_s, privacyPolicy(code)},
        {u"platform"_s, platform.toString()},
    };
    if (icon)
        made.insert(u"icon"_s, *icon);
    // A run with its own support folder has its engine keep its state there; the MCP server
    // must look for that engine, not the user's.
    if (const std::optional<QString> state = extensionStateDir())
        made.insert(u"env"_s, QJsonObject{{stateDirVariable.toString(), *state}});
    return made;
}

std::optional<QString> AIConnect::extensionStateDir()
{
    if (!AppPaths::supportIsSeparate())
        return std::nullopt;
    return stateDir();
}

QString AIConnect::jsonString(const QString& text)
{
    // The toolkit's writer leaves "/" unescaped and never fails on a string.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

QString AIConnect::snippet(const Entry& entry)
{
    return snippet(entry, extensionStateDir());
}

QString AIConnect::snippet(const Entry& entry, const std::optional<QString>& stateDir)
{
    QStringList lines;
    lines << jsonString(u"kivo-style"_s) + u": {"_s;
    lines << u"  "_s + jsonString(u"command"_s) + u": "_s + jsonString(entry.python) + u","_s;
    lines << u"  "_s + jsonString(u"args"_s) + u": ["_s;
    const QStringList args = launchArgs(entry);
    for (qsizetype i = 0; i < args.size(); ++i)
        lines << u"      "_s + jsonString(args.at(i)) + (i + 1 < args.size() ? u","_s : QString());
    if (stateDir) {
        // Without it the server looks for the user's own engine, not this run's.
        lines << u"  ],"_s;
        lines << u"  "_s + jsonString(u"env"_s) + u": {"_s;
        lines << u"      "_s + jsonString(stateDirVariable.toString()) + u": "_s + jsonString(*stateDir);
        lines << u"  }"_s;
    } else {
        lines << u"  ]"_s;
    }
    lines << u"}"_s;
    return lines.join(u'\n');
}

QString AIConnect::appVersion()
{
    return appVersion(AppPaths::mainBundle().info().text("CFBundleShortVersionString"_L1));
}

QString AIConnect::appVersion(const std::optional<QString>& bundleVersion)
{
    // Anchored to the whole text: a trailing line end does not pass either.
    static const QRegularExpression threeNumbers(QRegularExpression::anchoredPattern(u"[0-9]+\\.[0-9]+\\.[0-9]+"_s));
    const QString version = bundleVersion.value_or(QString());
    return threeNumbers.match(version).hasMatch() ? version : u"1.0.0"_s;
}

QString AIConnect::homepage(const QString& code)
{
    return AccountPage::siteRoot() + AccountPage::languageFolder(code) + u"vavad/"_s;
}

QString AIConnect::privacyPolicy(const QString& code)
{
    // The privacy page is written in Japanese and English only.
    return AccountPage::siteRoot() + (code == u"ja"_s ? QString() : u"en/"_s) + u"privacy/vavad/"_s;
}
