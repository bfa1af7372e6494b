#pragma once

#include "core/AppConfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The command-line switches. Every switch selects test or diagnostic behaviour; the normal app
// takes no arguments. Each member is read from the process's arguments once, on first use, from
// any thread, and then stays fixed for the life of the process.
class Boot
{
public:
    Boot() = delete;

    // What one argument list asks for. A switch counts only as a whole, case-sensitive argument.
    struct Switches
    {
        bool mock = false;
        bool standaloneSelftest = false;
        bool hotkeySelftest = false;
        bool v2Selftest = false;
        bool v3Selftest = false;
        bool axProbe = false;
        bool i18nSelftest = false;
        QList<QPair<QString, QString>> i18nExpectations;
        bool accountSelftest = false;
        std::optional<QString> accountCode;
        bool shotsSelftest = false;
        bool composeSelftest = false;
        std::optional<qint64> portOverride;

        // Any of the nine self-check switches ("--mock" alone is none of them).
        bool selftest() const;
    };

    // The switches of an argument list whose first element is the executable's path.
    static Switches parse(const QStringList& args);

    // The process's own arguments as it was started (readable before any QCoreApplication).
    static QStringList processArguments();
    // The arguments in the kernel's command-line form: each one ended by a NUL.
    static QStringList fromCommandLine(QByteArray raw);

    // All of this process's switches, read once.
    static const Switches& switches();

    static bool mock();
    static bool standaloneSelftest();
    static bool hotkeySelftest();
    static bool v2Selftest();
    static bool v3Selftest();
    static bool axProbe();
    static bool i18nSelftest();
    static const QList<QPair<QString, QString>>& i18nExpectations();
    static bool accountSelftest();
    static std::optional<QString> accountCode();
    static bool shotsSelftest();
    static bool composeSelftest();
    // Not range-tested here: the engine client decides whether to take it.
    static std::optional<qint64> portOverride();
    static bool selftest();

    // Where the settings may come from, and whether the bundle carries the engine.
    struct ConfigSources
    {
        bool embeddedBuild = false;
        QString appConfigPath;                 // "config.json" beside the application
        std::optional<QString> bundledPath;    // the bundle's default, when it has one
    };
    using LogSink = std::function<void(const QString&)>;

    // Finds and reads the settings file, logging each decision. Reads the disk at every call.
    static ConfigResult loadConfig();
    static ConfigResult loadConfig(const ConfigSources& sources, const LogSink& log);
};
