#pragma once

#include "core/Bundle.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Where things are: the bundle and its resources, the development copy folder, the support
// folder; and the rules that keep test builds, self-check and mock runs away from the user's
// own folder and sign-in. Nothing here logs or creates a folder.
class AppPaths
{
public:
    AppPaths() = delete;

    static constexpr QStringView releasedBundleID = u"rariz.kivo.vavad";
    static constexpr QStringView personsFolderName = u"KIVO Vavad";
    static constexpr QStringView testBuildFolderName = u"KIVO Vavad (test build)";
    static constexpr QStringView noBundleIDFolderName = u"KIVO Vavad (no bundle id)";
    static constexpr QStringView keychainPrefix = u"rariz.kivo.vavad.api.";
    static constexpr QStringView testKeychainService = u"rariz.kivo.vavad.api.test";

    // The running application's bundle (fixed at first use).
    static const Bundle& mainBundle();

    // The folder that holds the application bundle (fixed at first use).
    static QString appDir();
    static std::optional<QString> resourcesDir();
    static std::optional<QString> embeddedPythonPath();
    static std::optional<QString> embeddedServerPath();
    // The development catalogue: <appDir>/../copy/<name>.<code>.json.
    static QString copyPath(const QString& name, const QString& code);
    static std::optional<QString> bundledCopyPath(const QString& name, const QString& code);
    static std::optional<QString> bundledConfigPath();
    // Fixed at first use.
    static bool isEmbeddedBuild();

    // Fixed at first use: "KIVO_VAVAD_SUPPORT_DIR" verbatim when not empty, else the data
    // folder plus `defaultSupportFolderName()`.
    static QString supportDir();
    static QString supportDirFor(const std::optional<QString>& supportOverride, const QString& dataDir,
                                 const QString& folderName);

    static QString defaultSupportFolderName(const std::optional<QString>& bundleID,
                                            const std::optional<QString>& displayName, bool debug);
    static QString defaultSupportFolderName();

    // The support folder is not the user's own; read fresh at each call.
    static bool supportIsSeparate();
    static bool supportIsSeparate(const std::optional<QString>& supportOverride, const QString& folderName);

    // This run is the user's own application; read fresh at each call.
    static bool isPersonsApp();
    static bool personsApp(const QString& folder, bool mock, bool selftest,
                           const std::optional<QString>& supportOverride);

    // The keychain service name handed to the engine; none for the user's own application.
    static std::optional<QString> keychainService(bool personsApp, const std::optional<QString>& inherited);

    // The UI languages whose "app_strings" catalogue the bundle holds, in the UI language order.
    static QStringList bundledLanguages();
    static QStringList languagesIn(const Bundle& bundle);

    // Whether this is a development (debug) build.
    static bool debugBuild();
};
