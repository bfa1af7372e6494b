#pragma once

#include "core/AppConfig.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Where and how the engine runs: from the bundle with a shared key (embedded), or as a server
// script beside a development checkout (development, no key).
struct ServerLayout
{
    enum class Kind { Development, Embedded };
    static QString toText(Kind kind);
    static std::optional<Kind> fromText(QStringView text);

    Kind kind = Kind::Development;
    QString python;
    QStringList pythonFlags;
    QString script;
    QStringList configArgs;
    QString workingDir;
    QString stateDir;
    QMap<QString, QString> env;
    std::optional<QString> authFile;   // embedded only
    std::optional<QString> portFile;   // embedded only

    // The places a layout is built from, so the rule can be checked away from the real bundle.
    struct Places
    {
        std::optional<QString> resourcesDir;
        QString appDir;
        QString supportDir;
        qint64 pid = 0;
    };

    // The embedded layout when the settings came from the bundle's default file and the bundle's
    // resources hold "engine/server.py"; otherwise, silently, the development layout.
    static ServerLayout resolve(const AppConfig& config);
    static ServerLayout resolve(const AppConfig& config, const Places& places);

    // The engine's file that is not in its place: the interpreter when it is no executable file,
    // else the script when nothing is at its path; none when both are there.
    std::optional<QString> missingFile() const;

    // The engine's arguments: flags, script, layout arguments, and in a mock run the mock port.
    QStringList processArguments(bool mock, int mockPort) const;

    // The inherited environment with the GPU limit and the layout's entries set over it. The
    // keychain and own-state rules are applied after this (Backend).
    QProcessEnvironment processEnvironment(const QProcessEnvironment& inherited, int gpuLimitGB) const;

    friend bool operator==(const ServerLayout&, const ServerLayout&) = default;
};
