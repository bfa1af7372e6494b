/*
 * Works out the bundle, catalogue and support folder paths of the running process, and decides
 * from the bundle's identifier, the command line and the environment whether this run counts as
 * the user's own application. The path getters delegate to one Bundle built around the executable.
 * The rules without parameters gather the live inputs and pass them to functions that take
 * everything as arguments. mainBundle(), appDir(), isEmbeddedBuild() and supportDir() keep their
 * first answer in function-local statics, while the separateness and persons-app checks read the
 * environment and info.json again at each call.
 */
#include "core/AppPaths.h"

#include "core/AppLanguage.h"
#include "core/Boot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const char* const kSupportOverride = "KIVO_VAVAD_SUPPORT_DIR";

// Unset and set-but-empty are different to the persons-app rule, alike to the others.
std::optional<QString> rawEnvironment(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// An empty string counts as no override, just like an unset variable: it neither redirects the
// support folder nor makes it separate.
bool given(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// Spaces and tabs only; a line feed is part of the text.
QString trimSpacesAndTabs(const QString& text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    qsizetype to = text.size();
    // The from < to bound keeps text of blanks alone in range: three blanks end with from = to = 3
    // and give an empty string.
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Letters, marks and digits of any script, "-" and "." stay; every other scalar becomes "_".
QString safeFolderName(const QString& text)
{
    QString out;
    out.reserve(text.size() + 1);
    // Walks whole scalars rather than UTF-16 units, so a character stored as a surrogate pair
    // becomes one "_" and not two. "a/b c" gives "a_b_c".
    for (const uint scalar : text.toUcs4()) {
        const char32_t c = scalar;
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'.')
            out.append(QStringView(QChar::fromUcs4(c)));
        else
            out.append(u'_');
    }
    // A leading dot would hide the folder.
    if (out.startsWith(u'.'))
        out.prepend(u'_');
    return out;
}

// The /proc link is tried first because it can be read before a QCoreApplication exists;
// applicationFilePath() needs the application object, hence the test. Empty when neither source is
// available.
QString executablePath()
{
    const QString exe = QFile::symLinkTarget(u"/proc/self/exe"_s);
    if (!exe.isEmpty())
        return exe;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return {};
}

} // namespace

const Bundle& AppPaths::mainBundle()
{
    static const Bundle bundle = Bundle::aroundExecutable(executablePath());
    return bundle;
}

QString AppPaths::appDir()
{
    static const QString dir = mainBundle().parentDir();
    return dir;
}

std::optional<QString> AppPaths::resourcesDir()
{
    return mainBundle().resourcesDir();
}

std::optional<QString> AppPaths::embeddedPythonPath()
{
    return mainBundle().embeddedPythonPath();
}

std::optional<QString> AppPaths::embeddedServerPath()
{
    return mainBundle().embeddedServerPath();
}

// cleanPath() folds the ".." in the text alone, so the file need not exist. With appDir()
// "/work/dist", the name "app_strings" and the code "de" this gives
// "/work/copy/app_strings.de.json".
QString AppPaths::copyPath(const QString& name, const QString& code)
{
    return QDir::cleanPath(appDir() + u"/../copy/"_s + name + u'.' + code + u".json"_s);
}

std::optional<QString> AppPaths::bundledCopyPath(const QString& name, const QString& code)
{
    return mainBundle().resource(name + u'.' + code, u"json"_s);
}

std::optional<QString> AppPaths::bundledConfigPath()
{
    return mainBundle().resource(u"config.default"_s, u"json"_s);
}

bool AppPaths::isEmbeddedBuild()
{
    static const bool embedded = mainBundle().isEmbeddedBuild();
    return embedded;
}

QString AppPaths::supportDir()
{
    static const QString dir = [] {
        // The generic location carries no organisation or application name, so the folder name
        // added by supportDirFor() is the only part that tells builds apart.
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            data = QDir::home().filePath(u".local/share"_s);
        return supportDirFor(rawEnvironment(kSupportOverride), data, defaultSupportFolderName());
    }();
    return dir;
}

QString AppPaths::supportDirFor(const std::optional<QString>& supportOverride, const QString& dataDir,
                                const QString& folderName)
{
    if (given(supportOverride))
        return *supportOverride;
    return QDir(dataDir).filePath(folderName);
}

// Picks the folder in order: no identifier or a blank one, a foreign identifier, then the released
// one. With the released identifier in a non-debug build, a missing display name or "KIVO Vavad"
// gives the user's folder, while "KIVO Vavad Beta" or a blank name gives the test-build folder. A
// debug build never gets the user's folder.
QString AppPaths::defaultSupportFolderName(const std::optional<QString>& bundleID,
                                           const std::optional<QString>& displayName, bool debug)
{
    const QString id = bundleID ? trimSpacesAndTabs(*bundleID) : QString();
    if (id.isEmpty())
        return noBundleIDFolderName.toString();
    // The identifier becomes a single path component here. A slash left in it would add folder
    // levels, or make QDir::filePath() take the name as an absolute path.
    if (id != releasedBundleID)
        return safeFolderName(id);
    const bool releasedName = !displayName || trimSpacesAndTabs(*displayName) == personsFolderName;
    return ((!debug && releasedName) ? personsFolderName : testBuildFolderName).toString();
}

QString AppPaths::defaultSupportFolderName()
{
    const BundleInfo info = mainBundle().info();
    return defaultSupportFolderName(info.identifier(), info.displayName(), debugBuild());
}

bool AppPaths::supportIsSeparate()
{
    return supportIsSeparate(rawEnvironment(kSupportOverride), defaultSupportFolderName());
}

bool AppPaths::supportIsSeparate(const std::optional<QString>& supportOverride, const QString& folderName)
{
    return given(supportOverride) || folderName != personsFolderName;
}

bool AppPaths::isPersonsApp()
{
    return personsApp(defaultSupportFolderName(), Boot::mock(), Boot::selftest(),
                      rawEnvironment(kSupportOverride));
}

bool AppPaths::personsApp(const QString& folder, bool mock, bool selftest,
                          const std::optional<QString>& supportOverride)
{
    // All four conditions must hold; an override rules the run out even if it points at the user's
    // own folder.
    return folder == personsFolderName && !mock && !selftest && !given(supportOverride);
}

std::optional<QString> AppPaths::keychainService(bool personsApp, const std::optional<QString>& inherited)
{
    if (personsApp)
        return std::nullopt;
    // An inherited name needs at least one character after the prefix. The size test matters
    // because all_of is true for an empty range, so the bare prefix would otherwise pass.
    if (inherited && inherited->startsWith(keychainPrefix) && inherited->size() > keychainPrefix.size()) {
        const QStringView rest = QStringView(*inherited).mid(keychainPrefix.size());
        const bool allowed = std::all_of(rest.begin(), rest.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        });
        // "rariz.kivo.vavad.api.run-7" is returned unchanged; "rariz.kivo.vavad.api.Run" has a
        // capital and falls through to the shared test name.
        if (allowed)
            return *inherited;
    }
    return testKeychainService.toString();
}

QStringList AppPaths::bundledLanguages()
{
    return languagesIn(mainBundle());
}

QStringList AppPaths::languagesIn(const Bundle& bundle)
{
    QStringList present;
    // The result follows the order of available(); a catalogue counts when its file exists, and
    // its content is not read here.
    for (const QString& code : AppLanguage::available()) {
        if (bundle.resource(u"app_strings."_s + code, u"json"_s))
            present.append(code);
    }
    return present;
}

// Settled when this source file is compiled: with KIVO_DEBUG_BUILD defined, even the released
// identifier leads to the test-build folder.
bool AppPaths::debugBuild()
{
#ifdef KIVO_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}
